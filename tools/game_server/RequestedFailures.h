#pragma once
// A world part of the stand-in game server: functions a test has asked to fail, through the test
// interface only. A handler that can be failed asks `Take` first and then refuses the call as a failed
// request ("error" in the envelope, which the client reads as no usable reply).
//
//   if (call.world.Part<RequestedFailures>().Take(call.function)) return RequestedFailures::Refusal();
#include <map>
#include <string>

#include "tools/game_server/GameServer.h"

class RequestedFailures {
public:
    // Every call fails until told otherwise.
    static constexpr int kAlways = -1;
    static constexpr const char* kError = "failed on request";

    void Fail(const std::string& function, int times) {
        if (times == 0) remaining_.erase(function);
        else remaining_[function] = times;
    }
    // True when this call is to fail; counts it.
    bool Take(const std::string& function) {
        auto it = remaining_.find(function);
        if (it == remaining_.end()) return false;
        if (it->second > 0 && --it->second == 0) remaining_.erase(it);
        return true;
    }
    static GameServer::Reply Refusal() { return GameServer::Reply::Refuse(kError); }

private:
    std::map<std::string, int> remaining_;
};
