/*
 * Routes two engine messages, registered in the constructor, to one quit path that does nothing
 * without a current player; on creation, the dialog's title, text and buttons go to BootStatus.
 */
#include "boot/launch/InitTip.h"

#include "boot/BootStatus.h"
#include "boot/launch/LaunchTip.h"
#include "engine/GameObject.h"
#include "engine/Player.h"

namespace {

void QuitApplication() {
    if (engine::Player* player = engine::Player::Current()) player->Quit();
}

}  // namespace

InitTip::InitTip() {
    OnMessage("OnConfirm", [this](const std::string&) { OnConfirm(); });
    OnMessage("OnClose", [this](const std::string&) { OnClose(); });
}

void InitTip::OnCreate() {
    BootStatus::DialogShown(LaunchTip::ReadDialog(Owner()));
}

void InitTip::OnConfirm() {
    QuitApplication();
}

void InitTip::OnClose() {
    QuitApplication();
}
