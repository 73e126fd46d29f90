/*
 * Registers the callback with the receiver before the Java side opens, so that an answer finds it
 * waiting.
 */
#include "services/share/NativeShare.h"

namespace KVPublic::Share {

void NativeShare::AndroidSystemShare(const std::string& text, const engine::Texture2D* texture,
                                     SSCallback callback) {
    NativeShareCallbackAndroid::Initialize(std::move(callback));
    NativeShareCallbackAndroid::OpenSystemShare(text, texture);
}

void NativeShare::AndroidSystemShareVideo(const std::string& videoPath, SSCallback callback) {
    // Copied rather than moved, because the same callback is called again after the file is handed
    // over.
    NativeShareCallbackAndroid::Initialize(callback);
    NativeShareCallbackAndroid::OpenSystemShareVideo(videoPath);
    if (callback) callback(std::nullopt);
}

}  // namespace KVPublic::Share
