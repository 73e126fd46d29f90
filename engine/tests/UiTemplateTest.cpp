// A dialog loaded from a template and driven as a user would: a blocking overlay, an input field, a toggle, a
// dropdown and a button with a click handler authored in the template.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/Template.h"
#include "engine/device/Device.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "testkit/UiDriver.h"

namespace uitest {

// Receives the template-authored click ("OnOk") and counts it.
class DialogLogic : public engine::Component {
public:
    // Stays 0 until a click on the dialog's own Ok button arrives, so a test can tell the
    // template-authored route from the listener that the fixture adds in code.
    int okCount = 0;

protected:
    void OnCreate() override {
        // The name must match the "method" of the Ok button's onClick entry in kDialog, whose
        // target is the Dialog object carrying this component. The message's string argument is
        // not needed for counting.
        OnMessage("OnOk", [this](const std::string&) { ++okCount; });
    }
};

// A dropdown whose opened list keeps the template's height, as the area-code dropdowns do.
class RegionDropdown : public engine::ui::Dropdown {
public:
    void OnPointerClick(engine::ui::PointerEventData& e) override {
        // The base handler has to run first, because it makes the "Dropdown List" object that Fit
        // resizes.
        Dropdown::OnPointerClick(e);
        Fit();
    }

private:
    // Gives the opened list the template's height and leaves its width alone. In kDialog both
    // vertical anchors of Template are 0, so the y of the size delta is the height itself: 150
    // goes in and the list measures 150.
    void Fit() {
        engine::GameObject* list = Owner().Find("Dropdown List");
        engine::GameObject* tmpl = Owner().Find("Template");
        // A missing object ends the click with an exception here, before either pointer is
        // dereferenced below.
        if (!list) throw std::runtime_error("dropdownRectTransform was null");
        if (!tmpl) throw std::runtime_error("templateRectTransform was null");
        auto* rt = engine::ui::RectTransform::Of(*list);
        rt->SizeDelta({rt->SizeDelta().x, engine::ui::RectTransform::Of(*tmpl)->Size().y});
    }
};

}  // namespace uitest

using namespace engine;
using namespace engine::ui;

