#pragma once
// The outcome of the start. A boot step that cannot go on (a built-in template that is missing, say) calls
// Fail: the message goes to the engine log as an error, the current player is asked to quit (it stops at the
// start of its next frame, running the quit hooks as at any quit), and the program reports the failure with
// a non-zero exit status. Only the first failure is kept; later ones are logged too.
//
// The dialogs the start shows (the launch dialog, the quit-only prompt) report themselves with DialogShown: a
// headless run has nobody to read them, so each is an info line, and the last one is what the program's
// summary names when the run ends before the game's `Main`. Main thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BootStatus {
public:
    // A dialog as the player sees it: its title (the dialog object's name; the dialogs have no title line),
    // its text and the captions of its shown buttons, in order.
    struct Dialog {
        std::string title;
        std::string text;
        std::vector<std::string> buttons;
        // `Tip: "text" [X | Retry]`, on one line (a line break of the text written as "\n").
        std::string Describe() const;
        bool operator==(const Dialog&) const = default;
    };

    static void Fail(std::string_view message);
    static bool Failed() { return !s_failure.empty(); }
    // The first failure's message; empty while the start has not failed.
    static const std::string& Failure() { return s_failure; }

    // Logs "dialog shown: <Describe()>" at the info level and keeps the dialog as the last one shown.
    static void DialogShown(Dialog dialog);
    static const std::optional<Dialog>& LastDialog() { return s_lastDialog; }

    // Forgets the failure and the last dialog (a new run in the same process: tests).
    static void Reset() {
        s_failure.clear();
        s_lastDialog.reset();
    }

private:
    static inline std::string s_failure;
    static inline std::optional<Dialog> s_lastDialog;
};
