/*
 * Converts between screen pixels and UI world units, finds the object a touch lands on, and turns
 * queued input into named messages. The cameras, the event queue, the live touches and the
 * selection all sit in the object that UISystem::Get() returns, so the static methods share that
 * state. ProcessInput() drains the queue: touch events go through RaycastAny() and then Notify(),
 * with TouchScope exposing the touch meanwhile, while text and keys go straight to the selected
 * object. Once the queue is empty, it looks through the held touches for long presses.
 */
#include "platform/ui/WidgetCamera.h"

#include <algorithm>
#include <tuple>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/WidgetRoot.h"
#include "platform/ui/WidgetBase.h"

namespace platform {

// The list holds weak pointers, so being registered does not keep a camera alive. All() skips
// those that are gone or disabled.
void WidgetCamera::WhenWoken() {
    UISystem::Get().cameras_.push_back(weak_from_this());
}

WidgetRoot* WidgetCamera::Root() const {
    return WidgetRoot::Find(Object());
}

// With a root drawn at half the screen's pixel height and an adjustment and scale product of 0.5,
// a 1280 pixel screen is 640 world units high. Without a root, one pixel is one unit.
float WidgetCamera::WorldPerPixel() const {
    WidgetRoot* root = Root();
    if (!root) return 1;
    return root->PixelSizeAdjustment() * root->GetTransform().LossyScale().y;
}

Vector2 WidgetCamera::ViewSizeWorld() const {
    return UISystem::Get().ScreenSize() * WorldPerPixel();
}

// Measured from the middle of the screen, which maps to the camera's position. On a 720 pixel wide
// screen at 0.5 units per pixel, x = 720 becomes (720 - 360) * 0.5 = 180 from the camera. Only the
// camera's position is used, not its rotation.
Vector3 WidgetCamera::ScreenToWorldPoint(Vector3 screen) const {
    Vector2 half = UISystem::Get().ScreenSize() * 0.5f;
    float k = WorldPerPixel();
    Vector3 c = GetTransform().Position();
    return {c.x + (screen.x - half.x) * k, c.y + (screen.y - half.y) * k, c.z + screen.z};
}

Vector3 WidgetCamera::WorldToScreenPoint(Vector3 world) const {
    Vector2 half = UISystem::Get().ScreenSize() * 0.5f;
    float k = WorldPerPixel();
    Vector3 c = GetTransform().Position();
    return {(world.x - c.x) / k + half.x, (world.y - c.y) / k + half.y, world.z - c.z};
}

bool WidgetCamera::Sees(const SceneObject& object) const {
    // A mask of -1 accepts every layer without a bit test. Otherwise the layer number is wrapped
    // to 0..31 before its bit is read.
    if (eventReceiverMask != -1 && ((eventReceiverMask >> (object.Layer() & 31)) & 1) == 0) return false;
    WidgetRoot* root = Root();
    return !root || object.GetTransform().IsChildOf(root->GetTransform());
}

namespace {

// Highest depth among widgets on the object or below it that the same panel draws.
int WidgetDepthOf(const SceneObject& o, const WidgetPanel* panel, bool& found) {
    int best = 0;
    for (WidgetBase* w : o.GetComponents<WidgetBase>()) {
        if (!w->Enabled()) continue;
        // The first widget replaces the starting 0 instead of being compared with it, so a lone
        // widget at depth -3 gives -3. The found flag tells "no widget" apart from depth 0, and
        // callers must pass it in as false.
        best = found ? std::max(best, w->Depth()) : w->Depth();
        found = true;
    }
    for (auto& c : o.Children()) {
        if (!c->ActiveInHierarchy() || c->IsDestroyed()) continue;
        // What another panel draws is ranked by that panel's depth, so its subtree must not raise
        // the depth counted here.
        if (WidgetPanel::Find(*c) != panel) continue;
        bool childFound = false;
        int d = WidgetDepthOf(*c, panel, childFound);
        if (childFound) {
            best = found ? std::max(best, d) : d;
            found = true;
        }
    }
    return best;
}

bool InsideClipping(const SceneObject& o, Vector3 world) {
    // Nested panels clip together: the point must be inside every panel from the nearest one up.
    // An object without a panel is not clipped.
    for (WidgetPanel* p = WidgetPanel::Find(o); p; p = p->ParentPanel())
        if (!p->IsVisible(world)) return false;
    return true;
}

}  // namespace

std::vector<SceneObject*> WidgetCamera::RaycastAll(Vector2 screen) const {
    Vector3 world = ScreenToWorldPoint({screen.x, screen.y, 0});
    struct Hit {
        SceneObject* object;
        int panelDepth, widgetDepth, order;
    };
    std::vector<Hit> hits;
    int order = 0;
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
        if (o.IsDestroyed() || !o.ActiveInHierarchy()) return;
        // Counted for each active object, parents before children, so no two hits share a number
        // and a later object wins when both depths are equal.
        ++order;
        // A refused object does not end the walk, because a child may be on a layer the mask
        // accepts.
        if (Sees(o)) {
            for (UICollider* c : o.GetComponents<UICollider>()) {
                if (!c->IsHittable() || !c->ContainsWorldPoint(world) || !InsideClipping(o, world)) continue;
                WidgetPanel* panel = WidgetPanel::Find(o);
                bool found = false;
                int d = WidgetDepthOf(o, panel, found);
                hits.push_back({&o, panel ? panel->Depth() : 0, d, order});
                // One matching collider is enough; going on would list the same object twice.
                break;
            }
        }
        for (auto& child : std::vector(o.Children()))
            visit(*child);
    };
    if (WidgetRoot* root = Root()) {
        visit(root->Object());
    } else {
        // Without a root the walk starts from each parentless object, and visit() reaches the
        // rest, so no object is visited twice.
        Object().Manager().ForEachObject(
            [&](SceneObject& o) {
                if (!o.Parent()) visit(o);
            },
            false);
    }
    // Compares with > to put the top object first. Panel depth 5 with widget depth 0 comes before
    // panel depth 1 with widget depth 9, since later fields count only when the earlier ones are
    // equal.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return std::tie(a.panelDepth, a.widgetDepth, a.order) >
               std::tie(b.panelDepth, b.widgetDepth, b.order);
    });
    std::vector<SceneObject*> out;
    for (auto& h : hits)
        out.push_back(h.object);
    return out;
}

