// Hit testing in drawing order and the delivery of UI events.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "UiTestHelpers.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/input/Input.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "testkit/UiDriver.h"

using namespace engine;
using namespace engine::ui;
using uitest::Box;
using uitest::Img;
using uitest::kCentre;

namespace {

// Logs every event kind it receives, with its object's name.
class Recorder : public EventTrigger {
public:
    // Shared by the recorders of a test, so events on different objects land in one list in the
    // order they were delivered. While it is null a recorder only forwards.
    static inline std::vector<std::string>* log = nullptr;

protected:
    void Run(EventKind kind, BaseEventData& e) override {
        // Drops the first two characters of the kind's name, so entries read like
        // "A:PointerEnter", the form in which the tests write their expected lists.
        if (log) log->push_back(Owner().Name() + ":" + std::string(EventKindName(kind)).substr(2));
        // Forwarding keeps the configured entries in triggers working on a recorder; without it
        // the entry counted in EventsGoToTheNearestReceiverUpTheChain would not run.
        EventTrigger::Run(kind, e);
    }
};

// Boots a player with an event system and collects what the recorders log. Tests either call
// Pointer, which goes straight to the event system, or inject input and step the player.
class UiEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before Boot, so that the player starts from the default device and not from what
        // an earlier test left behind.
        ResetDevice();
        player.Boot();
        Recorder::log = &events;
        es = uitest::MakeEventSystem();
    }
    void TearDown() override {
        // The log points into this fixture, so it must be cleared before the events vector is
        // destroyed.
        Recorder::log = nullptr;
        ResetDevice();
    }
    // Relies on RaycastAll listing the topmost hit first. Null means that nothing was hit at the
    // point.
    GameObject* Top(Vec2 p) {
        auto hits = RaycastAll(p);
        return hits.empty() ? nullptr : hits.front().gameObject.get();
    }
    // Feeds one state of pointer -1: its position, whether it went down and whether it went up.
    // Both flags true make a press and a release in one call, which is how the tests click without
    // stepping a frame.
    void Pointer(Vec2 p, bool down, bool up) { es->ProcessPointer({-1, p, down, up, {}, {}}); }

    Player player;
    EventSystem* es = nullptr;
    std::vector<std::string> events;
};

TEST_F(UiEvents, CanvasesBySortingOrderThenTreeOrder) {
    GameObject* a = uitest::MakeCanvas("A", 10);
    GameObject* aImg = Box(a, "AImg", {0, 0}, {100, 100});
    Img(aImg);
    GameObject* b = uitest::MakeCanvas("B", 0);
    GameObject* bImg = Box(b, "BImg", {0, 0}, {100, 100});
    Img(bImg);
    // Order 10 beats order 0, although canvas A was made first.
    EXPECT_EQ(Top(kCentre), aImg);
    a->GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(Top(kCentre), bImg);
    a->GetComponent<Canvas>()->sortingOrder = 0;  // a tie: the canvas found later draws on top
    EXPECT_EQ(Top(kCentre), bImg);

    // Within a canvas, later siblings and children draw over earlier ones.
    GameObject* x = Box(b, "X", {0, 0}, {50, 50});
    Img(x);
    GameObject* child = Box(x, "Child", {0, 0}, {10, 10});
    Img(child);
    // At the centre X lies over BImg and Child over X. Child reaches 5 pixels from the centre and
    // X 25, so the point 20 pixels to the right leaves Child and still hits X.
    EXPECT_EQ(Top(kCentre), child);
    EXPECT_EQ(Top(kCentre + Vec2{20, 0}), x);
    // X now draws before BImg and takes its child along, so BImg covers both.
    x->SetAsFirstSibling();
    EXPECT_EQ(Top(kCentre), bImg);
    // The list holds what lies under the point and not just the top: BImg, X and Child of canvas
    // B, and AImg of canvas A.
    EXPECT_EQ(RaycastAll(kCentre).size(), 4u);

    // A nested canvas with its own sorting order draws as a canvas of its own.
    GameObject* nested = Box(a, "Nested", {0, 0}, {20, 20});
    auto* nc = nested->AddComponent<Canvas>();
    // With its own order of 5 the nested canvas rises above B, although its parent canvas A has
    // order 0 and loses the tie against B.
    nc->overrideSorting = true;
    nc->sortingOrder = 5;
    nested->AddComponent<GraphicRaycaster>();
    Img(nested);
    EXPECT_EQ(Top(kCentre), nested);

    // Graphics of a canvas without a raycaster do not take the pointer.
    b->GetComponent<GraphicRaycaster>()->Enabled(false);
    nested->SetActive(false);
    EXPECT_EQ(Top(kCentre), aImg);
}

