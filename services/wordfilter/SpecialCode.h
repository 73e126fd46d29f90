#pragma once
// KVPublic::WordsCheck::SpecialCode: the character classes and constant lists of the word filter: the
// characters that stand for the QQ messaging service, the digits and digit look-alikes, the forbidden
// numbers, the Chinese range, the extra characters allowed in names, and the run counts of the name and chat
// checks. Every test is on one UTF-16 unit.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KVPublic::WordsCheck {

class SpecialCode {
public:
    static constexpr std::u16string_view QYCode = u"Qq扣ＱYy外歪丫企鹅";
    static constexpr std::u16string_view NumCode =
        u"0123456789ⅰⅱⅲⅳⅴⅵⅶⅷⅸⅹ⒈⒉⒊⒋⒌⒍⒎⒏⒐⒑⒒⒓⒔⒕⒖⒗⒘⒙⒚⒛⑴⑵⑶⑷⑸⑹⑺⑻⑼⑽⑾⑿⒀⒁⒂⒃⒄⒅⒆⒇①②③④⑤⑥⑦⑧⑨⑩㈠㈡㈢㈣㈤㈥㈦㈧"
        u"㈨ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩⅪⅫ一二三四五六七八九零壹贰叁肆伍陆柒捌玖▁▂━ㅡ一－¯￣＿_-―—ˉ❶❷❸❹❺❻❼❽❾❿li|"
        u"oOｏＯ○〇ъьбзэч";
    static constexpr std::u16string_view NamBadBegin = u"※＃";
    static constexpr int32_t QyNumValue = 4;
    static constexpr int32_t SENTENCE_SHIELD_SERIALNUM_COUNT = 6;
    static constexpr int32_t NumSeiralSpace = 5;
    static constexpr char16_t CnBegin = 0x4E00;
    static constexpr char16_t CnEnd = 0x9FBF;
    static constexpr std::u16string_view AcceptNameCode =
        u"０１２３４５６７８９ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊｋｌｍ"
        u"ｎｏｐｑｒｓｔｕｖｗｘｙｚ-_";

    // "89", "1989", "64", "5173", "8964", in this order.
    static const std::vector<std::u16string>& ListBadNum();
    // The chat checker's protected web domains: the setting "WordsProtectDomains" (names joined by ","), read
    // at each call; none when it is not set.
    static std::vector<std::u16string> ListProtectCom();

    static bool IsQYCode(char16_t c) { return QYCode.find(c) != std::u16string_view::npos; }
    static bool IsNumCode(char16_t c) { return NumCode.find(c) != std::u16string_view::npos; }
    static bool IsAcceptNameCode(char16_t c) { return AcceptNameCode.find(c) != std::u16string_view::npos; }
    static bool IsCnCode(char16_t c) { return c >= CnBegin && c <= CnEnd; }
    static bool IsEnCode(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
    static bool IsArabicNum(char16_t c) { return c >= u'0' && c <= u'9'; }
    // True for every unit from U+0020 up, not only for the space: never a test for "is a space".
    static bool IsSpace(char16_t c) { return c >= 0x20; }
    // Whether the text begins with one of NamBadBegin.
    static bool IsBadBegin(std::u16string_view strIn);

    // The count of QYCode units in the text.
    static int32_t GetQYCodeNum(std::u16string_view strIn);
    // The longest run of NumCode units, a run going on across at most NumSeiralSpace other units.
    static int32_t GetSerialNumCodeNum(std::u16string_view strIn);
    // Whether the text (normalised) holds a QQ number: a QYCode unit and a run of at least QyNumValue
    // look-alikes, spaces left out.
    static bool IsHaveQyNum(std::u16string_view strIn);

    // What may stand before and after a protected domain: ".", "、", "。" or a Chinese character before; "/",
    // "、", "。" or a Chinese character after.
    static bool IsProtectComOkBf(char16_t c);
    static bool IsProtectComOkAf(char16_t c);
};

}  // namespace KVPublic::WordsCheck
