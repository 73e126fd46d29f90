/*
 * Reads the scene facts through a chain that may end early: no current player means no scene
 * manager, and no manager means no active scene. Rows that depend on an absent link show
 * Unavailable instead of following a null pointer.
 */
#include "presentation/debugger/SceneInformationWindow.h"

#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/ui/ImGui.h"
#include "presentation/debugger/InformationText.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
using T = InformationText;

void SceneInformationWindow::OnDrawScrollableWindow() {
    engine::Player* player = engine::Player::Current();
    const engine::SceneManager* scenes = player ? &player->Scenes() : nullptr;
    const engine::Scene* active = scenes ? scenes->Active() : nullptr;
    // Runs a reader on the active scene only when there is one, so the lambdas below may use their
    // argument without a check. The parameter is auto because each lambda has its own type.
    auto fact = [&](auto read) -> std::string {
        return active ? read(*active) : std::string(T::Unavailable);
    };
    gui::Label("<b>Scene Information</b>");
    gui::BeginVertical("box");
    DrawItem("Scene Count:",
             scenes ? T::Int(static_cast<int64_t>(scenes->LoadedCount())) : std::string(T::Unavailable));
    DrawItem("Scene Count In Build Settings:",
             scenes ? T::Int(scenes->BuildCount()) : std::string(T::Unavailable));
    DrawItem("Active Scene Name:", fact([](const engine::Scene& s) { return s.Name(); }));
    DrawItem("Active Scene Path:", fact([](const engine::Scene& s) { return s.Path(); }));
    DrawItem("Active Scene Build Index:",
             fact([](const engine::Scene& s) { return T::Int(s.BuildIndex()); }));
    DrawItem("Active Scene Is Dirty:",
             T::Unavailable);  // scenes here are never edited, so never dirty or clean
    DrawItem("Active Scene Is Loaded:", fact([](const engine::Scene& s) { return T::Bool(s.IsLoaded()); }));
    // Answered in every case: without an active scene this row says false, not Unavailable.
    DrawItem("Active Scene Is Valid:", T::Bool(active != nullptr));
    DrawItem("Active Scene Root Count:",
             fact([](const engine::Scene& s) { return T::Int(static_cast<int64_t>(s.RootCount())); }));
    gui::EndVertical();
}

}  // namespace VAvivozozo
