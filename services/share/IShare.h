#pragma once
// KVPublic::Share::IShare: what the share actions ask of their host. The texts of the two popups, whether the
// host shows a box of its own in their place, and the results of launching an app and of the system share.
// The share dialog hands its own (a PublicShare) to every action it starts.
#include <functional>
#include <optional>
#include <string>

namespace KVPublic::Share {

class IShare {
public:
    virtual ~IShare() = default;

    // Title and message of the popup shown when the gallery permission is denied.
    virtual std::string NoPermissionTitle() = 0;
    virtual std::string NoPermissionMessage() = 0;
    // True when the host shows a box of its own in place of that popup (and calls `ok` itself).
    virtual bool ShowCustomNoPermissionBox(std::function<void()> ok) = 0;
    // Title and message (naming the app by its display name) of the share tip popup.
    virtual std::string ShareTitle() = 0;
    virtual std::string ShareMessage(const std::string& app) = 0;
    // True when the host shows a box of its own in place of the tip popup.
    virtual bool ShowCustomShareBox(std::function<void()> yes, std::function<void()> no) = 0;
    // The result of launching the app named by its display name.
    virtual void OpenAppCallback(bool success, const std::string& app) = 0;
    // The answer of the system share; none when the share sheet answered with an empty text.
    virtual void SystemShareCallback(const std::optional<std::string>& message) = 0;
};

}  // namespace KVPublic::Share
