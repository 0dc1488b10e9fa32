// The server clock: a base taken from the last "GetServerTime" reply, advanced by the real-time counter.
#include <string>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/StartupRecords.h"
#include "platform/core/Json.h"
#include "platform/core/JsonRecord.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

// The server zone's offset when the "timeZone" setting reads -1.
constexpr int kDefaultTimeZoneHours = 8;

// After a refused reply the clock waits this long before it asks again, so that a server that keeps
// refusing is not asked on every read.
constexpr float kRefusedPauseSeconds = 10;

struct ClockPacing {
    float refusedAt = -1;
};

float RealtimeNow() {
    return static_cast<float>(platform::Engine::Require().GetTime().RealtimeSinceStartup());
}

}  // namespace

platform::DateTime ClientData::serverTime() {
    const float now = RealtimeNow();
    if (_serverTime == platform::DateTime()) {
        // No base yet: run from the device's clock until the server answers.
        _serverTime = platform::DateTime::Now();
        lastSyncTimeSinceStartup = now;
        SyncServerTime();
        return _serverTime;
    }
    const float elapsed = now - lastSyncTimeSinceStartup;
    if (elapsed > kServerTimeResyncSeconds) {
        const float refusedAt = platform::Engine::Require().Single<ClockPacing>().refusedAt;
        if (refusedAt < 0 || now - refusedAt >= kRefusedPauseSeconds) SyncServerTime();
    }
    return _serverTime.AddSeconds(elapsed);
}

void ClientData::SyncServerTime() {
    ServerAPI::GetServerTime(
        [](const std::string& json) { ClientData::instance().GetServerTimeCallback(json); });
}

void ClientData::GetServerTimeCallback(const std::string& json) {
    // The errorCode is not looked at; a reply that cannot be read or has no timeTicks keeps the current
    // base, since taking it would put the clock at 1970.
    auto refuse = [&](const std::string& why) {
        platform::Engine::Require().Single<ClockPacing>().refusedAt = RealtimeNow();
        platform::Log::Warning("Server time not taken, keeping the current one: " + why);
    };
    auto parsed = platform::ParseJson(json);
    if (!parsed || !parsed->is_object()) {
        refuse("the reply is no record");
        return;
    }
    auto read = platform::FromJson<APIData::ServerTimeResult>(*parsed);
    if (!read) {
        refuse(read.error());
        return;
    }
    if (!parsed->contains("timeTicks")) {
        refuse("no timeTicks");
        return;
    }

    int offset = ConfigIntData::GetInstance().GetConfig("timeZone");
    if (offset == -1) offset = kDefaultTimeZoneHours;
    const platform::DateTime base = platform::DateTime::FromUnixMilliseconds(read->timeTicks, offset);
    // The zero date-time means "no base"; a reading pinned at either end of the range is no time at all.
    if (base <= platform::DateTime::MinValue() || base >= platform::DateTime::MaxValue()) {
        refuse("timeTicks out of range");
        return;
    }

    _serverTime = base;
    lastSyncTimeSinceStartup = RealtimeNow();
    platform::Engine::Require().Single<ClockPacing>().refusedAt = -1;
    platform::Log::Info("Server time: " + base.ToString());
}
