#pragma once
// KVPublic::Share::NativeShare: the system share in two steps, the callback registered with the receiver and
// the Java side opened (NativeShareCallbackAndroid). The iOS form does nothing on this platform.
#include <string>

#include "services/share/NativeShareCallbackAndroid.h"

namespace engine {
class Texture2D;
}

namespace KVPublic::Share {

class NativeShare {
public:
    using SSCallback = NativeShareCallbackAndroid::SSCallback;

    static void SystemShare(const std::string& text, const engine::Texture2D* texture, SSCallback callback) {
        AndroidSystemShare(text, texture, std::move(callback));
    }
    static void AndroidSystemShare(const std::string& text, const engine::Texture2D* texture,
                                   SSCallback callback);
    // The video is not awaited: the callback is called with none as soon as the file is handed over, and it
    // stays registered, so a later answer of the share activity calls it again.
    static void AndroidSystemShareVideo(const std::string& videoPath, SSCallback callback);
    static void IOSSystemShare() {}
};

}  // namespace KVPublic::Share
