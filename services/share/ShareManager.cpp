/*
 * Opens the share dialog for the game and reports its results to Lua. The entry methods choose a
 * dialog name, a template and a picture, and the dialog is filled in a callable that
 * ShareMgr::ShowShareDlg runs with the opened object. Pictures made here, copies and screenshots,
 * stay in an OwnedTexture until a dialog with a ShareDlg has taken them, so a failed opening
 * destroys them; built-in pictures are passed without ownership. A screenshot takes a longer way:
 * a routine captures it first, then it is stamped with the icon and the QR picture.
 */
#include "services/share/ShareManager.h"

#include <algorithm>
#include <vector>

#include "boot/luahost/LuaClient.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/assets/Resources.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/RenderTexture.h"
#include "lua/Lua.h"
#include "services/share/Share.h"
#include "services/share/ShareDlg.h"
#include "services/share/ShareMgr.h"

using KVPublic::Share::ShareDlg;
using KVPublic::Share::ShareMgr;

namespace {

// Calls a dotted Lua function of the main state with one argument; nothing without a main state.
template <class A>
void CallLua(const char* function, const A& argument) {
    lua::State* state = LuaClient::GetMainState();
    if (!state || state->Disposed()) return;
    lua::Function f = state->GetFunction(function);
    f.Call(argument);
    f.Release();
}

engine::Texture2D* BuiltInPicture(const char* path) {
    return engine::resources::Load<engine::Texture2D>(path);
}

// Writes the stamp's pixels into the picture with its lower-left corner at (x, y), rows counted from the
// bottom; what falls outside the picture is left out.
void Stamp(engine::Texture2D& picture, const engine::Texture2D* stamp, int x, int y) {
    if (!stamp) return;
    // Clips the stamp to the picture. With x = -10, a stamp 40 wide and a picture 100 wide, left
    // is 0 and right is 30, so 30 columns are written, read from the stamp's column left - x = 10
    // on.
    const int left = std::max(x, 0), bottom = std::max(y, 0);
    const int right = std::min(x + stamp->Width(), picture.Width());
    const int top = std::min(y + stamp->Height(), picture.Height());
    // Without overlap the width or height would be zero or negative, so nothing is read or
    // written.
    if (left >= right || bottom >= top) return;
    picture.SetPixels(left, bottom, right - left, top - bottom,
                      stamp->GetPixels(left - x, bottom - y, right - left, top - bottom));
}

}  // namespace

void ShareManager::DestroyAsset::operator()(engine::Texture2D* t) const {
    // Engine assets are given back through engine::Destroy, not by a plain delete.
    engine::Destroy(t);
}

void ShareManager::Open(const char* name, const char* templateName, engine::Texture2D* picture,
                        OwnedTexture copy, const Text& sTitle, const Text& sInformation,
                        const Text& sVideoPath) {
    // The callable captures by reference, this method's parameters included, so it must run before
    // ShowShareDlg returns; it cannot be stored for later.
    ShareMgr::ShowShareDlg(name, templateName, [&](engine::GameObject* dialog) {
        AfterOpenDlgByButton(dialog, picture, sTitle, sInformation, sVideoPath);
        if (dialog->GetComponent<ShareDlg>()) (void)copy.release();  // the dialog's page holds it now
    });
}

void ShareManager::ShowShareDlgByButtonForLine() {
    // The two names differ on purpose: the first selects the link mode in ShareDlg::OnButtonClick,
    // the second is the template. The picture is shown as a page but is not shared in that mode.
    Open("ShareDlgForLine", "ShareDlg", BuiltInPicture(kPagePicture), nullptr, {}, {}, {});
}

void ShareManager::ShowShareDlgByButton() {
    Open("ShareDlg", "ShareDlg", BuiltInPicture(kPagePicture), nullptr, {}, {}, {});
}

void ShareManager::SetShareTextureAndOpenShareDlg(engine::Texture* texture) {
    OwnedTexture copy = texture ? TextureToTexture2D(*texture) : nullptr;
    // The raw pointer is taken before the move, which leaves copy empty. A null texture gives a
    // null picture and thus an empty page.
    engine::Texture2D* picture = copy.get();
    Open("ShareDlg", "ShareDlg", picture, std::move(copy), {}, {}, {});
}

void ShareManager::SetShareTextureTitleAndOpenShareDlg(engine::Texture* texture, const Text& sTitle,
                                                       const Text& sInformation) {
    OwnedTexture copy = texture ? TextureToTexture2D(*texture) : nullptr;
    engine::Texture2D* picture = copy.get();
    Open("ShareDlg", "NewShareDlg", picture, std::move(copy), sTitle, sInformation, {});
}

