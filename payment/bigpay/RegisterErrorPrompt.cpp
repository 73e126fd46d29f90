/*
 * Registers one prompt text for each web-pay failure code; a network failure and a missing short
 * link share the same wording, while an unreadable answer has its own.
 */
#include "payment/bigpay/RegisterErrorPrompt.h"

#include "payment/bigpay/Code.h"
#include "payment/public/ErrorPrompt.h"

namespace KVPublic::Purchasing::BigPay {

void RegisterErrorPrompt::Init() {
    auto& prompts = Public::ErrorPrompt::GetInstance();
    prompts.Register(CodeType::BigPayCode, Typed(Code::Error_HttpError), "获取连接失败，请稍后再试");
    prompts.Register(CodeType::BigPayCode, Typed(Code::Error_ParseJson), "解析数据失败，请重试");
    prompts.Register(CodeType::BigPayCode, Typed(Code::Error_Web), "获取连接失败，请稍后再试");
}

}  // namespace KVPublic::Purchasing::BigPay
