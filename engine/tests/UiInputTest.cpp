// The frame input: what a frame sees of what was injected before it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/input/Input.h"

using namespace engine;
using namespace engine::input;

namespace {

// Samples the input during its frame's update.
struct Probe : Component {
    // Copies of what the queries answered inside OnFrame, so that tests can check after a Step
    // what a component saw during it.
    bool down = false, held = false, up = false;
    bool mouseDown = false, mouseHeld = false;
    std::string typed;
    int touches = 0;
    void OnFrame() override {
        down = GetKeyDown(Key::P);
        held = GetKey(Key::P);
        up = GetKeyUp(Key::P);
        mouseDown = GetMouseButtonDown(0);
        mouseHeld = GetMouseButton(0);
        typed = InputString();
        touches = TouchCount();
    }
};

class UiInput : public ::testing::Test {
protected:
    void SetUp() override {
        player.Boot();
        probe = GameObject::Create("Probe")->AddComponent<Probe>();
        // Runs one frame without input, so the injections of a test meet a probe that is already
        // being updated.
        Step();
    }
    void Step() { player.Step(1.0 / 64); }
    Player player;
    Probe* probe = nullptr;
};

// Follows one key through its life: down for a single frame, held until the release, up for a
// single frame.
TEST_F(UiInput, KeysLastTheirFrame) {
    PressKey(Key::P);
    EXPECT_FALSE(GetKeyDown(Key::P));  // not before the frame that takes it
    Step();
    EXPECT_TRUE(probe->down);
    EXPECT_TRUE(probe->held);
    Step();
    EXPECT_FALSE(probe->down);
    EXPECT_TRUE(probe->held);
    ReleaseKey(Key::P);
    Step();
    EXPECT_TRUE(probe->up);
    EXPECT_FALSE(probe->held);
    Step();
    EXPECT_FALSE(probe->up);

    // Down and up in one frame; several keys in one frame.
    PressKey(Key::P);
    // Both edges are kept even though the key is no longer held at the end: the probe sees down
    // and up true and held false. A fast tap is therefore not lost between two frames.
    ReleaseKey(Key::P);
    PressKey(Key::F1);
    PressKey(Key::LeftControl);
    Step();
    EXPECT_TRUE(probe->down);
    EXPECT_TRUE(probe->up);
    EXPECT_FALSE(probe->held);
    // After the Step the queries still answer for the frame just run, so they can be asked outside
    // of a component.
    EXPECT_TRUE(GetKeyDown(Key::F1) && GetKey(Key::LeftControl));
    EXPECT_TRUE(AnyKeyDown());
    EXPECT_EQ(KeyName(Key::LeftControl), "LeftControl");
    EXPECT_THROW(PressKey(Key::None), ArgumentError);
}

TEST_F(UiInput, MouseTextAndTouches) {
    MoveMouse({10, 20});
    PressMouse(0);
    ScrollMouse({0, 1});
    // Scrolling within a frame adds up, 1 + 2 = 3, whereas a position replaces the one before.
    ScrollMouse({0, 2});
    // The two escaped bytes are one accented letter in UTF-8 and must come through unsplit.
    TypeText("h\xc3\xa9");
    Step();
    EXPECT_TRUE(probe->mouseDown);
    EXPECT_EQ(MousePosition(), (Vec3{10, 20, 0}));
    EXPECT_EQ(MouseScrollDelta(), (Vec2{0, 3}));
    EXPECT_TRUE(MouseChangedThisFrame());
    EXPECT_EQ(probe->typed, "h\xc3\xa9");
    Step();
    EXPECT_TRUE(probe->mouseHeld);
    EXPECT_FALSE(probe->mouseDown);
    EXPECT_EQ(MouseScrollDelta(), (Vec2{0, 0}));
    // Typed text and scrolling belong to their frame and are empty in the next, while a held
    // button and the position carry over.
    EXPECT_EQ(probe->typed, "");
    EXPECT_FALSE(MouseChangedThisFrame());
    EXPECT_EQ(MousePosition(), (Vec3{10, 20, 0}));  // the position stays

    // Outside the screen is a position like any other; NaN is refused and changes nothing.
    MoveMouse({-50, 99999});
    // The refused call leaves the move before it in place, which the position after the Step
    // shows.
    EXPECT_THROW(MoveMouse({NAN, 0}), ArgumentError);
    EXPECT_THROW(PressMouse(3), ArgumentError);
    Step();
    EXPECT_EQ(MousePosition(), (Vec3{-50, 99999, 0}));

    SetTouches({{.fingerId = 1, .position = {5, 5}}, {.fingerId = 2, .position = {6, 6}}});
    Step();
    EXPECT_EQ(probe->touches, 2);
    // The argument is an index into the frame's touches and not a finger id: index 1 gives finger
    // 2, and index 2 is out of range with two touches.
    EXPECT_EQ(GetTouch(1).fingerId, 2);
    EXPECT_THROW(GetTouch(2), ArgumentError);
    Step();
    EXPECT_EQ(probe->touches, 0);  // touches last one frame
}

TEST_F(UiInput, SensorsAndANewPlayerStartsClean) {
    AddAccelerationEvent({0, -1, 0}, 0.01f);
    AddAccelerationEvent({0, -2, 0}, 0.01f);
    Step();
    EXPECT_EQ(AccelerationEvents().size(), 2u);
    // The reading is the last event of the frame, neither a sum nor an average. It stays when the
    // next frame brings no events, although the event list is then empty.
    EXPECT_EQ(Acceleration(), (Vec3{0, -2, 0}));
    Step();
    EXPECT_TRUE(AccelerationEvents().empty());
    EXPECT_EQ(Acceleration(), (Vec3{0, -2, 0}));

    Location().Start();
    EXPECT_EQ(Location().status, LocationStatus::Running);
    Location().Stop();
    // With the user's permission withdrawn, a start ends in Failed and not in Running.
    Location().isEnabledByUser = false;
    Location().Start();
    EXPECT_EQ(Location().status, LocationStatus::Failed);
    Gyro().enabled = true;
    PressKey(Key::A);
    Step();
    EXPECT_TRUE(GetKey(Key::A));
}

// Uses no fixture, because the first player must be destroyed before the second one boots.
TEST(UiInputRuns, EachPlayerStartsWithNoInput) {
    {
        Player p;
        p.Boot();
        // Not released before the player goes away, so a leftover state would show up as a held
        // key in the second player.
        PressKey(Key::A);
        Gyro().enabled = true;
        p.Step(1.0 / 64);
        EXPECT_TRUE(GetKey(Key::A));
    }
    Player p;
    p.Boot();
    // The step also brings out input that might still be waiting to be taken, not just the current
    // state.
    p.Step(1.0 / 64);
    EXPECT_FALSE(GetKey(Key::A));
    EXPECT_FALSE(Gyro().enabled);
}

}  // namespace
