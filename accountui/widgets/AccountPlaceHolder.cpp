/*
 * Looks the hint up through AccountTexts::GetLan on each call and caches nothing here.
 */
#include "accountui/widgets/AccountPlaceHolder.h"

#include "accountui/AccountTexts.h"

namespace KVPublic::OlSdk::Plinth::UI::PlaceHolder {

namespace {
// Three of the four getters share this key, so an edit changes them together; the overseas unbound
// hint has its own.
constexpr const char* kAccount = "请输入手机号/邮箱/Orlan帐号";
}

std::string AccountPlaceHolderCN::GetAccountContent() {
    return AccountTexts::GetLan(kAccount);
}

std::string AccountPlaceHolderCN::GetDialogUnBindContent() {
    return AccountTexts::GetLan(kAccount);
}

std::string AccountPlaceHolder_TW::GetAccountContent() {
    return AccountTexts::GetLan(kAccount);
}

std::string AccountPlaceHolder_TW::GetDialogUnBindContent() {
    return AccountTexts::GetLan("请输入手机号/邮箱/Orlan帐号进行绑定");
}

}  // namespace KVPublic::OlSdk::Plinth::UI::PlaceHolder
