/*
 * Turns a script's JSON text into nodes, wires each node and choice to its successor, and fills
 * the player's title and name into text. Read leaves the links unset, so Link has to run before
 * Next or IsEnd can describe the story's path. Link resolves tags through FindEventNode. The
 * one-argument Link and ReplaceMarkup take the avatar from the ClientData singleton.
 */
#include "game/lobby/story/EventNode.h"

#include <utility>

#include "game/data/player/ClientData.h"
#include "game/services/Caption.h"
#include "platform/core/Log.h"

using Gender = ClientDataRecords::AvatarGender;

EventNode* EventNode::Next(int index) const {
    if (index < 0) return next;
    // Negative values have already returned, so the cast cannot wrap. With two choices, 0 and 1
    // are valid and 2 is logged.
    if (static_cast<size_t>(index) < option.size()) return option[static_cast<size_t>(index)].next;
    platform::Log::Error("unknown index:" + std::to_string(index));
    return nullptr;
}

namespace EventScript {

platform::Result<EventNodeList> Read(std::string_view json) {
    auto nodes = platform::FromJsonText<std::vector<EventNode>>(json);
    if (!nodes) return platform::Result<EventNodeList>::Failure(nodes.error());
    EventNodeList list;
    list.reserve(nodes->size());
    // Each node gets its own allocation, so its address stays the same when the list is moved or
    // copied; Link's raw pointers depend on that.
    for (EventNode& node : *nodes)
        list.push_back(std::make_shared<EventNode>(std::move(node)));
    return list;
}

EventNode* FindEventNode(const EventNodeList& list, const std::string& tag) {
    EventNode* first = nullptr;
    int found = 0;
    for (const EventNodePtr& node : list) {
        // An empty tag never matches, so a search for "" ends in the log and nullptr.
        if (!node || node->tag.empty() || node->tag != tag) continue;
        if (!first) first = node.get();
        ++found;
    }
    if (found == 0)
        platform::Log::Error("Tag:" + tag + " is not exist.");
    else if (found > 1)
        platform::Log::Error("Tag:" + tag + " has 2 or more.(use first)");
    return first;
}

namespace {

// The target a gender names, when it names one; empty otherwise.
const std::string* GenderTarget(std::optional<Gender> gender, const std::string& femaleTo,
                                const std::string& maleTo) {
    // An empty optional equals no gender, so a player without avatar data ends at nullptr, as BOTH
    // does.
    if (gender == Gender::GIRL && !femaleTo.empty()) return &femaleTo;
    if (gender == Gender::BOY && !maleTo.empty()) return &maleTo;
    return nullptr;
}

}  // namespace

void Link(EventNodeList& list, std::optional<Gender> gender) {
    for (size_t i = 0; i < list.size(); ++i) {
        EventNode* node = list[i].get();
        if (!node) continue;
        // A gender target replaces `to` even when its tag is not found; the node then goes to the
        // following one.
        if (const std::string* target = GenderTarget(gender, node->femaleTo, node->maleTo))
            node->next = FindEventNode(list, *target);
        else if (!node->to.empty())
            node->next = FindEventNode(list, node->to);
        if (!node->next) node->next = i + 1 < list.size() ? list[i + 1].get() : nullptr;

        // A choice has no fall-through to the following node: without a target it ends the story.
        for (EventNodeOption& choice : node->option) {
            // Cleared first, so linking the list again for another gender leaves no old link
            // behind.
            choice.next = nullptr;
            if (const std::string* target = GenderTarget(gender, choice.femaleTo, choice.maleTo))
                choice.next = FindEventNode(list, *target);
            // Unlike a node, a choice tries `to` after a failed gender target.
            if (!choice.next) choice.next = FindEventNode(list, choice.to);
        }
    }
}

void Link(EventNodeList& list) {
    const ClientData& data = ClientData::instance();
    std::optional<Gender> gender;
    if (data.avatardata) gender = data.avatardata->gender;
    Link(list, gender);
}

namespace {

void ReplaceAll(std::string& text, std::string_view what, const std::string& with) {
    size_t at = 0;
    while ((at = text.find(what, at)) != std::string::npos) {
        text.replace(at, what.size(), with);
        // Steps over the inserted text, so a name containing "<name>" cannot loop forever.
        at += with.size();
    }
}

}  // namespace

std::string ReplaceMarkup(const std::string& text) {
    const ClientData& data = ClientData::instance();
    if (!data.avatardata) return text;
    std::string out = text;
    // Every gender but GIRL gets the male title.
    ReplaceAll(out, "<title>", Caption::Get(data.avatardata->gender == Gender::GIRL ? "TitleFemale" : "TitleMale"));
    ReplaceAll(out, "<name>", data.userdata ? data.userdata->name : std::string());
    return out;
}

}  // namespace EventScript
