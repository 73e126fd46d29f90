/*
 * Shows the engine's screen in an SDL window and turns the window's events into engine input. Open
 * creates the window and joins a frame system whose Tick first presents the screen, then feeds one
 * batch of events. Everything lives in a single State: events left over from a batch wait in its
 * queue, and the left button's progress as a touch carries over from frame to frame. Destroy
 * releases it all and resets the State, whether Close or the frame system calls it.
 */
#include "engine/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <vector>

#include "engine/Errors.h"
#include "engine/FrameSystem.h"
#include "engine/Log.h"
#include "engine/gfx/Graphics.h"
#include "engine/input/Input.h"

namespace engine::window {

namespace {

using input::Key;

// Scancodes name physical key positions, not the letters of the user's layout. The range cases
// need both enums to run in the same unbroken order: SDL's C is A + 2, so it becomes Key::A + 2.
// Keys without a counterpart give Key::None, which Feed drops.
Key KeyOf(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    // The number row runs 1 ... 9, 0.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + (code - SDL_SCANCODE_1));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
    switch (code) {
        case SDL_SCANCODE_0:
            return Key::Alpha0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_INSERT:
            return Key::Insert;
        case SDL_SCANCODE_HOME:
            return Key::Home;
        case SDL_SCANCODE_END:
            return Key::End;
        case SDL_SCANCODE_PAGEUP:
            return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return Key::PageDown;
        case SDL_SCANCODE_UP:
            return Key::UpArrow;
        case SDL_SCANCODE_DOWN:
            return Key::DownArrow;
        case SDL_SCANCODE_LEFT:
            return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return Key::RightArrow;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightControl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        default:
            return Key::None;
    }
}

// SDL's buttons 1 (left), 2 (middle), 3 (right) as the engine's 0 (left), 2 (middle), 1 (right).
int ButtonOf(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

struct State {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;      // of the texture and the renderer's logical size
    std::deque<SDL_Event> pending;  // taken from SDL, not yet handed to the engine
    // The left button as a touch (finger 0): where it went down and where it was last frame.
    bool touching = false;
    // Set by the event loop and used up at the end of the same Feed. At most one of them is set
    // per batch, because a button change ends the batch.
    bool touchBegan = false, touchEnded = false;
    Vec2 touchLast;
    Vec2 mouse;
};

State& S() {
    static auto* s = new State();
    return *s;
}

// Goes from the inside out, since the texture belongs to the renderer and the renderer to the
// window. Quitting the video subsystem pairs with the init in Open and happens only if something
// was opened. The reset State makes a second call do nothing, and it also discards events still
// queued.
void Destroy() {
    State& s = S();
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.window) SDL_DestroyWindow(s.window);
    if (s.window || s.renderer) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s = State{};
}

// Shows the screen as drawn: a flat screen is a clear, any other is copied into the texture (rows flipped at
// the copy, since the screen's row 0 is its bottom).
void Present() {
    State& s = S();
    const PixelSurface& screen = Graphics::Screen();
    const int w = screen.Width(), h = screen.Height();
    // Both sizes start at 0, so the first frame always comes through here. The logical size makes
    // SDL scale the picture into a resized window and report mouse positions in screen pixels,
    // which ScreenPoint relies on.
    if (w != s.width || h != s.height) {
        if (s.texture) SDL_DestroyTexture(s.texture);
        s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!s.texture) throw InvalidOperation(std::string("window: no picture: ") + SDL_GetError());
        // Pixels replace what is below them; with blending, translucent ones would mix with the
        // black clear.
        SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_NONE);
        SDL_RenderSetLogicalSize(s.renderer, w, h);
        s.width = w;
        s.height = h;
    }
    // Black also fills the bars left beside the picture when the window's proportions differ from
    // the screen's.
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    if (const Color32* pixels = screen.Data()) {
        SDL_UpdateTexture(s.texture, nullptr, pixels, w * static_cast<int>(sizeof(Color32)));
        SDL_RenderCopyEx(s.renderer, s.texture, nullptr, nullptr, 0, nullptr, SDL_FLIP_VERTICAL);
    } else {
        const Color32 c = screen.At(0, 0);
        SDL_SetRenderDrawColor(s.renderer, c.r, c.g, c.b, 255);
        SDL_RenderFillRect(s.renderer, nullptr);
    }
    SDL_RenderPresent(s.renderer);
}

// A window point (logical pixels, from the top left) as a screen point (from the bottom left, the pixel's
// centre).
Vec2 ScreenPoint(int x, int y) {
    // On a screen 240 pixels high, the top row y = 0 becomes 239.5 and the bottom row y = 239
    // becomes 0.5. The height is the one Present last stored.
    const State& s = S();
    return {static_cast<float>(x) + 0.5f, static_cast<float>(s.height - y) - 0.5f};
}