// Over and Below have the same place and size, so the top hit at the centre tells directly whether
// Over took the pointer or let it through.
TEST_F(UiEvents, WhatLetsThePointerThrough) {
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    GameObject* below = Box(canvas, "Below", {0, 0}, {200, 200});
    Img(below);
    GameObject* over = Box(canvas, "Over", {0, 0}, {200, 200});
    auto* overImage = Img(over);
    EXPECT_EQ(Top(kCentre), over);
    overImage->raycastTarget = false;
    EXPECT_EQ(Top(kCentre), below);
    overImage->raycastTarget = true;
    overImage->Enabled(false);
    EXPECT_EQ(Top(kCentre), below);
    overImage->Enabled(true);
    overImage->color = Color::Clear();  // invisible still blocks
    EXPECT_EQ(Top(kCentre), over);

    auto* group = over->AddComponent<CanvasGroup>();
    // The group covers its whole subtree: Over lets the pointer through, and so does Inner, added
    // beneath it afterwards.
    group->blocksRaycasts = false;
    EXPECT_EQ(Top(kCentre), below);
    GameObject* inner = Box(over, "Inner", {0, 0}, {20, 20});
    Img(inner);
    EXPECT_EQ(Top(kCentre), below);
    auto* own = inner->AddComponent<CanvasGroup>();
    // Cuts Inner off from the group on Over. Its own group is left at its defaults and lets it be
    // hit again.
    own->ignoreParentGroups = true;
    EXPECT_EQ(Top(kCentre), inner);
    // With the group gone Over blocks again, which the hole below needs in order to have something
    // to cut into.
    DestroyImmediate(group);
    DestroyImmediate(inner);

    // A hole in the overlay: the hit filter refuses points near the centre.
    overImage->hitFilter = [](Vec2 p, const Camera*) { return Vec2::Distance(p, kCentre) >= 30; };
    EXPECT_EQ(Top(kCentre + Vec2{29, 0}), below);
    EXPECT_EQ(Top(kCentre + Vec2{30, 0}), over);

    // A mask clips the hits of its children to its own rectangle.
    overImage->hitFilter = nullptr;
    over->SetActive(false);
    GameObject* view = Box(canvas, "View", {0, 0}, {40, 40});
    // The mask reaches 20 pixels to either side and Wide reaches 100. At 10 pixels Wide is hit; at
    // 60 it is clipped away and the pointer falls to Below.
    view->AddComponent<Mask>();
    GameObject* wide = Box(view, "Wide", {0, 0}, {200, 20});
    Img(wide);
    EXPECT_EQ(Top(kCentre + Vec2{10, 0}), wide);
    EXPECT_EQ(Top(kCentre + Vec2{60, 0}), below);
    // Left of the screen there is no graphic to hit, which gives the null result of Top.
    EXPECT_EQ(Top({-5, 10}), nullptr);
}

// A filter component like the tutorial masks: the overlay is not hit inside a circle.
class Hole : public Component, public ICanvasRaycastFilter {
public:
    Vec2 centre;
    float radius = 0;
    // False means that the graphic on this object is not hit at the point, and the search goes on
    // beneath it. A point exactly on the circle still counts as a hit.
    bool IsRaycastLocationValid(Vec2 p, const Camera*) override {
        return Vec2::Distance(p, centre) >= radius;
    }
};

