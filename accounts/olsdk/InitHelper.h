#pragma once
// KVPublic::OlSdk::InitHelper: an initialisation profile of the account system, applied by
// OLAccountSystem::Init. Each Init overwrites the five values the profiles own; nothing else:
//
//   profile                    RecheckOrlanPasswordHandler  EnableOLAuth  ServicePermission  Review  Oversea
//   InitHelperMainlandDefault  opens the re-check dialog    on            on                 off     off
//   InitHelperMainlandReview   none                         off           off                on      off
//   InitHelperTaiwan           opens the re-check dialog    on            off                off     on
//
// The handler that opens the re-check dialog is one object per profile class, made at its first use: it hands
// the account to the registered account UI (IAccountUi::OpenRecheck), and warns when none is registered.
// Main thread only.
#include "accounts/olsdk/OLDelegate.h"

namespace KVPublic::OlSdk {

class InitHelper {
public:
    virtual ~InitHelper() = default;
    virtual void Init() = 0;
};

class InitHelperMainlandDefault : public InitHelper {
public:
    void Init() override;
    static const OLDelegate::AccountDelegate& RecheckHandler();
};

class InitHelperMainlandReview : public InitHelper {
public:
    void Init() override;
};

class InitHelperTaiwan : public InitHelper {
public:
    void Init() override;
    static const OLDelegate::AccountDelegate& RecheckHandler();
};

}  // namespace KVPublic::OlSdk
