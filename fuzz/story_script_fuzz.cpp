// Story scripts as the story window reads them: [gender][script JSON]. The reader, then the link pass
// for a female, a male, an undecided avatar or none, then every link followed once.
#include <optional>
#include <string>
#include <unordered_set>

#include "fuzz/FuzzSupport.h"
#include "game/lobby/story/EventNode.h"

using Gender = ClientDataRecords::AvatarGender;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    fuzz::SharedEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t which = in.Byte() % 4;
    auto list = EventScript::Read(in.Rest());
    if (!list) return 0;
    std::optional<Gender> gender;
    if (which < 3) gender = static_cast<Gender>(which);
    EventScript::Link(*list, gender);

    std::unordered_set<const EventNode*> nodes;
    for (const EventNodePtr& node : *list)
        nodes.insert(node.get());
    auto inList = [&](const EventNode* n) { return n == nullptr || nodes.count(n) == 1; };
    for (const EventNodePtr& node : *list) {
        if (!inList(node->Next(-1))) fuzz::Fail("a node links outside its script");
        for (size_t i = 0; i < node->option.size(); ++i)
            if (!inList(node->Next(static_cast<int>(i)))) fuzz::Fail("a choice links outside its script");
        if (node->Next(static_cast<int>(node->option.size())) != nullptr) fuzz::Fail("a choice past the last");
        if (!node->tag.empty() && EventScript::FindEventNode(*list, node->tag) == nullptr)
            fuzz::Fail("a tag a node carries is not found");
    }
    return 0;
}
