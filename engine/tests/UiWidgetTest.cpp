// Widget rules: notification only on real changes, silent setters, groups, transitions and value ranges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestHelpers.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/Template.h"
#include "engine/input/Input.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "testkit/UiDriver.h"

using namespace engine;
using namespace engine::ui;
using uitest::Box;
using uitest::Img;
using uitest::kCentre;

namespace {

// Gives a test its own event system and canvas, and one log shared by the toggles that MakeToggle
// builds, so a single vector shows the order of changes across several widgets.
class UiWidgets : public ::testing::Test {
protected:
    // The device is reset before the boot and again in TearDown, so device state changed by one
    // test is not carried into the next.
    void SetUp() override {
        ResetDevice();
        player.Boot();
        es = uitest::MakeEventSystem();
        canvas = uitest::MakeCanvas("Canvas");
    }
    void TearDown() override { ResetDevice(); }

    // The boxes are 40 wide and the callers place them 100 apart, so a click on one cannot hit its
    // neighbour. The listener is added after the group is set, so a change raised by joining would
    // not be logged. An entry is the name with + for on or - for off, such as "A+".
    Toggle* MakeToggle(const std::string& name, Vec2 pos, ToggleGroup* group) {
        GameObject* o = Box(canvas, name, pos, {40, 40});
        Img(o);
        auto* t = o->AddComponent<Toggle>();
        t->Group(group);
        t->onValueChanged.AddListener([this, name](bool on) { log.push_back(name + (on ? "+" : "-")); });
        return t;
    }

