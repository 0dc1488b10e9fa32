// The referee's damage log: every hit's HP change, the four running totals and the texts made of them.
#include "game/arena/DamageLog.h"

#include "game/arena/ArenaReferee.h"
#include "game/realtime/ArenaNetwork.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

// Starts an unknown key at d. The addition goes through unsigned because signed overflow is
// undefined in C++; 2147483647 plus 1 becomes -2147483648.
void Add(platform::OrderedMap<int>& totals, const std::string& key, int d) {
    if (int* found = totals.Find(key)) {
        // Sums of 32-bit HP changes wrap as the changes themselves do.
        *found = static_cast<int>(static_cast<uint32_t>(*found) + static_cast<uint32_t>(d));
    } else {
        totals.Set(key, d);
    }
}

// Appends one named JSON object to the text in `out`, with `write` deciding how a value is put
// down: quoted text or a bare number.
template <typename Write>
void AppendObject(std::string& out, const char* name, const auto& map, Write write) {
    // The caller has already put in the opening brace, so a length of 1 means this is the first
    // object and needs no comma.
    if (out.size() > 1) out += ',';
    AppendAsciiJsonString(out, name);
    out += ":{";
    bool first = true;
    for (const auto& [key, value] : map) {
        if (!first) out += ',';
        first = false;
        AppendAsciiJsonString(out, key);
        out += ':';
        write(out, value);
    }
    out += '}';
}

// A name that was never logged reads as 0, and asking does not create an entry.
int Total(const platform::OrderedMap<int>& totals, const std::string& name) {
    const int* found = totals.Find(name);
    return found ? *found : 0;
}

}  // namespace

void AppendAsciiJsonString(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '"';
    for (char16_t unit : platform::ToUtf16(utf8)) {
        // Inside this switch `continue` moves on to the next unit of the loop, so a short escape
        // is not followed by a second form of the same character.
        switch (unit) {
            case u'"': out += "\\\""; continue;
            case u'\\': out += "\\\\"; continue;
            case u'\b': out += "\\b"; continue;
            case u'\t': out += "\\t"; continue;
            case u'\n': out += "\\n"; continue;
            case u'\f': out += "\\f"; continue;
            case u'\r': out += "\\r"; continue;
            default: break;
        }
        if (unit >= 32 && unit <= 126) {
            out += static_cast<char>(unit);
            continue;
        }
        out += "\\u";
        // Takes the four hex digits from the top down: 0x00E9 gives 0, 0, E and 9 at shifts 12, 8,
        // 4 and 0.
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHex[(unit >> shift) & 0xF];
    }
    out += '"';
}

// The five objects come out in this fixed order, and an empty map still appears as {}. One hit of
// -30 by "User1" puts "totalDamage":{"User1":-30} into the text.
std::string BattleLogText(const ArenaBattleLog& log) {
    auto text = [](std::string& out, const std::string& v) { AppendAsciiJsonString(out, v); };
    auto number = [](std::string& out, int v) { out += std::to_string(v); };
    std::string out = "{";
    AppendObject(out, "playerList", log.playerList, text);
    AppendObject(out, "totalDamage", log.totalDamage, number);
    AppendObject(out, "totalHeal", log.totalHeal, number);
    AppendObject(out, "totalBeDamaged", log.totalBeDamaged, number);
    AppendObject(out, "totalSkillDamage", log.totalSkillDamage, number);
    out += '}';
    return out;
}

// Drops the registered observers along with the sums, so an observer has to register after this
// call to be told of hits.
void ArenaReferee::InitDamageLog() {
    damageLog.clear();
    // A battle's worth of hits, so that logging them does not grow the list mid-battle.
    damageLog.reserve(kDamageLogRoom);
    for (auto* totals : {&totalDamage, &totalHeal, &totalBeDamaged, &totalSkillDamage})
        totals->reserve(16);
    totalDamage.clear();
    totalHeal.clear();
    totalBeDamaged.clear();
    totalSkillDamage.clear();
    logRefesh.clear();
}

