/*
 * Turns a command line into checked values in the caller's variables. Each registering method
 * stores a name and a closure that validates one text and writes it to the target. Parse then
 * matches arguments to those closures and fills positional slots in order. The closures and slots
 * refer to the caller's variables, so these must outlive the last Parse, and all registering must
 * come before it. A refused value leaves its own target untouched, so defaults set beforehand
 * survive, but arguments accepted earlier in the same run are already stored.
 */
#include "platform/core/Flags.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <system_error>

namespace {

template <typename T>
std::function<bool(const std::string&, std::string&)> WholeNumber(T& target, T min, T max) {
    // The limits are copied, but the target is held by reference.
    return [&target, min, max](const std::string& v, std::string& why) {
        char* end = nullptr;
        // strtoll sets errno only on trouble, so an old ERANGE would refuse a good number without
        // this reset.
        errno = 0;
        const long long value = std::strtoll(v.c_str(), &end, 10);
        // Empty text needs its own test, because there the end pointer also sits on the
        // terminator. For "12x" it stops at the x. A number too large for long long is clamped to
        // the largest one, which may lie within the limits, so ERANGE is what refuses it. The
        // range test runs before the cast, so the cast loses nothing.
        if (v.empty() || *end != '\0' || errno == ERANGE || value < min || value > max) {
            why = "needs a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", not \"" +
                  v + "\"";
            return false;
        }
        target = static_cast<T>(value);
        return true;
    };
}

// Stream formatting keeps limits short in messages: 1e9 becomes "1e+09", where std::to_string
// would write out the zeros and six decimals.
std::string Shortest(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Why the text is no address, or "".
std::string NoAddress(const std::string& host) {
    // Sixteen bytes hold an IPv6 address, the larger of the two. The numeric forms are tried
    // first, so they need no name lookup. Old short forms such as "1.2.3" fail here, and the
    // digits-and-dots test refuses them before getaddrinfo, which could accept them.
    unsigned char bytes[16];
    if (inet_pton(AF_INET, host.c_str(), bytes) == 1 || inet_pton(AF_INET6, host.c_str(), bytes) == 1) return "";
    // Digits and dots only would be an IPv4 address: it is not one, and is no name either.
    if (host.find_first_not_of("0123456789.") == std::string::npos) return "is no IPv4 address";
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type keeps the lookup from listing each address once per type. Only whether
    // something was found counts, and the list is freed at once.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return "is no address or known name";
    freeaddrinfo(found);
    return "";
}

}  // namespace

// The default sinks flush on each call, so the text is out before the program ends.
Flags::Flags(std::string program, std::string usage) : program_(std::move(program)), usage_(std::move(usage)) {
    out = [](const std::string& text) { std::cout << text << std::flush; };
    err = [](const std::string& text) { std::cerr << text << std::flush; };
}

void Flags::Text(const std::string& name, std::string& target, std::function<std::string(const std::string&)> check) {
    flags_.push_back({name, true, [&target, check](const std::string& v, std::string& why) {
                          if (v.empty()) {
                              why = "needs a value";
                              return false;
                          }
                          if (check) {
                              // The check runs before the assignment, and its answer becomes the
                              // reason shown after the flag's name.
                              if (std::string refused = check(v); !refused.empty()) {
                                  why = refused;
                                  return false;
                              }
                          }
                          target = v;
                          return true;
                      }});
}

// The list for the message is built while searching and dropped on a match. For stage, ranked and
// both the separators are "", ", " and " or ", giving "stage, ranked or both".
void Flags::Choice(const std::string& name, std::string& target, std::vector<std::string> words) {
    Text(name, target, [words](const std::string& v) -> std::string {
        std::string list;
        for (size_t i = 0; i < words.size(); ++i) {
            if (words[i] == v) return "";
            list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
        }
        return "takes " + list + ", not \"" + v + "\"";
    });
}

// Empty text is already refused by Text. The target keeps the text as typed, not the address it
// resolved to.
void Flags::Host(const std::string& name, std::string& target) {
    Text(name, target, [](const std::string& v) -> std::string {
        std::string why = NoAddress(v);
        return why.empty() ? "" : "\"" + v + "\" " + why;
    });
}

void Flags::Path(const std::string& name, std::filesystem::path& target, Must must) {
    flags_.push_back({name, true, [&target, must](const std::string& v, std::string& why) {
                          if (v.empty()) {
                              why = "needs a path";
                              return false;
                          }
                          // With an error code, a path that cannot be examined counts as not being
                          // there instead of throwing. Must::Any skips both tests, so a path still
                          // to be created is accepted.
                          std::error_code error;
                          if (must == Must::BeFolder && !std::filesystem::is_directory(v, error)) {
                              why = "names no folder: " + v;
                              return false;
                          }
                          if (must == Must::BeFile && !std::filesystem::is_regular_file(v, error)) {
                              why = "names no file: " + v;
                              return false;
                          }
                          target = v;
                          return true;
                      }});
}

void Flags::Number(const std::string& name, int& target, int min, int max) {
    flags_.push_back({name, true, WholeNumber(target, min, max)});
}

void Flags::Number(const std::string& name, long& target, long min, long max) {
    flags_.push_back({name, true, WholeNumber(target, min, max)});
}

void Flags::Decimal(const std::string& name, double& target, double min, double max) {
    flags_.push_back({name, true, [&target, min, max](const std::string& v, std::string& why) {
                          char* end = nullptr;
                          errno = 0;
                          const double value = std::strtod(v.c_str(), &end);
                          // NaN and infinity are refused by isfinite, while text such as "1e999"
                          // overflows and sets ERANGE.
                          if (v.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value) ||
                              !(value >= min && value <= max)) {
                              why = "needs a number from " + Shortest(min) + " to " + Shortest(max) + ", not \"" +
                                    v + "\"";
                              return false;
                          }
                          target = value;
                          return true;
                      }});
}

