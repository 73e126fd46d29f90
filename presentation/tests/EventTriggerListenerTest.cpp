// The UI event listener: how events reach its handlers (from the UI layer and by hand), the handler lists'
// add and remove rules, what a raise does when handlers change the list or destroy the widget, and the
// listener as a receiver that keeps drags and scrolls from the views around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"
#include "presentation/components/EventTriggerListener.h"
#include "presentation/tests/UiFixture.h"
#include "testkit/UiDriver.h"

using engine::GameObject;
using engine::Vec2;
using engine::ui::AxisEventData;
using engine::ui::BaseEventData;
using engine::ui::EventKind;
using engine::ui::PointerEventData;

namespace {

class EventTriggerListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice();
        player.Boot();
        es = uifixture::MakeEventSystem();
        canvas = uifixture::MakeCanvas("Canvas");
        widget = uifixture::Box(canvas, "Widget", {0, 0}, {200, 100});
        // The image gives the pointer something to hit. Without it a tap at the centre would not
        // reach the widget.
        uifixture::Img(widget);
    }
    void TearDown() override { engine::ResetDevice(); }

    void Tap(Vec2 p) {
        // The first call presses and the second releases at the same point, which raises a down
        // and then a click on the object hit.
        es->ProcessPointer({-1, p, true, false, {}, {}});
        es->ProcessPointer({-1, p, false, true, {}, {}});
    }
    // A handler that records "<name>:<object>" into calls.
    EventTriggerListener::PointerEventDelegate Recording(const std::string& name) {
        // The name is copied into the handler, but the fixture is captured by pointer. Each call
        // makes a handler of its own, so two made with the same name are not equal when one is
        // passed to Remove.
        return EventTriggerListener::PointerEventDelegate(
            [this, name](GameObject* go, PointerEventData*) { calls.push_back(name + ":" + go->Name()); });
    }

    engine::Player player;
    engine::ui::EventSystem* es = nullptr;
    GameObject* canvas = nullptr;
    GameObject* widget = nullptr;
    std::vector<std::string> calls;
};

TEST_F(EventTriggerListenerTest, GetAddsOneListenerPerObjectAndAFreshOneAfterItWasDestroyed) {
    EXPECT_EQ(EventTriggerListener::Get(nullptr), nullptr);
    // The widget already has other components, so the checks compare with this count instead of a
    // fixed number.
    size_t before = widget->ComponentCount();
    EventTriggerListener* first = EventTriggerListener::Get(widget);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(EventTriggerListener::Get(widget), first);
    EXPECT_EQ(widget->ComponentCount(), before + 1);

    first->onPointerClick.Add(Recording("old"));
    // A Ref turns false once its object is destroyed. Comparing the old and new raw pointers would
    // prove nothing, since the new listener may be given the same address.
    engine::Ref<EventTriggerListener> old(first);
    engine::Destroy(first);
    // Destroy waits for the end of the frame, so without this step Get would be tested while the
    // old listener was still there.
    player.Step(1.0 / 64);
    ASSERT_FALSE(old);
    EventTriggerListener* second = EventTriggerListener::Get(widget);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->onPointerClick.Empty());
    EXPECT_EQ(widget->ComponentCount(), before + 1);
    EXPECT_EQ(EventTriggerListener::Get(widget), second);
}

TEST_F(EventTriggerListenerTest, ATapReachesTheHandlersInOrderWithTheListenersObject) {
    EventTriggerListener* l = EventTriggerListener::Get(widget);
    // A child without a receiver is what the pointer hits; the handlers still get the listener's object.
    uifixture::Img(uifixture::Box(widget, "Label", {0, 0}, {200, 100}));
    // The base receiver's configured entries never run.
    int entries = 0;
    // The listener inherits a list of configured entries from its base. This one would count a
    // click if the base's handling ran, so entries has to stay 0 after the tap.
    engine::ui::EventTrigger::Entry entry;
    entry.eventID = EventKind::PointerClick;
    entry.callback.AddListener([&](BaseEventData&) { ++entries; });
    l->triggers.push_back(entry);

    Tap(uifixture::kCentre);  // no handlers: nothing happens
    EXPECT_TRUE(calls.empty());

    l->onPointerClick.Add(Recording("a"));
    l->onPointerClick.Add(Recording("b"));
    l->onPointerDown.Add(Recording("down"));
    Tap(uifixture::kCentre);
    EXPECT_EQ(calls, (std::vector<std::string>{"down:Widget", "a:Widget", "b:Widget"}));
    EXPECT_EQ(entries, 0);

    // Raised by hand, the record reaches the handlers unchanged (a null one too).
    PointerEventData* seen = reinterpret_cast<PointerEventData*>(1);
    // The variable seen starts as a value that is neither null nor the record's address and is
    // never dereferenced. Each of the two checks below therefore shows that the handler really
    // ran. The recording handlers added earlier ignore the record, so raising with null does them
    // no harm.
    l->onPointerClick.Add(
        EventTriggerListener::PointerEventDelegate([&](GameObject*, PointerEventData* e) { seen = e; }));
    PointerEventData record;
    l->OnPointerClick(&record);
    EXPECT_EQ(seen, &record);
    l->OnPointerClick(nullptr);
    EXPECT_EQ(seen, nullptr);
}

