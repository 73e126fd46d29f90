/*
 * Records how the start went: a failure or a shown dialog goes to the engine log and into static
 * state, which can still be read after the player stops.
 */
#include "boot/BootStatus.h"

#include "engine/Log.h"
#include "engine/Player.h"

namespace {

std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // A "\r\n" pair comes out as the two characters "\n", since the carriage return is
        // dropped.
        if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

}  // namespace

void BootStatus::Fail(std::string_view message) {
    engine::log::Error(message);
    if (s_failure.empty())
        s_failure = message.empty() ? std::string("the start failed") : std::string(message);
    if (engine::Player* player = engine::Player::Current()) player->Quit();
}

std::string BootStatus::Dialog::Describe() const {
    std::string out = OneLine(title) + ": \"" + OneLine(text) + "\" [";
    for (size_t i = 0; i < buttons.size(); ++i)
        out += (i ? " | " : "") + OneLine(buttons[i]);
    return out + "]";
}

void BootStatus::DialogShown(Dialog dialog) {
    engine::log::Info("dialog shown: " + dialog.Describe());
    s_lastDialog = std::move(dialog);
}