TEST_F(UiEvents, TutorialHoleLetsATapThroughToTheButton) {
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    GameObject* target = Box(canvas, "Target", {0, 0}, {60, 30});
    Img(target);
    int clicks = 0;
    target->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    // Covers the canvas and draws after Target, so without a hole it would take the click meant
    // for the button.
    GameObject* guide = uitest::Fill(canvas, "Guide");
    Img(guide);
    auto* hole = guide->AddComponent<Hole>();
    hole->centre = kCentre;
    // Larger than the target, whose corners lie about 34 pixels from the centre, so the whole
    // button shows through.
    hole->radius = 80;
    testkit::UiDriver ui;
    EXPECT_TRUE(ui.Click("Canvas/Target")) << ui.Why();
    EXPECT_EQ(clicks, 1);
    // The hole shrinks to 5 pixels. A tap 20 pixels to the right is still on the button, which is
    // 30 wide to either side, but outside the hole, so Guide takes it. ClickAt reports success all
    // the same, and the count stays at 1.
    hole->radius = 5;
    EXPECT_TRUE(ui.ClickAt(kCentre + Vec2{20, 0}));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ui.Click("Canvas/Target"));  // the driver aims at the centre, which is still in the hole
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiEvents, PointerEventsInOrder) {
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    GameObject* a = Box(canvas, "A", {-100, 0}, {50, 50});
    Img(a);
    a->AddComponent<Recorder>();
    GameObject* b = Box(canvas, "B", {100, 0}, {50, 50});
    Img(b);
    b->AddComponent<Recorder>();
    Vec2 pa = kCentre + Vec2{-100, 0}, pb = kCentre + Vec2{100, 0};

    Pointer(pa, false, false);
    Pointer(pa, true, false);
    // The pointer crosses from A to B while held. Leaving A and entering B come first, then the
    // drag begins on A, the object that was pressed.
    Pointer(pb, false, false);
    // On release A gets the up and the end of its drag, with the drop on B between them. Neither
    // object gets a click.
    Pointer(pb, false, true);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "A:PointerEnter", "A:PointerDown", "A:InitializePotentialDrag", "A:PointerExit",
                          "B:PointerEnter", "A:BeginDrag", "A:Drag", "A:PointerUp", "B:Drop", "A:EndDrag"}));
    events.clear();
    // The pointer already rests on B, so no enter event comes before the press.
    Pointer(pb, true, true);
    EXPECT_EQ(events, (std::vector<std::string>{"B:PointerDown", "B:InitializePotentialDrag", "B:PointerUp",
                                                "B:PointerClick"}));
    EXPECT_EQ(es->GetPointerData(-1)->clickCount, 1);
    events.clear();
    Pointer(pb, true, true);  // within 0.3 s: a double click
    EXPECT_EQ(es->GetPointerData(-1)->clickCount, 2);
    EXPECT_TRUE(es->IsPointerOverGameObject());
    events.clear();
    // An empty spot: B is left and nothing is entered.
    Pointer({1, 1}, false, false);
    EXPECT_EQ(events, (std::vector<std::string>{"B:PointerExit"}));
    EXPECT_FALSE(es->IsPointerOverGameObject());
}

TEST_F(UiEvents, EventsGoToTheNearestReceiverUpTheChain) {
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    GameObject* button = Box(canvas, "Button", {0, 0}, {200, 100});
    Img(button);
    int clicks = 0;
    button->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    GameObject* label = Box(button, "Label", {0, 0}, {200, 100});
    Img(label);
    // Label lies over the button and takes the hit, but it has no click handler, so the click
    // climbs to the button on its parent.
    Pointer(kCentre, true, true);
    EXPECT_EQ(clicks, 1);

    // A receiver of every kind between a scroll view and its image keeps drags from the scroll view.
    GameObject* view = Box(canvas, "View", {0, 0}, {300, 300});
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = Box(view, "Content", {0, 0}, {300, 600});
    scroll->content = RectTransform::Of(*content);
    // Leaves only the vertical axis, the one the drags below move along and the checks read.
    scroll->horizontal = false;
    GameObject* cell = Box(content, "Cell", {0, 0}, {100, 100});
    Img(cell);
    testkit::UiDriver ui;
    // The drag starts once the pointer has moved the threshold (10 pixels, the first of five steps); the
    // content follows the pointer from there.
    ASSERT_TRUE(ui.Drag("Canvas/View/Content/Cell", {0, 50}));
    // Five steps of 10 pixels: the first starts the drag, the other four move the content 4 * 10 =
    // 40.
    EXPECT_FLOAT_EQ(RectTransform::Of(*content)->AnchoredPosition().y, 40);
    auto* trigger = cell->AddComponent<Recorder>();
    // The recorder on the cell is nearer than the scroll view and now takes the drag. The content
    // stays at 40; had the scroll view got the drag too, it would have moved on.
    ASSERT_TRUE(ui.Drag("Canvas/View/Content/Cell", {0, 50}));
    EXPECT_FLOAT_EQ(RectTransform::Of(*content)->AnchoredPosition().y, 40);
    EXPECT_NE(std::find(events.begin(), events.end(), "Cell:BeginDrag"), events.end());

    // Configured entries of the base receiver run for their kind.
    int entries = 0;
    EventTrigger::Entry entry;
    entry.eventID = EventKind::PointerClick;
    entry.callback.AddListener([&](BaseEventData&) { ++entries; });
    // The listener is added before the entry is stored, so the stored entry carries it.
    trigger->triggers.push_back(entry);
    ASSERT_TRUE(ui.Click("Canvas/View/Content/Cell"));
    EXPECT_EQ(entries, 1);
    PointerEventData by;
    // Runs the receivers on the cell directly, with no hit test and no event system, so the entry
    // count goes up once more.
    events::Execute(cell, EventKind::PointerClick, by);
    EXPECT_EQ(entries, 2);
    BaseEventData plain;
    // A pointer kind needs pointer data. Plain event data is refused with an error before it
    // reaches a receiver that expects a position.
    EXPECT_THROW(events::Execute(cell, EventKind::PointerClick, plain), ArgumentError);
}

// Throws from its click handler.
class Thrower : public Component, public IPointerClickHandler {
public:
    void OnPointerClick(PointerEventData&) override { throw std::runtime_error("boom"); }
};

