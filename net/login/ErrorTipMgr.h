#pragma once
// KVPublic::Login::ErrorTipMgr: the toast for the error code of a failed login (the server's login error
// message, and any script that calls it). Code 0 shows nothing; a code with an entry in ErrorCodeTable shows
// its text, any other "未知错误码: <code>". Shown with TipsManager.ShowPrompt without a parent. An SDK
// singleton; main thread only.
#include <cstdint>
#include <map>
#include <string>

#include "framework/sdk/Singleton.h"

namespace KVPublic::Login {

class ErrorTipMgr : public Singleton<ErrorTipMgr> {
public:
    static const std::map<int32_t, std::string> ErrorCodeTable;

    // The text shown for the code; "" for 0.
    static std::string TipText(int32_t errorCode);
    void ShowErrorTipPanel(int32_t errorCode);
};

}  // namespace KVPublic::Login
