#pragma once
// What the two carousel components share: on the container whose children are a scroll view's entries,
// Recenter picks the active entry nearest to a centre point (allowing for the scroll momentum, and
// turning one page when a drag went past nextPageThreshold) and springs the scroll view's panel so that
// the entry lands on that point. The subclasses say where the centre is and may clamp the entry's
// position; neither listens to the scroll view, scenes bind Recenter and CenterOn to their events.
//
//   auto* focus = container->AddComponent<UIFocusOnChild>();
//   focus->SetNextPageThreshold(40);
//   focus->onCenter = [](platform::SceneObject* entry) { ... };
//   focus->Recenter();
#include <functional>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/ScrollList.h"

namespace platform {
class SceneObject;
class Transform;
}  // namespace platform

class CenterOnChildBase : public platform::Component {
public:
    using OnCenterCallback = std::function<void(platform::SceneObject* centeredObject)>;

    float springStrength = 8;
    // Handed to the spring; called when the panel arrives.
    std::function<void()> onFinished;
    // After every centring request, with the centred entry or none.
    OnCenterCallback onCenter;

    // A drag longer than this (screen units along the scroll direction) turns one page; 0 turns paging
    // off. Stored as its absolute value.
    float NextPageThreshold() const { return nextPageThreshold_; }
    void SetNextPageThreshold(float value);

    platform::SceneObject* centeredObject() const { return mCenteredObject.Get(); }

    void Recenter();
    // Centres on the entry at the middle of the view; nothing before the scroll view was found.
    void CenterOn(platform::Transform* target);

protected:
    // Where Recenter brings the chosen entry, in world space.
    virtual platform::Vector3 RecenterPoint() const = 0;
    // The subclass's class name, for the missing-scroll-view warning.
    virtual std::string_view ClassName() const = 0;
    // A chance to measure or clamp before the offset is taken: `local` is the entry's position in the
    // panel's space.
    virtual void BeforeCentering() {}
    virtual platform::Vector3 AdjustEntryPosition(platform::Vector3 local) const { return local; }

    void CenterOn(platform::Transform* target, platform::Vector3 panelCenter);
    // The midpoint of the panel's bottom-left and top-right world corners; false without a panel.
    bool ViewMiddle(platform::Vector3& out) const;

    // Found on the first Recenter and kept.
    platform::Handle<platform::ScrollList> mScrollView;
    platform::Handle<platform::SceneObject> mCenteredObject;

public:
    static constexpr auto CopyMembers() {
        return platform::CopyFresh(&CenterOnChildBase::mScrollView, &CenterOnChildBase::mCenteredObject);
    }

private:
    float nextPageThreshold_ = 0;
};
