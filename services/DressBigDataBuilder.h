#pragma once
// KVPublic::GamePlatform::DressBigDataBuilder: a record builder whose pairs carry an outfit prefix
// ("dress<i>_") and, for skill casts, "skill<j>_" after it. Nothing in the host makes one yet.
#include <string>
#include <string_view>

#include "services/BigDataBuilder.h"

namespace KVPublic::GamePlatform {

class DressBigDataBuilder : public BigDataBuilder {
public:
    // tempKey = "dress" + index + "_".
    void SetDressTempKey(int index);
    // The pair (tempKey + key, value).
    void AddDressPairData(std::string_view key, std::string_view value);
    // The pair (tempKey + "skill" + index + "_" + key, value).
    void AddSkillCastPairData(int index, std::string_view key, std::string_view value);

    std::string tempKey;
};

}  // namespace KVPublic::GamePlatform
