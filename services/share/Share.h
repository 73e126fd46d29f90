#pragma once
// KVPublic::Share::Share: the share actions the share dialog starts.
//
// App share (WeChat, QQ, Weibo, Facebook): without a picture the text goes to the clipboard; with one the
// picture is first saved to the gallery (album "q5vv", "screenshot{0}.png"), and only when the permission is
// granted does the text go to the clipboard; a denied permission shows the host's no-permission box or the
// popup "确定", and any other answer stops without a word. Then the host's share box, or the tip popup with
// "取消" and "分享", whose "分享" launches the app (NativeOpenApp) and reports to the host.
// System share: the receiver waits with the host's callback and the Java share activity opens. Video share:
// the packaged file goes to the Java video share controller and the host hears at once.
//
// Every action takes the host as a shared IShare; what a popup, a launch or the receiver calls later holds it
// weakly and does nothing once the host (its dialog) is gone.
#include <functional>
#include <memory>
#include <string>

#include "engine/Routine.h"
#include "services/share/IShare.h"
#include "services/share/NativeOpenApp.h"

namespace engine {
class Texture2D;
}

namespace KVPublic::Share {

class Share {
public:
    using App = NativeOpenApp::App;
    // A picture to share, or none (a destroyed one counts as none).
    using Picture = const engine::Texture2D*;

    // A routine to start on a component: calls before, waits for the end of the frame, captures the screen at
    // scale 1 and hands the picture (a loose asset the receiver owns) to after.
    static engine::Routine Screenshot(std::function<void()> before,
                                      std::function<void(engine::Texture2D*)> after);

    static void ShareWechat(const std::shared_ptr<IShare>& share, Picture texture, const std::string& text);
    static void ShareQQ(const std::shared_ptr<IShare>& share, Picture texture, const std::string& text);
    static void ShareWeibo(const std::shared_ptr<IShare>& share, Picture texture, const std::string& text);
    static void ShareFacebook(const std::shared_ptr<IShare>& share, Picture texture, const std::string& text);
    // The toast "Orlan分享" under the scene object "Canvas", nothing else.
    static void ShareOL(const std::shared_ptr<IShare>& share, Picture texture, const std::string& text);
    static void ShareSystem(const std::shared_ptr<IShare>& share, Picture texture, const std::string& text);
    static void ShareSystemVideo(const std::shared_ptr<IShare>& share, const std::string& videoPath);

    // The app share of any App value (one outside the table launches "unknown", which fails).
    static void StartShare(App app, const std::shared_ptr<IShare>& share, Picture texture,
                           const std::string& text);

    static constexpr const char* kAlbum = "q5vv";
    static constexpr const char* kFileNamePattern = "screenshot{0}.png";
};

}  // namespace KVPublic::Share
