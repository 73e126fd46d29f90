#pragma once
// Utilities the platform services share. Here: the MD5 digest that signs the attribution requests.
#include <string>
#include <string_view>

namespace KVPublic::GamePlatform {

class PlatformUtil {
public:
    // The MD5 digest of the UTF-8 bytes of content, as 32 lower-case hexadecimal digits.
    static std::string GetMD5(std::string_view content);
};

}  // namespace KVPublic::GamePlatform
