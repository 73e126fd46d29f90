/*
 * Keeps the input state that the program reads, one frame at a time. Injected events such as key
 * presses, mouse moves and touches gather in Pending, and detail::BeginFrame turns them into the
 * Frame that the reading functions look at, so an event shows only from the next BeginFrame on.
 * Presence and support flags skip that step and are written to the Frame directly. The gyroscope,
 * compass and location service are handed out by reference and BeginFrame leaves them alone.
 */
#include "engine/input/Input.h"

#include <array>
#include <bitset>
#include <cmath>
#include <optional>

#include "engine/Errors.h"
#include "engine/Player.h"

namespace engine::input {

namespace {

constexpr size_t kKeys = static_cast<size_t>(Key::Count);
constexpr int kButtons = 3;

struct Press {
    int code;  // key index, or the mouse button
    bool down;
};

// An empty mouse or acceleration means no news, and the frame keeps its old value. Presses stay in
// the order they were injected, which BeginFrame relies on.
struct Pending {
    std::vector<Press> keys;
    std::vector<Press> buttons;
    std::string typed;
    std::optional<Vec2> mouse;
    Vec2 scroll;
    std::optional<std::vector<Touch>> touches;
    std::optional<Vec3> acceleration;
    std::vector<AccelerationEvent> accelerationEvents;
};

struct Frame {
    std::bitset<kKeys> held, down, up;
    std::array<bool, kButtons> buttonHeld{}, buttonDown{}, buttonUp{};
    std::string typed;
    Vec2 mouse;
    Vec2 scroll;
    bool mouseChanged = false;
    bool mousePresent = true;
    std::vector<Touch> touches;
    bool touchSupported = true;
    bool multiTouch = true;
    Vec3 acceleration;
    std::vector<AccelerationEvent> accelerationEvents;
};

struct State {
    Pending pending;
    Frame frame;
    Gyroscope gyro;
    Compass compass;
    LocationService location;
};

// Made on first use and never deleted, so input can still be read while other static objects are
// destroyed at exit.
State& S() {
    static State* s = new State();
    return *s;
}

// Index 0 is Key::None and is refused like anything from Key::Count up, so the bitsets can be
// indexed without a further check.
size_t KeyIndex(Key key) {
    size_t i = static_cast<size_t>(key);
    if (i == 0 || i >= kKeys) throw ArgumentError("input: not a key");
    return i;
}

bool ValidButton(int button) {
    return button >= 0 && button < kButtons;
}

void CheckButton(int button) {
    if (!ValidButton(button)) throw ArgumentError("input: mouse button must be 0, 1 or 2");
}

constexpr const char* kKeyNames[] = {"None",      "A",          "B",           "C",
                                     "D",         "E",          "F",           "G",
                                     "H",         "I",          "J",           "K",
                                     "L",         "M",          "N",           "O",
                                     "P",         "Q",          "R",           "S",
                                     "T",         "U",          "V",           "W",
                                     "X",         "Y",          "Z",           "Alpha0",
                                     "Alpha1",    "Alpha2",     "Alpha3",      "Alpha4",
                                     "Alpha5",    "Alpha6",     "Alpha7",      "Alpha8",
                                     "Alpha9",    "F1",         "F2",          "F3",
                                     "F4",        "F5",         "F6",          "F7",
                                     "F8",        "F9",         "F10",         "F11",
                                     "F12",       "Space",      "Return",      "Escape",
                                     "Backspace", "Tab",        "Delete",      "Insert",
                                     "Home",      "End",        "PageUp",      "PageDown",
                                     "UpArrow",   "DownArrow",  "LeftArrow",   "RightArrow",
                                     "LeftShift", "RightShift", "LeftControl", "RightControl",
                                     "LeftAlt",   "RightAlt"};
// Catches a key added without a name, but not names out of order: the table must follow the enum.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == kKeys);

}  // namespace

std::string_view KeyName(Key key) {
    size_t i = static_cast<size_t>(key);
    return i < kKeys ? kKeyNames[i] : "None";
}

std::string_view TouchPhaseName(TouchPhase phase) {
    static constexpr const char* kNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    size_t i = static_cast<size_t>(phase);
    return i < std::size(kNames) ? kNames[i] : "Began";
}

std::string_view LocationStatusName(LocationStatus status) {
    static constexpr const char* kNames[] = {"Stopped", "Initializing", "Running", "Failed"};
    size_t i = static_cast<size_t>(status);
    return i < std::size(kNames) ? kNames[i] : "Stopped";
}

// A service already initializing or running only takes the new accuracy and distance. From Stopped
// or Failed the outcome is settled at once by isEnabledByUser, so a failed start can be tried
// again.
void LocationService::Start(float accuracy, float distance) {
    desiredAccuracy = accuracy;
    updateDistance = distance;
    if (status == LocationStatus::Stopped || status == LocationStatus::Failed)
        status = isEnabledByUser ? LocationStatus::Running : LocationStatus::Failed;
}

void LocationService::Stop() {
    status = LocationStatus::Stopped;
}

// ---- reading

bool GetKey(Key key) {
    return S().frame.held[KeyIndex(key)];
}
bool GetKeyDown(Key key) {
    return S().frame.down[KeyIndex(key)];
}
bool GetKeyUp(Key key) {
    return S().frame.up[KeyIndex(key)];
}

// Mouse buttons count as keys here. They are listed one by one, so a change to kButtons has to be
// made here and in AnyKeyDown too.
bool AnyKey() {
    const Frame& f = S().frame;
    return f.held.any() || f.buttonHeld[0] || f.buttonHeld[1] || f.buttonHeld[2];
}

bool AnyKeyDown() {
    const Frame& f = S().frame;
    return f.down.any() || f.buttonDown[0] || f.buttonDown[1] || f.buttonDown[2];
}

const std::string& InputString() {
    return S().frame.typed;
}

// A button outside 0 to 2 reads as not held, whereas PressMouse and ReleaseMouse throw for it.
bool GetMouseButton(int button) {
    return ValidButton(button) && S().frame.buttonHeld[button];
}
bool GetMouseButtonDown(int button) {
    return ValidButton(button) && S().frame.buttonDown[button];
}
bool GetMouseButtonUp(int button) {
    return ValidButton(button) && S().frame.buttonUp[button];
}
Vec3 MousePosition() {
    return S().frame.mouse;
}
Vec2 MouseScrollDelta() {
    return S().frame.scroll;
}
bool MousePresent() {
    return S().frame.mousePresent;
}
bool MouseChangedThisFrame() {
    return S().frame.mouseChanged;
}

int TouchCount() {
    return static_cast<int>(S().frame.touches.size());
}

// The reference points into the frame's list, which the next BeginFrame replaces; copy the touch
// to keep it longer.
const Touch& GetTouch(int index) {
    const auto& t = S().frame.touches;
    if (index < 0 || static_cast<size_t>(index) >= t.size())
        throw ArgumentError("input: touch index " + std::to_string(index) + " out of range");
    return t[static_cast<size_t>(index)];
}

const std::vector<Touch>& Touches() {
    return S().frame.touches;
}
bool TouchSupported() {
    return S().frame.touchSupported;
}
bool MultiTouchEnabled() {
    return S().frame.multiTouch;
}
Vec3 Acceleration() {
    return S().frame.acceleration;
}
const std::vector<AccelerationEvent>& AccelerationEvents() {
    return S().frame.accelerationEvents;
}
Gyroscope& Gyro() {
    return S().gyro;
}
Compass& GetCompass() {
    return S().compass;
}
LocationService& Location() {
    return S().location;
}

// ---- injection

void PressKey(Key key) {
    S().pending.keys.push_back({static_cast<int>(KeyIndex(key)), true});
}
void ReleaseKey(Key key) {
    S().pending.keys.push_back({static_cast<int>(KeyIndex(key)), false});
}
void TypeText(std::string_view text) {
    S().pending.typed.append(text);
}

void MoveMouse(Vec2 position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y))
        throw ArgumentError("input: the mouse position must be finite");
    S().pending.mouse = position;
}

