/*
 * Checks typing, keys, selection and validation on a prompt with a label and a default text. Each
 * Prompt builds its own engine and screen and records what is submitted, so a test can compare the
 * value, the shown label and the submissions.
 */
#include "platform/ui/TextInput.h"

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

struct Prompt {
    TestEngine engine;
    UITestScreen screen;
    UIDriver driver{*engine};
    TextInput* input = nullptr;
    TextLabel* label = nullptr;
    std::vector<std::string> submitted;

    Prompt() {
        AtlasImage* box = UITestScreen::Sprite(screen.root, "Input", 0, {400, 60});
        box->Object().AddComponent<UICollider>();
        label = UITestScreen::Label(&box->Object(), "Label", "", 1);
        input = box->Object().AddComponent<TextInput>();
        input->label = label->HandleOf<TextLabel>();
        input->SetDefaultText("請輸入繼承碼");
        // Reads the value through Current, which has to point at this input while its actions run.
        input->onSubmit.push_back(
            EventAction([this] { submitted.push_back(TextInput::Current()->Value()); }));
        UITestScreen::Button(screen.root, "Elsewhere", "", 0, {0, -300});
    }
};

}  // namespace

TEST(TextInput, TypedTextPassesTheValidationAndTheLimitAndReturnSubmitsIt) {
    Prompt p;
    p.input->validation = TextInput::Validation::Alphanumeric;
    p.input->characterLimit = 12;
    EXPECT_EQ(p.label->Text(), "請輸入繼承碼");

    // The dash, space, underscore and line break are refused without using up the limit. The
    // letters abc and the nine digits make 12, so XYZ is left out.
    ASSERT_TRUE(p.driver.Type("UI Root/Input", "ab-c 12_34567\n89XYZ"));
    EXPECT_TRUE(p.input->IsSelected());
    EXPECT_EQ(p.input->Value(), "abc123456789");
    EXPECT_EQ(p.label->Text(), "abc123456789");
    p.driver.PressKey(UIKey::Backspace);
    EXPECT_EQ(p.input->Value(), "abc12345678");
    p.driver.PressKey(UIKey::Return);
    EXPECT_EQ(p.submitted, (std::vector<std::string>{"abc12345678"}));

    // Pressing elsewhere lets the selection go; typing then reaches nothing.
    p.driver.Tap("UI Root/Elsewhere");
    EXPECT_FALSE(p.input->IsSelected());
    p.driver.Type("zz");
    EXPECT_EQ(p.input->Value(), "abc12345678");
}

TEST(TextInput, ValidationKinds) {
    struct Case {
        TextInput::Validation validation;
        const char* typed;
        const char* value;
    };
    // In the integer case the second minus follows accepted characters and is refused, as is the
    // second point in the float case. In the name case the second space and the 2 are dropped, and
    // the letter after a space is raised.
    const Case cases[] = {
        {TextInput::Validation::None, "a b-c!繼承", "a b-c!繼承"},
        {TextInput::Validation::Integer, "-12-3a4", "-1234"},
        {TextInput::Validation::Float, "-1.5.2x", "-1.52"},
        {TextInput::Validation::Alphanumeric, "Ab 9_繼", "Ab9"},
        {TextInput::Validation::Username, "Bob_7 x", "bob_7x"},
        {TextInput::Validation::Name, "john  smith2", "John Smith"},
        {TextInput::Validation::Filename, "a/b:c?.txt", "abc.txt"},
    };
    for (const auto& c : cases) {
        // A new prompt for each case, as Insert appends to the value already there.
        Prompt p;
        p.input->validation = c.validation;
        p.input->Insert(c.typed);
        EXPECT_EQ(p.input->Value(), c.value) << c.typed;
    }
}

TEST(TextInput, TheLimitCountsCharactersAndTheDefaultShowsOnlyWhileEmptyAndUnselected) {
    Prompt p;
    p.input->characterLimit = 3;
    // Each of these characters takes three bytes in UTF-8, so a limit counted in bytes would keep
    // one, not three.
    p.input->SetValue("繼承碼使用");
    EXPECT_EQ(p.input->Value(), "繼承碼");
    p.input->SetValue("");
    EXPECT_EQ(p.label->Text(), "請輸入繼承碼");
    p.input->SetSelected(true);
    // Selected and empty: the default text makes way for typing.
    EXPECT_EQ(p.label->Text(), "");
    EXPECT_EQ(WidgetCamera::SelectedObject(), &p.input->Object());
    p.input->RemoveFocus();
    EXPECT_EQ(p.label->Text(), "請輸入繼承碼");
    p.input->inputType = TextInput::InputType::Password;
    p.input->SetValue("abc");
    EXPECT_EQ(p.label->Text(), "***");
}