TEST_F(EventTriggerListenerTest, EachKindRaisesItsOwnEvent) {
    EventTriggerListener* l = EventTriggerListener::Get(widget);
    std::vector<std::string> raised;
    // The handler keeps a reference to raised, which lives as long as the test, and a copy of the
    // name pointer, which points to a string literal.
    auto pointer = [&](const char* name) {
        return EventTriggerListener::PointerEventDelegate(
            [&raised, name](GameObject*, PointerEventData*) { raised.push_back(name); });
    };
    auto base = [&](const char* name) {
        return EventTriggerListener::BaseEventDelegate(
            [&raised, name](GameObject*, BaseEventData*) { raised.push_back(name); });
    };
    // Each list gets one handler that records the name of its own kind. If a kind raised the wrong
    // list, the wrong name would appear at its place in the sequence.
    l->onPointerEnter.Add(pointer("OnPointerEnter"));
    l->onPointerExit.Add(pointer("OnPointerExit"));
    l->onDrag.Add(pointer("OnDrag"));
    l->onDrop.Add(pointer("OnDrop"));
    l->onPointerDown.Add(pointer("OnPointerDown"));
    l->onPointerUp.Add(pointer("OnPointerUp"));
    l->onPointerClick.Add(pointer("OnPointerClick"));
    l->onSelect.Add(base("OnSelect"));
    l->onDeselect.Add(base("OnDeselect"));
    l->onScroll.Add(pointer("OnScroll"));
    l->onMove.Add(EventTriggerListener::AxisEventDelegate(
        [&](GameObject*, AxisEventData*) { raised.push_back("OnMove"); }));
    l->onUpdateSelected.Add(base("OnUpdateSelected"));
    l->onInitializePotentialDrag.Add(pointer("OnInitializePotentialDrag"));
    l->onBeginDrag.Add(pointer("OnBeginDrag"));
    l->onEndDrag.Add(pointer("OnEndDrag"));
    l->onSubmit.Add(base("OnSubmit"));
    l->onCancel.Add(base("OnCancel"));

    // Delivered the way the UI layer delivers: through the receiver of each kind, in slot order.
    std::vector<std::string> expected;
    // The loop runs over the whole enumeration, so a kind added later makes the expected list
    // longer and the test fails until that kind has a list and a handler here.
    for (int k = 0; k < static_cast<int>(EventKind::Count); ++k) {
        auto kind = static_cast<EventKind>(k);
        expected.emplace_back(engine::ui::EventKindName(kind));
        PointerEventData p;
        AxisEventData a;
        BaseEventData b;
        // The record has to be of the type the kind's handlers take: axis data for Move, plain
        // data for the selection, submit and cancel kinds, pointer data for the rest. The casts
        // give the branches one common type, so e refers to the chosen object itself and not to a
        // copy cut down to its base.
        BaseEventData& e =
            kind == EventKind::Move ? static_cast<BaseEventData&>(a)
            : (kind == EventKind::Select || kind == EventKind::Deselect ||
               kind == EventKind::UpdateSelected || kind == EventKind::Submit || kind == EventKind::Cancel)
                ? b
                : static_cast<BaseEventData&>(p);
        engine::ui::events::Execute(widget, kind, e);
    }
    // Comparing the whole sequence also catches a kind that raises twice or not at all.
    EXPECT_EQ(raised, expected);
}

