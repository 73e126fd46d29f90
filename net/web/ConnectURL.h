#pragma once
// VAvivozozo::ConnectURL: opens a web address for the scripts in the in-app web board, through what boot
// knows of the platform services (VAvivozozo::PlatformServices::OpenKVGameBoard; the services' web board logs
// "打开GB:" + url and hands the address and the flag to the board). The one-argument form passes the flag
// true. Main thread only.
#include <string>

namespace VAvivozozo {

class ConnectURL {
public:
    static void OpenWeb(const std::string& url) { OpenWeb(url, true); }
    static void OpenWeb(const std::string& url, bool isOther);
};

}  // namespace VAvivozozo
