#pragma once
// KVPublic::Share::PublicShare: the share host every share dialog makes for itself. It gives the fixed
// Chinese texts of the popups, shows no boxes of its own, toasts a launch that failed, and forwards the
// launch result and the system-share answer to the two callables its owner sets.
#include <functional>
#include <optional>
#include <string>

#include "services/share/IShare.h"

namespace KVPublic::Share {

class PublicShare : public IShare {
public:
    using SystemShareCB = std::function<void(const std::optional<std::string>& message)>;
    using AppOpenCB = std::function<void(bool success)>;

    // Both empty until set.
    SystemShareCB systemShareCB;
    AppOpenCB appOpenCB;

    std::string NoPermissionTitle() override;
    std::string NoPermissionMessage() override;
    bool ShowCustomNoPermissionBox(std::function<void()> ok) override;
    std::string ShareTitle() override;
    // "已将图片保存到相册，您可随时到<app>发送给朋友".
    std::string ShareMessage(const std::string& app) override;
    bool ShowCustomShareBox(std::function<void()> yes, std::function<void()> no) override;
    // Logs "ShareDlg  OpenAppCallback---->>True" (or False); a failure also shows the toast "未安装<app>"
    // under the scene object "Canvas"; then appOpenCB(success) when set.
    void OpenAppCallback(bool success, const std::string& app) override;
    // systemShareCB(message) when set, else the warning "未注册系统分享后回调".
    void SystemShareCallback(const std::optional<std::string>& message) override;

    void SetSystemShareCB(SystemShareCB cb) { systemShareCB = std::move(cb); }
    void SetAppOpenCB(AppOpenCB cb) { appOpenCB = std::move(cb); }
};

}  // namespace KVPublic::Share
