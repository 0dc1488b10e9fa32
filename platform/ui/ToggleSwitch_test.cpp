/*
 * Drives toggles by simulated taps and direct sets, and checks what their onChange delegates
 * report. The fixture builds buttons that carry a toggle and a tick sprite, and logs changes as
 * text, so the tests can compare the order of reports as well as the final values.
 */
#include "platform/ui/ToggleSwitch.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "platform/testing/TestEngine.h"
#include "platform/ui/UIDriver.h"
#include "platform/testing/UITestScreen.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// Receives a toggle's state by a named operation.
class StateReceiver : public Component {
public:
    // One entry per call, in order, so a missing or doubled report shows up.
    std::vector<bool> states;
    static void DeclareOperations(OperationTable& ops) { ops.Add("OnToggled", &StateReceiver::OnToggled); }
    void OnToggled(bool on) { states.push_back(on); }
};

struct Fixture {
    TestEngine engine;
    UITestScreen screen;
    UIDriver driver{*engine};
    std::vector<std::string> changes;

    // The toggle goes on the button's own object, so a tap on the button reaches its OnClick.
    ToggleSwitch* Toggle(const std::string& name, int group, float x) {
        PushButton* b = UITestScreen::Button(screen.root, name, name, 0, {x, 0}, {100, 100});
        auto* t = b->Object().AddComponent<ToggleSwitch>();
        t->group = group;
        AtlasImage* tick = UITestScreen::Sprite(&b->Object(), "Tick", 2, {40, 40});
        t->activeSprite = tick->HandleOf<WidgetBase>();
        t->onChange.push_back(EventAction([this, name](const std::any& state) {
            changes.push_back(name + (std::any_cast<bool>(state) ? " on" : " off"));
        }));
        return t;
    }
};

}  // namespace

TEST(ToggleSwitch, AGroupKeepsOneOnAndChoosingOneReleasesTheOthers) {
    Fixture f;
    ToggleSwitch* a = f.Toggle("A", 1, -200);
    ToggleSwitch* b = f.Toggle("B", 1, 0);
    ToggleSwitch* free = f.Toggle("Free", 0, 200);
    // Set silently, so the log holds nothing but the reports of the tap that follows.
    a->Set(true, false);

    f.driver.Tap("UI Root/B");
    EXPECT_FALSE(a->Value());
    EXPECT_TRUE(b->Value());
    // A reports first because Set releases the others of the group before it runs its own
    // delegates.
    EXPECT_EQ(f.changes, (std::vector<std::string>{"A off", "B on"}));
    EXPECT_EQ(ToggleSwitch::GetActiveToggle(1), b);

    f.changes.clear();
    f.driver.Tap("UI Root/B");  // the one that is on stays on
    EXPECT_TRUE(b->Value());
    EXPECT_TRUE(f.changes.empty());

    // With this flag a tap on the toggle that is on switches it off, which leaves the group with
    // none on.
    b->optionCanBeNone = true;
    f.driver.Tap("UI Root/B");
    EXPECT_FALSE(b->Value());
    EXPECT_EQ(ToggleSwitch::GetActiveToggle(1), nullptr);

    // Outside any group a toggle flips freely and touches nobody else.
    f.changes.clear();
    // The first tap switches it on and the second off, as group 0 skips both the exclusive loop
    // and the stay-on rule.
    f.driver.Tap("UI Root/Free");
    f.driver.Tap("UI Root/Free");
    EXPECT_FALSE(free->Value());
    EXPECT_EQ(f.changes, (std::vector<std::string>{"Free on", "Free off"}));
}

TEST(ToggleSwitch, ASilentSetNotifiesNobodyButStillShowsTheState) {
    Fixture f;
    ToggleSwitch* a = f.Toggle("A", 1, -200);
    ToggleSwitch* b = f.Toggle("B", 1, 0);
    auto* receiver = f.screen.root->AddComponent<StateReceiver>();
    b->onChange.push_back(EventAction(receiver, "OnToggled"));

    a->Set(true, false);
    // The silence passes on to A, which this call switches off: neither toggle reports, yet A's
    // tick goes to 0 and B's to 1.
    b->Set(true, false);
    EXPECT_TRUE(f.changes.empty());
    EXPECT_TRUE(receiver->states.empty());
    EXPECT_FALSE(a->Value());
    EXPECT_FLOAT_EQ(a->activeSprite->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(b->activeSprite->Alpha(), 1.0f);

    b->SetValue(false);
    EXPECT_EQ(receiver->states, (std::vector<bool>{false}));  // the change carries the state
    // Set puts the previous value back once the delegates have run, here null.
    EXPECT_EQ(ToggleSwitch::Current(), nullptr);
}
