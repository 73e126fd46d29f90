#pragma once
// The program's run: frames of a booted player until the game quits, a limit is reached or the start fails,
// and the one-line outcome of it.
//
//   engine::Player player;  ... InstallBoot(player); player.Boot();
//   VAvivozozo::HostRunResult r = VAvivozozo::RunHost(player, {.frames = 600});
//   engine::log::Info(r.Summary());
//   return r.ExitCode();
//
// Every frame, until the Lua host has started, the run looks at the start: a boot step that failed
// (BootStatus) or a Lua host whose start failed (LuaClient::Status() Failed: a missing or damaged bundle
// list, a listed bundle missing, an error in "Main.lua" or `Main`) ends the run after that frame with the
// failure as its error; the failure's own error line is in the engine log already. The moment `Main` has run
// (the end of the frame in which the host started) is recorded. Once the host has started, the frames cost
// the run nothing more. A run that ends before `Main` carries the last dialog the start showed (BootStatus),
// which is usually why it went no further: a headless run has nobody to press its buttons. Main thread only.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "boot/BootStatus.h"

namespace engine {
class Player;
}

namespace VAvivozozo {

struct HostRunLimits {
    uint64_t frames = 0;   // stop after this many frames; 0: no limit
    double seconds = 0;    // stop after this much run time (real, or game time with fixedStep); 0: no limit
    double fixedStep = 0;  // step frames by this many seconds of game time; 0: the real clock
};

struct HostRunResult {
    // The exit statuses of the program (gamehost --help lists them).
    static constexpr int kDone = 0;               // the game quit, or a limit was reached after `Main`
    static constexpr int kStartFailed = 1;        // the start failed (the error is in the log)
    static constexpr int kWrongUse = 2;           // the command line was wrong (the program's own)
    static constexpr int kStoppedBeforeMain = 3;  // a frame or time limit was reached before `Main` ran

    uint64_t frames = 0;                           // frames run
    bool quit = false;                             // the player quit (the game asked, or a failure did)
    std::optional<double> secondsToMain;           // from `began` to the end of the frame in which `Main` ran
    std::string error;                             // what stopped the start; empty when it did not fail
    std::optional<BootStatus::Dialog> lastDialog;  // the last dialog shown, when `Main` was not reached

    int ExitCode() const;
    // "gamehost: 312 frames, 5.21 s, Main after 2.43 s, quit by the game" (or "limit reached", "start failed:
    // <error>"); before `Main`: "gamehost: 600 frames, 12.00 s, Main not reached, limit reached, last dialog:
    // Tip: \"<text>\" [X | Retry]" (or "no dialog shown").
    std::string Summary(double seconds) const;
};

// Runs the booted player. `began` is when the program started, for the time to `Main`.
HostRunResult RunHost(engine::Player& player, const HostRunLimits& limits,
                      std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now());

}  // namespace VAvivozozo