TEST_F(EventTriggerListenerTest, AddingTwiceRunsTwiceAndRemovalTakesTheLatestEqualHandler) {
    EventTriggerListener* l = EventTriggerListener::Get(widget);
    auto a = Recording("a");
    auto b = Recording("b");
    // The same handler is added twice, around b. The list holds a, b, a and runs all three, with
    // no merging of duplicates.
    l->onPointerClick.Add(a);
    l->onPointerClick.Add(b);
    l->onPointerClick.Add(a);
    l->OnPointerClick(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Widget", "b:Widget", "a:Widget"}));

    calls.clear();
    EXPECT_TRUE(l->onPointerClick.Remove(a));  // the last a goes, the first stays before b
    l->OnPointerClick(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Widget", "b:Widget"}));

    calls.clear();
    // Nothing matches, so Remove returns false and the list stays a, b. Taking b out next leaves
    // the single a that the last check sees.
    EXPECT_FALSE(l->onPointerClick.Remove(Recording("a")));  // an equal-looking handler is another one
    EXPECT_TRUE(l->onPointerClick.Remove(b));
    l->OnPointerClick(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Widget"}));
}

TEST_F(EventTriggerListenerTest, HandlersChangingTheListDuringARaise) {
    EventTriggerListener* l = EventTriggerListener::Get(widget);
    auto late = Recording("late");
    auto removed = Recording("removed");
    // The handler captures the test's locals by reference. That holds because it is raised only
    // inside this test, while they still exist.
    l->onPointerClick.Add(EventTriggerListener::PointerEventDelegate([&](GameObject*, PointerEventData*) {
        calls.push_back("first");
        l->onPointerClick.Add(late);        // runs from the next event on
        l->onPointerClick.Remove(removed);  // still runs this time
    }));
    l->onPointerClick.Add(removed);
    // A raise works through the list as it stood at its start, here first and removed. When it
    // ends, the list holds first and late.
    l->OnPointerClick(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "removed:Widget"}));
    calls.clear();
    // The first handler adds late once more during this raise, but that copy waits for the next
    // one, so late is recorded once. Its Remove call finds nothing left to take out.
    l->OnPointerClick(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late:Widget"}));
}

TEST_F(EventTriggerListenerTest, ARaiseStopsOnceAHandlerDestroyedTheWidget) {
    struct Case {
        const char* what;
        bool immediate;
        bool listenerOnly;
    };
    const Case cases[] = {{"destroyed at the frame's end", false, false},
                          {"destroyed at once", true, false},
                          {"listener alone destroyed", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a widget of its own, because the one before it has been destroyed.
        GameObject* w = uifixture::Box(canvas, "W", {0, 0}, {10, 10});
        EventTriggerListener* l = EventTriggerListener::Get(w);
        int after = 0;
        // The pointers w and l are copied into the handler, while after and the row are captured
        // by reference. The handler destroys either the widget or the listener whose list is being
        // raised.
        l->onPointerClick.Add(
            EventTriggerListener::PointerEventDelegate([&, w, l](GameObject*, PointerEventData*) {
                // The cast to the common base lets both choices share one type: the listener
                // alone, or the whole widget with the listener on it.
                engine::Object* target = c.listenerOnly ? static_cast<engine::Object*>(l) : w;
                if (c.immediate)
                    engine::DestroyImmediate(target);
                else
                    engine::Destroy(target);
            }));
        // This handler comes second in the list, so it would count if the raise went on after the
        // destruction. It must not run even when the object still exists until the frame's end.
        l->onPointerClick.Add(
            EventTriggerListener::PointerEventDelegate([&](GameObject*, PointerEventData*) { ++after; }));
        l->OnPointerClick(nullptr);
        // The check uses only the counter. In the "destroyed at once" row l no longer points to a
        // live listener at this point.
        EXPECT_EQ(after, 0);
        // The frame carries out the pending destruction before the next row adds its widget.
        player.Step(1.0 / 64);
    }
}

TEST_F(EventTriggerListenerTest, AListenerKeepsDragsAndScrollsFromTheEnclosingScrollView) {
    using engine::ui::RectTransform;
    GameObject* view = uifixture::Box(canvas, "View", {0, 0}, {300, 300});
    auto* scroll = view->AddComponent<engine::ui::ScrollRect>();
    GameObject* content = uifixture::Box(view, "Content", {0, 0}, {300, 600});
    // The content is 600 high in a view of 300, so there is room to scroll. Horizontal movement is
    // switched off, so the y position alone tells whether the view moved.
    scroll->content = RectTransform::Of(*content);
    scroll->horizontal = false;
    GameObject* cell = uifixture::Box(content, "Cell", {0, 0}, {100, 100});
    // The image makes the cell the object the pointer hits, so the drags and the scroll start
    // there and not on the view.
    uifixture::Img(cell);
    testkit::UiDriver ui;

    ASSERT_TRUE(ui.Drag("Canvas/View/Content/Cell", {0, 50}));  // without a listener the view scrolls
    // This is the control measurement: it shows that the same drag does move the content when the
    // cell has no listener. Without it, the unchanged position at the end could just mean that the
    // drag never worked.
    float moved = RectTransform::Of(*content)->AnchoredPosition().y;
    EXPECT_GT(moved, 0);

    // Being present is enough: the listener receives the drag and scroll events itself, so they do
    // not go on to the view, even though its handler lists are empty.
    EventTriggerListener::Get(cell);  // no handlers at all
    ASSERT_TRUE(ui.Drag("Canvas/View/Content/Cell", {0, 50}));
    ASSERT_TRUE(ui.Scroll("Canvas/View/Content/Cell", {0, -3}));
    // One comparison covers both gestures. Had the second drag or the scroll reached the view, the
    // position would differ from the one measured after the first drag.
    EXPECT_FLOAT_EQ(RectTransform::Of(*content)->AnchoredPosition().y, moved);
}

}  // namespace
