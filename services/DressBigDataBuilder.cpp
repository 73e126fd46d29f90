/*
 * Puts a stored outfit prefix before each key and passes the pair to AddPairData; the prefix holds
 * until SetDressTempKey is called again.
 */
#include "services/DressBigDataBuilder.h"

namespace KVPublic::GamePlatform {

void DressBigDataBuilder::SetDressTempKey(int index) {
    tempKey = "dress" + std::to_string(index) + "_";
}

void DressBigDataBuilder::AddDressPairData(std::string_view key, std::string_view value) {
    AddPairData(tempKey + std::string(key), value);
}

// With tempKey "dress2_", index 1 and key "id", the key is "dress2_skill1_id".
void DressBigDataBuilder::AddSkillCastPairData(int index, std::string_view key, std::string_view value) {
    AddPairData(tempKey + "skill" + std::to_string(index) + "_" + std::string(key), value);
}

}  // namespace KVPublic::GamePlatform
