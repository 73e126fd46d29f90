#pragma once
// A real window on the desktop's display, for using the host by hand (the program's --window): every frame
// the screen as drawn (engine/gfx Graphics::Screen, after the Draw phase) is shown in it, and what the user
// does in it becomes the engine's input (engine/input) of the next frame: the mouse (position, the three
// buttons, the wheel), the left button as a touch when the device has touch input, the keyboard's keys and
// typed text. Closing the window asks the player to quit.
//
// Without a window nothing of this runs and no display is needed. The window has the screen's size, shrunk to
// fit the display and resizable; its picture is scaled to it (nearest pixel) and pointer positions are mapped
// back to screen pixels, so the engine always sees its own screen. One batch of the window's events is taken
// per frame, ending after the first mouse-button change and before a second change of the same key, so a
// press and its release always reach the engine in different frames (a click made faster than a frame is
// still a press, then a release). Main thread only.
#include <string>

namespace engine::window {

// Opens the window for the current player ("<title>" in its title bar). Throws InvalidOperation when no
// player is running, the window is already open, or the display cannot be opened (the error names the
// display's own reason); nothing is left open then.
void Open(const std::string& title);

// Whether the window is open. It closes when the player it was opened for ends, and with Close.
bool IsOpen();
void Close();

}  // namespace engine::window