// Covers two levels: a component that throws beside the button on the same object, and a listener
// that throws ahead of another in the same onClick.
TEST_F(UiEvents, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    GameObject* b = Box(canvas, "B", {0, 0}, {100, 100});
    Img(b);
    b->AddComponent<Thrower>();
    int clicks = 0;
    auto* button = b->AddComponent<Button>();
    button->onClick.AddListener([&] { throw std::runtime_error("handler"); });
    button->onClick.AddListener([&] { ++clicks; });
    // Must exist before the click, since it is what the messages are looked up in afterwards.
    log::Capture capture;
    Pointer(kCentre, true, true);
    EXPECT_EQ(clicks, 1);
    // The message names the component type and the handler, followed by the text of the exception.
    EXPECT_TRUE(capture.Contains("Thrower.OnPointerClick: boom"));
    EXPECT_TRUE(capture.Contains("handler"));
}

TEST_F(UiEvents, AnInactiveEventSystemDeliversNothing) {
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    GameObject* b = Box(canvas, "B", {0, 0}, {100, 100});
    Img(b);
    int clicks = 0;
    auto* button = b->AddComponent<Button>();
    // The click turns the event system off in the middle of its own delivery.
    button->onClick.AddListener([&] {
        ++clicks;
        es->Owner().SetActive(false);
    });
    Pointer(kCentre, true, true);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(EventSystem::Current(), nullptr);
    // Called directly on the inactive system, with the pointer still over the button, and the
    // count does not move.
    Pointer(kCentre, true, true);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(PointerOverUi());
    // The system becomes the current one again, and the next click arrives as usual.
    es->Owner().SetActive(true);
    EXPECT_EQ(EventSystem::Current(), es);
    Pointer(kCentre, true, true);
    EXPECT_EQ(clicks, 2);
}

// Injected input is seen by the next Step, so the checks follow a step and not the injection
// itself.
TEST_F(UiEvents, MouseTouchAndKeysFromTheFrameInput) {
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    GameObject* b = Box(canvas, "B", {0, 0}, {100, 100});
    Img(b);
    int clicks = 0;
    b->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

    input::MoveMouse(kCentre);
    player.Step(1.0 / 64);
    EXPECT_TRUE(PointerOverUi());
    input::PressMouse(0);
    player.Step(1.0 / 64);
    // A press alone is not a click; the count rises in the frame of the release.
    EXPECT_EQ(clicks, 0);
    input::ReleaseMouse(0);
    player.Step(1.0 / 64);
    EXPECT_EQ(clicks, 1);
    input::PressMouse(0);
    input::ReleaseMouse(0);  // down and up in one frame: one click
    player.Step(1.0 / 64);
    EXPECT_EQ(clicks, 2);
    input::MoveMouse({5, 5});
    player.Step(1.0 / 64);
    EXPECT_FALSE(PointerOverUi());

    // The mouse was moved off the button first, so the third click can come only from the touch,
    // which begins in one frame and ends in the next.
    input::SetTouches({{.fingerId = 0, .position = kCentre, .phase = input::TouchPhase::Began}});
    player.Step(1.0 / 64);
    input::SetTouches({{.fingerId = 0, .position = kCentre, .phase = input::TouchPhase::Ended}});
    player.Step(1.0 / 64);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(es->GetPointerData(0), nullptr);  // an ended touch is forgotten

    // The selected button takes Return as a submit.
    es->SetSelectedGameObject(b);
    input::PressKey(input::Key::Return);
    player.Step(1.0 / 64);
    EXPECT_EQ(clicks, 4);
}

TEST_F(UiEvents, PressingSelectsAndPressingElsewhereDeselects) {
    GameObject* canvas = uitest::MakeCanvas("Canvas");
    GameObject* bg = uitest::Fill(canvas, "Background");
    Img(bg);
    GameObject* t = Box(canvas, "Toggle", {0, 0}, {40, 40});
    Img(t);
    auto* toggle = t->AddComponent<Toggle>();
    // The press selects the toggle, and the click turns it on from its initial off state.
    Pointer(kCentre, true, true);
    EXPECT_EQ(es->CurrentSelectedGameObject(), t);
    EXPECT_TRUE(toggle->IsOn());
    // Submit goes to the selected object and flips the toggle back. The result says whether
    // something took it.
    EXPECT_TRUE(es->SendSubmit());
    EXPECT_FALSE(toggle->IsOn());
    // This corner is on Background, which has nothing selectable, so the press clears the
    // selection and the next submit finds no receiver.
    Pointer({10, 10}, true, true);
    EXPECT_EQ(es->CurrentSelectedGameObject(), nullptr);
    EXPECT_FALSE(es->SendSubmit());
}

}  // namespace
