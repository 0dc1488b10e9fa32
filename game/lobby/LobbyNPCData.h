#pragma once
// Lobby characters ("LobbyNPC.json"): how each looks, where it stands and what it offers. The game
// server names which of them are present.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/tables/TableRows.h"
#include "game/data/tables/TimePeriod.h"

class LobbyNPCData {
public:
    class LobbyNPCDataInfo {
    public:
        int id = 0;
        std::string name;
        std::optional<TimePeriod> time;
        int levelLimit = 0;
        std::vector<int> clearArea;
        std::vector<int> notClearArea;
        // 1 a static scene object, 0 a character model; anything else places nothing.
        uint8_t prefabType = 0;
        std::string prefabName;
        // x, y, z; used only with more than 2 numbers.
        std::vector<float> position;
        // Degrees about the model's up axis.
        int rotation = 0;
        std::string animation;
        // "" means the character cannot be touched.
        std::string story;
        // Function id per option index of the story.
        std::vector<int> function;
        // Keys tag + "_" + option index, with the function id at the same position.
        std::vector<std::string> SPTag;
        std::vector<int> SPFunction;

        static constexpr auto JsonMembers() {
            using R = LobbyNPCDataInfo;
            return std::make_tuple(
                platform::JsonField("id", &R::id), platform::JsonField("name", &R::name),
                platform::JsonField("time", &R::time), platform::JsonField("levelLimit", &R::levelLimit),
                platform::JsonField("clearArea", &R::clearArea),
                platform::JsonField("notClearArea", &R::notClearArea),
                platform::JsonField("prefabType", &R::prefabType),
                platform::JsonField("prefabName", &R::prefabName),
                platform::JsonField("position", &R::position), platform::JsonField("rotation", &R::rotation),
                platform::JsonField("animation", &R::animation), platform::JsonField("story", &R::story),
                platform::JsonField("function", &R::function), platform::JsonField("SPTag", &R::SPTag),
                platform::JsonField("SPFunction", &R::SPFunction));
        }
    };

    static LobbyNPCData& GetInstance();

    platform::Status SetLobbyNPCDataInfo(std::string_view json);
    const LobbyNPCDataInfo* GetLobbyNPCDataInfo(int id) const;
    const TableList<LobbyNPCDataInfo>& GetTable() const { return Table; }

private:
    TableList<LobbyNPCDataInfo> Table = std::vector<LobbyNPCDataInfo>();
};
