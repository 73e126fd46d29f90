/*
 * Connects a share callback to the Java share classes through one receiver component held in a
 * static reference. Initialize has to run before a share opens, since the open methods neither
 * create the receiver nor touch the callback. The answer then comes back as an engine message,
 * which OnCreate routes to OnNativeShare.
 */
#include "services/share/NativeShareCallbackAndroid.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

#include "engine/Bytes.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/assets/Texture.h"
#include "engine/java/Bridge.h"
#include "engine/text/Text.h"
#include "services/AndroidStream.h"
#include "services/share/JavaHandles.h"

namespace KVPublic::Share {

using engine::java::ClassRef;
using engine::java::ObjectRef;
using engine::java::Value;

namespace {

// Reads of a packaged video: each read crosses the bridge, so the chunks are large.
constexpr size_t kVideoChunk = size_t{1} << 20;

}  // namespace

void NativeShareCallbackAndroid::OnCreate() {
    OnMessage("OnNativeShare", [this](const std::string& message) { OnNativeShare(message); });
}

void NativeShareCallbackAndroid::Initialize(SSCallback cb) {
    if (!instance) {
        auto* object = engine::GameObject::Create(kObjectName);
        engine::KeepAcrossSceneLoads(object);
        instance = object->AddComponent<NativeShareCallbackAndroid>();
    }
    instance->callback = std::move(cb);
}

void NativeShareCallbackAndroid::OpenSystemShare(const std::string& text, const engine::Texture2D* texture) {
    engine::log::Info("NativeShareCallbackAndroid OpenSystemShare");
    JavaHandles handles;
    ObjectRef activity = handles.Keep(engine::java::CurrentActivity());
    shareActivityClass = kShareActivity;
    // Both values stay default-built when there is no picture, so the Java method gets the same
    // four arguments either way.
    Value name, picture;
    if (texture) {
        name = Value(texture->Name());
        picture = Value(engine::text::Base64Encode(texture->EncodeToPNG()));
    }
    ClassRef(kShareActivity).InvokeStatic("OpenSystemShare", {Value(activity), Value(text), name, picture});
}

void NativeShareCallbackAndroid::OpenSystemShareVideo(const std::string& videoPath) {
    engine::log::Info("NativeShareCallbackAndroid OpenSystemShare");
    engine::Bytes bytes;
    {
        // The inner scope ends the stream's life before the Java call, leaving just the bytes in
        // memory while they cross the bridge.
        AndroidStream stream(videoPath);
        const int64_t length = stream.Length();
        // Tested before the cast to size_t, where a negative length would turn into a huge one.
        if (length < 0 || length > std::numeric_limits<int32_t>::max())
            throw engine::Error("Arithmetic operation resulted in an overflow.");
        bytes.resize(static_cast<size_t>(length));
        size_t done = 0;
        while (done < bytes.size()) {
            // Asks for one chunk or what is left, whichever is smaller: with full reads, 2.5 MiB
            // takes requests of 1 MiB, 1 MiB and 0.5 MiB. A short read is fine, because the next
            // one continues at done.
            const size_t n = stream.Read(
                std::span<uint8_t>(bytes.data() + done, std::min(kVideoChunk, bytes.size() - done)));
            if (n == 0) break;  // the file ended before its length: send what it holds
            done += n;
        }
        // Cuts off the unread tail after an early end, so that no zero filler is sent as video
        // data.
        bytes.resize(done);
        stream.Close();
    }
    JavaHandles handles;
    ObjectRef activity = handles.Keep(engine::java::CurrentActivity());
    shareActivityClass = kVideoShareController;
    ClassRef(kVideoShareController)
        .InvokeStatic("shareVideoToFb", {Value(activity), Value(std::move(bytes))});
}

void NativeShareCallbackAndroid::OnNativeShare(const std::string& message) {
    if (!callback) return;
    // Taken before it runs, so that a share the callback starts keeps its own callback.
    SSCallback cb = std::move(callback);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly for the
    // null test above to drop a second answer.
    callback = nullptr;
    cb(message.empty() ? std::nullopt : std::optional<std::string>(message));
}

}  // namespace KVPublic::Share
