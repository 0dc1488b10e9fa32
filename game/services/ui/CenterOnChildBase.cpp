/*
 * Turns a choice of entry into a movement of the scroll view's panel. Recenter finds the scroll
 * view, compares the entries with a point shifted by the momentum, may step to a neighbour, and
 * passes the result to the protected CenterOn, which starts the spring and reports. The public
 * CenterOn skips the choosing but depends on the scroll view handle that Recenter stores.
 */
#include "game/services/ui/CenterOnChildBase.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/UIMath.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/ListSpring.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/WrapAroundList.h"

using namespace platform;

void CenterOnChildBase::SetNextPageThreshold(float value) {
    nextPageThreshold_ = std::fabs(value);
}

bool CenterOnChildBase::ViewMiddle(Vector3& out) const {
    ScrollList* view = mScrollView.Get();
    WidgetPanel* panel = view ? view->Panel() : nullptr;
    if (!panel) return false;
    auto corners = panel->WorldCorners();
    out = (corners[0] + corners[2]) * 0.5f;
    return true;
}

void CenterOnChildBase::Recenter() {
    if (!mScrollView) {
        auto* found = Object().GetComponentInParent<ScrollList>();
        if (!found) {
            Log::Warning(std::string(ClassName()) +
                         " requires ScrollList on a parent object in order to work");
            SetEnabled(false);
            return;
        }
        mScrollView = found->HandleOf<ScrollList>();
    }
    ScrollList* view = mScrollView.Get();
    Transform& container = GetTransform();
    // Leaves quietly: onCenter is not called and the centred entry stays as it was.
    if (!view->Panel() || container.ChildCount() == 0) return;

    Vector3 centre = RecenterPoint();
    // How far the momentum would still carry the content.
    Vector3 velocity = view->CurrentMomentum() * view->momentumAmount;
    Vector3 carried = UIMath::SpringDampen(velocity, 9, 2);
    // The point moves against the momentum: content still heading left is judged from right of the
    // centre. This affects the choice only; the entry is still brought to the centre itself.
    Vector3 picking = centre - carried * 0.01f;

    std::vector<SceneObject*> entries;
    // Paging steps through this order, so a grid's own list is preferred to the plain child order.
    if (auto* grid = Object().GetComponent<CellGrid>()) {
        entries = grid->GetChildList();
    } else {
        entries.reserve(container.ChildCount());
        for (int i = 0; i < container.ChildCount(); ++i)
            entries.push_back(&container.GetChild(i)->Object());
    }

    SceneObject* nearest = nullptr;
    int activeIndex = 0, nearestActiveIndex = -1;
    float best = std::numeric_limits<float>::max();
    for (SceneObject* entry : entries) {
        if (!entry->ActiveInHierarchy()) continue;
        float d = (entry->GetTransform().Position() - picking).SqrMagnitude();
        // At equal distances the earlier entry wins, since only a smaller distance replaces it.
        if (d < best) {
            best = d;
            nearest = entry;
            nearestActiveIndex = activeIndex;
        }
        ++activeIndex;
    }

    SceneObject* chosen = nearest;
    UITouch* touch = WidgetCamera::CurrentTouch();
    // Once a drag has brought another entry nearest, that entry is taken as it is, without a
    // further page.
    if (nextPageThreshold_ > 0 && touch && nearest && mCenteredObject.Get() == nearest) {
        Vector3 drag = container.Rotation() * Vector3(touch->totalDelta.x, touch->totalDelta.y, 0);
        float amount;
        switch (view->movement) {
            case ScrollList::Movement::Horizontal:
                amount = drag.x;
                break;
            case ScrollList::Movement::Vertical:
                amount = drag.y;
                break;
            default:
                amount = drag.Magnitude();
                break;
        }
        bool wraps = Object().GetComponent<WrapAroundList>() != nullptr;
        int count = static_cast<int>(entries.size());
        // The position among active entries is used as an index into the whole list.
        if (amount > nextPageThreshold_) {
            // A drag to the right or up goes back one entry. At the first it stays, or with
            // wrapping goes to the last.
            if (nearestActiveIndex > 0)
                chosen = entries[nearestActiveIndex - 1];
            else if (wraps)
                chosen = entries[count - 1];
        } else if (amount < -nextPageThreshold_) {
            // The opposite drag goes forward, with the same rule at the end of the list.
            if (nearestActiveIndex < count - 1)
                chosen = entries[nearestActiveIndex + 1];
            else if (wraps)
                chosen = entries[0];
        }
    }
    CenterOn(chosen ? &chosen->GetTransform() : nullptr, centre);
}

void CenterOnChildBase::CenterOn(Transform* target) {
    Vector3 middle;
    // Returns without calling onCenter, while the protected form reports none when there is no
    // panel.
    if (!ViewMiddle(middle)) return;
    CenterOn(target, middle);
}

void CenterOnChildBase::CenterOn(Transform* target, Vector3 panelCenter) {
    ScrollList* view = mScrollView.Get();
    WidgetPanel* panel = view ? view->Panel() : nullptr;
    if (!target || !panel) {
        mCenteredObject = {};
    } else {
        BeforeCentering();
        mCenteredObject = target->Object().GetHandle();
        Transform& panelTransform = panel->GetTransform();
        // Entry and centre are both taken into the panel's space so that they can be subtracted.
        // With the panel at -180, an entry at 300 and a centre at 210, the offset is 90 and the
        // panel's target is -270.
        Vector3 cp = AdjustEntryPosition(panelTransform.InverseTransformPoint(target->Position()));
        Vector3 cc = panelTransform.InverseTransformPoint(panelCenter);
        Vector3 offset = cp - cc;
        // An axis the view can't scroll along keeps its position, however far off the entry is.
        if (!view->CanMoveHorizontally()) offset.x = 0;
        if (!view->CanMoveVertically()) offset.y = 0;
        offset.z = 0;
        ListSpring* spring =
            ListSpring::Begin(panel->Object(), panelTransform.LocalPosition() - offset, springStrength);
        spring->onFinished = onFinished;
    }
    // Runs as the spring starts, not when it arrives.
    if (onCenter) onCenter(mCenteredObject.Get());
}
