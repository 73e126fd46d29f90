#pragma once
// KVPublic::WordsCheck::IChatCheck: the chat checker as its callers see it. strOutProtect names positions the
// caller keeps out of the masking ("begin,end|begin,end"; docs/formats.md, "Protected range text").
#include <string>
#include <string_view>

namespace KVPublic::WordsCheck {

class IChatCheck {
public:
    virtual ~IChatCheck() = default;
    virtual void InitChannel(bool bLangShield, const std::string& strWhiteProtectName) = 0;
    virtual std::u16string ShieldWord(std::u16string_view strIn, std::u16string_view strOutProtect) const = 0;
    virtual bool IsSentenceShield(std::u16string_view strIn, bool bSerialNum,
                                  std::u16string_view strOutProtect) const = 0;
    virtual bool IsShield(std::u16string_view strIn, bool bSerialNum,
                          std::u16string_view strOutProtect) const = 0;
};

}  // namespace KVPublic::WordsCheck
