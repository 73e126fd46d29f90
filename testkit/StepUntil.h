#pragma once
// Frames stepped until something has happened that other threads bring about (a loader thread, a download,
// a loopback server): each frame is followed by a short pause so those threads get their turn, and the wait
// is bounded by real time. Stops early when the player has quit.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/Player.h"

namespace testkit {

// Whether `done` held before `limit` of real time had passed.
inline bool StepUntil(engine::Player& player, const std::function<bool()>& done,
                      std::chrono::duration<double> limit = std::chrono::seconds(10), double dt = 1.0 / 64,
                      std::chrono::microseconds pause = std::chrono::milliseconds(1)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline || !player.Step(dt)) return done();
        std::this_thread::sleep_for(pause);
    }
    return true;
}

}  // namespace testkit
