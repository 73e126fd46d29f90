/*
 * Supplies the popup texts of a share and passes its results to the owner's callables. Both box
 * methods return false, which tells the share code that no box was shown and makes it use its
 * native popups instead.
 */
#include "services/share/PublicShare.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "framework/sdk/ui/TipsManager.h"

namespace KVPublic::Share {

std::string PublicShare::NoPermissionTitle() {
    return "相册被禁用";
}

std::string PublicShare::NoPermissionMessage() {
    return "请在设备的\u201C设置-隐私-照片\u201D里允许q5vv访问你的相册";
}

bool PublicShare::ShowCustomNoPermissionBox(std::function<void()>) {
    return false;
}

std::string PublicShare::ShareTitle() {
    return "分享提示";
}

std::string PublicShare::ShareMessage(const std::string& app) {
    return "已将图片保存到相册，您可随时到" + app + "发送给朋友";
}

bool PublicShare::ShowCustomShareBox(std::function<void()>, std::function<void()>) {
    return false;
}

void PublicShare::OpenAppCallback(bool success, const std::string& app) {
    engine::log::Info(std::string("ShareDlg  OpenAppCallback---->>") + (success ? "True" : "False"));
    // The toast comes before the owner's callable and does not depend on it, so the player learns
    // of a failed launch even when appOpenCB is unset.
    if (!success) UI::TipsManager::GetInstance().ShowPrompt("未安装" + app, engine::scene::Find("Canvas"));
    if (appOpenCB) appOpenCB(success);
}

void PublicShare::SystemShareCallback(const std::optional<std::string>& message) {
    if (systemShareCB)
        systemShareCB(message);
    else
        engine::log::Warning("未注册系统分享后回调");
}

}  // namespace KVPublic::Share
