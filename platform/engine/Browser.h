#pragma once
// Opening an address in the device's web browser. Headless, so the browser is a record of what was
// opened. Only http:// and https:// addresses are handed on; anything else is logged and ignored.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Browser {
public:
    // True when the address was handed to the browser.
    bool OpenURL(std::string_view url);
    // Addresses opened so far, in order.
    const std::vector<std::string>& Opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

// The current engine's browser; false without an engine.
bool OpenURL(std::string_view url);

}  // namespace platform
