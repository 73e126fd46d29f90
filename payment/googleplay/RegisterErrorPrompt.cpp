/*
 * Gives the shared prompt registry two texts, both telling the user what to install before trying
 * again; the other result codes get no text here, so their display does not depend on this code.
 */
#include "payment/googleplay/RegisterErrorPrompt.h"

#include "payment/googleplay/ResultCode.h"
#include "payment/public/ErrorPrompt.h"

namespace KVPublic::Purchasing::GooglePlay {

void RegisterErrorPrompt::Init() {
    auto& prompts = Public::ErrorPrompt::GetInstance();
    prompts.Register(CodeType::GoogleResultCode, Typed(ResultCode::CODE_ERROR_INIT_V3_NOT_SUPPORT),
                     "未安装或未登录google play商店，请安装并登录google play商店重试");
    prompts.Register(CodeType::GoogleResultCode, Typed(ResultCode::CODE_ERROR_INIT_CLIENT_NOT_SUPPORT),
                     "未安装google play服务或google play商店，请安装后重试");
}

}  // namespace KVPublic::Purchasing::GooglePlay
