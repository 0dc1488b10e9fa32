#pragma once
// The three-level log. Lines go to the current sink router (the running engine installs its own);
// without one they go to standard error.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

using LogSink = std::function<void(const LogLine&)>;

// A set of sinks. An Engine owns one; tests add capture sinks to it.
class LogRouter {
public:
    LogRouter();
    // Returns an id for RemoveSink.
    int AddSink(LogSink sink);
    void RemoveSink(int id);
    // Writing to standard error can be switched off (tests capture instead).
    void SetEchoToStderr(bool echo) { echoToStderr_ = echo; }
    void Write(LogLevel level, std::string_view text);

private:
    struct Entry {
        int id;
        LogSink sink;
    };
    std::vector<Entry> sinks_;
    int nextId_ = 1;
    bool echoToStderr_ = true;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);
// The router that receives lines from this thread; nullptr restores standard error.
void SetRouter(LogRouter* router);
LogRouter* Router();
}  // namespace Log

// Records every line while alive; for tests that assert log texts letter for letter.
class LogCapture {
public:
    explicit LogCapture(LogRouter* router = nullptr);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(LogLevel level, std::string_view text) const;
    bool Contains(std::string_view text) const;
    // Any line whose text contains the fragment.
    bool AnyContains(std::string_view fragment) const;
    int Count(std::string_view text) const;
    void Clear() { lines_.clear(); }
    std::string Dump() const;

private:
    LogRouter* router_;
    int id_;
    std::vector<LogLine> lines_;
};

}  // namespace platform
