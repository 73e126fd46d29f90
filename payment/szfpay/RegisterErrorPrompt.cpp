/*
 * Feeds one constant table of code and prompt pairs into the shared prompt registry, keyed by the
 * SzfPay code type together with the code.
 */
#include "payment/szfpay/RegisterErrorPrompt.h"

#include "payment/public/ErrorPrompt.h"
#include "payment/szfpay/Code.h"

namespace KVPublic::Purchasing::SzfPay {

// Keeps no state of its own beyond the constant table. Codes that share a wording still need a row
// each, as Error_501 and Error_502 do, because a prompt is registered per code.
void RegisterErrorPrompt::Init() {
    struct Text {
        Code code;
        // Points at a string literal, which lives as long as the program, so the pointer stays
        // valid after Init returns.
        const char* prompt;
    };
    // As the card payment service words them (902 and 904 included).
    static constexpr Text kTexts[] = {
        {Code::Succeed, "神舟付收单状态，请稍候"},
        {Code::Error_101, "md5验证失败，请重试"},
        {Code::Error_102, "订单号重复，请重新确认"},
        {Code::Error_103, "请勿恶意利用"},
        {Code::Error_104, "序列号及密码验证失败，请重试"},
        {Code::Error_105, "密码正在处理中，请稍候"},
        {Code::Error_106, "系统繁忙，请稍候"},
        {Code::Error_107, "卡内余额不足，请重试"},
        {Code::Error_109, "des解密失败，请重试"},
        {Code::Error_201, "证书验证失败，请重新确认"},
        {Code::Error_501, "插入数据库失败，请重试"},
        {Code::Error_502, "插入数据库失败，请重试"},
        {Code::Error_902, "商户参数不全，请重新确"},
        {Code::Error_903, "商户ID不存在，请重新确认"},
        {Code::Error_904, "商会没有激活，请重新确认"},
        {Code::Error_905, "商户没有使用该接口的权限，请重新确认"},
        {Code::Error_906, "商户暂未设置密钥(privateKey)，请重新确认"},
        {Code::Error_907, "商户暂未设置DES密钥，请重新确认"},
        {Code::Error_908, "订单已处理完成，请重新确认"},
        {Code::Error_910, "服务器返回地址违规，请重新确认"},
        {Code::Error_911, "订单号违规，请重新确认"},
        {Code::Error_912, "非法订单，请重新确认"},
        {Code::Error_913, "充值卡暂不支持，请重新确认"},
        {Code::Error_914, "金额异常，请重新确认"},
        {Code::Error_915, "卡面额异常，请重新确认"},
        {Code::Error_916, "商户不支持该充值卡，请重新确认"},
        {Code::Error_917, "参数格式不正确，请重试"},
        {Code::Error_0, "网络连接失败，请重试"},
        {Code::Error_HttpError, "网络连接失败，请重试"},
    };
    auto& prompts = Public::ErrorPrompt::GetInstance();
    // Error_106, Error_915 and Error_917 are also raised by the store itself with an English text;
    // the prompt registered here depends on the code alone.
    for (const Text& t : kTexts)
        prompts.Register(CodeType::SzfPayCode, Typed(t.code), t.prompt);
}

}  // namespace KVPublic::Purchasing::SzfPay
