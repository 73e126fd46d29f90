#pragma once
// The outcome of the start. A boot step that cannot go on (a built-in template that is missing, say) calls
// Fail: the message goes to the engine log as an error, the current player is asked to quit (it stops at the
// start of its next frame, running the quit hooks as at any quit), and the program reports the failure with
// a non-zero exit status. Only the first failure is kept; later ones are logged too. Main thread only.
#include <string>
#include <string_view>

class BootStatus {
public:
    static void Fail(std::string_view message);
    static bool Failed() { return !s_failure.empty(); }
    // The first failure's message; empty while the start has not failed.
    static const std::string& Failure() { return s_failure; }
    // Forgets the failure (a new run in the same process: tests).
    static void Reset() { s_failure.clear(); }

private:
    static inline std::string s_failure;
};
