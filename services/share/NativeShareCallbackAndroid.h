#pragma once
// KVPublic::Share::NativeShareCallbackAndroid: the Android side of the system share. It opens the app's Java
// share activity with a text and a picture, hands a packaged video file to the Java video share controller,
// and receives the share activity's answer, the engine message "OnNativeShare" to the scene object
// "NativeShareCallbackAndroid" (made with this component on the first share and kept across scene loads).
//
// One callback waits at a time: Initialize replaces a waiting one, and the first answer clears it, so one
// share answers once. An empty answer reaches the callback as none.
#include <functional>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Texture2D;
}

namespace KVPublic::Share {

class NativeShareCallbackAndroid : public engine::Component {
public:
    using SSCallback = std::function<void(const std::optional<std::string>& message)>;

    static constexpr const char* kObjectName = "NativeShareCallbackAndroid";
    static constexpr const char* kShareActivity = "com.q5kovalt.systemshare.ShareActivity";
    static constexpr const char* kVideoShareController =
        "com.kovalt.kovaltoriginshare.OriginShareImgController";

    // The receiver, made on first use; none before.
    static inline engine::Ref<NativeShareCallbackAndroid> instance;
    // The Java class the last share called.
    static inline std::string shareActivityClass;
    SSCallback callback;

    // Makes the receiver when there is none and stores the callback in place of a waiting one.
    static void Initialize(SSCallback cb);
    // Logs "NativeShareCallbackAndroid OpenSystemShare" and calls the share activity's static OpenSystemShare
    // with the activity, the text, the picture's name and the Base64 of its PNG (both null without a
    // picture).
    static void OpenSystemShare(const std::string& text, const engine::Texture2D* texture);
    // Logs the same line, reads the packaged file whole through KVPublic::AndroidStream (a missing file fails
    // as the stream does; a length beyond a signed 32-bit count is "Arithmetic operation resulted in an
    // overflow.") and passes its bytes to the video share controller's static shareVideoToFb.
    static void OpenSystemShareVideo(const std::string& videoPath);

    // The share activity's answer: the waiting callback, cleared before it runs, gets the message (none for
    // an empty one); without a waiting callback the message is dropped.
    void OnNativeShare(const std::string& message);

protected:
    void OnCreate() override;
};

}  // namespace KVPublic::Share
