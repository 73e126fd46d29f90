#pragma once
// The JSON records of the Java MyCard activity (docs/formats.md, "MyCard payment messages and kept
// receipts"). SDKResult is the "PayCompleted" text of a finished payment; the whole text is the receipt, and
// only ReturnCode, PayResult and ReturnMsg are examined. Every value is text: a member of another kind (the
// number 1 for "1") counts as missing, so the fields are kept as read and Text() gives their text.
// GetAuthCodeResult is declared for the Java side's other answer; nothing creates or reads it.
#include <optional>
#include <string>
#include <tuple>

#include "engine/text/Json.h"

namespace KVPublic::Purchasing::MyCard {

struct SDKResult {
    engine::Json ReturnCode, ReturnMsg, PayResult, FacTradeSeq, PaymentType, Amount, Currency, MyCardTradeNo,
        MyCardType, PromoCode, SerialId;

    static auto Fields() {
        using engine::json::Field;
        return std::tuple{
            Field("ReturnCode", &SDKResult::ReturnCode),   Field("ReturnMsg", &SDKResult::ReturnMsg),
            Field("PayResult", &SDKResult::PayResult),     Field("FacTradeSeq", &SDKResult::FacTradeSeq),
            Field("PaymentType", &SDKResult::PaymentType), Field("Amount", &SDKResult::Amount),
            Field("Currency", &SDKResult::Currency),       Field("MyCardTradeNo", &SDKResult::MyCardTradeNo),
            Field("MyCardType", &SDKResult::MyCardType),   Field("PromoCode", &SDKResult::PromoCode),
            Field("SerialId", &SDKResult::SerialId)};
    }

    // The value's text; none when it is missing or not text.
    static std::optional<std::string> Text(const engine::Json& value) {
        if (!value.is_string()) return std::nullopt;
        return value.get<std::string>();
    }
    // Paid: ReturnCode "1" and PayResult "3", exactly.
    bool Paid() const { return Text(ReturnCode) == "1" && Text(PayResult) == "3"; }
};

struct GetAuthCodeResult {
    std::string ReturnCode, ReturnMsg, AuthCode, TradeSeq;

    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("ReturnCode", &GetAuthCodeResult::ReturnCode),
                          Field("ReturnMsg", &GetAuthCodeResult::ReturnMsg),
                          Field("AuthCode", &GetAuthCodeResult::AuthCode),
                          Field("TradeSeq", &GetAuthCodeResult::TradeSeq)};
    }
};

}  // namespace KVPublic::Purchasing::MyCard
