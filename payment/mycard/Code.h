#pragma once
// KVPublic::Purchasing::MyCard::Code: the result codes of the MyCard channel, handed to the purchase
// callback as codes of CodeType::MyCardCode. Only Succeed means paid.
#include <cstdint>

#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::MyCard {

enum class Code : int32_t { Succeed = 1, Failed = 2, Cancel = 3 };

inline TypedCode ToTypedCode(Code code) {
    return {CodeType::MyCardCode, static_cast<int32_t>(code)};
}

}  // namespace KVPublic::Purchasing::MyCard
