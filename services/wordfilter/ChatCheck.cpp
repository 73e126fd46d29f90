/*
 * Builds the word and sentence lists of a chat channel from the registry and the configured extra
 * files, then checks messages against them. InitChannel has to run before the lists hold anything,
 * and the registry's callback repeats it with the remembered arguments. Each check normalises the
 * message, gathers the protected ranges and leaves the scanning to CheckComon. Positions stay
 * comparable throughout because normalising and masking keep the length.
 */
#include "services/wordfilter/ChatCheck.h"

#include "services/wordfilter/Config.h"
#include "services/wordfilter/ShieldInfo.h"
#include "services/wordfilter/SpecialCode.h"
#include "services/wordfilter/WordsConvert.h"

namespace KVPublic::WordsCheck {

ChatCheck::ChatCheck() {
    ShieldInfo::GetInstance().AddRefresh(this, [this] { Refresh(); });
}

// The callback holds this pointer; left in the registry, it would run on a destroyed object.
ChatCheck::~ChatCheck() {
    ShieldInfo::GetInstance().RemoveRefresh(this);
}

void ChatCheck::InitChannel(bool bLangShield, const std::string& strWhiteProtectName) {
    // A copy, so a change of Config::IsAudit takes effect at the next InitChannel or refresh.
    IsAudit = Config::IsAudit;
    NeedLangShield = bLangShield;
    WhiteProtectName = strWhiteProtectName;
    listSentenceShield.clear();
    listTotalWordsShield.clear();
    listSentenceShieldWhite.clear();
    listWordsShieldWhite.clear();
    ShieldInfo& info = ShieldInfo::GetInstance();
    if (IsAudit) {
        listTotalWordsShield = info.ShPublicShield().StringList();
    } else {
        listTotalWordsShield = info.PublicShield().StringList();
        if (bLangShield) {
            const auto& lang = info.LangShield().StringList();
            listTotalWordsShield.insert(listTotalWordsShield.end(), lang.begin(), lang.end());
        }
        listSentenceShield = info.SentenceShield().StringList();
    }
    // Additions come before the white files, so a white phrase also takes out an entry that an
    // extra file has just added.
    if (!Config::WordsShieldPlusName.empty())
        CheckComon::AddToList(listTotalWordsShield, CheckComon::GetExtraList(Config::WordsShieldPlusName));
    if (!Config::SentenceShiedPlusName.empty())
        CheckComon::AddToList(listSentenceShield, CheckComon::GetExtraList(Config::SentenceShiedPlusName));
    if (!Config::WordsShieldWhiteName.empty())
        CheckComon::MoveToWhite(listTotalWordsShield, listWordsShieldWhite,
                                CheckComon::GetExtraList(Config::WordsShieldWhiteName));
    if (!Config::SentenceShiedWhiteName.empty())
        CheckComon::MoveToWhite(listSentenceShield, listSentenceShieldWhite,
                                CheckComon::GetExtraList(Config::SentenceShiedWhiteName));
    if (!WhiteProtectName.empty()) {
        auto protect = CheckComon::GetExtraList(WhiteProtectName);
        CheckComon::MoveToWhite(listTotalWordsShield, listWordsShieldWhite, protect);
        CheckComon::MoveToWhite(listSentenceShield, listSentenceShieldWhite, protect);
    }
    // The indexes are built last, from the finished lists; a later change to a list would not
    // reach the scans.
    dicStrListWd.Init(listTotalWordsShield);
    CheckComon::CompileList(dicStrListSc, listSentenceShield, "the sentence list");
    whiteWd_.Init(listWordsShieldWhite);
    domains_ = SpecialCode::ListProtectCom();
}

// The caller's ranges are positions in the original text, yet fit the normalised one, as both have
// the same length. Malformed numbers in them make ParseRange throw.
std::vector<RangeU16> ChatCheck::Ranges(std::u16string_view n, std::u16string_view strOutProtect) const {
    auto ranges = CheckComon::GetProtectRange(n, domains_);
    auto caller = CheckComon::ParseRange(strOutProtect);
    ranges.insert(ranges.end(), caller.begin(), caller.end());
    return ranges;
}

std::u16string ChatCheck::ShieldWord(std::u16string_view strIn, std::u16string_view strOutProtect) const {
    std::u16string n = WordsConvert::ShieldConvet(strIn);
    auto ranges = Ranges(n, strOutProtect);
    std::u16string m =
        CheckComon::ShieldSpecialNum(CheckComon::ShieldWords(n, dicStrListWd, ranges, &whiteWd_), ranges);
    if (n == strIn) return m;
    // The player's own units stay wherever nothing was masked.
    std::u16string out(strIn);
    // A unit that differs between n and m was masked. With the entry "ab", "ＡＢ國！" gives n "ab国!"
    // and m "**国!", so the result is "**國！".
    for (size_t i = 0; i < out.size(); ++i)
        if (m[i] != n[i]) out[i] = u'*';
    return out;
}

bool ChatCheck::IsSentenceShield(std::u16string_view strIn, bool bSerialNum,
                                 std::u16string_view strOutProtect) const {
    if (IsAudit) return false;
    std::u16string n = WordsConvert::ShieldConvet(strIn);
    auto ranges = Ranges(n, strOutProtect);
    // Protected parts become spaces before the spaces are dropped, so they vanish from s and the
    // text on both sides of them joins up.
    if (!ranges.empty()) n = CheckComon::ConverListRangeToSpace(n, ranges);
    std::u16string s;
    s.reserve(n.size());
    for (char16_t c : n)
        if (c != u' ') s.push_back(c);
    if (bSerialNum && n.size() >= static_cast<size_t>(SpecialCode::SENTENCE_SHIELD_SERIALNUM_COUNT) &&
        SpecialCode::GetSerialNumCodeNum(s) >= SpecialCode::SENTENCE_SHIELD_SERIALNUM_COUNT)
        return true;
    return CheckComon::IsContainListValue(s, dicStrListSc, listSentenceShieldWhite);
}

// The comparison with strIn works because ShieldWord gives back the player's own units when
// nothing is masked; the sentence check runs just for messages that pass it.
bool ChatCheck::IsShield(std::u16string_view strIn, bool bSerialNum,
                         std::u16string_view strOutProtect) const {
    return ShieldWord(strIn, strOutProtect) != strIn || IsSentenceShield(strIn, bSerialNum, strOutProtect);
}

}  // namespace KVPublic::WordsCheck
