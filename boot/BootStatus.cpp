#include "boot/BootStatus.h"

#include "engine/Log.h"
#include "engine/Player.h"

void BootStatus::Fail(std::string_view message) {
    engine::log::Error(message);
    if (s_failure.empty())
        s_failure = message.empty() ? std::string("the start failed") : std::string(message);
    if (engine::Player* player = engine::Player::Current()) player->Quit();
}