    Player player;
    EventSystem* es = nullptr;
    GameObject* canvas = nullptr;
    std::vector<std::string> log;
};

TEST_F(UiWidgets, ToggleGroupKeepsOneOn) {
    auto* group = canvas->AddComponent<ToggleGroup>();
    Toggle* a = MakeToggle("A", {-100, 0}, group);
    Toggle* b = MakeToggle("B", {0, 0}, group);
    Toggle* c = MakeToggle("C", {100, 0}, group);
    player.Step(1.0 / 64);  // the group's first frame turns its first toggle on
    EXPECT_EQ(log, (std::vector<std::string>{"A+"}));
    log.clear();
    testkit::UiDriver ui;
    // B goes on and the group has to turn A off. A is reported first, so a listener that hears B+
    // has already been told about A.
    ASSERT_TRUE(ui.Click("Canvas/B"));
    EXPECT_EQ(log, (std::vector<std::string>{"A-", "B+"}));
    EXPECT_FALSE(a->IsOn());
    log.clear();
    ASSERT_TRUE(ui.Click("Canvas/B"));  // the last one on cannot be switched off
    EXPECT_TRUE(b->IsOn());
    EXPECT_TRUE(log.empty());
    c->SetIsOnWithoutNotify(true);  // silently: the others go off silently too
    EXPECT_FALSE(b->IsOn());
    EXPECT_TRUE(log.empty());
    group->allowSwitchOff = true;
    // C is on from the silent call, so with switching off allowed this click leaves the group with
    // none on. The single entry shows that no other toggle took its place.
    ASSERT_TRUE(ui.Click("Canvas/C"));
    EXPECT_EQ(log, (std::vector<std::string>{"C-"}));
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_TRUE(ui.SetToggle("Canvas/A", false));  // already off: nothing to do
}

TEST_F(UiWidgets, TransitionsFollowTheState) {
    GameObject* o = Box(canvas, "Button", {0, 0}, {100, 40});
    auto* image = Img(o);
    auto* button = o->AddComponent<Button>();
    EXPECT_EQ(button->targetGraphic.get(), image);  // the object's own graphic by default
    EXPECT_EQ(button->GetImage(), image);
    button->Interactable(false);
    EXPECT_EQ(image->Tint(), button->colors.disabledColor);
    EXPECT_EQ(button->CurrentSelectionState(), Selectable::SelectionState::Disabled);
    button->Interactable(true);
    // The first flag is the press and the second the release. The press lands because the button
    // sits at the canvas centre.
    es->ProcessPointer({-1, kCentre, true, false, {}, {}});
    EXPECT_EQ(button->CurrentSelectionState(), Selectable::SelectionState::Pressed);
    EXPECT_EQ(image->Tint(), button->colors.pressedColor);
    // Ends the first press; without it the button would still be held and the press below would
    // not be a new one.
    es->ProcessPointer({-1, kCentre, false, true, {}, {}});

    Texture2D tex(8, 8);
    Sprite pressed(&tex, {0, 0, 8, 8});
    button->transition = Selectable::Transition::SpriteSwap;
    button->spriteState.pressedSprite = &pressed;
    es->ProcessPointer({-1, kCentre, true, false, {}, {}});
    EXPECT_EQ(image->ActiveSprite(), &pressed);
    es->ProcessPointer({-1, kCentre, false, true, {}, {}});
    EXPECT_EQ(image->overrideSprite.get(), nullptr);

    // The animation transition fires triggers by name as engine messages.
    struct Animator : Component {
        std::vector<std::string> triggers;
        void OnCreate() override {
            OnMessage("SetTrigger", [this](const std::string& t) { triggers.push_back(t); });
        }
    };
    auto* anim = o->AddComponent<Animator>();
    button->transition = Selectable::Transition::Animation;
    button->Interactable(false);
    button->Interactable(true);
    // Disabling drops the selection; the pointer is still over the button when it comes back.
    EXPECT_EQ(anim->triggers, (std::vector<std::string>{"Disabled", "Highlighted"}));

    // A canvas group that is not interactable disables everything below it.
    auto* group = canvas->AddComponent<CanvasGroup>();
    // The button's own flag is still true, so the false answer comes from the group on its parent
    // canvas. The driver has to agree when it finds the button by path.
    group->interactable = false;
    EXPECT_FALSE(button->IsInteractable());
    testkit::UiDriver ui;
    EXPECT_FALSE(ui.Interactable("Canvas/Button"));
}

TEST_F(UiWidgets, SliderValuesAndDragging) {
    GameObject* o = Box(canvas, "Slider", {0, 0}, {200, 20});
    Img(o);
    GameObject* area = uitest::Fill(o, "Handle Slide Area");
    GameObject* handle = Box(area, "Handle", {0, 0}, {20, 20});
    Img(handle);
    auto* slider = o->AddComponent<Slider>();
    slider->handleRect = RectTransform::Of(*handle);
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    slider->MaxValue(10);
    // 25 is above the maximum, so it is clamped and notified as 10. Setting 10 again changes
    // nothing and 2.4 is set silently, so the rounding to 2 is the second and last entry.
    slider->Value(25);
    EXPECT_FLOAT_EQ(slider->Value(), 10);
    slider->Value(10);
    slider->SetValueWithoutNotify(2.4f);
    slider->WholeNumbers(true);  // 2.4 rounds to 2 and notifies
    EXPECT_EQ(values, (std::vector<float>{10, 2}));
    // In the range 0 to 10 the value 2 lies at 2 / 10 = 0.2, and the handle is placed by giving
    // its anchor the same fraction.
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.2f);
    EXPECT_FLOAT_EQ(RectTransform::Of(*handle)->AnchorMin().x, 0.2f);

    values.clear();
    testkit::UiDriver ui;
    ASSERT_TRUE(ui.Slide("Canvas/Slider", 7)) << ui.Why();
    EXPECT_FLOAT_EQ(slider->Value(), 7);
    // The driver may pass through other values on its way, so just the last notification is pinned
    // to 7. back() on an empty vector is undefined, hence the check before it.
    ASSERT_FALSE(values.empty());
    EXPECT_FLOAT_EQ(values.back(), 7);
    // A tap on the track jumps there.
    ASSERT_TRUE(ui.ClickAt(kCentre + Vec2{-100 + 20, 0}));
    EXPECT_FLOAT_EQ(slider->Value(), 1);
    slider->Interactable(false);
    EXPECT_FALSE(ui.Slide("Canvas/Slider", 3));
    EXPECT_FLOAT_EQ(slider->Value(), 1);
}

