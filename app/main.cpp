// gamehost: the native host of the game, run headless on a desktop.
#include <cstdio>

#include "engine/Log.h"

int main(int argc, char** argv) {
    engine::log::SetConsole(true);
    engine::log::Info("gamehost: start");
    engine::log::Info("gamehost: end");
    return 0;
}
