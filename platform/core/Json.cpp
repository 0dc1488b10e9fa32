/*
 * Turns JSON text into a value tree, writes a tree back as compact text, and shortens C++ type
 * names for messages. ParseJson hands the text to the library's event parser, which drives
 * MovingBuilder. The builder fills the caller's root in place, while a stack of open containers
 * decides where the next value goes. Both parser errors and exceptions end as a failed Result, and
 * the partly built root is dropped.
 */
#include "platform/core/Json.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Builds the value as the library's own builder does, but takes each string and key out of the lexer's
// buffer instead of copying it: a reply carrying one large string holds it once while it is read, not
// twice.
class MovingBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit MovingBuilder(Json& root) : root_(root) {}

    bool null() { return Put(nullptr); }
    bool boolean(bool v) { return Put(v); }
    bool number_integer(number_integer_t v) { return Put(v); }
    bool number_unsigned(number_unsigned_t v) { return Put(v); }
    bool number_float(number_float_t v, const string_t&) { return Put(v); }
    bool string(string_t& v) { return Put(std::move(v)); }
    bool binary(binary_t& v) { return Put(std::move(v)); }
    bool start_object(std::size_t) {
        stack_.push_back(Place(Json(Json::value_t::object)));
        return true;
    }
    // The slot is created, or found again, before its value arrives. A repeated key therefore
    // keeps its first position and takes the last value: {"a":1,"b":2,"a":3} gives a=3, b=2.
    bool key(string_t& k) {
        member_ = &stack_.back()->get_ref<Json::object_t&>()[std::move(k)];
        return true;
    }
    bool end_object() {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        stack_.push_back(Place(Json(Json::value_t::array)));
        return true;
    }
    bool end_array() {
        stack_.pop_back();
        return true;
    }
    // Returning false stops the parse, so the message has to be kept here for ParseJson to pick
    // up.
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        failure_ = e.what();
        return false;
    }

    const std::string& failure() const { return failure_; }

private:
    template <class V>
    bool Put(V&& v) {
        Place(Json(std::forward<V>(v)));
        return true;
    }
    // Returns the value's final address, which start_object and start_array push. The pointers on
    // the stack stay valid because a container gains no members while one nested in it is still
    // open.
    Json* Place(Json&& value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        if (stack_.back()->is_array()) {
            auto& array = stack_.back()->get_ref<Json::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        *member_ = std::move(value);
        return member_;
    }

    Json& root_;
    std::vector<Json*> stack_;
    Json* member_ = nullptr;
    std::string failure_;
};

}  // namespace

Result<Json> ParseJson(std::string_view text) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.starts_with(bom)) text.remove_prefix(bom.size());
    Json root;
    MovingBuilder builder(root);
    bool read = false;
    std::string message;
    try {
        read = Json::sax_parse(text.data(), text.data() + text.size(), &builder);
        message = builder.failure();
    } catch (const std::exception& e) {
        message = e.what();
    }
    if (read) return root;
    if (message.empty()) message = "the text could not be read";
    // The parser quotes its input after this marker, so the message is cut there: "invalid
    // literal; last read: 'tru}'" ends at "literal".
    if (auto at = message.find("; last read"); at != std::string::npos) message.resize(at);
    return Result<Json>::Failure(std::move(message));
}

std::string ToCompactText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
    // the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string full = (status == 0 && demangled) ? demangled.get() : type.name();
    // Drop the qualifiers: the last "::" outside template arguments or "(anonymous namespace)".
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i + 1 < full.size(); ++i) {
        char c = full[i];
        if (c == '<' || c == '(') ++depth;
        if (c == '>' || c == ')') --depth;
        // For "game::WeaponData::WeaponDataInfo" start becomes 6, then 18. In "a::Box<b::C>" the
        // inner "::" is at depth 1 and is skipped, leaving "Box<b::C>".
        if (depth == 0 && c == ':' && full[i + 1] == ':') start = i + 2;
    }
    return full.substr(start);
}

}  // namespace platform
