/*
 * Carries log lines from the Log functions to whoever listens. Info, Warning and Error pass
 * through Log::Write, which escapes bad bytes and hands the line to this thread's router, or to
 * standard error when none is set. The router echoes the line if asked to and then calls its
 * sinks; LogCapture is one such sink, which stores lines for later queries.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <string>

#include "platform/core/Text.h"

namespace platform {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "?";
}

LogRouter::LogRouter() = default;

int LogRouter::AddSink(LogSink sink) {
    // Ids are never reused, so a stale id can't remove a later sink.
    int id = nextId_++;
    sinks_.push_back({id, std::move(sink)});
    return id;
}

void LogRouter::RemoveSink(int id) {
    std::erase_if(sinks_, [id](const Entry& e) { return e.id == id; });
}

static void WriteStderr(LogLevel level, std::string_view text) {
    // A string_view need not end in a null byte, so the length is passed along.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}

void LogRouter::Write(LogLevel level, std::string_view text) {
    if (echoToStderr_) WriteStderr(level, text);
    if (sinks_.empty()) return;
    LogLine line{level, std::string(text)};
    // A sink may add or remove sinks; walk a copy.
    auto copy = sinks_;
    // A sink removed during this walk still gets the current line; an added one starts with the
    // next.
    for (auto& e : copy)
        e.sink(line);
}

namespace {
// Each thread has its own router, so a new thread logs to standard error until it sets one.
thread_local LogRouter* currentRouter = nullptr;
}

namespace Log {
void Write(LogLevel level, std::string_view text) {
    // Lines may quote what a file or a peer sent; bytes that are not UTF-8 are escaped so the log stays text.
    std::string escaped;
    if (!IsValidUtf8(text)) {
        escaped = EscapeInvalidUtf8(text);
        // The view now points into escaped, which therefore has to live until the write is done.
        text = escaped;
    }
    if (currentRouter)
        currentRouter->Write(level, text);
    else
        WriteStderr(level, text);
}
void Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Error(std::string_view text) {
    Write(LogLevel::Error, text);
}
void SetRouter(LogRouter* router) {
    currentRouter = router;
}
LogRouter* Router() {
    return currentRouter;
}
}  // namespace Log

// Without a router on this thread either, the capture records nothing.
LogCapture::LogCapture(LogRouter* router) : router_(router ? router : Log::Router()), id_(0) {
    if (router_) id_ = router_->AddSink([this](const LogLine& l) { lines_.push_back(l); });
}

LogCapture::~LogCapture() {
    // Uses the stored pointer, so the router has to outlive the capture.
    if (router_) router_->RemoveSink(id_);
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (auto& l : lines_)
        if (l.level == level && l.text == text) return true;
    return false;
}

bool LogCapture::Contains(std::string_view text) const {
    for (auto& l : lines_)
        if (l.text == text) return true;
    return false;
}

bool LogCapture::AnyContains(std::string_view fragment) const {
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.text == text) ++n;
    return n;
}

std::string LogCapture::Dump() const {
    std::string out;
    for (auto& l : lines_) {
        out += "[";
        out += LogLevelName(l.level);
        out += "] ";
        out += l.text;
        out += "\n";
    }
    return out;
}

}  // namespace platform
