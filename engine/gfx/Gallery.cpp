/*
 * Saves pictures as PNG files in album folders under the persistent data path and keeps a history
 * of popups with their answers. Both share one state, which is replaced as a whole when it is
 * reset, so popup ids then start again at 1. Answers and dismissals go to the newest popup that is
 * still open, so older ones surface again as newer ones close.
 */
#include "engine/gfx/Gallery.h"

#include "engine/Errors.h"
#include "engine/FrameSystem.h"
#include "engine/Log.h"
#include "engine/assets/Texture.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"

namespace engine {
namespace {

struct State {
    GalleryPermission permission = GalleryPermission::Granted;
    std::vector<Gallery::Saved> saved;
    std::vector<NativePopup::Record> popups;
    std::vector<std::vector<NativePopup::Button>> buttons;  // per popup, same order
};

State& S() {
    static auto* s = new State();
    return *s;
}

// The state belongs to the run of one player.
void JoinRun() {
    static auto* scope =
        new FrameSystem("gallery saves", SystemPhase::BeforeUpdate, 0, nullptr, [] { S() = State(); });
    scope->Join();
}

std::string Replace(const std::string& pattern, const std::string& with) {
    std::string out = pattern;
    // The search resumes behind the inserted text, so a "{0}" inside `with` is not replaced again
    // and the loop ends.
    for (size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + with.size()))
        out.replace(at, 3, with);
    return out;
}

}  // namespace

GalleryPermission Gallery::Permission() {
    return S().permission;
}

void Gallery::Permission(GalleryPermission answer) {
    JoinRun();
    S().permission = answer;
}

GalleryPermission Gallery::SavePicture(const Texture2D& picture, const std::string& album,
                                       const std::string& fileNamePattern) {
    JoinRun();
    // Album and name are checked before the permission, so a bad name fails even when saving is
    // denied.
    std::string folder = files::JoinInside(files::Combine(Device().persistentDataPath, "Gallery"), album);
    files::JoinInside(folder, Replace(fileNamePattern, "1"));  // refuses a pattern that is not a plain name
    if (fileNamePattern.find('/') != std::string::npos)
        throw ArgumentError("Gallery.SavePicture: the file name must not contain '/'");
    if (S().permission != GalleryPermission::Granted) return S().permission;

    Bytes png = picture.EncodeToPNG();
    files::CreateFolder(folder);
    std::string path;
    // Without "{0}" the name is fixed and no free one is looked for.
    if (fileNamePattern.find("{0}") == std::string::npos) {
        path = files::Combine(folder, fileNamePattern);
    } else {
        // Takes the lowest free number: with 1 and 3 on disk the next picture becomes 2.
        for (int n = 1;; ++n) {
            path = files::Combine(folder, Replace(fileNamePattern, std::to_string(n)));
            if (!files::FileExists(path)) break;
        }
    }
    files::WriteAllBytes(path, png);
    // Noted only after the write, so a write that throws leaves no entry.
    S().saved.push_back({album, path});
    return GalleryPermission::Granted;
}

const std::vector<Gallery::Saved>& Gallery::SavedPictures() {
    return S().saved;
}

uint64_t NativePopup::Show(std::string title, std::string message, std::vector<Button> buttons) {
    JoinRun();
    Record r;
    r.id = S().popups.size() + 1;
    r.title = std::move(title);
    r.message = std::move(message);
    for (const Button& b : buttons)
        r.buttons.push_back(b.label);
    S().popups.push_back(std::move(r));
    // Must grow together with `popups`, because AnswerIndex uses one index for both.
    S().buttons.push_back(std::move(buttons));
    return S().popups.back().id;
}

const std::vector<NativePopup::Record>& NativePopup::History() {
    return S().popups;
}

std::optional<NativePopup::Record> NativePopup::Current() {
    for (auto it = S().popups.rbegin(); it != S().popups.rend(); ++it)
        if (it->open) return *it;
    return std::nullopt;
}

bool NativePopup::AnswerIndex(size_t index) {
    auto& popups = S().popups;
    for (size_t i = popups.size(); i-- > 0;)
        if (popups[i].open) {
            // An index out of range leaves the popup open.
            if (index >= popups[i].buttons.size()) return false;
            // Closed before the action runs, so an action that answers or dismisses a popup
            // reaches the next open one and not this one again.
            popups[i].open = false;
            popups[i].answer = static_cast<int>(index);
            // Copied out because the action may show another popup, which can move the stored
            // buttons while it runs.
            std::function<void()> action = S().buttons[i][index].action;
            if (action) log::Guard("NativePopup button '" + popups[i].buttons[index] + "'", action);
            return true;
        }
    return false;
}

bool NativePopup::Answer(std::string_view label) {
    auto current = Current();
    if (!current) return false;
    // With equal labels the first button wins.
    for (size_t i = 0; i < current->buttons.size(); ++i)
        if (current->buttons[i] == label) return AnswerIndex(i);
    return false;
}

// Closes the newest open popup without running an action or setting its answer.
bool NativePopup::Dismiss() {
    auto& popups = S().popups;
    for (size_t i = popups.size(); i-- > 0;)
        if (popups[i].open) {
            popups[i].open = false;
            return true;
        }
    return false;
}

}  // namespace engine
