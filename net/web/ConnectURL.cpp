/*
 * Hands the address and the flag unchanged to the platform services.
 */
#include "net/web/ConnectURL.h"

#include "boot/PlatformServices.h"

namespace VAvivozozo {

void ConnectURL::OpenWeb(const std::string& url, bool isOther) {
    PlatformServices::OpenKVGameBoard(url, isOther);
}

}  // namespace VAvivozozo
