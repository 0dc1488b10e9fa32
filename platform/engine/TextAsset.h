#pragma once
// A named piece of text or raw bytes, as asset packs and built-in resources hand it out.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class TextAsset {
public:
    TextAsset() = default;
    TextAsset(std::string name, std::vector<uint8_t> bytes)
        : name(std::move(name)), bytes_(std::move(bytes)) {}
    TextAsset(std::string name, const std::string& text)
        : name(std::move(name)), bytes_(text.begin(), text.end()) {}

    std::string name;

    // The bytes as text (UTF-8 expected, not checked).
    std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

using TextAssetPtr = std::shared_ptr<TextAsset>;

}  // namespace platform
