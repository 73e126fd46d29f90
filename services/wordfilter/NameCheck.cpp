/*
 * Builds a name checker's own word lists and puts names through the rules, stopping at the first
 * that fails. Init gathers and compiles the lists, and the const checks then read them. The
 * registry holds a callback that runs Init again with the same protected-phrase file, so Init
 * starts from empty lists each time.
 */
#include "services/wordfilter/NameCheck.h"

#include "services/wordfilter/Config.h"
#include "services/wordfilter/NameCheckInfo.h"
#include "services/wordfilter/ShieldInfo.h"
#include "services/wordfilter/SpecialCode.h"
#include "services/wordfilter/WordsConvert.h"

namespace KVPublic::WordsCheck {

NameCheck::NameCheck() {
    ShieldInfo::GetInstance().AddRefresh(this, [this] { Refresh(); });
}

NameCheck::~NameCheck() {
    // The callback captures this, so it must not outlive the object.
    ShieldInfo::GetInstance().RemoveRefresh(this);
}

void NameCheck::Init(const std::string& strWhiteProtectName) {
    IsAudit = Config::IsAudit;
    // Refresh passes WhiteProtectName itself, so clearing the member before this assignment would
    // lose the file name.
    WhiteProtectName = strWhiteProtectName;
    listNameShield.clear();
    listNameShieldWhite.clear();
    ShieldInfo& info = ShieldInfo::GetInstance();
    listNameShield = (IsAudit ? info.ShNameShield() : info.NameShield()).StringList();
    if (!Config::NameShiedPlusName.empty())
        CheckComon::AddToList(listNameShield, CheckComon::GetExtraList(Config::NameShiedPlusName));
    // White entries come after the extra words so that they can take those out too.
    if (!Config::NameShiedWhiteName.empty())
        CheckComon::MoveToWhite(listNameShield, listNameShieldWhite,
                                CheckComon::GetExtraList(Config::NameShiedWhiteName));
    if (!WhiteProtectName.empty())
        CheckComon::MoveToWhite(listNameShield, listNameShieldWhite,
                                CheckComon::GetExtraList(WhiteProtectName));
    CheckComon::CompileList(compiled_, listNameShield, "the name list");
}

bool NameCheck::IsNameValid(std::u16string_view strIn) const {
    std::u16string n = WordsConvert::ShieldConvet(strIn);
    if (CheckComon::IsContainListValue(n, compiled_, listNameShieldWhite)) return false;
    if (SpecialCode::IsHaveQyNum(n)) return false;
    if (CheckComon::IsHaveSpecialNum(n, {})) return false;
    return NameCheckInfo::GetInstance().IsValidCode(strIn);
}

NAME_ERROR NameCheck::NormaNameCheck(std::u16string_view strIn) const {
    std::u16string n = WordsConvert::ShieldConvet(strIn);
    const auto length = static_cast<int64_t>(n.size());
    // Both bounds are inclusive: with the defaults, 7 normalised units pass and 8 fail.
    if (length < MinNameLen || length > MaxNameLen) return NAME_ERROR::LENGTH_INVALID;
    if (!NameCheckInfo::GetInstance().IsHaveEnOrCnCode(n)) return NAME_ERROR::NEED_EN_OR_CN_CODE;
    // Takes the raw name: IsNameValid normalises it itself and needs the original for its
    // character rule.
    if (!IsNameValid(strIn)) return NAME_ERROR::HANVE_INVLALID_CODE;
    if (SpecialCode::IsBadBegin(strIn)) return NAME_ERROR::INVALID_BEIGIN;
    return NAME_ERROR::NONE;
}

}  // namespace KVPublic::WordsCheck
