#pragma once
// KVPublic::Purchasing::SzfPay::Code: the prepaid-card channel's result codes (32-bit): the card payment
// service's own codes as its web interface passes them on (Succeed 200: the service has taken the order), and
// the channel's failures of reading the answer (10000-10002) and of the request (100003). A service code
// without a name stays a plain number of this type. RegisterErrorPrompt.h registers the texts.
#include <cstdint>

#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::SzfPay {

enum class Code : int32_t {
    Succeed = 200,
    Error_101 = 101,
    Error_102 = 102,
    Error_103 = 103,
    Error_104 = 104,
    Error_105 = 105,
    Error_106 = 106,
    Error_107 = 107,
    Error_109 = 109,
    Error_201 = 201,
    Error_501 = 501,
    Error_502 = 502,
    Error_902 = 902,
    Error_903 = 903,
    Error_904 = 904,
    Error_905 = 905,
    Error_906 = 906,
    Error_907 = 907,
    Error_908 = 908,
    Error_910 = 910,
    Error_911 = 911,
    Error_912 = 912,
    Error_913 = 913,
    Error_914 = 914,
    Error_915 = 915,
    Error_916 = 916,
    Error_917 = 917,
    Error_0 = 0,
    Error_JsonParse = 10000,   // the answer is not readable JSON
    Error_Parse = 10001,       // the answer's msg is not a number
    Error_ResultCode = 10002,  // the web interface refused the request (code not 0)
    Error_HttpError = 100003,  // network or HTTP failure, a time-out
};

// The code with its enumeration, as the payment's consumers take it; any number of the service.
inline TypedCode Typed(Code code) {
    return {CodeType::SzfPayCode, static_cast<int32_t>(code)};
}
inline TypedCode Typed(int32_t serviceCode) {
    return {CodeType::SzfPayCode, serviceCode};
}

}  // namespace KVPublic::Purchasing::SzfPay