SceneObject* WidgetCamera::Raycast(Vector2 screen) const {
    auto all = RaycastAll(screen);
    return all.empty() ? nullptr : all.front();
}

std::vector<WidgetCamera*> WidgetCamera::All() {
    UISystem& s = UISystem::Get();
    UISystem::Prune(s.cameras_);
    std::vector<WidgetCamera*> out;
    for (auto& w : s.cameras_)
        if (auto c = w.lock(); c && c->IsActiveAndEnabled()) out.push_back(static_cast<WidgetCamera*>(c.get()));
    // Cameras of equal depth keep the order in which they were registered.
    std::stable_sort(out.begin(), out.end(), [](WidgetCamera* a, WidgetCamera* b) { return a->depth > b->depth; });
    return out;
}

WidgetCamera* WidgetCamera::Main() {
    auto all = All();
    return all.empty() ? nullptr : all.front();
}

WidgetCamera* WidgetCamera::FindCameraFor(const SceneObject& object) {
    auto all = All();
    // Cameras without a root are passed over here, but the first camera overall can still be the
    // fallback, and the result is null when there are no cameras.
    for (WidgetCamera* c : all)
        if (c->Root() && object.GetTransform().IsChildOf(c->Root()->GetTransform())) return c;
    return all.empty() ? nullptr : all.front();
}

SceneObject* WidgetCamera::RaycastAny(Vector2 screen, WidgetCamera** camera) {
    // The first camera that hits anything wins, whatever the panel depths seen by the cameras
    // after it.
    for (WidgetCamera* c : All())
        if (SceneObject* hit = c->Raycast(screen)) {
            if (camera) *camera = c;
            return hit;
        }
    // A miss still reports the main camera, so that the caller has thresholds to work with. It is
    // null when no camera is active.
    if (camera) *camera = Main();
    return nullptr;
}

