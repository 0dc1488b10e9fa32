#pragma once
// The one way every program (the client and the tools) reads its command line: named flags with a value
// ("--port 5055"), switches without one, and positional arguments in order. Every value is checked before
// the program starts its work. "--help" (or "-h") prints the usage on standard output and ends the
// program with 0; an unknown flag, a flag without its value, a value that is not what the flag takes
// (a path that is not there, an address that is none), or a missing or extra positional argument prints
// the reason, naming the flag, and the usage on standard error and ends it with 2.
//
//   Flags flags("realtime_server", "usage: realtime_server [--host HOST] [--port PORT]\n");
//   flags.Host("--host", options.host);
//   flags.Number("--port", options.port, 0, 65535);
//   if (auto exit = flags.Parse(argc, argv)) return *exit;
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Flags {
public:
    // What a path flag's value must name when the program starts.
    enum class Must { Any, BeFile, BeFolder };

    Flags(std::string program, std::string usage);

    // A text that is not empty; `check`, when given, answers why a value is refused ("" to take it).
    void Text(const std::string& name, std::string& out,
              std::function<std::string(const std::string&)> check = nullptr);
    // One of the given words.
    void Choice(const std::string& name, std::string& out, std::vector<std::string> words);
    // An address to listen on or connect to: a numeric IPv4 or IPv6 address, or a name that resolves.
    void Host(const std::string& name, std::string& out);
    void Path(const std::string& name, std::filesystem::path& out, Must must = Must::Any);
    // A whole number from `min` to `max`.
    void Number(const std::string& name, int& out, int min, int max);
    void Number(const std::string& name, long& out, long min, long max);
    // A decimal number from `min` to `max`.
    void Decimal(const std::string& name, double& out, double min, double max);
    void Switch(const std::string& name, bool& out);
    // The next positional argument; `required` ones must all come before optional ones.
    void Positional(const std::string& what, std::string& out, bool required = true);

    // Reads the arguments: nothing when the program goes on, else the exit code it ends with.
    std::optional<int> Parse(int argc, const char* const* argv);
    std::optional<int> Parse(int argc, char** argv) { return Parse(argc, const_cast<const char* const*>(argv)); }

    // Reasons and usage go here instead of the standard streams (tests).
    std::function<void(const std::string&)> out, err;

private:
    struct Flag {
        std::string name;
        bool takesValue = true;
        // False (with `why` filled) when the value is not what the flag takes.
        std::function<bool(const std::string& value, std::string& why)> set;
    };
    struct Slot {
        std::string what;
        std::string* out;
        bool required;
    };
    int Fail(const std::string& why);

    std::string program_;
    std::string usage_;
    std::vector<Flag> flags_;
    std::vector<Slot> positional_;
};
