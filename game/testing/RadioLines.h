#pragma once
// For tests that watch what the fighters announce: serves "Radio.json" with one voiceless line for every
// announcer kind, and keeps queued lines from being shown so that the queue can be read.
//
//   RadioLines::Serve();
//   RadioLines::HoldQueue();   ...   EXPECT_EQ(radio->QueuedKinds(), ...);
#include <string>

#include "game/arena/Radio.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/server/BuildSettings.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

struct RadioLines {
    static void Serve() {
        std::string text = "[";
        for (int kind = 0; kind < static_cast<int>(Radio::EventType::MAX); ++kind)
            text += (kind ? "," : "") + std::string(R"({"Event": )") + std::to_string(kind) +
                    R"(, "Msg": "line", "CV": "", "Name": "Ops"})";
        text += "]";
        LocalDatabase::AddTable(Radio::kTableName,
                                MasterDataBuilder::EncipherTable(text, BuildSettings::Current()).value());
    }
    static void HoldQueue() { Radio::Shared().CD = 1e9f; }
};
