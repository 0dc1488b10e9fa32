/*
 * Brings a client into a test room with player properties built from profile values. WhenWoken
 * loads the master data and sets a missing nickname, which the property tables and the room name
 * need later. Start connects or, offline, goes straight to a room; online, the callbacks lead on
 * from service to lobby to room list to room. A failed join falls back to JoinOrCreateTestRoom,
 * while a failed create is only reported.
 */
#include "game/realtime/ArenaInit.h"

#include <charconv>
#include <cmath>

#include "game/data/player/ClientData.h"
#include "game/data/storage/PlayerProfile.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/WeaponData.h"
#include "game/realtime/PlayerPropertyParts.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

using platform::Json;
using platform::net::MultiplayerClient;

MultiplayerClient& Client() {
    return MultiplayerClient::Get();
}

void Report(const std::string& text) {
    platform::Log::Info("[ArenaInit] " + text);
}

constexpr const char* kArmorSlots[] = {"Hat", "Cloth", "Leggings", "Hands", "Boots"};
constexpr const char* kSkillSlots[] = {"Q", "W", "E", "R", "T"};

// A profile value as a whole number; nullopt (logged) when missing or not one.
std::optional<int> ProfileInt(const std::string& key) {
    const std::string* text = PlayerProfile::instance().globalValue.Find(key);
    int value = 0;
    if (text) {
        // The whole text has to be the number: "12" gives 12, while "12a", " 12" and "+12" are
        // refused, as is a value too large for int.
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
        if (ec == std::errc() && end == text->data() + text->size() && !text->empty()) return value;
    }
    platform::Log::Error("[ArenaInit] The profile's \"" + key + "\" is " +
                         (text ? "not a number: " + *text : "missing") +
                         "; the test properties are not published");
    return std::nullopt;
}

}  // namespace

// All or nothing: one missing number or table row returns nullopt, so a half-filled table is never
// published. Values are read and looked up first, then summed, then written to JSON.
std::optional<Json> ArenaInit::BuildProperties() {
    // All eight are read before the check, so each bad one gets its own log line; the slot loops
    // below stop at their first failure.
    auto team = ProfileInt("CB_Team"), maxHP = ProfileInt("CB_MaxHP"), gender = ProfileInt("CB_Gender");
    auto hair = ProfileInt("CB_Hair"), hairColor = ProfileInt("CB_HairColor"), eyes = ProfileInt("CB_Eyes");
    auto attack = ProfileInt("CB_ATK"), weaponId = ProfileInt("CB_Weapon");
    if (!team || !maxHP || !gender || !hair || !hairColor || !eyes || !attack || !weaponId)
        return std::nullopt;

    const WeaponData::WeaponDataInfo* weapon = WeaponData::GetInstance().GetWeaponDataInfo(*weaponId);
    if (!weapon) {
        platform::Log::Error("[ArenaInit] No weapon row " + std::to_string(*weaponId) +
                             "; the test properties are not published");
        return std::nullopt;
    }
    std::vector<const ArmorData::ArmorDataInfo*> armor;
    for (const char* slot : kArmorSlots) {
        auto id = ProfileInt(std::string("CB_") + slot);
        if (!id) return std::nullopt;
        const auto* row = ArmorData::GetInstance().GetArmorDataInfo(*id);
        if (!row) {
            platform::Log::Error("[ArenaInit] No armour row " + std::to_string(*id) + " for \"CB_" + slot +
                                 "\"; the test properties are not published");
            return std::nullopt;
        }
        armor.push_back(row);
    }
    std::vector<const CardData::CardDataInfo*> cards;
    for (int k = 1; k <= 10; ++k) {
        auto id = ProfileInt("CB_Card" + std::to_string(k));
        if (!id) return std::nullopt;
        // Zero or less means no card in this place and is skipped, but the key itself must still
        // exist and hold a number.
        if (*id <= 0) continue;
        const auto* row = CardData::GetInstance().GetCardDataInfo(*id);
        if (!row) {
            platform::Log::Error("[ArenaInit] No card row " + std::to_string(*id) +
                                 "; the test properties are not published");
            return std::nullopt;
        }
        cards.push_back(row);
    }
    std::vector<int> skills;
    for (const char* slot : kSkillSlots) {
        auto id = ProfileInt(std::string("SkillID_") + slot);
        if (!id) return std::nullopt;
        skills.push_back(*id);
    }

    int atkAlpha = weapon->atkAlpha, atkBeta = weapon->atkBeta, atkGamma = weapon->atkGamma;
    // Only armour adds to def. Cards add to the attack and defence alpha, beta and gamma, which
    // for attack start from the weapon's values.
    int def = 0, defAlpha = 0, defBeta = 0, defGamma = 0;
    for (const auto* row : armor) {
        def += row->def;
        defAlpha += row->defAlpha;
        defBeta += row->defBeta;
        defGamma += row->defGamma;
    }
    // Passives go in by source: cards first, then the weapon, then the armour, three from each
    // row.
    PassiveSlots passives;
    for (const auto* card : cards) {
        atkAlpha += card->atkAlpha;
        atkBeta += card->atkBeta;
        atkGamma += card->atkGamma;
        defAlpha += card->defAlpha;
        defBeta += card->defBeta;
        defGamma += card->defGamma;
        passives.Add(card->pskill1);
        passives.Add(card->pskill2);
        passives.Add(card->pskill3);
    }
    passives.Add(weapon->pskill1);
    passives.Add(weapon->pskill2);
    passives.Add(weapon->pskill3);
    for (const auto* row : armor) {
        passives.Add(row->pskill1);
        passives.Add(row->pskill2);
        passives.Add(row->pskill3);
    }
    // Defence scaled by the weapon in single precision, cut toward zero.
    const int scaledDef = static_cast<int>(static_cast<float>(def) * weapon->defRate);

    Json table = Json::object();
    table["Team"] = *team;
    table["CB_MaxHP"] = *maxHP;
    table["Gender"] = *gender;
    // Every slot added exactly one row or the method returned, so position i in the rows matches
    // position i in kArmorSlots. The skills below rely on the same match.
    for (size_t i = 0; i < armor.size(); ++i)
        table[kArmorSlots[i]] = armor[i]->id;
    table["Hair"] = *hair;
    table["HairColor"] = *hairColor;
    table["Eyes"] = *eyes;
    table["CB_MaxSP"] = weapon->sp;
    table["Arena_Atk"] = *attack;
    table["Arena_AtkAlpha"] = atkAlpha;
    table["Arena_AtkBeta"] = atkBeta;
    table["Arena_AtkGamma"] = atkGamma;
    table["Arena_Def"] = scaledDef;
    table["Arena_DefAlpha"] = defAlpha;
    table["Arena_DefBeta"] = defBeta;
    table["Arena_DefGamma"] = defGamma;
    table["Weapon"] = weapon->prefabName;
    for (size_t i = 0; i < skills.size(); ++i)
        table[std::string("SkillID_") + kSkillSlots[i]] = skills[i];
    // Skill levels are not read from the profile; each slot gets level 1.
    for (const char* slot : kSkillSlots)
        table[std::string("SkillLV_") + slot] = 1;
    table["MoveSpeed"] = 7;
    table["PSkill"] = passives.ToJson();
    table["Class"] = weapon->type;
    table["Ready"] = false;

    // Logs the same seven totals that went into the table, with the defence already scaled.
    platform::Log::Info(AttributeLine({atkAlpha, atkBeta, atkGamma, scaledDef, defAlpha, defBeta, defGamma}));
    return table;
}

