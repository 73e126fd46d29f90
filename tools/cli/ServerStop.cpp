/*
 * Folds signals and the parent's end into one question, StopAsked, which WaitForStop polls.
 * WatchForStop must run first, because it records the parent's id that StopAsked compares with.
 */
#include "tools/cli/ServerStop.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace cli {
namespace {

// A type that a signal handler may write; the handler does nothing else.
volatile std::sig_atomic_t g_stop = 0;
pid_t g_parent = 0;

void OnSignal(int) {
    g_stop = 1;
}

}  // namespace

bool WatchForStop() {
    // Read before prctl, so that the final comparison notices a parent that ended in between.
    g_parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return getppid() == g_parent;
}

bool StopAsked() {
    return g_stop || getppid() != g_parent;
}

void WaitForStop(const std::function<void()>& each) {
    while (!StopAsked()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (each) each();
    }
}

}  // namespace cli
