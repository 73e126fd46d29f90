#pragma once
// KVPublic::WordsCheck::NameCheck: the player-name checker the scripts use. Init builds its working lists
// from the registry's name list and the optional extra, white and protected-phrase files; NormaNameCheck then
// tests, in this order: the length (MinNameLen..MaxNameLen UTF-16 units), at least one Latin letter or
// Chinese character, no forbidden word (white phrases protect the words inside them; "&" entries match their
// parts in order), no QQ number, no forbidden number, only allowed characters (NameCheckInfo), and no
// forbidden first character. Names are normalised (WordsConvert::ShieldConvet) for every rule but the
// character rules.
//
// A checker registers its Refresh with the registry (ShieldInfo) when it is made and removes it when it is
// destroyed; it is neither copied nor moved. Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/wordfilter/CheckComon.h"
#include "services/wordfilter/INameCheck.h"

namespace KVPublic::WordsCheck {

class NameCheck final : public INameCheck {
public:
    NameCheck();
    ~NameCheck() override;
    NameCheck(const NameCheck&) = delete;
    NameCheck& operator=(const NameCheck&) = delete;

    // strWhiteProtectName: a file of protected phrases in the folder Config::PathRelatePub, "" for none.
    void Init(const std::string& strWhiteProtectName) override;
    void Refresh() { Init(WhiteProtectName); }
    // Not checked: a minimum above the maximum fails every name.
    void SetNameLengthRange(int32_t min, int32_t max) {
        MinNameLen = min;
        MaxNameLen = max;
    }
    bool IsNameValid(std::u16string_view strIn) const override;
    NAME_ERROR NormaNameCheck(std::u16string_view strIn) const override;

    const std::vector<std::u16string>& ListNameShield() const { return listNameShield; }
    const std::vector<std::u16string>& ListNameShieldWhite() const { return listNameShieldWhite; }

private:
    bool IsAudit = false;
    std::string WhiteProtectName;
    std::vector<std::u16string> listNameShield;
    std::vector<std::u16string> listNameShieldWhite;
    CheckComon::MatchList compiled_;  // listNameShield, compiled by Init
    int32_t MinNameLen = 2;
    int32_t MaxNameLen = 7;
};

}  // namespace KVPublic::WordsCheck
