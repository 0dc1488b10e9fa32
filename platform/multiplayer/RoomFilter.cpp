/*
 * Parses a search text into a list of name-equals-value conditions and tests room properties
 * against that list. One Parser moves a single cursor forward through the text while Parse
 * alternates between reading a condition and looking for AND, until the text ends or something
 * does not fit. The first error discards the conditions read so far. Matches then needs every
 * condition to hold and stops at the first that does not.
 */
#include "platform/multiplayer/RoomFilter.h"

#include <cctype>
#include <charconv>

namespace platform::net {

namespace {

class Parser {
public:
    // Only a view is kept, so the text must outlive the parser. Names and texts are copied into
    // the conditions, so the finished filter does not depend on it.
    explicit Parser(std::string_view text) : text_(text) {}

    Result<RoomFilter::Condition> Condition() {
        using R = Result<RoomFilter::Condition>;
        SkipSpace();
        size_t start = pos_;
        // The cast matters: isalpha on a negative char is undefined, and bytes above 127 can be
        // negative.
        if (pos_ >= text_.size() || !std::isalpha(static_cast<unsigned char>(text_[pos_])))
            return R::Failure(Where("a property name"));
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        RoomFilter::Condition c;
        c.key = std::string(text_.substr(start, pos_ - start));
        SkipSpace();
        if (pos_ >= text_.size() || text_[pos_] != '=') return R::Failure(Where("'=' after " + c.key));
        ++pos_;
        SkipSpace();
        if (pos_ >= text_.size()) return R::Failure(Where("a value for " + c.key));
        if (text_[pos_] == '"') {
            // There are no escapes, so the next quote ends the text. An AND inside quotes is plain
            // content, and "" gives an empty text. When no quote follows, the cursor still stands
            // on the opening one, and that is the column reported.
            size_t close = text_.find('"', pos_ + 1);
            if (close == std::string_view::npos) return R::Failure(Where("the closing '\"' of a text"));
            c.value = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
            pos_ = close + 1;
            return c;
        }
        size_t numStart = pos_;
        if (text_[pos_] == '-') ++pos_;
        // Marks where digits must begin, after any sign, so a lone "-" counts as no digits. The
        // cursor then goes back to the sign for the message.
        size_t digits = pos_;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
        if (pos_ == digits) {
            pos_ = numStart;
            return R::Failure(Where("a decimal integer or a double-quoted text for " + c.key));
        }
        int64_t value = 0;
        // from_chars reports overflow through `ec` instead of throwing or wrapping.
        auto [end, ec] = std::from_chars(text_.data() + numStart, text_.data() + pos_, value);
        if (ec != std::errc() || end != text_.data() + pos_) {
            pos_ = numStart;
            return R::Failure(Where("an integer that fits 64 bits"));
        }
        // Catches input running on from the digits, such as 1.5 or 3AND. Other characters, such as
        // ';', are left for NextIsAnd to refuse.
        if (pos_ < text_.size() &&
            (std::isalpha(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
            return R::Failure(Where("the end of the integer"));
        c.value = value;
        return c;
    }

    // True at the end; false (with `error`) when something other than AND follows.
    bool NextIsAnd(std::string& error) {
        // There are three outcomes: AND was consumed (true), the text ended (false, `error`
        // untouched), or something else follows (false, `error` filled). Parse tells the last two
        // apart by whether `error` is empty.
        SkipSpace();
        if (pos_ >= text_.size()) return false;
        if (text_.size() - pos_ >= 3) {
            std::string word(text_.substr(pos_, 3));
            for (char& ch : word)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            // Keeps ANDC1 from being read as AND followed by C1. An AND that ends the text passes
            // here, and the next Condition call refuses it for lack of a name.
            bool boundary =
                text_.size() - pos_ == 3 || std::isspace(static_cast<unsigned char>(text_[pos_ + 3]));
            if (word == "AND" && boundary) {
                pos_ += 3;
                return true;
            }
        }
        error = Where("AND or the end of the filter");
        return false;
    }

private:
    void SkipSpace() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
    }
    std::string Where(const std::string& expected) const {
        std::string found =
            pos_ >= text_.size() ? std::string("the end") : "'" + std::string(1, text_[pos_]) + "'";
        // Columns count bytes from 1 and come from the cursor, so callers place it on the
        // offending character first.
        return "room filter: expected " + expected + " at column " + std::to_string(pos_ + 1) + ", found " +
               found;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

bool IsBlank(std::string_view text) {
    for (char ch : text)
        if (ch != ' ' && ch != '\t') return false;
    return true;
}

}  // namespace

Result<RoomFilter> RoomFilter::Parse(std::string_view text) {
    using R = Result<RoomFilter>;
    if (text.size() > kMaxLength)
        return R::Failure("room filter: longer than " + std::to_string(kMaxLength) + " characters");
    RoomFilter filter;
    // Without this the parser would demand a property name. A filter with no conditions matches
    // every room.
    if (IsBlank(text)) return filter;
    Parser parser(text);
    while (true) {
        auto c = parser.Condition();
        if (!c) return R::Failure(c.error());
        // Tested before adding, so 16 conditions are accepted and a well-formed 17th is refused.
        if (filter.conditions_.size() == kMaxConditions)
            return R::Failure("room filter: more than " + std::to_string(kMaxConditions) + " conditions");
        filter.conditions_.push_back(std::move(*c));
        std::string error;
        if (parser.NextIsAnd(error)) continue;
        if (!error.empty()) return R::Failure(error);
        return filter;
    }
}

bool RoomFilter::Matches(const Json& properties) const {
    for (const auto& c : conditions_) {
        auto it = properties.find(c.key);
        if (it == properties.end()) return false;
        // The kind held by the variant decides the comparison, so 3 and "3" never match each
        // other. Texts compare exactly, including case.
        if (const auto* i = std::get_if<int64_t>(&c.value)) {
            if (it->is_number_integer()) {
                if (it->get<int64_t>() != *i) return false;
            } else if (it->is_number_unsigned()) {
                if (*i < 0 || it->get<uint64_t>() != static_cast<uint64_t>(*i)) return false;
            } else {
                return false;
            }
        } else {
            if (!it->is_string() || it->get_ref<const std::string&>() != std::get<std::string>(c.value))
                return false;
        }
    }
    return true;
}

}  // namespace platform::net
