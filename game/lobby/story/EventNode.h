#pragma once
// One node of a story script and one choice of a "switch" node, as the script's JSON array writes them,
// with the reader, the link pass that sets every node's `next`, and the text mark-up of lines.
//
//   auto list = EventScript::Read(R"([{"message":"Hi <name>","to":"end"},{"tag":"end","command":"clear"}])");
//   if (list) EventScript::Link(*list);            // gender links follow the player's avatar
//   EventNode* second = (*list)[0]->Next(-1);
//   std::string shown = EventScript::ReplaceMarkup((*list)[0]->message);
//
// Keys are the field names exactly; absent keys keep the defaults below. Links are plain pointers into
// the list that holds the nodes, so a list keeps its nodes alive as long as links into it are followed.
// The error texts ("Tag:" ... " is not exist.", " has 2 or more.(use first)") are spelt as scripts'
// authors have always seen them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "platform/core/JsonRecord.h"
#include "platform/core/Result.h"

class EventNode;

class EventNodeOption {
public:
    // The speaker under which the choice goes to the backlog; empty means "<name>".
    std::string name;
    std::string message;
    std::string to;
    std::string femaleTo;
    std::string maleTo;
    // Set by the link pass; never read from scripts.
    EventNode* next = nullptr;

    static constexpr auto JsonMembers() {
        using R = EventNodeOption;
        return std::make_tuple(platform::JsonField("name", &R::name), platform::JsonField("message", &R::message),
                               platform::JsonField("to", &R::to), platform::JsonField("femaleTo", &R::femaleTo),
                               platform::JsonField("maleTo", &R::maleTo));
    }
};

class EventNode {
public:
    std::string name;
    std::string message;
    int faceID = -1;
    // Empty: a dialogue node.
    std::string command;
    std::string param;
    float uncontrollableTime = -1;
    std::string music;
    std::string sound;
    std::string background;
    std::string preloadCG;
    std::string cg;
    std::string tag;
    std::vector<EventNodeOption> option;
    std::string to;
    std::string femaleTo;
    std::string maleTo;
    // Set by the link pass (or SetNext); never read from scripts.
    EventNode* next = nullptr;

    EventNode() = default;
    EventNode(std::string n, std::string msg, int fid) : name(std::move(n)), message(std::move(msg)), faceID(fid) {}

    // The link pass keeps this link for a node that names no target.
    void SetNext(EventNode* node) { next = node; }
    // A negative index: `next`; the index of a choice: that choice's `next`; otherwise none, logged.
    EventNode* Next(int index) const;
    bool IsEnd() const { return next == nullptr && option.empty(); }

    static constexpr auto JsonMembers() {
        using R = EventNode;
        return std::make_tuple(
            platform::JsonField("name", &R::name), platform::JsonField("message", &R::message),
            platform::JsonField("faceID", &R::faceID), platform::JsonField("command", &R::command),
            platform::JsonField("param", &R::param),
            platform::JsonField("uncontrollableTime", &R::uncontrollableTime),
            platform::JsonField("music", &R::music), platform::JsonField("sound", &R::sound),
            platform::JsonField("background", &R::background), platform::JsonField("preloadCG", &R::preloadCG),
            platform::JsonField("cg", &R::cg), platform::JsonField("tag", &R::tag),
            platform::JsonField("option", &R::option), platform::JsonField("to", &R::to),
            platform::JsonField("femaleTo", &R::femaleTo), platform::JsonField("maleTo", &R::maleTo));
    }
};

using EventNodePtr = std::shared_ptr<EventNode>;
using EventNodeList = std::vector<EventNodePtr>;

namespace EventScript {

// A script's JSON array as nodes in array order. Text that is not JSON, not an array, or holds a value of
// the wrong kind fails with the reader's message; nothing is half read.
platform::Result<EventNodeList> Read(std::string_view json);

// The first node carrying the tag (exact), logging when none or several do.
EventNode* FindEventNode(const EventNodeList& list, const std::string& tag);

// Sets `next` of every node and choice. `gender` is the avatar's gender when the player has avatar data.
void Link(EventNodeList& list, std::optional<ClientDataRecords::AvatarGender> gender);
// The same with the gender of the player's avatar data, if there is any.
void Link(EventNodeList& list);

// "<title>" and "<name>" replaced for the player's avatar; unchanged while there is no avatar data.
std::string ReplaceMarkup(const std::string& text);

}  // namespace EventScript