UITouch* WidgetCamera::CurrentTouch() {
    return UISystem::Get().currentTouch_;
}

WidgetCamera* WidgetCamera::Current() {
    return static_cast<WidgetCamera*>(UISystem::Get().currentCamera_);
}

Vector2 WidgetCamera::LastTouchPosition() {
    return UISystem::Get().lastTouchPosition_;
}

SceneObject* WidgetCamera::SelectedObject() {
    return UISystem::Get().selected_.Get();
}

namespace {

void Notify(SceneObject* target, const std::string& message, const std::any& argument = {}) {
    if (!target || target->IsDestroyed() || !target->ActiveInHierarchy()) return;
    target->CallNamed(message, argument);
}

}  // namespace

void WidgetCamera::SetSelectedObject(SceneObject* object) {
    UISystem& s = UISystem::Get();
    SceneObject* old = s.selected_.Get();
    if (old == object) return;
    // Stored before anyone is told, so an OnSelect handler already sees the new selection.
    s.selected_ = object ? object->GetHandle() : Handle<SceneObject>();
    Notify(old, "OnSelect", false);
    // The old object's handler may have changed the selection again; the new object is told only
    // if it is still the selected one.
    if (s.selected_.Get() == object) Notify(object, "OnSelect", true);
}

void WidgetCamera::QueuePress(Vector2 screen, int finger) {
    UISystem::Get().Queue({WidgetInputEvent::Kind::Press, finger, screen, {}, UIKey::Return});
}

void WidgetCamera::QueueMove(Vector2 screen, int finger) {
    UISystem::Get().Queue({WidgetInputEvent::Kind::Move, finger, screen, {}, UIKey::Return});
}

void WidgetCamera::QueueRelease(Vector2 screen, int finger) {
    UISystem::Get().Queue({WidgetInputEvent::Kind::Release, finger, screen, {}, UIKey::Return});
}

void WidgetCamera::QueueText(std::string text) {
    UISystem::Get().Queue({WidgetInputEvent::Kind::Text, 0, {}, std::move(text), UIKey::Return});
}

void WidgetCamera::QueueKey(UIKey key) {
    UISystem::Get().Queue({WidgetInputEvent::Kind::Key, 0, {}, {}, key});
}

namespace {

// Sets the touch being handled for the duration of one event.
class TouchScope {
public:
    // The old values are read in the initialisers, before the body overwrites the slots, so nested
    // scopes unwind to the outer touch. The destructor also covers the early continue statements
    // in ProcessInput().
    TouchScope(UITouch* touch, Component* camera, UITouch*& slot, Component*& cameraSlot)
        : slot_(slot), cameraSlot_(cameraSlot), oldTouch_(slot), oldCamera_(cameraSlot) {
        slot_ = touch;
        cameraSlot_ = camera;
    }
    ~TouchScope() {
        slot_ = oldTouch_;
        cameraSlot_ = oldCamera_;
    }

private:
    UITouch*& slot_;
    Component*& cameraSlot_;
    UITouch* oldTouch_;
    Component* oldCamera_;
};

}  // namespace

