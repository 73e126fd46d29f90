/*
 * Runs the install of every subsystem in one fixed order, with or without making the player on the
 * way. Both public functions share the same list, so the order cannot drift apart between them.
 */
#include "app/ProgramInstall.h"

#include "accounts/AccountsInstall.h"
#include "accountui/AccountUiInstall.h"
#include "boot/BootInstall.h"
#include "engine/EngineInstall.h"
#include "engine/Player.h"
#include "framework/FrameworkInstall.h"
#include "leveleditor/LevelEditorInstall.h"
#include "lua/LuaInstall.h"
#include "net/NetInstall.h"
#include "payment/PaymentInstall.h"
#include "presentation/PresentationInstall.h"
#include "services/ServicesInstall.h"

namespace {

// The one list. With `player`, the player is made between the framework's install and boot's.
void InstallAll(std::unique_ptr<engine::Player>* player) {
    engine::InstallEngine();
    lua::InstallLua();
    VAvivozozo::InstallFramework();
    // The pointer says whether a player is wanted; what it points to is still empty and is filled
    // here.
    if (player) {
        *player = std::make_unique<engine::Player>();
        // This form of InstallBoot takes the player itself, so the player has to exist by now.
        InstallBoot(**player);
    } else {
        InstallBoot();
    }
    LevelEditor::InstallLevelEditor();
    InstallNet();
    InstallAccounts();
    InstallAccountUi();
    InstallPayment();
    InstallServices();
    InstallPresentation();
}

}  // namespace

void InstallProgram() {
    InstallAll(nullptr);
}

std::unique_ptr<engine::Player> InstallProgramWithPlayer() {
    std::unique_ptr<engine::Player> player;
    InstallAll(&player);
    return player;
}