void PressMouse(int button) {
    CheckButton(button);
    S().pending.buttons.push_back({button, true});
}

void ReleaseMouse(int button) {
    CheckButton(button);
    S().pending.buttons.push_back({button, false});
}

void ScrollMouse(Vec2 delta) {
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y))
        throw ArgumentError("input: the scroll delta must be finite");
    S().pending.scroll += delta;
}

// Takes effect at once and lasts until it is set again or Reset.
void SetMousePresent(bool present) {
    S().frame.mousePresent = present;
}

// Replaces a list set earlier in the same frame. Touches do not carry over: a finger that stays
// down must be passed again for each frame, or the next one has no touches.
void SetTouches(std::vector<Touch> touches) {
    for (const Touch& t : touches)
        if (!std::isfinite(t.position.x) || !std::isfinite(t.position.y))
            throw ArgumentError("input: touch positions must be finite");
    S().pending.touches = std::move(touches);
}

void SetTouchSupport(bool supported, bool multiTouch) {
    S().frame.touchSupported = supported;
    S().frame.multiTouch = multiTouch;
}

void SetAcceleration(Vec3 a) {
    S().pending.acceleration = a;
}

// Also sets the plain acceleration, so after several events in a frame Acceleration() gives the
// last one.
void AddAccelerationEvent(Vec3 a, float dt) {
    S().pending.accelerationEvents.push_back({a, dt});
    S().pending.acceleration = a;
}

