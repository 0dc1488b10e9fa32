/*
 * Keeps one character table per engine, which SetLobbyNPCDataInfo fills from JSON and
 * GetLobbyNPCDataInfo searches by id for the action button and others.
 */
#include "game/lobby/LobbyNPCData.h"

#include "platform/engine/Engine.h"

LobbyNPCData& LobbyNPCData::GetInstance() {
    return platform::Engine::Require().Single<LobbyNPCData>();
}

platform::Status LobbyNPCData::SetLobbyNPCDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const LobbyNPCData::LobbyNPCDataInfo* LobbyNPCData::GetLobbyNPCDataInfo(int id) const {
    return TableRows::FirstOrWarn(
        Table, [id](const LobbyNPCDataInfo& r) { return r.id == id; }, "Lobby NPC Infomation: ", id);
}
