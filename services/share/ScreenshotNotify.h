#pragma once
// KVPublic::Share::ScreenshotNotify: notice of screenshots the player takes, which this platform does not
// give; both operations do nothing.
#include <functional>

namespace KVPublic::Share {

class ScreenshotNotify {
public:
    using SNCallback = std::function<void()>;
    static void AddScreenshotNotify() {}
    static void SetCallback(SNCallback) {}
};

}  // namespace KVPublic::Share
