/*
 * Runs the share actions against a host: an app share stores the picture, copies the text and
 * offers to launch the app, while a system share goes straight to the Java side. StartShare is the
 * common path of the four app actions, which differ just in the App value. Work that finishes
 * later, in a popup button, a launch result or a Java answer, goes through callables that hold the
 * host weakly and lock it when they run.
 */
#include "services/share/Share.h"

#include <utility>

#include "engine/Errors.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Gallery.h"
#include "engine/gfx/ScreenCapture.h"
#include "framework/sdk/ui/TipsManager.h"
#include "services/share/NativeClipboard.h"
#include "services/share/NativeShare.h"

namespace KVPublic::Share {

namespace {

using engine::NativePopup;
using App = NativeOpenApp::App;
using Weak = std::weak_ptr<IShare>;

// The host's callbacks as the Java side, a popup or a launch calls them later: nothing once the host is gone.
NativeShare::SSCallback SystemShareCallbackOf(const std::shared_ptr<IShare>& share) {
    // Locking yields a strong reference for the length of the call, so the host cannot be
    // destroyed while it handles the answer.
    return [weak = Weak(share)](const std::optional<std::string>& message) {
        if (auto s = weak.lock()) s->SystemShareCallback(message);
    };
}

// Launches the app and reports to the host (the share box's yes, the tip popup's "分享").
std::function<void()> OpenAppAction(App app, Weak share) {
    // The app is launched even if the host has gone by then; just the report is dropped. Both
    // captures are copies, since the action may run long after the function that made it has
    // returned.
    return [app, share] {
        NativeOpenApp::OpenApp(app, [share](bool success, const std::string& appname) {
            if (auto s = share.lock()) s->OpenAppCallback(success, appname);
        });
    };
}

void ShowTipsDlg(App app, const std::shared_ptr<IShare>& share) {
    std::vector<NativePopup::Button> buttons;
    // A button without an action: cancelling reports nothing to the host.
    buttons.push_back({"取消", nullptr});
    buttons.push_back({"分享", OpenAppAction(app, share)});
    NativePopup::Show(share->ShareTitle(), share->ShareMessage(NativeOpenApp::GetAppInfo(app).appname),
                      std::move(buttons));
}

void ShowNoPermissionTips(const std::shared_ptr<IShare>& share) {
    std::vector<NativePopup::Button> buttons;
    buttons.push_back({"确定", nullptr});
    NativePopup::Show(share->NoPermissionTitle(), share->NoPermissionMessage(), std::move(buttons));
}

// The last step of an app share: the host's own box, else the tip popup.
void OfferToOpen(App app, const std::shared_ptr<IShare>& share) {
    // The host's return value decides: true means it has shown its own box and will run the action
    // itself, false brings up the popup with the same action. The empty second callable is the
    // box's "no", which needs no work here.
    if (!share->ShowCustomShareBox(OpenAppAction(app, share), [] {})) ShowTipsDlg(app, share);
}

void Toast(std::string_view message) {
    UI::TipsManager::GetInstance().ShowPrompt(message, engine::scene::Find("Canvas"));
}

// Returns the reference it was given, so a call can wrap an argument in place. The exception
// leaves before a callback is registered or a picture is saved.
const std::shared_ptr<IShare>& Required(const std::shared_ptr<IShare>& share) {
    if (!share) throw engine::MissingArgumentError("share");
    return share;
}

}  // namespace

// The callables are taken by value so that they live in the coroutine's own frame; references
// could dangle once the routine is suspended at the wait.
engine::Routine Share::Screenshot(std::function<void()> before,
                                  std::function<void(engine::Texture2D*)> after) {
    if (before) before();
    // The capture waits until the frame is drawn, which also lets changes made by the before
    // callable, such as hiding a control, reach the picture if they take effect within that frame.
    co_await engine::EndOfFrame{};
    engine::Texture2D* picture = engine::ScreenCapture::CaptureScreenshotAsTexture(1);
    // Ownership of the picture passes to the after callable; without one it is destroyed here, as
    // nobody else holds it.
    if (after)
        after(picture);
    else
        engine::Destroy(picture);
}

void Share::StartShare(App app, const std::shared_ptr<IShare>& share, Picture texture,
                       const std::string& text) {
    Required(share);
    if (!texture) {
        NativeClipboard::SetTextToClipboard(text);
        OfferToOpen(app, share);
        return;
    }
    // The text is copied to the clipboard in the granted case alone, so a denied save leaves the
    // player's clipboard as it was.
    switch (engine::Gallery::SavePicture(*texture, kAlbum, kFileNamePattern)) {
        case engine::GalleryPermission::Granted:
            NativeClipboard::SetTextToClipboard(text);
            OfferToOpen(app, share);
            break;
        case engine::GalleryPermission::Denied:
            // As with the share box, false from the host means that it showed nothing and the
            // native popup is needed.
            if (!share->ShowCustomNoPermissionBox([] {})) ShowNoPermissionTips(share);
            break;
        default:  // not asked, or an answer the device should not give: a silent stop
            break;
    }
}

void Share::ShareWechat(const std::shared_ptr<IShare>& share, Picture texture, const std::string& text) {
    StartShare(App::Wechat, share, texture, text);
}

void Share::ShareQQ(const std::shared_ptr<IShare>& share, Picture texture, const std::string& text) {
    StartShare(App::QQ, share, texture, text);
}

void Share::ShareWeibo(const std::shared_ptr<IShare>& share, Picture texture, const std::string& text) {
    StartShare(App::Weibo, share, texture, text);
}

void Share::ShareFacebook(const std::shared_ptr<IShare>& share, Picture texture, const std::string& text) {
    StartShare(App::Facebook, share, texture, text);
}

void Share::ShareOL(const std::shared_ptr<IShare>&, Picture, const std::string&) {
    Toast("Orlan分享");
}

void Share::ShareSystem(const std::shared_ptr<IShare>& share, Picture texture, const std::string& text) {
    // Required runs before the callback is built, so a null host throws instead of becoming a weak
    // pointer that silently drops the answer.
    NativeShare::SystemShare(text, texture, SystemShareCallbackOf(Required(share)));
}

void Share::ShareSystemVideo(const std::shared_ptr<IShare>& share, const std::string& videoPath) {
    NativeShare::AndroidSystemShareVideo(videoPath, SystemShareCallbackOf(Required(share)));
}

}  // namespace KVPublic::Share
