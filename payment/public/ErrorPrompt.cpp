/*
 * Keeps the prompt texts in a two-level map, code type first and number second, which the
 * constructor starts with the order refusals and the store bindings extend.
 */
#include "payment/public/ErrorPrompt.h"

#include "payment/public/KVStore.h"

namespace KVPublic::Purchasing::Public {

namespace {
TypedCode Refusal(OrderError e) {
    return {CodeType::OrderError, static_cast<int32_t>(e)};
}
}  // namespace

ErrorPrompt& ErrorPrompt::GetInstance() {
    static ErrorPrompt instance;
    return instance;
}

ErrorPrompt::ErrorPrompt() {
    // Get with OrderError 100 finds the second text below; 96 has none here and gives "" until
    // someone registers it.
    Register(CodeType::OrderError, Refusal(OrderError::Maintenance),
             "充值系统正在维护中，请稍后再试，给您造成不便敬请谅解，祝您游戏愉快！");
    Register(CodeType::OrderError, Refusal(OrderError::AccountNotBind), "账号未绑定");
    Register(CodeType::OrderError, Refusal(OrderError::Authentication), "请先进行实名认证");
}

void ErrorPrompt::Register(CodeType type, TypedCode enumNum, std::string_view prompt) {
    if (enumNum.type != type) {
        Logger.Log("enumNum's Type is Invalid");
        return;
    }
    // operator[] makes the type's table at its first registration, so a new type needs no setup.
    auto& table = Dict[type];
    if (table.contains(enumNum.value)) {
        Logger.Log("Register method not support modify");
        return;
    }
    table.emplace(enumNum.value, std::string(prompt));
}

void ErrorPrompt::Modify(CodeType type, TypedCode enumNum, std::string_view prompt) {
    if (enumNum.type != type) {
        Logger.Log("enumNum's Type is Invalid");
        return;
    }
    Dict[type][enumNum.value] = std::string(prompt);
}

std::string ErrorPrompt::Get(TypedCode enumNum) const {
    Logger.Logf("type={0}", TypeName(enumNum.type));
    // Uses find because operator[] would add an empty table for an unknown type, which a const
    // lookup cannot do.
    auto table = Dict.find(enumNum.type);
    if (table == Dict.end()) return "";
    auto text = table->second.find(enumNum.value);
    return text == table->second.end() ? "" : text->second;
}

}  // namespace KVPublic::Purchasing::Public