namespace {

// The "ref" paths start below Root, so renaming an object means changing the refs and the test
// paths that pass through it. Sibling order matters too: Overlay comes after Dialog and is
// therefore drawn over it and takes its taps. The labels inside controls have raycastTarget off,
// which lets a tap reach the control behind them. The dropdown's Template is inactive and serves
// only as the model for the opened list.
const char* kDialog = R"json({
  "name": "Root",
  "children": [
    {"name": "EventSystem", "components": [{"type": "engine.ui.EventSystem"}]},
    {"name": "Canvas", "layer": "UI",
     "components": [{"type": "engine.ui.RectTransform"}, {"type": "engine.ui.Canvas"},
                    {"type": "engine.ui.CanvasScaler"}, {"type": "engine.ui.GraphicRaycaster"}],
     "children": [
       {"name": "Dialog",
        "components": [{"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                       {"type": "uitest.DialogLogic"}],
        "children": [
          {"name": "Name",
           "components": [
             {"type": "engine.ui.RectTransform", "fields": {"anchoredPosition": [0, 100], "sizeDelta": [300, 50]}},
             {"type": "engine.ui.Image"},
             {"type": "engine.ui.InputField", "fields": {
               "textComponent": {"ref": "Canvas/Dialog/Name/Text"},
               "placeholder": {"ref": "Canvas/Dialog/Name/Placeholder"}, "characterLimit": 8}}],
           "children": [
             {"name": "Text", "components": [
               {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
               {"type": "engine.ui.Text", "fields": {"raycastTarget": false}}]},
             {"name": "Placeholder", "components": [
               {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
               {"type": "engine.ui.Text", "fields": {"text": "Enter a name", "raycastTarget": false}}]}]},
          {"name": "Remember",
           "components": [
             {"type": "engine.ui.RectTransform", "fields": {"anchoredPosition": [0, 0], "sizeDelta": [40, 40]}},
             {"type": "engine.ui.Image"},
             {"type": "engine.ui.Toggle", "fields": {"graphic": {"ref": "Canvas/Dialog/Remember/Check"}}}],
           "children": [
             {"name": "Check", "components": [
               {"type": "engine.ui.RectTransform", "fields": {"sizeDelta": [20, 20]}},
               {"type": "engine.ui.Image", "fields": {"raycastTarget": false}}]}]},
          {"name": "Ok",
           "components": [
             {"type": "engine.ui.RectTransform", "fields": {"anchoredPosition": [0, -100], "sizeDelta": [160, 50]}},
             {"type": "engine.ui.Image"},
             {"type": "engine.ui.Button", "fields": {
               "onClick": [{"target": {"ref": "Canvas/Dialog"}, "method": "OnOk"}]}}],
           "children": [
             {"name": "Label", "components": [
               {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
               {"type": "engine.ui.Text", "fields": {"text": "<b>OK</b>", "raycastTarget": false}}]}]},
          {"name": "Kind",
           "components": [
             {"type": "engine.ui.RectTransform", "fields": {"anchoredPosition": [300, 0], "sizeDelta": [200, 40]}},
             {"type": "engine.ui.Image"},
             {"type": "engine.ui.Dropdown", "fields": {
               "captionText": {"ref": "Canvas/Dialog/Kind/Label"},
               "itemText": {"ref": "Canvas/Dialog/Kind/Template/Viewport/Content/Item/ItemLabel"},
               "options": [{"text": "Apple"}, {"text": "Banana"}, {"text": "Cherry"}]}}],
           "children": [
             {"name": "Label", "components": [
               {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
               {"type": "engine.ui.Text", "fields": {"raycastTarget": false}}]},
             {"name": "Template", "active": false,
              "components": [
                {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 1], "sizeDelta": [0, 150]}},
                {"type": "engine.ui.Image"}],
              "children": [
                {"name": "Viewport",
                 "components": [
                   {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                   {"type": "engine.ui.Image"}, {"type": "engine.ui.Mask"}],
                 "children": [
                   {"name": "Content",
                    "components": [{"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 40]}}],
                    "children": [
                      {"name": "Item",
                       "components": [
                         {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "sizeDelta": [0, 40]}},
                         {"type": "engine.ui.Toggle", "fields": {"targetGraphic": {"ref": "Canvas/Dialog/Kind/Template/Viewport/Content/Item/ItemBackground"}}}],
                       "children": [
                         {"name": "ItemBackground", "components": [
                           {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                           {"type": "engine.ui.Image"}]},
                         {"name": "ItemLabel", "components": [
                           {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                           {"type": "engine.ui.Text", "fields": {"raycastTarget": false}}]}]}]}]}]}]}]},
       {"name": "Overlay",
        "components": [
          {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
          {"type": "engine.ui.Image", "fields": {"color": [0, 0, 0, 0.5]}}]}]}]
})json";

// Builds a fresh dialog for each test and records what its controls report. Tests compare whole
// sequences of notifications, so one too many fails as surely as one missing.
class UiTemplate : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDevice();
        // The template names uitest.DialogLogic as a component type, so the type is registered
        // before the template is read and instantiated.
        RegisterComponent<uitest::DialogLogic>();
        player.Boot();
        tmpl = Template::FromJsonText(kDialog);
        root = tmpl->Instantiate();
        ui = std::make_unique<testkit::UiDriver>(root);
        // The pointers fetched from here on refer to components inside the tree under root; the
        // fixture doesn't own them. The paths must follow the names in kDialog.
        logic = root->Find("Canvas/Dialog")->GetComponent<uitest::DialogLogic>();
        ok = root->Find("Canvas/Dialog/Ok")->GetComponent<Button>();
        name = root->Find("Canvas/Dialog/Name")->GetComponent<InputField>();
        remember = root->Find("Canvas/Dialog/Remember")->GetComponent<Toggle>();
        kind = root->Find("Canvas/Dialog/Kind")->GetComponent<Dropdown>();
        // Joins the OnOk call already authored in the template, so one click raises both okCount
        // and runtimeClicks.
        ok->onClick.AddListener([this] { ++runtimeClicks; });
        // Stores the whole text after a change, not the character typed: "abc" leaves "a", "ab",
        // "abc".
        name->onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
        name->onEndEdit.AddListener([this](const std::string& t) { ends.push_back(t); });
        remember->onValueChanged.AddListener([this](bool on) { toggles.push_back(on); });
        kind->onValueChanged.AddListener([this](int v) { choices.push_back(v); });
    }
    void TearDown() override { ResetDevice(); }

    // The overlay fills the canvas, so a test that wants a tap to reach a control calls this
    // first.
    void RemoveOverlay() { root->Find("Canvas/Overlay")->SetActive(false); }

    // Members are destroyed in reverse order: the driver goes before the template, and the
    // template before the player. TearDown has already run by then.
    Player player;
    std::unique_ptr<Template> tmpl;
    GameObject* root = nullptr;
    // Held by pointer because the driver needs root, which exists only once SetUp has instantiated
    // the template.
    std::unique_ptr<testkit::UiDriver> ui;
    uitest::DialogLogic* logic = nullptr;
    Button* ok = nullptr;
    InputField* name = nullptr;
    Toggle* remember = nullptr;
    Dropdown* kind = nullptr;
    int runtimeClicks = 0;
    std::vector<std::string> changes, ends;
    std::vector<bool> toggles;
    std::vector<int> choices;
};

TEST_F(UiTemplate, CoveredButtonIgnoresClicksUntilTheOverlayGoes) {
    // Click looks at what lies over the button and refuses; Why then names the covering object by
    // its full path, Root included.
    EXPECT_FALSE(ui->Click("Canvas/Dialog/Ok"));
    EXPECT_NE(ui->Why().find("covered by Root/Canvas/Overlay"), std::string::npos) << ui->Why();
    // A real tap at the button's point lands on the overlay, which has no handler.
    EXPECT_TRUE(ui->ClickAt(ui->PressPoint("Canvas/Dialog/Ok")));
    // One frame passes before the counts are read, so a click delivered late would show up too.
    player.Step(1.0 / 64);
    EXPECT_EQ(logic->okCount, 0);
    EXPECT_EQ(runtimeClicks, 0);

    RemoveOverlay();
    EXPECT_TRUE(ui->Click("Canvas/Dialog/Ok")) << ui->Why();
    EXPECT_EQ(logic->okCount, 1);  // the template-authored call
    EXPECT_EQ(runtimeClicks, 1);
}

TEST_F(UiTemplate, TypingNotifiesEveryChangeAndEndsEditingOnce) {
    RemoveOverlay();
    EXPECT_TRUE(ui->Visible("Canvas/Dialog/Name/Placeholder"));
    ASSERT_TRUE(ui->Type("Canvas/Dialog/Name", "abc")) << ui->Why();
    // One notification per character, in order, while the end of editing is reported once with the
    // final text.
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab", "abc"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"abc"}));
    EXPECT_EQ(ui->Text("Canvas/Dialog/Name/Text"), "abc");
    EXPECT_FALSE(ui->Visible("Canvas/Dialog/Name/Placeholder"));

    // A new session replaces the text; the limit of 8 characters drops the rest without a change.
    changes.clear();
    ends.clear();
    // Ten characters are offered. The first replaces the old "abc", which is why the first change
    // is "0" and not "abc0"; the last two, 8 and 9, exceed the limit.
    ASSERT_TRUE(ui->Type("Canvas/Dialog/Name", "0123456789"));
    EXPECT_EQ(changes.size(), 8u);
    EXPECT_EQ(changes.front(), "0");
    EXPECT_EQ(name->Text(), "01234567");
    EXPECT_EQ(ends, (std::vector<std::string>{"01234567"}));

    // Editing that ends without a change still ends once; a password shows masked.
    changes.clear();
    ends.clear();
    // contentType is a plain field, so the label is refreshed by hand on the next line.
    name->contentType = InputField::ContentType::Password;
    name->ForceLabelUpdate();
    // Typing an empty string opens and ends a session without touching the text, so the field
    // keeps its eight characters.
    ASSERT_TRUE(ui->Type("Canvas/Dialog/Name", ""));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(ends, (std::vector<std::string>{"01234567"}));
    // The end notification above carried the real text; only the label is masked, with one
    // asterisk for each of the eight characters.
    EXPECT_EQ(ui->Text("Canvas/Dialog/Name"), "********");
}

// The overlay is left in place on purpose. The refusal must come before the field gains focus,
// otherwise an edit session would start and end even with nothing typed.
TEST_F(UiTemplate, TypingIntoACoveredFieldIsRefused) {
    EXPECT_FALSE(ui->Type("Canvas/Dialog/Name", "abc"));
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(ends.empty());
    EXPECT_FALSE(name->IsFocused());
}

// Values are set directly here, without taps, so the overlay can stay.
TEST_F(UiTemplate, SilentSettersNeverNotify) {
    remember->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(remember->IsOn());
    // The ordinary setter notifies only on a real change, and the toggle is already on.
    remember->IsOn(true);  // no change
    kind->SetValueWithoutNotify(2);
    EXPECT_EQ(ui->Text("Canvas/Dialog/Kind"), "Cherry");
    kind->Value(2);   // no change
    kind->Value(99);  // clamped to 2: no change
    // The value falls from 2 to 0 and the caption empties, yet this counts as a silent change as
    // well.
    kind->ClearOptions();
    EXPECT_EQ(kind->Value(), 0);
    EXPECT_EQ(ui->Text("Canvas/Dialog/Kind"), "");
    EXPECT_TRUE(toggles.empty());
    EXPECT_TRUE(choices.empty());

    kind->AddOptions(std::vector<std::string>{"x", "y"});
    // The counterpart to the silent half: with real changes, 0 to 1 here and on to off below, the
    // same listeners record one entry each. This shows that the empty lists above were not due to
    // listeners that were never connected.
    kind->Value(1);
    remember->IsOn(false);
    EXPECT_EQ(choices, (std::vector<int>{1}));
    EXPECT_EQ(toggles, (std::vector<bool>{false}));
}

TEST_F(UiTemplate, ToggleAndDropdownAnswerTaps) {
    RemoveOverlay();
    ASSERT_TRUE(ui->Toggle("Canvas/Dialog/Remember")) << ui->Why();
    EXPECT_EQ(toggles, (std::vector<bool>{true}));
    EXPECT_TRUE(ui->Visible("Canvas/Dialog/Remember/Check"));
    // SetToggle takes the wanted state, whereas Toggle flips the present one.
    ASSERT_TRUE(ui->SetToggle("Canvas/Dialog/Remember", true));  // already on: no tap
    EXPECT_EQ(toggles.size(), 1u);

    // Choose accepts the option's text, as here, or its zero-based index, as below. It opens the
    // list, taps the item and leaves the list closed.
    ASSERT_TRUE(ui->Choose("Canvas/Dialog/Kind", "Banana")) << ui->Why();
    EXPECT_EQ(choices, (std::vector<int>{1}));
    EXPECT_EQ(ui->Text("Canvas/Dialog/Kind"), "Banana");
    EXPECT_FALSE(kind->IsExpanded());
    // Choosing the shown option again changes nothing.
    ASSERT_TRUE(ui->Choose("Canvas/Dialog/Kind", 1)) << ui->Why();
    EXPECT_EQ(choices.size(), 1u);
    // The three options have indexes 0 to 2, so 3 is refused with false.
    EXPECT_FALSE(ui->Choose("Canvas/Dialog/Kind", 3));
}

TEST_F(UiTemplate, OpenListMakesDropdownListFromTemplate) {
    RemoveOverlay();
    ASSERT_TRUE(ui->Click("Canvas/Dialog/Kind"));
    ASSERT_TRUE(kind->IsExpanded());
    // The opened list is a new object beside Template under Kind; Template itself stays inactive.
    GameObject* list = root->Find("Canvas/Dialog/Kind/Dropdown List");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->ActiveSelf());
    EXPECT_FALSE(root->Find("Canvas/Dialog/Kind/Template")->ActiveSelf());
    // Item objects are named by zero-based index and option text, so the third option becomes
    // "Item 2: Cherry".
    EXPECT_EQ(ui->Text("Canvas/Dialog/Kind/Dropdown List/Viewport/Content/Item 2: Cherry"), "Cherry");
    // The blocker sits directly under the canvas, not under the dropdown, and so can catch taps
    // anywhere outside the list.
    EXPECT_TRUE(ui->Exists("Canvas/Blocker"));
    // A tap outside the list lands on the blocker and closes it without a choice.
    ASSERT_TRUE(ui->ClickAt({10, 10}));
    EXPECT_FALSE(kind->IsExpanded());
    EXPECT_TRUE(choices.empty());
}

TEST_F(UiTemplate, RemoveAllListenersRemovesTemplateAuthoredHandlers) {
    RemoveOverlay();
    // One listener comes from the template and one from SetUp.
    EXPECT_EQ(ok->onClick.ListenerCount(), 2u);
    ok->onClick.RemoveAllListeners();
    EXPECT_EQ(ok->onClick.ListenerCount(), 0u);
    // Click still returns true with no listeners left: its result says that the tap reached the
    // button, not that a handler ran.
    EXPECT_TRUE(ui->Click("Canvas/Dialog/Ok"));
    EXPECT_EQ(logic->okCount, 0);
    EXPECT_EQ(runtimeClicks, 0);
}

TEST_F(UiTemplate, ClonesKeepTemplateAuthoredHandlersPointingIntoTheClone) {
    RemoveOverlay();
    // The authored click target is a reference to the Dialog. Cloning has to redirect it to the
    // copy, or a tap on the copy's button would raise the first dialog's count.
    GameObject* second = Instantiate(*root->Find("Canvas/Dialog"), root->Find("Canvas"));
    auto* secondLogic = second->GetComponent<uitest::DialogLogic>();
    // The clone is drawn last (on top), so its button takes the tap.
    testkit::UiDriver clone(second);
    // Paths are relative to the driver's root, which is the cloned dialog here, hence plain "Ok".
    ASSERT_TRUE(clone.Click("Ok")) << clone.Why();
    EXPECT_EQ(secondLogic->okCount, 1);
    EXPECT_EQ(logic->okCount, 0);
}

TEST_F(UiTemplate, NothingIsDeliveredWithoutAnActiveEventSystem) {
    RemoveOverlay();
    root->Find("EventSystem")->SetActive(false);
    EXPECT_FALSE(ui->Click("Canvas/Dialog/Ok"));
    EXPECT_EQ(ui->Why(), "no active event system");
    // A raw tap fails as well. With the overlay in place the same call returns true, since
    // something was there to receive it.
    EXPECT_FALSE(ui->ClickAt(ui->PressPoint("Canvas/Dialog/Ok")));
    EXPECT_EQ(logic->okCount, 0);
}

TEST_F(UiTemplate, DisabledControlsTakeTheTapAndDoNothing) {
    RemoveOverlay();
    // Two ways of switching a control off are tried in turn, Interactable and Enabled, each
    // restored before the next step.
    ok->Interactable(false);
    EXPECT_FALSE(ui->Click("Canvas/Dialog/Ok"));
    EXPECT_NE(ui->Why().find("not interactable"), std::string::npos);
    EXPECT_FALSE(ui->Interactable("Canvas/Dialog/Ok"));
    ok->Interactable(true);
    ok->Enabled(false);
    EXPECT_FALSE(ui->Click("Canvas/Dialog/Ok"));
    ok->Enabled(true);
    // Press runs the handlers without a pointer. The count of 1 also proves that neither refused
    // click above got through.
    ok->Press();
    EXPECT_EQ(logic->okCount, 1);
    root->Find("Canvas/Dialog/Ok")->SetActive(false);
    ok->Press();  // inactive in the tree: nothing
    EXPECT_EQ(logic->okCount, 1);
    // A path that matches no object throws, whereas a control that can't be clicked gives false.
    // The cast discards the result explicitly.
    EXPECT_THROW((void)ui->Click("Canvas/Dialog/Nope"), NotFound);
}

TEST_F(UiTemplate, DumpShowsTheActiveTree) {
    RemoveOverlay();
    name->Text("Ann");
    remember->IsOn(true);
    // Each level is indented by two spaces. Placeholder is listed without its text because the
    // field is filled and hides it, the inactive Template is left out, and the button label
    // appears without its bold tags.
    EXPECT_EQ(ui->Dump("Canvas/Dialog"),
              "Dialog\n"
              "  Name [Image] [InputField \"Ann\"]\n"
              "    Text [Text \"Ann\"]\n"
              "    Placeholder\n"
              "  Remember [Image] [Toggle on]\n"
              "    Check [Image]\n"
              "  Ok [Image] [Button]\n"
              "    Label [Text \"OK\"]\n"
              "  Kind [Image] [Dropdown value=0]\n"
              "    Label [Text \"Apple\"]\n");
}

// Doesn't use the fixture, because the JSON has to be altered before it is parsed.
TEST(UiTemplates, DerivedWidgetsReplaceTheirHandlers) {
    ResetDevice();
    RegisterComponent<uitest::DialogLogic>();
    RegisterComponent<uitest::RegionDropdown>();
    std::string json = kDialog;
    // The 20 characters replaced are the 18 of the type name plus its two quotes. The quotes keep
    // the match to the whole type string, and the fields stay as they are, so the derived class is
    // filled from the same data.
    json.replace(json.find("\"engine.ui.Dropdown\""), 20, "\"uitest.RegionDropdown\"");
    Player player;
    player.Boot();
    auto tmpl = Template::FromJsonText(json);
    GameObject* root = tmpl->Instantiate();
    root->Find("Canvas/Overlay")->SetActive(false);
    testkit::UiDriver ui(root);
    ASSERT_TRUE(ui.Click("Canvas/Dialog/Kind")) << ui.Why();
    // Three items of 40 would shrink the list to 120; the derived click keeps the template's 150.
    EXPECT_FLOAT_EQ(RectTransform::Of(*root->Find("Canvas/Dialog/Kind/Dropdown List"))->Size().y, 150);
    // The list is still open from the click above. Choosing by index works on the derived class
    // too, and index 2 is Cherry.
    ASSERT_TRUE(ui.Choose("Canvas/Dialog/Kind", 2)) << ui.Why();
    EXPECT_EQ(ui.Text("Canvas/Dialog/Kind"), "Cherry");
}

}  // namespace
