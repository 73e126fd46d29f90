#pragma once
// KVPublic::OlSdk::Plinth::UI::PlaceHolder: the placeholder texts of the account inputs, translated through
// the host (the Simplified-Chinese source text is the key). The dialogs build the mainland (CN) or the
// overseas (_TW) form by OLConfig::IsOverseaVersion and put the text into the input's placeholder label.
//
//                      GetAccountContent              GetDialogUnBindContent
//   mainland           "请输入手机号/邮箱/Orlan帐号"     "请输入手机号/邮箱/Orlan帐号"
//   overseas           "请输入手机号/邮箱/Orlan帐号"     "请输入手机号/邮箱/Orlan帐号进行绑定"
#include <memory>
#include <string>

namespace KVPublic::OlSdk::Plinth::UI::PlaceHolder {

class IAccountPlaceholder {
public:
    virtual ~IAccountPlaceholder() = default;
    virtual std::string GetAccountContent() = 0;
    virtual std::string GetDialogUnBindContent() = 0;
};

class AccountPlaceHolderCN : public IAccountPlaceholder {
public:
    std::string GetAccountContent() override;
    std::string GetDialogUnBindContent() override;
};

class AccountPlaceHolder_TW : public IAccountPlaceholder {
public:
    std::string GetAccountContent() override;
    std::string GetDialogUnBindContent() override;
};

class AccountPlaceHolderFactory {
public:
    template <class T>
    static std::unique_ptr<IAccountPlaceholder> Build() {
        return std::make_unique<T>();
    }
};

}  // namespace KVPublic::OlSdk::Plinth::UI::PlaceHolder
