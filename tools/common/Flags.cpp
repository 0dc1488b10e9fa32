/*
 * Turns a command line into typed values written straight into the caller's variables. Each
 * registration stores a name, whether a value follows, and a setter that checks and assigns; Parse
 * then walks the arguments and calls the matching setter, or fills the next positional. The
 * entries hold references and pointers, so the targets must outlive Parse. Text goes through out
 * and err, which a caller can replace.
 */
#include "tools/common/Flags.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>

Flags::Flags(std::string program, std::string usage) : program_(std::move(program)), usage_(std::move(usage)) {
    out = [](const std::string& text) { std::cout << text << std::flush; };
    err = [](const std::string& text) { std::cerr << text << std::flush; };
}

void Flags::Text(const std::string& name, std::string& target) {
    flags_.push_back({name, true, [&target](const std::string& v, std::string&) {
                          target = v;
                          return true;
                      }});
}

void Flags::Path(const std::string& name, std::filesystem::path& target) {
    flags_.push_back({name, true, [&target](const std::string& v, std::string& why) {
                          if (v.empty()) {
                              why = "needs a path";
                              return false;
                          }
                          target = v;
                          return true;
                      }});
}

void Flags::Number(const std::string& name, int& target, int min, int max) {
    flags_.push_back({name, true, [&target, min, max](const std::string& v, std::string& why) {
                          char* end = nullptr;
                          errno = 0;
                          const long value = std::strtol(v.c_str(), &end, 10);
                          // Each test catches a different input: an empty text, trailing
                          // characters ("12x" stops at the x), a number too big for long, and one
                          // outside the range. The range check comes before the cast, so the cast
                          // to int loses nothing.
                          if (v.empty() || *end != '\0' || errno == ERANGE || value < min || value > max) {
                              why = "needs a whole number from " + std::to_string(min) + " to " +
                                    std::to_string(max) + ", not \"" + v + "\"";
                              return false;
                          }
                          target = static_cast<int>(value);
                          return true;
                      }});
}

// A switch can only turn its target on; leaving it out keeps the caller's default.
void Flags::Switch(const std::string& name, bool& target) {
    flags_.push_back({name, false, [&target](const std::string&, std::string&) {
                          target = true;
                          return true;
                      }});
}

void Flags::Positional(const std::string& what, std::string& target, bool required) {
    positional_.push_back({what, &target, required});
}

int Flags::Fail(const std::string& why) {
    err(program_ + ": " + why + "\n" + usage_);
    return 2;
}

std::optional<int> Flags::Parse(int argc, const char* const* argv) {
    // Looked for in a pass of its own, so that --help wins even after a mistake such as "--port
    // abc".
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            out(usage_);
            return 0;
        }
    size_t next = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" counts as a positional. A negative number works as a flag's value, since only
        // "--" is refused there.
        if (arg.size() > 1 && arg[0] == '-') {
            const Flag* flag = nullptr;
            for (const Flag& f : flags_)
                if (f.name == arg) flag = &f;
            if (!flag) return Fail("unknown flag " + arg);
            std::string value, why;
            if (flag->takesValue) {
                // A value never starts with "--": "--port --host x" lacks the port.
                if (i + 1 >= argc || std::string(argv[i + 1]).starts_with("--"))
                    return Fail(arg + " needs a value");
                value = argv[++i];
            }
            // Setters run as the arguments are read, so values before a mistake have already been
            // assigned when Parse returns 2.
            if (!flag->set(value, why)) return Fail(arg + " " + why);
            continue;
        }
        if (next >= positional_.size()) return Fail("unexpected argument " + arg);
        *positional_[next++].out = arg;
    }
    // Positionals fill in order of registration: with INPUT and OUTPUT required, "in" alone leaves
    // next at 1 and OUTPUT is reported.
    for (size_t k = next; k < positional_.size(); ++k)
        if (positional_[k].required) return Fail("missing " + positional_[k].what);
    return std::nullopt;
}