void ShareManager::SetShareVideo(const std::string& sVideoPath) {
    // The dialog's name sends its clicks to the video branch, while the path passed along switches
    // its controls to video mode. One without the other would leave buttons that do not match the
    // mode.
    Open("ShareVideo", "ShareDlg", BuiltInPicture(kPagePicture), nullptr, {}, {}, sVideoPath);
}

ShareManager::OwnedTexture ShareManager::TextureToTexture2D(engine::Texture& texture) {
    const int w = texture.Width(), h = texture.Height();
    OwnedTexture copy(engine::NewAsset<engine::Texture2D>(w, h, engine::TextureFormat::RGBA32, false));
    // ReadPixels reads from the active render target, so the temporary one is made active for the
    // read and the earlier one put back afterwards. Otherwise later code that relies on the active
    // target would find it changed.
    engine::RenderTexture* previous = engine::RenderTexture::Active();
    engine::RenderTexture* target = engine::RenderTexture::GetTemporary(w, h, 32);
    engine::Graphics::Blit(&texture, target);
    engine::RenderTexture::Active(target);
    engine::Graphics::ReadPixels(*copy, engine::Rect{0, 0, static_cast<float>(w), static_cast<float>(h)}, 0,
                                 0);
    copy->Apply();
    engine::RenderTexture::Active(previous);
    // Released after the earlier target is active again, so that a returned temporary is not left
    // as the active one.
    engine::RenderTexture::ReleaseTemporary(target);
    return copy;
}

void ShareManager::AfterOpenDlgByButton(engine::GameObject* dialog, engine::Texture2D* picture,
                                        const Text& sTitle, const Text& sInformation,
                                        const Text& sVideoPath) {
    auto* dlg = dialog ? dialog->GetComponent<ShareDlg>() : nullptr;
    if (!dlg) {
        engine::log::Error("ShareManager: the share dialog has no ShareDlg");
        return;
    }
    dlg->SetTexture({picture});
    dlg->SetSystemShareCB(&SystemShareCallback);
    dlg->SetAppOpenCB(&AppOpenCallback);
    // An unset text keeps what the template shows, whereas an empty string that is set would blank
    // it. The same test matters more for the path, because SetVideoPath switches the dialog to
    // video mode whatever the path holds.
    if (sTitle) dlg->SetShareTittleText(*sTitle);
    if (sInformation) dlg->SetShareInformationText(*sInformation);
    if (sVideoPath) dlg->SetVideoPath(*sVideoPath);
}

void ShareManager::SystemShareCallback(const std::optional<std::string>& message) {
    if (message) engine::log::Info(*message);
    // Lua is called for an empty answer too; just the log line depends on there being a message.
    CallLua(kCheckShare, message);
}

void ShareManager::AppOpenCallback(bool success) {
    engine::log::Info(std::string("ShareMnager   AppOpenCallback---->>") + (success ? "True" : "False"));
    CallLua(kCheckFaceBookShare, success);
}

void ShareManager::ShowShareDlgByScreenShot() {
    // The dialog is opened by the routine's after step, once the capture is done, and so does not
    // appear in the picture.
    StartRoutine(KVPublic::Share::Share::Screenshot([] {}, &AfterSystemScreenShot));
}

void ShareManager::AfterSystemScreenShot(engine::Texture2D* picture) {
    // Takes ownership at once, because the screenshot routine hands over a loose asset; if no
    // dialog takes it, it is destroyed at the end of this method.
    OwnedTexture owned(picture);
    ShareMgr::ShowShareDlg("ShareDlg", "ShareDlg", [&](engine::GameObject* dialog) {
        AfterOpenShareDlgByShot(dialog, picture);
        if (dialog->GetComponent<ShareDlg>()) (void)owned.release();
    });
}

void ShareManager::AfterOpenShareDlgByShot(engine::GameObject* dialog, engine::Texture2D* picture) {
    auto* dlg = dialog ? dialog->GetComponent<ShareDlg>() : nullptr;
    if (!dlg) {
        engine::log::Error("ShareManager: the share dialog has no ShareDlg");
        return;
    }
    if (picture) {
        const engine::Texture2D* icon = BuiltInPicture(kIcon);
        const engine::Texture2D* qr = BuiltInPicture(kQrCode);
        // Rows count from the bottom, so a distance from the top has to be subtracted: in a
        // picture 1080 high, an icon 100 high goes to y = 1080 - 50 - 100 = 930, which leaves 50
        // rows above it.
        if (icon) Stamp(*picture, icon, 50, picture->Height() - 50 - icon->Height());
        // Sits 30 pixels from the right and bottom edges: in a picture 1920 wide, a stamp 200 wide
        // starts at x = 1690.
        if (qr) Stamp(*picture, qr, picture->Width() - 30 - qr->Width(), 30);
    }
    dlg->SetTexture({picture});
    dlg->SetSystemShareCB(&SystemShareCallback);
    dlg->SetAppOpenCB(&AppOpenCallback);
}
