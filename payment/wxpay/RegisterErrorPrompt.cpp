/*
 * Registers the channel's prompt texts with the shared prompt registry, one for each row of a
 * constant table, keyed by the typed code.
 */
#include "payment/wxpay/RegisterErrorPrompt.h"

#include "payment/public/ErrorPrompt.h"
#include "payment/wxpay/Code.h"

namespace KVPublic::Purchasing::WxPay {

void RegisterErrorPrompt::Init() {
    struct Text {
        Code code;
        const char* prompt;
    };
    // A code without a row here gets no prompt from this channel; a new text needs only a new row.
    static constexpr Text kTexts[] = {
        {Code::Succeed, "订单支付成功，请稍候"},
        {Code::Error_SDKError, "订单支付失败，请重试"},
        {Code::Error_SDKCancel, "用户中途取消，请重试"},
        {Code::Error_VersionLower,
         "微信支付需安装微信6.0.2及以上版本客户端，如无法充值，请选择其他支付方式付款"},
        {Code::Error_Params, "参数异常，请重试"},
    };
    auto& prompts = Public::ErrorPrompt::GetInstance();
    for (const Text& t : kTexts)
        prompts.Register(CodeType::WxPayCode, Typed(t.code), t.prompt);
}

}  // namespace KVPublic::Purchasing::WxPay
