#pragma once
// KVPublic::OlSdk::Plinth::UI::UnBoundBase and its mainland (UnBoundCn) and overseas (UnBoundTw) forms: the
// controller of one opening of the unbound management panel (BindPanelUnBound), a plain object the panel owns
// until its next opening.
//
// - Init attaches one action each to next, register and change account (a second Init while attached adds
//   nothing) and sets the account input's placeholder (AccountPlaceHolderCN / AccountPlaceHolder_TW
//   GetDialogUnBindContent); UnInit detaches the three and empties the input. UnBoundTw builds, when made,
//   an InputAccount over the input and the area-code dropdown (no number, no code, AccountMode), so the
//   dropdown shows while digits are typed.
// - Register: DialogRegist on RegisterPanelPhoneRegister ("", "", bind, normal back, not from the login).
// - Change account: DialogRemindConfirm (confirm after its 5-second countdown, labels "确 认" and "取 消")
//   on RemindConfirmPanelChangeAccount1; confirm closes it and changes account as the bound panel does
//   (BindPanelBound::ChangeAccount), cancel closes it.
// - Next: the trimmed account through AccountValidatorCN (overseas AccountValidatorTW, with the dropdown's
//   caption while the dropdown shows); a refusal has raised its code and nothing is sent. Then
//   OLImplGS::CheckAccountState for it (overseas InputAccount::GetAccount(): the padded area code and the
//   number, "0886912345678"; logged masked as "Bind account: ", debug builds only).
// - The answer is judged for what was asked, kept at the click (the trimmed text and, overseas, the area
//   code of the caption): a reply without an integer "code" raises "n1001". 10300 (not registered): a phone
//   number goes to the phone registration with binding (with the area code overseas), an address of the
//   maker's mail service toasts "你输入的7315邮箱账号不存在", another address goes to the mail registration
//   with binding (mainland RegisterPanelMailRegister, normal back off; overseas RegisterPanelMailRegisterTW,
//   normal back on), anything else raises "d10300". 0 (exists): a phone number, or an address whose
//   "data"."isactive" (an integer or a decimal text, else 0) is not 0, opens DialogLoginAndBind (overseas
//   with "+" and the area code when one was shown); another account opens DialogResendMail and toasts
//   "该邮箱帐号未激活". Any other code raises "d" and the code.
// The actions and the answer hold the controller weakly. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accountui/widgets/InputAccount.h"
#include "engine/Object.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth {
class IOLResult;
}

namespace KVPublic::OlSdk::Plinth::UI {

class UnBoundBase : public std::enable_shared_from_this<UnBoundBase> {
public:
    static constexpr const char* kConfirm = "确 认";
    static constexpr const char* kCancel = "取 消";
    static constexpr const char* kMakerMailUnknown = "你输入的7315邮箱账号不存在";
    static constexpr const char* kNotActivated = "该邮箱帐号未激活";

    struct Controls {
        engine::ui::InputField* inputAcct = nullptr;
        engine::ui::Button* btnNext = nullptr;
        engine::ui::Button* btnRegister = nullptr;
        engine::ui::Button* btnChangeAcct = nullptr;
    };

    // What a next click asked about: the account as typed, trimmed, and the area code's digits shown beside
    // it ("" when none).
    struct Asked {
        std::string typed;
        std::string areaCode;
    };

    explicit UnBoundBase(const Controls& controls);
    virtual ~UnBoundBase() = default;
    UnBoundBase(const UnBoundBase&) = delete;
    UnBoundBase& operator=(const UnBoundBase&) = delete;

    virtual void Init();
    virtual void UnInit();
    virtual void OnBtnNextClick() = 0;
    virtual void OnCheckAcctStateResponse(const IOLResult& result, const Asked& asked);
    void OnBtnRegisterClick();
    void OnBtnChangeAccountClick();

    // The activation flag of an account-state reply's "data": "isactive" as an integer or a decimal text,
    // else 0 (also without "data").
    static int64_t ActiveFlag(const IOLResult& result);

protected:
    std::string TrimmedAccount() const;
    void CheckAccountState(const std::string& account, Asked asked);
    void SetPlaceholder(const std::string& text);
    // Registration by mail with binding for `typed`, in the build's form.
    virtual void OpenMailRegistration(const std::string& typed) = 0;

    engine::Ref<engine::ui::InputField> inputAcct;
    engine::Ref<engine::ui::Button> btnNext, btnRegister, btnChangeAcct;

private:
    struct Attached {
        engine::Ref<engine::ui::Button>* button;
        void (UnBoundBase::*handler)();
        std::optional<uint64_t> token;
    };
    std::vector<Attached> m_attached;
};

class UnBoundCn : public UnBoundBase {
public:
    using UnBoundBase::UnBoundBase;
    void Init() override;
    void OnBtnNextClick() override;

protected:
    void OpenMailRegistration(const std::string& typed) override;
};

class UnBoundTw : public UnBoundBase {
public:
    UnBoundTw(const Controls& controls, engine::ui::Dropdown* ddAreaCode);
    void Init() override;
    void OnBtnNextClick() override;

protected:
    void OpenMailRegistration(const std::string& typed) override;

private:
    engine::Ref<engine::ui::Dropdown> ddAreaCode;
    Common::InputAccount inputAccount;
};

}  // namespace KVPublic::OlSdk::Plinth::UI
