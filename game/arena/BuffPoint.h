#pragma once
// A capture point: a trigger area on the battlefield granting the buff `buffID` to the player who holds it
// alone, with only team-mates beside, for 4 uninterrupted seconds. Every client counts from what its own
// physics reports; only the master client reports the capture (ArenaMain::ConquestBuffPoint), whose call
// gives the buff on every client and retires the point. A contested point keeps its progress; the ring
// `tipTransform` shows it.
//
//   if (auto* point = object->GetComponent<BuffPoint>()) fighter->AddBuff(point->buffID, 1);
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

namespace platform {
class Collider;
class OperationTable;
class TemplateComponents;
}  // namespace platform

class ActionActor;

class BuffPoint : public platform::Component {
public:
    static constexpr float kConquestSeconds = 4;
    // Ring width per second of progress.
    static constexpr float kRingPerSecond = 1.25f;
    static constexpr float kRingHeight = 0.02f;

    int buffID = 0;
    float conquestTime = 0;
    bool isEnable = true;
    platform::Handle<platform::SceneObject> tipTransform;
    // Player fighters inside, in order of entry; the first is credited with a capture.
    std::vector<platform::Handle<ActionActor>> innerList;

    static constexpr auto CopyMembers() {
        return std::tuple_cat(platform::CopyRemapped(&BuffPoint::tipTransform),
                              platform::CopyFresh(&BuffPoint::innerList));
    }

    // One fighter inside, or every fighter inside on the first one's team.
    bool IsConquesting() const;

    void WhenTriggerEntered(platform::Collider* other);
    void WhenTriggerLeft(platform::Collider* other);

    static void DeclareOperations(platform::OperationTable& ops);
    // Lets scene-object templates name "BuffPoint" with its "buffID" and, optionally, the name of the
    // child object that is its ring ("tipTransform").
    static void RegisterTemplateType(platform::TemplateComponents& types);

protected:
    void WhenEnabled() override;
    void Start() override;
    void Update() override;

private:
    void Clear();
    void ShowRing(float seconds);
};
