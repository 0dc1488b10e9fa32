#pragma once
// Moves the stand-in's clock and the client's server time together in screen tests: the stand-in's clock
// stops at the moment, and the client takes it through a real "GetServerTime". Moments are date-times of
// the server's zone, as the client reads them.
//
//   SetServerClock(bench, 0, platform::DateTime::FromParts(2026, 3, 1, 12));
#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/testing/ScreenBench.h"

inline bool SetServerClock(ScreenBench& bench, int client, platform::DateTime moment) {
    const int zone = bench.On(client, [] {
        const int configured = ConfigIntData::GetInstance().GetConfig("timeZone");
        return configured == -1 ? 8 : configured;
    });
    bench.stand.SetClock(moment.ToUnixSeconds(zone) * 1000);
    bench.On(client, [] { ClientData::instance().SyncServerTime(); });
    return bench.StepUntil([&] { return bench.On(client, [] { return ClientData::instance()._serverTime; }) == moment; });
}
