#include "boot/HostRun.h"

#include <cstdio>

#include "boot/BootStatus.h"
#include "boot/luahost/LuaClient.h"
#include "engine/Player.h"

namespace VAvivozozo {

namespace {

// What the per-frame watch looks at while the start is under way.
struct Watch {
    HostRunResult& result;
    std::chrono::steady_clock::time_point began;
    bool settled = false;  // the host started or the start failed: nothing more to look at

    void Frame(engine::Player& player) {
        if (settled) return;
        if (BootStatus::Failed()) {
            Stop(player, BootStatus::Failure());
            return;
        }
        LuaClient* host = LuaClient::Instance();
        if (!host) return;
        switch (host->Status()) {
            case LuaClient::StartState::Started:
                result.secondsToMain =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
                settled = true;
                break;
            case LuaClient::StartState::Failed:
                Stop(player, "Lua host start failed: " + host->StartError());
                break;
            default:
                break;
        }
    }
    void Stop(engine::Player& player, std::string error) {
        result.error = std::move(error);
        settled = true;
        player.Quit();
    }
};

}  // namespace

HostRunResult RunHost(engine::Player& player, const HostRunLimits& limits,
                      std::chrono::steady_clock::time_point began) {
    HostRunResult result;
    Watch watch{result, began};
    // The watch runs at the draw point of every frame, after the frame's updates and routines.
    uint64_t token = player.AddSystem(engine::SystemPhase::Draw, [&] { watch.Frame(player); });
    try {
        if (limits.fixedStep > 0) {
            uint64_t frames = limits.frames;
            if (limits.seconds > 0) {
                auto bySeconds = static_cast<uint64_t>(limits.seconds / limits.fixedStep);
                if (frames == 0 || bySeconds < frames) frames = bySeconds ? bySeconds : 1;
            }
            if (frames == 0) {
                while (player.Step(limits.fixedStep))
                    ++result.frames;
            } else {
                result.frames = player.RunFrames(frames, limits.fixedStep);
            }
        } else {
            result.frames = player.RunRealtime(limits.frames, limits.seconds);
        }
    } catch (...) {
        player.RemoveSystem(token);
        throw;
    }
    player.RemoveSystem(token);
    // A failure the frames did not see: a boot step before the first frame (the player then quits before
    // it), or the last frame's.
    watch.Frame(player);
    result.quit = player.Quitted() || player.QuitRequested();
    if (!result.secondsToMain) result.lastDialog = BootStatus::LastDialog();
    return result;
}

int HostRunResult::ExitCode() const {
    if (!error.empty()) return kStartFailed;
    if (!secondsToMain && !quit) return kStoppedBeforeMain;
    return kDone;
}

std::string HostRunResult::Summary(double seconds) const {
    char head[96];
    std::snprintf(head, sizeof head, "gamehost: %llu frames, %.2f s", static_cast<unsigned long long>(frames),
                  seconds);
    std::string line = head;
    if (secondsToMain) {
        char main[48];
        std::snprintf(main, sizeof main, ", Main after %.2f s", *secondsToMain);
        line += main;
    } else {
        line += ", Main not reached";
    }
    if (!error.empty())
        line += ", start failed: " + error;
    else if (quit)
        line += ", quit by the game";
    else
        line += ", limit reached";
    if (!secondsToMain) line += lastDialog ? ", last dialog: " + lastDialog->Describe() : ", no dialog shown";
    return line;
}

}  // namespace VAvivozozo
