#pragma once
// KVPublic::WordsCheck::ChatCheck: the chat checker. ShieldWord masks the chat words of the registry's lists
// and the forbidden numbers with "*" (same length, the player's own characters kept wherever nothing is
// masked); IsSentenceShield tells a message to block whole (a forbidden sentence, or a long run of digit
// look-alikes). The maker's web domains (SpecialCode::ListProtectCom, read at InitChannel), face codes such
// as
// "#12" and the caller's ranges are kept out of the masking. Sentence entries with "&" match by their parts
// (AmpPattern), never as regular expressions.
//
// Complete, but nothing in the program makes one: chat filtering is not reachable from the scripts. A checker
// registers its Refresh with the registry (ShieldInfo) and removes it when destroyed; it is neither copied
// nor moved. Main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "services/wordfilter/CheckComon.h"
#include "services/wordfilter/DictStringList.h"
#include "services/wordfilter/IChatCheck.h"

namespace KVPublic::WordsCheck {

class ChatCheck final : public IChatCheck {
public:
    ChatCheck();
    ~ChatCheck() override;
    ChatCheck(const ChatCheck&) = delete;
    ChatCheck& operator=(const ChatCheck&) = delete;

    // bLangShield adds the LANG list; strWhiteProtectName: a file of protected phrases in the folder
    // Config::PathRelatePub, "" for none.
    void InitChannel(bool bLangShield, const std::string& strWhiteProtectName) override;
    void Refresh() { InitChannel(NeedLangShield, WhiteProtectName); }

    std::u16string ShieldWord(std::u16string_view strIn, std::u16string_view strOutProtect) const override;
    bool IsSentenceShield(std::u16string_view strIn, bool bSerialNum,
                          std::u16string_view strOutProtect) const override;
    bool IsShield(std::u16string_view strIn, bool bSerialNum,
                  std::u16string_view strOutProtect) const override;

    const std::vector<std::u16string>& ListTotalWordsShield() const { return listTotalWordsShield; }
    const std::vector<std::u16string>& ListSentenceShield() const { return listSentenceShield; }
    const std::vector<std::u16string>& ListWordsShieldWhite() const { return listWordsShieldWhite; }
    const std::vector<std::u16string>& ListSentenceShieldWhite() const { return listSentenceShieldWhite; }

private:
    std::vector<RangeU16> Ranges(std::u16string_view n, std::u16string_view strOutProtect) const;

    std::vector<std::u16string> listSentenceShield;
    std::vector<std::u16string> listTotalWordsShield;
    std::vector<std::u16string> listSentenceShieldWhite;
    std::vector<std::u16string> listWordsShieldWhite;
    DictStringList dicStrListWd;         // the word list by first unit: the masking scan
    CheckComon::MatchList dicStrListSc;  // the sentence list by first units and its "&" patterns
    DictStringList whiteWd_;  // the word white list by first unit: the phrases that begin at a position
    std::vector<std::u16string> domains_;
    bool IsAudit = false;
    bool NeedLangShield = false;
    std::string WhiteProtectName;
};

}  // namespace KVPublic::WordsCheck
