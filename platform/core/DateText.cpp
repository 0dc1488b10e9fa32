/*
 * Builds the text in one pass from left to right, and what has been written is not scanned again.
 */
#include "platform/core/DateText.h"

namespace platform {

std::string FillDatePlaceholder(std::string_view format, DateTime value) {
    std::string out;
    out.reserve(format.size() + 16);
    size_t at = 0;
    while (at < format.size()) {
        const char c = format[at];
        // Doubled braces are tested first, so "{{{0:yyyy}}}" gives a brace, the year and a brace.
        if ((c == '{' || c == '}') && at + 1 < format.size() && format[at + 1] == c) {
            out += c;
            at += 2;
            continue;
        }
        if (c != '{') {
            out += c;
            ++at;
            continue;
        }
        const size_t close = format.find('}', at + 1);
        // With no closing brace this stays empty, fails the digits test below and leaves the brace
        // as text.
        std::string_view inside =
            close == std::string_view::npos ? std::string_view{} : format.substr(at + 1, close - at - 1);
        const size_t colon = inside.find(':');
        const std::string_view index = inside.substr(0, colon);
        const bool digits = !index.empty() && index.find_first_not_of("0123456789") == std::string_view::npos;
        if (!digits) {
            // Not a placeholder: the brace stays as written.
            out += c;
            ++at;
            continue;
        }
        // An index of zeros alone, such as "00", counts as 0; another index adds nothing.
        if (index.find_first_not_of('0') == std::string_view::npos)
            out += colon == std::string_view::npos ? value.ToString() : value.Format(inside.substr(colon + 1));
        at = close + 1;
    }
    return out;
}

}  // namespace platform
