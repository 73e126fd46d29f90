#pragma once
// A payment result code together with the enumeration it belongs to: the Google Play and Apple result codes,
// the MyCard and the channels' codes, the server's order refusals (OrderError), the purchase manager's own
// codes, the broker's failures and the plain integers some bindings pass on. Codes of two enumerations never
// mix: a consumer tests the type first, then the value (the value 95 of OrderError is not the 95 of another
// type). CodeType::None is "no code at all".
#include <cstdint>
#include <string_view>

namespace KVPublic::Purchasing {

enum class CodeType : uint8_t {
    None,
    IAPErrorCode,
    OrderError,
    GoogleResultCode,
    AppleResultCode,
    MyCardCode,
    WxPayCode,
    SzfPayCode,
    BigPayCode,
    BrokerError,
    PlainInt,
};

// The full name of the enumeration, as the prompt registry logs it ("KVPublic.Purchasing.Public.OrderError");
// "" for None.
std::string_view TypeName(CodeType type);

struct TypedCode {
    CodeType type = CodeType::None;
    int32_t value = 0;

    bool Is(CodeType t, int32_t v) const { return type == t && value == v; }
    bool operator==(const TypedCode&) const = default;
};

}  // namespace KVPublic::Purchasing
