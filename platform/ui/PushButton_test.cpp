/*
 * Taps and presses buttons through a UIDriver, so input takes the path of a real touch, then
 * checks what ran and how the button looks. The first test covers the kinds of click binding,
 * their order and one-shot removal; the second covers colour and sprite through press, release and
 * disabling.
 */
#include "platform/ui/PushButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/TestEngine.h"
#include "platform/ui/UIDriver.h"
#include "platform/testing/UITestScreen.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// A cell whose template binds its button to an operation that takes the cell itself.
class Cell : public Component {
public:
    std::vector<Cell*> clicked;
    std::vector<std::string> names;
    static void DeclareOperations(OperationTable& ops) {
        // Bindings find these by string, so the names must equal those used in the EventActions
        // below.
        ops.Add("OnButtonClickWithCallback", &Cell::OnButtonClickWithCallback);
        ops.Add("OnNamed", &Cell::OnNamed);
    }
    void OnButtonClickWithCallback(Cell* item) { clicked.push_back(item); }
    void OnNamed(std::string name) { names.push_back(name); }
};

}  // namespace

TEST(PushButton, AClickRunsCallbacksAndNamedOperationsWithTheirArguments) {
    TestEngine engine;
    UITestScreen screen;
    UIDriver driver(*engine);
    PushButton* b = UITestScreen::Button(screen.root, "Cell", "", 0);
    auto* cell = b->Object().AddComponent<Cell>();
    std::vector<std::string> order;
    b->onClick.push_back(EventAction([&] {
        order.push_back("callback");
        EXPECT_EQ(PushButton::Current(), b);
    }));
    b->onClick.push_back(EventAction(cell, "OnButtonClickWithCallback", cell));
    // Bound to the object instead of a component: the name leads to the Cell that sits on it.
    b->onClick.push_back(EventAction(&b->Object(), "OnNamed", std::string("sent")));
    // The final true makes this entry run for one click only. A nonzero result shows that it was
    // added.
    int once = EventAction::Add(b->onClick, EventAction([&] { order.push_back("once"); }), true);
    EXPECT_NE(once, 0);

    driver.Tap("UI Root/Cell");
    driver.Tap("UI Root/Cell");
    // The first tap gives callback and once, the second callback alone. The named operations leave
    // no mark here; they fill the cell's own lists.
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "once", "callback"}));
    EXPECT_EQ(cell->clicked, (std::vector<Cell*>{cell, cell}));
    EXPECT_EQ(cell->names, (std::vector<std::string>{"sent", "sent"}));
    // Current is set during the callbacks and has to be null again after the click, or later
    // clicks would be ignored.
    EXPECT_EQ(PushButton::Current(), nullptr);

    // A binding to an operation nobody has is logged, not fatal.
    b->onClick.push_back(EventAction(&b->Object(), "NoSuchOperation"));
    driver.Tap("UI Root/Cell");
    EXPECT_TRUE(engine.Log().AnyContains("NoSuchOperation"));
}

TEST(PushButton, TheStateTintsTheTargetWhilePressedAndDisabled) {
    TestEngine engine;
    UITestScreen screen;
    UIDriver driver(*engine);
    PushButton* b = UITestScreen::Button(screen.root, "B", "OK", 0);
    auto* sprite = b->Object().GetComponent<AtlasImage>();
    // White is set before the press because the button takes its normal colour from the widget
    // when its state first changes.
    sprite->SetColor({1, 1, 1, 1});
    b->pressedSprite = "down";
    b->normalSprite = "up";
    driver.Press("UI Root/B");
    EXPECT_EQ(b->GetState(), PushButton::State::Pressed);
    EXPECT_EQ(sprite->GetColor(), b->pressed);
    EXPECT_EQ(sprite->SpriteName(), "down");
    driver.Release();
    // Release returns to the remembered colour, not to a fixed one.
    EXPECT_EQ(sprite->GetColor(), Color::White());
    EXPECT_EQ(sprite->SpriteName(), "up");
    b->SetIsEnabled(false);
    // SetIsEnabled applies the state itself, so the colour is checked without stepping a frame.
    EXPECT_EQ(sprite->GetColor(), b->disabledColor);
    b->SetIsEnabled(true);
    EXPECT_EQ(sprite->GetColor(), Color::White());
}
