/*
 * Binds the entry points of the share dialog as static functions on the scene's ShareManager, each
 * through a lambda that forwards to the host's static method.
 */
#include "services/lua/ShareLua.h"

#include <optional>
#include <string>

#include "engine/assets/Texture.h"
#include "framework/lua/SingletonLua.h"
#include "services/share/ShareManager.h"

void BindShare(lua::State& state) {
    using Text = std::optional<std::string>;
    VAvivozozo::BindMonoSingleton<ShareManager>(state, "ShareManager")
        .Static("ShowShareDlgByButtonForLine", [] { ShareManager::ShowShareDlgByButtonForLine(); })
        .Static("ShowShareDlgByButton", [] { ShareManager::ShowShareDlgByButton(); })
        .Static("SetShareTextureAndOpenShareDlg",
                [](engine::Texture* texture) { ShareManager::SetShareTextureAndOpenShareDlg(texture); })
        .Static("SetShareTextureTitleAndOpenShareDlg",
                [](engine::Texture* texture, const Text& sTitle, const Text& sInformation) {
                    // Both texts are passed on as optionals, so nil and an empty text remain
                    // different values for the host to tell apart.
                    ShareManager::SetShareTextureTitleAndOpenShareDlg(texture, sTitle, sInformation);
                })
        .Static("SetShareVideo", [](const std::string& path) { ShareManager::SetShareVideo(path); });
}
