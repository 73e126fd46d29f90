#pragma once
// Facts about the device and the installation that analytics records, attribution requests and the boot
// sequence carry. Static members only, used on the main thread.
#include <string>

namespace KVPublic::GamePlatform {

class BigDataBase {
public:
    // The channel id file inside the packaged assets; Lua can read and replace it.
    static inline std::string sChannelIDPath = "copy_res/ini/tg.id";

    // The distribution channel id: the text of the packaged file at sChannelIDPath (below the streaming
    // assets folder), taken whole as UTF-8 (no trimming; a byte-order mark stays, ill-formed bytes become
    // U+FFFD), or "" when the package does not hold it. Java exceptions reach the caller.
    static std::string GetChanelID();
};

}  // namespace KVPublic::GamePlatform