// The sign decides the kind: zero or less is damage, above zero is healing. Damage is booked to
// both source and target and stays negative, while healing is booked to its source alone.
void ArenaReferee::AddDamageLog(const DamageLog& aDL) {
    const int d = aDL.damage;
    if (d <= 0) {
        Add(totalDamage, aDL.sourceName, d);
        Add(totalBeDamaged, aDL.targetName, d);
    } else {
        Add(totalHeal, aDL.sourceName, d);
    }
    // Both kinds share one sum per skill, so a skill with hits of -30 and +10 stands at -20.
    Add(totalSkillDamage, std::to_string(aDL.skillID), d);
    damageLog.push_back(aDL);
    // Runs after the sums and the list are updated, so the observer already sees this hit. Only
    // the source's observer is called, not the target's, and an empty callback is skipped.
    auto observer = logRefesh.find(aDL.sourceName);
    if (observer != logRefesh.end() && observer->second) {
        // A copy: the observer may register another one while it runs.
        Callback call = observer->second;
        call();
    }
}

// One observer per name: a second registration logs a warning and then replaces the first.
void ArenaReferee::RegistLogRefresh(const std::string& targetName, Callback _callback) {
    if (logRefesh.count(targetName)) platform::Log::Warning("RegistLogRefresh Same Key!");
    logRefesh[targetName] = std::move(_callback);
}

// A sum of HP changes, so damage dealt comes back as a negative number.
int ArenaReferee::GetTotalDamage(const std::string& targetName) const {
    return Total(totalDamage, targetName);
}

int ArenaReferee::GetTotalHeal(const std::string& targetName) const {
    return Total(totalHeal, targetName);
}

int ArenaReferee::GetTotalBeDamaged(const std::string& targetName) const {
    return Total(totalBeDamaged, targetName);
}

std::string ArenaReferee::ReturnBattleLog() const {
    return BattleLogText({playerList, totalDamage, totalHeal, totalBeDamaged, totalSkillDamage});
}

// Writes players, damage, healing, damage taken and skill sums to the log as readable lines,
// changing nothing.
void ArenaReferee::ShowDamageLog() const {
    // Null both without a synced view and without an owner; the callers below test for it.
    auto owner = [&](const ArenaNetwork& network) -> std::shared_ptr<const platform::net::NetPlayer> {
        const platform::net::SyncedView* view = network.View();
        return view ? view->Owner() : nullptr;
    };
    // Text is taken unquoted, as dump would add quotation marks; other types are written as JSON,
    // and a missing key gives an empty string.
    auto property = [](const platform::net::NetPlayer& player, const char* key) {
        const platform::Json& props = player.CustomProperties();
        auto it = props.find(key);
        return it == props.end() ? std::string() : it->is_string() ? it->get<std::string>() : it->dump();
    };
    for (const auto& [name, handle] : actorNetwork) {
        const ArenaNetwork* network = handle.Get();
        if (!name.starts_with("User") || !network) continue;
        auto player = owner(*network);
        platform::Log::Info(name + " : " + (player ? player->NickName() : "") + " (" +
                            (player ? property(*player, "Team") : "") + " , " +
                            (player ? property(*player, "Weapon") : "") + ")");
    }
    // Picks the most readable name available: the owner's nickname for a "User" key, otherwise the
    // object's actorName. If the object is gone the key itself is used, so its sums can still be
    // told apart.
    auto label = [&](const std::string& name) {
        const ArenaNetwork* network = Find(name);
        if (!network) return name;
        if (name.starts_with("User"))
            if (auto player = owner(*network)) return player->NickName();
        return network->actorName;
    };
    auto totals = [&](const char* heading, const platform::OrderedMap<int>& map) {
        platform::Log::Info(heading);
        for (const auto& [name, value] : map)
            platform::Log::Info(label(name) + " : " + std::to_string(value));
    };
    // Spelled out instead of using `totals`, because the full hit list goes between the heading
    // and the sums.
    platform::Log::Info("--Damage--");
    platform::Log::Info(platform::ToJsonText(damageLog));
    for (const auto& [name, value] : totalDamage)
        platform::Log::Info(label(name) + " : " + std::to_string(value));
    totals("--Heal--", totalHeal);
    totals("--BeDamaged--", totalBeDamaged);
    platform::Log::Info("--SkillDamage--");
    // These keys are skill numbers, not fighter names, so they are not passed through `label`.
    for (const auto& [skill, value] : totalSkillDamage)
        platform::Log::Info("Skill " + skill + " : " + std::to_string(value));
}
