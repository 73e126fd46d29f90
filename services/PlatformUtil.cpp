#include "services/PlatformUtil.h"

#include "engine/crypto/Crypto.h"
#include "engine/text/Text.h"

namespace KVPublic::GamePlatform {

std::string PlatformUtil::GetMD5(std::string_view content) {
    return engine::text::HexLower(engine::crypto::Md5(engine::AsBytes(content)));
}

}  // namespace KVPublic::GamePlatform
