// Stage scripts as the battle reads them: [name byte][script text]. The text is served as the master
// data's file for the name, then read by the quest screens' enemy list and loaded by the interpreter
// (as a client that is not the master, so nothing is sent). Whatever reads must list only spawned ids,
// once each, and register only positions inside the event list.
#include <algorithm>
#include <iterator>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaEventScript.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/server/BuildSettings.h"
#include "game/server/DeEncode.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace {
ArenaEvent* Interpreter() {
    static platform::Handle<ArenaEvent> script =
        platform::CreateObject("ArenaMain")->AddComponent<ArenaEvent>()->HandleOf<ArenaEvent>();
    return script.Get();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    fuzz::SharedEngine();
    Interpreter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    // A few fixed names (some the database refuses), so the served tables stay few.
    static const char* const kNames[] = {"testStage", "PvP", "Stage_1_1", "../outside", ""};
    const std::string name = kNames[in.Byte() % std::size(kNames)];
    const std::string_view text = in.Rest();
    const BuildSettings& settings = BuildSettings::Current();
    auto cipher = DeEncode::EncryptString(text, settings.localDataKey, settings.localDataIV);
    if (!cipher) return 0;
    LocalDatabase::AddTable(ArenaEventScript::FileName(name), *cipher);

    const std::vector<int> listed = ArenaEvent::GetNPCList(name);
    // The script as the database hands it out (deciphering makes the text valid UTF-8).
    const std::string served = LocalDatabase::GetTable(ArenaEventScript::FileName(name)).value_or("");
    auto parsed = ArenaEventScript::Parse(served);
    if (!parsed || served.empty()) {
        if (!listed.empty()) fuzz::Fail("a script that does not read lists enemies");
    } else {
        if (listed != ArenaEventScript::SpawnedNPCs(*parsed))
            fuzz::Fail("the enemy list differs from the script");
        for (size_t i = 0; i < listed.size(); ++i)
            if (std::count(listed.begin(), listed.end(), listed[i]) != 1) fuzz::Fail("an enemy listed twice");
    }

    ArenaEvent* script = Interpreter();
    script->absoluteEventIndex.clear();
    script->Init(name);
    for (size_t pos : script->absoluteEventIndex)
        if (pos >= script->eventList.size() || script->eventList[pos].timeType != 1)
            fuzz::Fail("a registered position outside the absolute events");
    return 0;
}