TEST_F(UiWidgets, ScrollViewNormalisedPositions) {
    GameObject* view = Box(canvas, "View", {0, 0}, {300, 100});
    Img(view);
    view->AddComponent<RectMask2D>();
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->vertical = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    GameObject* content = GameObject::Create("Content", view);
    auto* crt = content->AddComponent<RectTransform>();
    // Anchors and pivot on the left edge make an anchored x of 0 the start. The content is 900
    // wide in a view of 300, so it can travel 600 pixels, and x runs from 0 down to -600.
    crt->AnchorMin({0, 0});
    crt->AnchorMax({0, 1});
    crt->Pivot({0, 0.5f});
    crt->SizeDelta({900, 0});
    crt->AnchoredPosition({0, 0});
    scroll->content = crt;
    std::vector<Vec2> changes;
    scroll->onValueChanged.AddListener([&](Vec2 v) { changes.push_back(v); });

    EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 0);
    // Halfway is 0.5 * 600 = 300 pixels to the left.
    scroll->HorizontalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(crt->AnchoredPosition().x, -300);
    EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 0.5f);
    scroll->HorizontalNormalizedPosition(0.5f);  // no change, no notification
    EXPECT_EQ(changes.size(), 1u);
    scroll->HorizontalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(crt->AnchoredPosition().x, -600);

    // Dragging past the end is held at the edge.
    testkit::UiDriver ui;
    ASSERT_TRUE(ui.Drag("Canvas/View", {-200, 0}));
    EXPECT_FLOAT_EQ(crt->AnchoredPosition().x, -600);
    // The content follows the pointer once the drag has started (after the first step of 22 pixels).
    ASSERT_TRUE(ui.Drag("Canvas/View", {110, 0}));
    // The first 22 of the 110 pixels go into starting the drag, so the content moves by 88: -600 +
    // 88 = -512.
    EXPECT_FLOAT_EQ(crt->AnchoredPosition().x, -512);
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 512.0f / 600, 1e-5f);
}

TEST_F(UiWidgets, InputFieldLimitsLinesAndFrameTyping) {
    GameObject* o = Box(canvas, "Field", {0, 0}, {200, 40});
    Img(o);
    GameObject* label = uitest::Fill(o, "Text");
    auto* text = label->AddComponent<Text>();
    text->raycastTarget = false;
    auto* field = o->AddComponent<InputField>();
    field->textComponent = text;
    // The limit counts characters, not bytes: the Chinese text below has five characters of three
    // bytes and keeps four of them, 12 bytes.
    field->characterLimit = 4;
    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });

    // The line break is dropped before the limit is applied: "abcdef" is cut to "abcd". With the
    // limit first, the result would be "abc".
    field->Text("a\nbcdef");  // one line, four characters
    EXPECT_EQ(field->Text(), "abcd");
    field->Text("abcd");
    field->SetTextWithoutNotify("\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xbd\xa0");
    EXPECT_EQ(field->Text(), "\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xbd\xa0\xe5\xa5\xbd");  // four characters
    EXPECT_EQ(changes, (std::vector<std::string>{"abcd"}));
    field->contentType = InputField::ContentType::Password;
    // contentType is a plain member, so the label has to be told to rebuild. It shows a star for a
    // character and not for a byte: 4 stars for 12 bytes.
    field->ForceLabelUpdate();
    EXPECT_EQ(text->GetText(), "****");

    // Typing through the frame's input while the field is selected: backspace, characters, Return.
    field->SetTextWithoutNotify("ab");
    field->contentType = InputField::ContentType::Standard;
    changes.clear();
    es->SetSelectedGameObject(o);
    EXPECT_TRUE(field->IsFocused());
    field->MoveTextEnd();
    input::PressKey(input::Key::Backspace);
    input::TypeText("xy");
    // One frame handles the key and the typed text, the key first, and notifies after each edit:
    // "ab" to "a", then "ax", then "axy".
    player.Step(1.0 / 64);
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "ax", "axy"}));
    input::ReleaseKey(input::Key::Backspace);
    input::PressKey(input::Key::Return);
    player.Step(1.0 / 64);
    EXPECT_EQ(ends, (std::vector<std::string>{"axy"}));
    EXPECT_FALSE(field->IsFocused());

    // Deactivating a focused field ends its editing too.
    field->ActivateInputField();
    o->SetActive(false);
    EXPECT_EQ(ends.size(), 2u);
    field->ActivateInputField();  // refused while inactive
    EXPECT_FALSE(field->IsFocused());
}