void WidgetCamera::ProcessInput() {
    UISystem& s = UISystem::Get();
    // Read once, so all events handled in this call share one time.
    double now = Engine::Require().GetTime().RealtimeSinceStartup();
    while (!s.queue_.empty()) {
        WidgetInputEvent e = std::move(s.queue_.front());
        s.queue_.pop_front();
        if (e.kind == WidgetInputEvent::Kind::Text) {
            Notify(SelectedObject(), "OnInput", e.text);
            continue;
        }
        if (e.kind == WidgetInputEvent::Kind::Key) {
            Notify(SelectedObject(), "OnKey", e.key);
            continue;
        }
        s.lastTouchPosition_ = e.position;
        if (e.kind == WidgetInputEvent::Kind::Press) {
            UITouch& t = s.touches_[e.finger];
            // Clears whatever an earlier press of the same finger left, such as movement or a
            // fired long press.
            t = UITouch{};
            t.finger = e.finger;
            t.position = t.pressPosition = e.position;
            t.pressTime = now;
            t.isPressed = true;
            WidgetCamera* cam = nullptr;
            SceneObject* hit = RaycastAny(e.position, &cam);
            t.pressed = t.current = hit ? hit->GetHandle() : Handle<SceneObject>();
            TouchScope scope(&t, cam, s.currentTouch_, s.currentCamera_);
            // Runs inside the scope and before OnPress, so OnSelect handlers can read the touch
            // too. Pressing on nothing clears the selection.
            SetSelectedObject(hit);
            Notify(hit, "OnPress", true);
            continue;
        }
        auto it = s.touches_.find(e.finger);
        if (it == s.touches_.end()) continue;  // movement without a press: nothing to tell
        UITouch& t = it->second;
        WidgetCamera* cam = nullptr;
        SceneObject* under = RaycastAny(e.position, &cam);
        t.current = under ? under->GetHandle() : Handle<SceneObject>();
        TouchScope scope(&t, cam, s.currentTouch_, s.currentCamera_);
        float clickThreshold = cam ? cam->clickThreshold : 40.0f;
        if (e.kind == WidgetInputEvent::Kind::Move) {
            t.delta = e.position - t.position;
            t.position = e.position;
            t.totalDelta += t.delta;
            if (t.delta == Vector2{}) continue;
            // Drag messages go to the object that was pressed, even when the finger is now over
            // another one.
            SceneObject* pressed = t.pressed.Get();
            float dragThreshold = cam ? cam->dragThreshold : 0.0f;
            // Uses the net movement since the press. With a threshold of 10, a move of 6 sends
            // nothing; a second one makes 12 and sends OnDragStart and then OnDrag with just the
            // latest 6.
            if (!t.dragStarted && t.totalDelta.Magnitude() > dragThreshold) {
                t.dragStarted = true;
                Notify(pressed, "OnDragStart");
            }
            if (t.dragStarted) Notify(pressed, "OnDrag", t.delta);
            // This is final for the touch: moving 50 pixels away and 50 back nets zero, yet gives
            // no click at a threshold of 40.
            if (t.clickNotification == UIClickNotification::BasedOnDelta &&
                t.totalDelta.Magnitude() > clickThreshold)
                t.clickNotification = UIClickNotification::None;
            continue;
        }
        // Release: the finger comes up where it is; a jump there is no drag.
        t.position = e.position;
        t.isPressed = false;
        SceneObject* pressed = t.pressed.Get();
        Notify(pressed, "OnPress", false);
        if (t.dragStarted) Notify(pressed, "OnDragEnd");
        // Worked out after the release and drag-end messages, so their handlers can still change
        // the click setting.
        bool click = t.clickNotification == UIClickNotification::Always ||
                     (t.clickNotification == UIClickNotification::BasedOnDelta &&
                      t.totalDelta.Magnitude() <= clickThreshold);
        if (click && pressed && t.current.Get() == pressed) Notify(pressed, "OnClick");
        s.touches_.erase(e.finger);
    }
    for (auto& [finger, t] : s.touches_) {
        if (!t.isPressed || t.longPressFired || t.clickNotification == UIClickNotification::None) continue;
        SceneObject* pressed = t.pressed.Get();
        WidgetCamera* cam = pressed ? FindCameraFor(*pressed) : Main();
        if (!cam || cam->longPressTime <= 0 || !pressed) continue;
        // The small allowance keeps rounding from delaying a press held for exactly the set time
        // by another frame.
        if (now - t.pressTime < cam->longPressTime - 1e-6) continue;
        // A touch set to Always keeps that setting however far it moves, so the distance has to be
        // checked here as well.
        if (t.totalDelta.Magnitude() > cam->clickThreshold) continue;
        // Both fields are set before the message goes out, so the long press fires once and the
        // later release gives no click.
        t.longPressFired = true;
        t.clickNotification = UIClickNotification::None;
        TouchScope scope(&t, cam, s.currentTouch_, s.currentCamera_);
        Notify(pressed, "OnLongPress");
    }
}

}  // namespace platform
