#pragma once
// The device's picture gallery and native popups, as the desktop host offers them: pictures are written as
// PNG files under the persistent data folder, popups are recorded and answered by tests (or by nobody).
// Both keep their state for the run of one player.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Texture2D;

// The gallery permission as the device answers it; the values are the ones the scripts compare against.
enum class GalleryPermission { Denied = 0, Granted = 1, NotAsked = 2 };

class Gallery {
public:
    // The answer the device gives to the next saves (Granted unless a test sets another).
    static GalleryPermission Permission();
    static void Permission(GalleryPermission answer);

    // Saves the picture as a PNG file "<persistent data>/Gallery/<album>/<name>", where the name is
    // `fileNamePattern` with "{0}" replaced by the lowest number from 1 that gives a new file
    // ("screenshot{0}.png" → "screenshot1.png", "screenshot2.png", …; a pattern without "{0}" replaces its
    // file). Writes only when the permission is Granted, and returns the permission either way. An album or
    // name that is not a plain relative path is an ArgumentError; a failed write an IoError (nothing
    // half-written is left).
    static GalleryPermission SavePicture(const Texture2D& picture, const std::string& album,
                                         const std::string& fileNamePattern);

    struct Saved {
        std::string album;
        std::string path;  // full path of the file written
    };
    // Every picture saved in this run, oldest first.
    static const std::vector<Saved>& SavedPictures();
};

class NativePopup {
public:
    struct Button {
        std::string label;
        std::function<void()> action;  // may be empty
    };
    struct Record {
        uint64_t id = 0;
        std::string title;
        std::string message;
        std::vector<std::string> buttons;  // in the order given
        bool open = true;
        int answer = -1;  // index of the button pressed; -1 while open or when dismissed
    };

    // Shows a popup; it stays open until answered or dismissed. Returns its id.
    static uint64_t Show(std::string title, std::string message, std::vector<Button> buttons);
    // Every popup shown in this run, oldest first.
    static const std::vector<Record>& History();
    // The newest popup still open.
    static std::optional<Record> Current();
    // Presses a button of the newest open popup as the user would: it closes, then the button's action runs.
    // False when no popup is open or it has no such button.
    static bool Answer(std::string_view label);
    static bool AnswerIndex(size_t index);
    // Closes the newest open popup without pressing a button (the back key).
    static bool Dismiss();
};

}  // namespace engine