void ArenaInit::PublishProperties() {
    // When the table cannot be built nothing is sent, and the callers still go on to the lobby or
    // room.
    if (auto table = BuildProperties()) Client().SetLocalPlayerProperties(*table);
}

void ArenaInit::JoinOrCreateTestRoom() {
    // The random digit is drawn on each call, so a retry after a failed join may ask for a
    // different room name.
    const std::string name = "KX2017-" + Client().NickName() + "-" +
                             std::to_string(platform::Engine::Require().Random().Range(0, 9));
    platform::net::RoomOptions options;
    options.maxPlayers = kMaxPlayers;
    Client().JoinRoomCreatingIfMissing(name, options);
}

void ArenaInit::WhenWoken() {
    // A failed load is logged and waking goes on; BuildProperties then stops at the first row it
    // cannot find.
    if (auto loaded = ClientData::SetupMasterData(); !loaded)
        platform::Log::Error("[ArenaInit] The master data did not load: " + loaded.error());
    // A nickname set earlier is kept; the profile's name only fills an empty one.
    if (Client().NickName().empty())
        Client().SetNickName(PlayerProfile::instance().globalValue.Get("CB_Name"));
}

void ArenaInit::Start() {
    MultiplayerClient& client = Client();
    client.SetAutomaticallySyncScene(true);
    // Connects only from the initial state, so a client that is already connecting or connected is
    // left alone.
    if (client.State() == platform::net::ClientState::PeerCreated && !client.OfflineMode())
        client.ConnectToService("0.1");
    // Offline there is no lobby to wait for, so properties and room follow at once.
    if (client.OfflineMode()) {
        PublishProperties();
        JoinOrCreateTestRoom();
    }
}

void ArenaInit::ConnectedToService() {
    Report("ConnectedToService");
    // Online, the properties wait for LobbyJoined and the room for the first room list; offline,
    // both happen here.
    if (!Client().OfflineMode()) {
        Client().JoinLobby();
        return;
    }
    PublishProperties();
    JoinOrCreateTestRoom();
}

void ArenaInit::LobbyJoined() {
    Report("LobbyJoined");
    PublishProperties();
}

void ArenaInit::RoomListChanged(const std::vector<platform::net::RoomInfo>& rooms) {
    // A list that arrives when the client is already in a room must not start another join.
    if (Client().InRoom()) return;
    if (!rooms.empty()) {
        // If no listed room can be joined, AnyRoomJoinFailed takes over and makes one.
        Client().JoinAnyOpenRoom(nullptr, "");
        return;
    }
    JoinOrCreateTestRoom();
}

void ArenaInit::RoomJoinFailed(int code, const std::string& message) {
    Report("RoomJoinFailed: " + std::to_string(code) + " " + message);
    JoinOrCreateTestRoom();
}

void ArenaInit::AnyRoomJoinFailed(int code, const std::string& message) {
    Report("AnyRoomJoinFailed: " + std::to_string(code) + " " + message);
    JoinOrCreateTestRoom();
}

void ArenaInit::RoomCreateFailed(int code, const std::string& message) {
    // No retry here, so a create that fails repeatedly cannot turn into an endless loop.
    Report("RoomCreateFailed: " + std::to_string(code) + " " + message);
}

void ArenaInit::RoomCreated() {
    Report("RoomCreated");
    // Loading happens here and not in RoomJoined, so only the client that made the room asks for
    // the level; Start has turned on automatic scene sync for the others.
    Client().LoadLevel(kSceneName);
}

void ArenaInit::RoomJoined() {
    Report("RoomJoined");
}

void ArenaInit::OnDisconnected(platform::net::DisconnectCause) {
    Report("OnDisconnected");
}

void ArenaInit::ConnectFailed(int code) {
    // The server address is logged with the code, to show which endpoint could not be reached.
    Report("ConnectFailed: " + std::to_string(code) + " " + Client().ServerAddress());
}