TEST_F(UiWidgets, DropdownOptionsAndCaption) {
    GameObject* o = Box(canvas, "Dropdown", {0, 0}, {200, 40});
    Img(o);
    GameObject* caption = uitest::Fill(o, "Label");
    auto* dd = o->AddComponent<Dropdown>();
    dd->captionText = caption->AddComponent<Text>();
    std::vector<std::string> seen;
    // The caption is already refreshed when the change is notified.
    dd->onValueChanged.AddListener(
        [&](int v) { seen.push_back(std::to_string(v) + ":" + dd->captionText->GetText()); });
    // Fills the caption from the first option but notifies nobody: the list checked below starts
    // with the later change to 2.
    dd->AddOptions(std::vector<std::string>{"+86", "+886", "+852"});
    EXPECT_EQ(dd->captionText->GetText(), "+86");
    dd->Value(2);
    dd->Value(-4);
    EXPECT_EQ(seen, (std::vector<std::string>{"2:+852", "0:+86"}));
    dd->Value(1);
    dd->Options({{"only", nullptr}});  // replaced: the value is clamped silently
    EXPECT_EQ(dd->Value(), 0);
    EXPECT_EQ(dd->captionText->GetText(), "only");
    // Text written straight into the caption is lost at the next refresh, which takes it from the
    // current option again.
    dd->captionText->SetText("custom");
    dd->RefreshShownValue();
    EXPECT_EQ(dd->captionText->GetText(), "only");
    // The three are the changes to 2, 0 and 1; neither the replaced options nor the refresh added
    // one.
    EXPECT_EQ(seen.size(), 3u);

    // Without a list template the list does not open.
    log::Capture capture;
    dd->Show();
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_TRUE(capture.Contains("the dropdown template is not assigned"));
}

TEST_F(UiWidgets, PersistentCallsPassTheValue) {
    struct Sink : Component {
        std::vector<std::string> got;
        void OnCreate() override {
            OnMessage("Got", [this](const std::string& v) { got.push_back(v); });
        }
    };
    GameObject* o = Box(canvas, "Toggle", {0, 0}, {40, 40});
    auto* sink = o->AddComponent<Sink>();
    auto* t = o->AddComponent<Toggle>();
    // An entry names the target, the message, a fixed argument and whether the event's own value
    // is sent instead. The first delivers "fixed", the second the new state as the text "true", in
    // the order they were added.
    t->onValueChanged.persistent.push_back({o, "Got", "fixed", false});
    t->onValueChanged.persistent.push_back({o, "Got", "", true});
    // No handler has this name, so the call is logged and nothing is thrown; the two entries
    // before it have still run.
    t->onValueChanged.persistent.push_back({o, "Missing", "", false});
    log::Capture capture;
    t->IsOn(true);
    EXPECT_EQ(sink->got, (std::vector<std::string>{"fixed", "true"}));
    EXPECT_TRUE(capture.Contains("has no method Missing"));
}

}  // namespace