// Assigns in place, so references to the gyroscope, compass and location service stay valid but
// see default values.
void Reset() {
    State& s = S();
    s = State{};
}

void Install() {
    AddStandingSystem(
        "input", SystemPhase::BeforeUpdate, SystemOrder::kInput, [] { detail::BeginFrame(); },
        [] { Reset(); });
}

void detail::BeginFrame() {
    State& s = S();
    Frame& f = s.frame;
    Pending p = std::move(s.pending);
    // Moving from the struct is not enough: a moved-from optional still holds a value and the
    // scroll is merely copied, so both would be applied again next frame.
    s.pending = Pending{};

    f.down.reset();
    f.up.reset();
    // Replayed in order, so a tap within one frame is not lost: press then release leaves down and
    // up both true and held false. Press, release, press sets both too, but ends with held true.
    for (const Press& k : p.keys) {
        auto i = static_cast<size_t>(k.code);
        if (k.down) {
            f.down[i] = true;
            f.held[i] = true;
        } else {
            f.up[i] = true;
            f.held[i] = false;
        }
    }
    f.buttonDown = {};
    f.buttonUp = {};
    for (const Press& b : p.buttons) {
        if (b.down) {
            f.buttonDown[b.code] = true;
            f.buttonHeld[b.code] = true;
        } else {
            f.buttonUp[b.code] = true;
            f.buttonHeld[b.code] = false;
        }
    }
    // Compared before the new position is stored. Moving the mouse to where it already is does not
    // count as a move.
    bool moved = p.mouse && !(*p.mouse == f.mouse);
    if (p.mouse) f.mouse = *p.mouse;
    f.scroll = p.scroll;
    // Releases count as well as presses, but holding a button does not. The scroll is the frame's
    // sum, so +1 and -1 cancel out and leave it unchanged.
    f.mouseChanged = moved || !p.buttons.empty() || !(p.scroll == Vec2{});
    f.typed = std::move(p.typed);
    f.touches = p.touches ? std::move(*p.touches) : std::vector<Touch>{};
    // The last acceleration stays until a new one comes, while the events, like the typed text,
    // last one frame.
    if (p.acceleration) f.acceleration = *p.acceleration;
    f.accelerationEvents = std::move(p.accelerationEvents);
}

}  // namespace engine::input
