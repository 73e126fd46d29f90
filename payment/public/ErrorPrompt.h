#pragma once
// KVPublic::Purchasing::Public::ErrorPrompt: the process-wide registry of the prompt texts of payment result
// codes, a table a code type (TypedCode.h), so that codes of different channels never collide even when
// their numbers are equal. Made at the first GetInstance, which registers the texts of the server's order
// refusals (OrderError 95, 100, 101); each store binding registers its own codes' texts when it is made.
//
// Register(T, code, text) adds the text under the code when the code is of type T ("enumNum's Type is
// Invalid" otherwise) and the table of T does not hold it yet ("Register method not support modify"
// otherwise, the first text stays); Modify adds or replaces. Get logs "type=<full name of the code's type>"
// ("type=" for no code) and gives the text, or "" when none is registered. Lines go through the tagged
// logger "ErrorPrompt Obj". Main thread only.
#include <map>
#include <string>
#include <string_view>

#include "payment/public/LogUtil.h"
#include "payment/public/TypedCode.h"

namespace KVPublic::Purchasing::Public {

class ErrorPrompt {
public:
    static ErrorPrompt& GetInstance();

    void Register(CodeType type, TypedCode enumNum, std::string_view prompt);
    void Modify(CodeType type, TypedCode enumNum, std::string_view prompt);
    std::string Get(TypedCode enumNum) const;

private:
    ErrorPrompt();

    std::map<CodeType, std::map<int32_t, std::string>> Dict;
    LogUtil Logger{"ErrorPrompt Obj"};
};

}  // namespace KVPublic::Purchasing::Public