// Hands one frame's batch of the window's events to the engine's input.
void Feed() {
    State& s = S();
    // SDL's queue is emptied completely each frame; what this batch does not reach stays in
    // `pending`, in order.
    for (SDL_Event e; SDL_PollEvent(&e);)
        s.pending.push_back(e);
    std::vector<Key> changed;
    bool buttonChanged = false;
    // Despite its name, buttonChanged also ends the batch for a repeated key. A quick click that
    // queued down and up hands over the down now and leaves the up for the next frame. With A
    // down, B down, A up queued, the first two go through and A's release waits.
    while (!s.pending.empty() && !buttonChanged) {
        const SDL_Event& e = s.pending.front();
        switch (e.type) {
            case SDL_QUIT:
                Player::Get().Quit();
                break;
            case SDL_MOUSEMOTION:
                s.mouse = ScreenPoint(e.motion.x, e.motion.y);
                input::MoveMouse(s.mouse);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const int button = ButtonOf(e.button.button);
                if (button < 0) break;
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                s.mouse = ScreenPoint(e.button.x, e.button.y);
                input::MoveMouse(s.mouse);
                if (down)
                    input::PressMouse(button);
                else
                    input::ReleaseMouse(button);
                if (button == 0) {
                    if (down && !s.touching) s.touchBegan = true;
                    if (!down && s.touching) s.touchEnded = true;
                }
                buttonChanged = true;
                break;
            }
            case SDL_MOUSEWHEEL:
                input::ScrollMouse({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is no change of state; letting it through would count as a second
                // change of the key and cut the batch short.
                if (e.key.repeat) break;
                const Key key = KeyOf(e.key.keysym.scancode);
                if (key == Key::None) break;
                if (std::find(changed.begin(), changed.end(), key) != changed.end()) {
                    // The same key again: the rest waits for the next frame.
                    buttonChanged = true;
                    // Leaves the event at the front by skipping the pop below; the set flag then
                    // ends the loop. Return and keypad Enter share one Key, so they hold each
                    // other back too.
                    continue;
                }
                changed.push_back(key);
                if (e.type == SDL_KEYDOWN)
                    input::PressKey(key);
                else
                    input::ReleaseKey(key);
                break;
            }
            case SDL_TEXTINPUT:
                input::TypeText(e.text.text);
                break;
            default:
                break;
        }
        s.pending.pop_front();
    }

    // The left button as finger 0, injected every frame it is down (a touch lasts one frame).
    if (!input::TouchSupported()) {
        // Forgetting a held button here means that, if touch support comes on later, its release
        // cannot produce an Ended without a Began.
        s.touching = s.touchBegan = s.touchEnded = false;
        return;
    }
    input::Touch t;
    t.fingerId = 0;
    t.position = t.rawPosition = s.mouse;
    if (s.touchBegan) {
        t.phase = input::TouchPhase::Began;
        s.touching = true;
    } else if (s.touching) {
        t.deltaPosition = s.mouse - s.touchLast;
        // Ended takes precedence over movement: a release 3 pixels away from the last position
        // reports Ended with that delta, not Moved.
        t.phase = s.touchEnded                         ? input::TouchPhase::Ended
                  : t.deltaPosition.SqrMagnitude() > 0 ? input::TouchPhase::Moved
                                                       : input::TouchPhase::Stationary;
        if (s.touchEnded) s.touching = false;
    } else {
        s.touchEnded = false;
        return;
    }
    t.deltaTime = GetTime().unscaledDeltaTime;
    s.touchBegan = s.touchEnded = false;
    s.touchLast = s.mouse;
    input::SetTouches({t});
}

void Tick() {
    if (!S().window) return;
    // Present has to come first: it stores the height and sets the logical size that Feed needs
    // for converting pointer positions.
    Present();
    Feed();
}

FrameSystem& System() {
    static auto* system = new FrameSystem("window", SystemPhase::Draw, SystemOrder::kPresent, Tick, Destroy);
    return *system;
}

}  // namespace

void Open(const std::string& title) {
    if (!Player::Current()) throw InvalidOperation("window: no player is running");
    State& s = S();
    if (s.window) throw InvalidOperation("window: already open");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw InvalidOperation(std::string("window: no display: ") + SDL_GetError());
    // The screen's size, shrunk to fit the display's usable part.
    const PixelSurface& screen = Graphics::Screen();
    // A 1920x1080 screen on a usable area of 1366x768 gives the ratios 0.7115 and 0.7111; the
    // smaller one wins, and the window becomes 1365x768. The scale stays at 1 when the area is
    // unknown, and a small screen is never enlarged.
    double scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        scale = std::min({1.0, static_cast<double>(usable.w) / screen.Width(),
                          static_cast<double>(usable.h) / screen.Height()});
    const int w = std::max(1, static_cast<int>(std::lround(screen.Width() * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(screen.Height() * scale)));
    // SDL applies this hint when a texture is created, so it has to be set before Present makes
    // one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                SDL_WINDOW_RESIZABLE);
    if (s.window) s.renderer = SDL_CreateRenderer(s.window, -1, 0);
    if (!s.window || !s.renderer) {
        // Copied before the cleanup, whose own SDL calls could replace the error text.
        const std::string why = SDL_GetError();
        if (s.window) SDL_DestroyWindow(s.window);
        s = State{};
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw InvalidOperation("window: not opened: " + why);
    }
    // SDL sends the text events that Feed passes to TypeText only while text input is on.
    SDL_StartTextInput();
    input::SetMousePresent(true);
    System().Join();
    log::Info("window: " + std::to_string(w) + "x" + std::to_string(h) + " for a screen of " +
              std::to_string(screen.Width()) + "x" + std::to_string(screen.Height()));
}

bool IsOpen() {
    return S().window != nullptr;
}

void Close() {
    Destroy();
}

}  // namespace engine::window
