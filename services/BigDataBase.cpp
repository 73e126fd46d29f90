#include "services/BigDataBase.h"

#include "engine/device/Device.h"
#include "engine/text/Text.h"
#include "services/NativeHelp.h"

namespace KVPublic::GamePlatform {

std::string BigDataBase::GetChanelID() {
    // On the phone this path lies inside the application package ("...!/assets/copy_res/ini/tg.id") and the
    // Java helper is asked about the part after the marker.
    const std::string path = engine::Device().streamingAssetsPath + "/" + sChannelIDPath;
    if (!NativeHelp::IsStreamingAssetsExists(path)) return "";
    auto bytes = NativeHelp::LoadStreamingAssetsFile(path);
    if (!bytes) return "";
    return engine::text::ToValidUtf8(*bytes);
}

}  // namespace KVPublic::GamePlatform
