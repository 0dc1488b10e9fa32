#pragma once
// Connections held per network address, so that one address cannot take every slot of a service, with
// the refusals of a full address logged a few in each window and the rest counted and summed up later.
// Both realtime services (multiplayer and chat) admit their peers through it.
//
//   AddressSlots slots("Chat service", "connections", {.perAddress = 16});
//   if (slots.Take(from, now, "refused peer 7") != AddressSlots::Taken::Yes) { /* refuse it */ }
//   slots.Release(from);      // when that connection ends
//   slots.FlushHeld(now);     // once a service step: the refusals not logged one by one
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "platform/core/Log.h"

namespace platform::net {

class AddressSlots {
public:
    struct Limits {
        size_t perAddress = 16;
        int warningsPerWindow = 20;
        double windowSeconds = 10;
    };
    enum class Taken { Yes, Refused, RefusedUnlogged };

    // `service` opens each log line; `what` names what an address holds ("peers", "connections").
    AddressSlots(std::string service, std::string what, Limits limits)
        : service_(std::move(service)), what_(std::move(what)), limits_(limits) {}

    // Takes a slot of `from`, or refuses it when the address holds its bound; `refusal` names the refused
    // connection in the log line.
    Taken Take(const std::string& from, double now, const std::string& refusal) {
        auto it = held_.find(from);
        const size_t held = it == held_.end() ? 0 : it->second;
        if (held < limits_.perAddress) {
            if (it == held_.end()) it = held_.emplace(from, 0).first;
            ++it->second;
            return Taken::Yes;
        }
        if (now - window_ >= limits_.windowSeconds) {
            window_ = now;
            logged_ = 0;
        }
        if (logged_ >= limits_.warningsPerWindow) {
            ++unlogged_;
            return Taken::RefusedUnlogged;
        }
        ++logged_;
        Log::Warning(service_ + ": " + refusal + ": " + std::to_string(held) + " " + what_ +
                     " from its address already");
        return Taken::Refused;
    }

    void Release(const std::string& from) {
        if (auto it = held_.find(from); it != held_.end() && --it->second == 0) held_.erase(it);
    }

    void FlushHeld(double now) {
        if (unlogged_ == 0 || now - window_ < limits_.windowSeconds) return;
        Log::Warning(service_ + ": " + std::to_string(unlogged_) + " more " + what_ +
                     " refused for their address not logged one by one");
        unlogged_ = 0;
    }

private:
    std::string service_;
    std::string what_;
    Limits limits_;
    std::map<std::string, size_t> held_;
    double window_ = -std::numeric_limits<double>::infinity();
    int logged_ = 0;
    uint64_t unlogged_ = 0;
};

}  // namespace platform::net
