#pragma once
// A helper program run beside a test (a peer written in another language): started with a pipe on
// its standard input and output, read line by line with a time limit, and ended with this object
// (standard input closed, then SIGTERM, then SIGKILL).
//
//   platform::testing::ChildProcess peer({"node", script, "--port", "0"});
//   auto line = peer.ReadLine(std::chrono::seconds(10));   // "listening 40123"
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace platform::testing {

class ChildProcess {
public:
    // The first element is looked up on PATH. Running() is false when it could not be started.
    explicit ChildProcess(const std::vector<std::string>& argv,
                          const std::vector<std::string>& extraEnv = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Running() const;
    // The next line of standard output without its end, or nullopt at the end of output or time.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    void Stop();

private:
    int pid_ = -1;
    int stdinFd_ = -1;
    int stdoutFd_ = -1;
    std::string buffer_;
};

// True when a program of that name is on PATH.
bool OnPath(const std::string& program);

}  // namespace platform::testing
