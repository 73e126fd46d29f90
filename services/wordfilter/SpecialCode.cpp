/*
 * Holds the character tests and run counts that need more than a table lookup. IsHaveQyNum builds
 * on the others: it drops spaces, looks for a QYCode unit and measures the longest look-alike run
 * with GetSerialNumCodeNum.
 */
#include "services/wordfilter/SpecialCode.h"

#include "engine/text/Text.h"
#include "framework/Secrets.h"

namespace KVPublic::WordsCheck {

const std::vector<std::u16string>& SpecialCode::ListBadNum() {
    static const std::vector<std::u16string> sListBadNum = {u"89", u"1989", u"64", u"5173", u"8964"};
    return sListBadNum;
}

std::vector<std::u16string> SpecialCode::ListProtectCom() {
    std::vector<std::u16string> domains;
    auto setting = VAvivozozo::Secrets::Find("WordsProtectDomains");
    if (!setting) return domains;
    for (const auto& name : engine::text::SplitText(*setting, ',', engine::text::Split::SkipEmpty)) {
        auto trimmed = engine::text::Trim(name);
        // Names that are empty after trimming are dropped, so the list holds no empty domain.
        if (!trimmed.empty()) domains.push_back(engine::text::Utf8ToUtf16(trimmed));
    }
    return domains;
}

bool SpecialCode::IsBadBegin(std::u16string_view strIn) {
    return !strIn.empty() && NamBadBegin.find(strIn[0]) != std::u16string_view::npos;
}

int32_t SpecialCode::GetQYCodeNum(std::u16string_view strIn) {
    int32_t n = 0;
    for (char16_t c : strIn)
        n += IsQYCode(c) ? 1 : 0;
    return n;
}

int32_t SpecialCode::GetSerialNumCodeNum(std::u16string_view strIn) {
    int32_t best = 0, run = 0, gap = 0;
    for (char16_t c : strIn) {
        if (IsNumCode(c)) {
            ++run;
            gap = 0;
        } else if (run > 0 && ++gap > NumSeiralSpace) {
            best = std::max(best, run);
            run = 0;
        }
    }
    // A run still open at the end of the text has not reached best yet.
    return std::max(best, run);
}

bool SpecialCode::IsHaveQyNum(std::u16string_view strIn) {
    std::u16string s;
    s.reserve(strIn.size());
    bool qy = false;
    for (char16_t c : strIn) {
        // Left in, six spaces would end a run; without them "Q12      34" becomes "Q1234" and its
        // run of 4 is enough.
        if (c == u' ') continue;
        s.push_back(c);
        qy = qy || IsQYCode(c);
    }
    return qy && GetSerialNumCodeNum(s) >= QyNumValue;
}

bool SpecialCode::IsProtectComOkBf(char16_t c) {
    return c == u'.' || c == 0x3001 || c == 0x3002 || IsCnCode(c);
}

bool SpecialCode::IsProtectComOkAf(char16_t c) {
    return c == u'/' || c == 0x3001 || c == 0x3002 || IsCnCode(c);
}

}  // namespace KVPublic::WordsCheck
