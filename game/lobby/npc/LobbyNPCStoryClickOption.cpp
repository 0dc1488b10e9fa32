// The lobby characters' story options: an option's function, the server's word on its key, and the
// battle rooms the functions create.
#include <string>

#include "game/lobby/LobbyMode.h"
#include "game/lobby/npc/LobbyNPCManager.h"
#include "game/lobby/story/EventMode.h"
#include "game/realtime/RelayManager.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/StartupRecords.h"
#include "game/services/Caption.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "platform/core/Log.h"

namespace {

// What a function id stands for: the kind of room to create and the area name handed to the relay
// manager.
struct Function {
    int id;
    RelayManager::StageType kind;
    const char* area;
};

// RunFunction searches this table by id, so the order of rows is free but an id must stay unique:
// the first match wins. Id 0 has to stay unused, because FunctionOf returns it for "no function".
constexpr Function kFunctions[] = {
    {1, RelayManager::StageType::WaitingRoom, "3v3Rank"}, {2, RelayManager::StageType::PVPCustom, "Deathmatch"},
    {3, RelayManager::StageType::PVPCustom, "VIPSinger"}, {4, RelayManager::StageType::WaitingRoom, "1v1Rank"},
    {5, RelayManager::StageType::WaitingRoom, "2v2Rank"},
};

// An empty text counts as blank too, as the search then finds no character.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

}  // namespace

// Two ways to a function id. With a tag, the key such as "rank_0" is searched in SPTag and the id
// is taken from the same position in SPFunction. With a blank tag, the index goes straight into
// the row's function list. A missing entry gives 0.
int LobbyNPCManager::FunctionOf(const LobbyNPCData::LobbyNPCDataInfo& row, const std::string& tag, int index) {
    if (!IsBlank(tag)) {
        // The tag as it came, blanks and all.
        const std::string key = tag + "_" + std::to_string(index);
        // SPFunction may be shorter than SPTag; a key found beyond its end gives 0 instead of
        // reading past it.
        for (size_t at = 0; at < row.SPTag.size(); ++at)
            if (row.SPTag[at] == key) return at < row.SPFunction.size() ? row.SPFunction[at] : 0;
        return 0;
    }
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    if (index < 0 || static_cast<size_t>(index) >= row.function.size()) return 0;
    return row.function[static_cast<size_t>(index)];
}

// Nothing runs yet at this point: the id is kept in currentFunctionID and the server is asked
// about its key. OnQueryFunctionUsable continues with that id when the reply comes.
void LobbyNPCManager::LobbyNPCStoryClickOption(const std::string& tag, int index) {
    if (!selectNPCDI) return;
    currentFunctionID = FunctionOf(*selectNPCDI, tag, index);
    // The callback holds a handle, not this pointer, so a reply that arrives after the manager is
    // gone is dropped.
    platform::Handle<LobbyNPCManager> self = HandleOf<LobbyNPCManager>();
    ServerAPI::IsKeyUsable(kFunctionKeyPrefix + std::to_string(currentFunctionID),
                           [self](std::shared_ptr<ServerResponseObject> response) {
                               if (LobbyNPCManager* manager = self.Get())
                                   manager->OnQueryFunctionUsable(std::move(response));
                           });
}

void LobbyNPCManager::OnQueryFunctionUsable(std::shared_ptr<ServerResponseObject> response) {
    auto judged = ServerAPI::Judge<APIData::IsKeyUsableResult>(*response);
    switch (judged.verdict) {
        case ServerAPI::Verdict::FailedOrDisconnect:
            Refuse(Caption::Get("responseFailedAndRetry"));
            return;
        case ServerAPI::Verdict::Empty:
            Refuse(Caption::Get("responseResultEmpty"));
            return;
        // Refused goes on like Success, because its record can carry the caption key that explains
        // the refusal.
        case ServerAPI::Verdict::Refused:
        case ServerAPI::Verdict::Success:
            break;
    }
    if (!judged.record) {
        // A reply that does not read is no answer: the same as one that never came.
        Refuse(Caption::Get("responseFailedAndRetry"));
        return;
    }
    // Both are needed: no error, and a yes. A reply without an error that answers no falls through
    // to the refusal below.
    if (judged.record->errorCode == 0 && judged.record->answer) {
        RunFunction(currentFunctionID);
        return;
    }
    // The record's result is a caption key, turned into text before it is shown.
    Refuse(Caption::Get(judged.record->result));
}

void LobbyNPCManager::Refuse(const std::string& text) {
    // Skip starts the story's fade-out and is ignored if the story is already closing.
    if (EventMode* story = EventMode::instance()) story->Skip();
    // The room may be gone by the time the answer comes; then there is nobody to tell.
    LobbyMode* room = LobbyMode::instance();
    MsgBoxPanel* box = room ? room->msgBoxPanel.Get() : nullptr;
    // The empty title makes the box show its default one.
    if (box) box->Show("", text, nullptr, nullptr, [](platform::SceneObject&) {});
}

// Reached after the server allowed the key. An id without a table row, such as 0, creates nothing.
void LobbyNPCManager::RunFunction(int functionID) {
    for (const Function& f : kFunctions) {
        if (f.id != functionID) continue;
        RelayManager* relay = RelayManager::GetInstance();
        if (!relay) {
            platform::Log::Warning("Lobby NPC function " + std::to_string(functionID) + ": no realtime manager");
            return;
        }
        relay->CreateRoom(f.kind, f.area, 0, 1);
        return;
    }
}
