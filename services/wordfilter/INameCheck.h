#pragma once
// KVPublic::WordsCheck::INameCheck: the name checker as its callers see it, with NAME_ERROR, the result of a
// full check (NONE when the name is accepted).
#include <cstdint>
#include <string>
#include <string_view>

namespace KVPublic::WordsCheck {

enum class NAME_ERROR : int32_t {
    NONE = 0,
    LENGTH_INVALID = 1,
    NEED_EN_OR_CN_CODE = 2,
    HANVE_INVLALID_CODE = 3,
    INVALID_BEIGIN = 4,
};

class INameCheck {
public:
    virtual ~INameCheck() = default;
    virtual void Init(const std::string& strWhiteProtectName) = 0;
    virtual bool IsNameValid(std::u16string_view strIn) const = 0;
    virtual NAME_ERROR NormaNameCheck(std::u16string_view strIn) const = 0;
};

}  // namespace KVPublic::WordsCheck