// Takes no value, so Parse passes an empty text that is ignored. Giving the switch twice changes
// nothing.
void Flags::Switch(const std::string& name, bool& target) {
    flags_.push_back({name, false, [&target](const std::string&, std::string&) {
                          target = true;
                          return true;
                      }});
}

void Flags::Positional(const std::string& what, std::string& target, bool required) {
    positional_.push_back({what, &target, required});
}

// Returns the exit code so that Parse can report and leave in one statement.
int Flags::Fail(const std::string& why) {
    err(program_ + ": " + why + "\n" + usage_);
    return 2;
}

std::optional<int> Flags::Parse(int argc, const char* const* argv) {
    // Help is looked for in all arguments before any is read, so it wins over mistakes on either
    // side of it, and no target has been written by then.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            out(usage_);
            return 0;
        }
    size_t next = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" has size 1 and is taken as a positional argument.
        if (arg.size() > 1 && arg[0] == '-') {
            const Flag* flag = nullptr;
            // The search does not stop at a match, so of two flags with the same name the later
            // one is used.
            for (const Flag& f : flags_)
                if (f.name == arg) flag = &f;
            if (!flag) return Fail("unknown flag " + arg);
            std::string value, why;
            if (flag->takesValue) {
                // A value never starts with "--": "--port --host x" lacks the port.
                if (i + 1 >= argc || std::string(argv[i + 1]).starts_with("--"))
                    return Fail(arg + " needs a value");
                // Moves past the value so that the loop does not read it again. A single dash is
                // allowed in front, so "-1" reaches the flag's own range check.
                value = argv[++i];
            }
            if (!flag->set(value, why)) return Fail(arg + " " + why);
            continue;
        }
        if (next >= positional_.size()) return Fail("unexpected argument " + arg);
        *positional_[next++].out = arg;
    }
    // Slots from next onward got no argument, and the first required one among them is named.
    for (size_t k = next; k < positional_.size(); ++k)
        if (positional_[k].required) return Fail("missing " + positional_[k].what);
    return std::nullopt;
}
