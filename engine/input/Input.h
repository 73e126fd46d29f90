#pragma once
// Input of the device: keys, mouse, touches and sensors, per frame. Headless nothing comes from hardware;
// tests (and the command-line host) inject what a user would do, and the frame loop hands it out frame by
// frame.
//
// Timing: whatever is injected between two steps (or during a step) is the input of the next frame. The frame
// takes it at the start of its message phase, before any update runs, and the per-frame parts (keys and
// buttons that went down or up, typed text, scroll delta, touches, acceleration readings) last exactly that
// frame. Held keys and buttons, the mouse position, the acceleration and the sensor states last until
// changed. Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine::input {

// clang-format off
enum class Key {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Space, Return, Escape, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Count
};
// clang-format on

// "A", "F1", "LeftControl", ...
std::string_view KeyName(Key key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
// "Began", "Moved", "Stationary", "Ended", "Canceled".
std::string_view TouchPhaseName(TouchPhase phase);

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 rawPosition;
    Vec2 deltaPosition;
    float deltaTime = 0;
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
    float pressure = 1;
};

struct AccelerationEvent {
    Vec3 acceleration;
    float deltaTime = 0;
};

struct Gyroscope {
    bool enabled = false;
    float updateInterval = 0.0167f;
    Quat attitude;
    Vec3 gravity;
    Vec3 rotationRate;
    Vec3 rotationRateUnbiased;
    Vec3 userAcceleration;
};

struct Compass {
    bool enabled = false;
    float headingAccuracy = 0;
    float magneticHeading = 0;
    Vec3 rawVector;
    double timestamp = 0;
    float trueHeading = 0;
};

enum class LocationStatus { Stopped, Initializing, Running, Failed };
// "Stopped", "Initializing", "Running", "Failed".
std::string_view LocationStatusName(LocationStatus status);

struct LocationInfo {
    float latitude = 0, longitude = 0, altitude = 0;
    float horizontalAccuracy = 0, verticalAccuracy = 0;
    double timestamp = 0;
};

struct LocationService {
    bool isEnabledByUser = true;
    LocationStatus status = LocationStatus::Stopped;
    LocationInfo lastData;
    float desiredAccuracy = 10, updateDistance = 10;
    // Start moves a stopped service to Running when the user allows it, else to Failed; Stop to Stopped.
    void Start(float accuracy = 10, float distance = 10);
    void Stop();
};

// ---- reading (what the current frame sees)
bool GetKey(Key key);      // held
bool GetKeyDown(Key key);  // went down this frame
bool GetKeyUp(Key key);    // went up this frame
bool AnyKey();             // a key or mouse button is held
bool AnyKeyDown();         // a key or mouse button went down this frame
// Text typed this frame (UTF-8).
const std::string& InputString();

// Mouse buttons: 0 left, 1 right, 2 middle.
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
// Pixels from the bottom left of the screen; z is 0.
Vec3 MousePosition();
Vec2 MouseScrollDelta();
bool MousePresent();
// The mouse moved, a button went down or up, or the wheel turned this frame.
bool MouseChangedThisFrame();

int TouchCount();
// The touch at `index`; an ArgumentError when out of range.
const Touch& GetTouch(int index);
const std::vector<Touch>& Touches();
bool TouchSupported();
bool MultiTouchEnabled();

Vec3 Acceleration();
const std::vector<AccelerationEvent>& AccelerationEvents();
Gyroscope& Gyro();
Compass& GetCompass();
LocationService& Location();

// ---- injection (tests, the command-line host); takes effect at the next frame
void PressKey(Key key);
void ReleaseKey(Key key);
// Typed characters (UTF-8), appended to the next frame's input string.
void TypeText(std::string_view text);
// Screen position in pixels; positions outside the screen are allowed, NaN or infinite ones are an
// ArgumentError.
void MoveMouse(Vec2 position);
void PressMouse(int button);
void ReleaseMouse(int button);
void ScrollMouse(Vec2 delta);
void SetMousePresent(bool present);
// The touches of the next frame (they last one frame; a finger held still is injected again as Stationary).
void SetTouches(std::vector<Touch> touches);
void SetTouchSupport(bool supported, bool multiTouch);
void SetAcceleration(Vec3 acceleration);
void AddAccelerationEvent(Vec3 acceleration, float deltaTime);

// Forgets everything (held keys, position, sensors); a new player starts from this state.
void Reset();

// Input's part of the engine's install (engine/EngineInstall.h): a standing system of the message phase in
// which what was injected becomes the current frame's input; each new player starts from Reset().
void Install();

namespace detail {
// The frame's input step: what was injected becomes the current frame's input.
void BeginFrame();
}  // namespace detail

}  // namespace engine::input
