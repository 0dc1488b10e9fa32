#pragma once
// A log line that a flood of one kind of message writes once a second, with the count held back between.
#include <string>
#include <utility>

namespace platform {

class HeldBackLines {
public:
    // Whether a line may be written at `now` (seconds); when not, it is counted.
    bool Admit(double now) {
        if (now < next_) {
            ++heldBack_;
            return false;
        }
        next_ = now + 1;
        return true;
    }
    // The admitted line with the count of those held back since the last one, which starts again.
    std::string Text(std::string line) {
        if (const int held = std::exchange(heldBack_, 0))
            line += " (" + std::to_string(held) + " more held back)";
        return line;
    }

private:
    double next_ = 0;
    int heldBack_ = 0;
};

}  // namespace platform
