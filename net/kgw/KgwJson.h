#pragma once
// KVPublic::KGW::KgwJson: the JSON texts of the access-gateway records. Writing: an object per record,
// members in declared order, compact, "/" not escaped, every text with its ill-formed UTF-8 replaced by
// U+FFFD (never throws). Reading is strict and never throws: the text must be a JSON object nested at most
// kMaxDepth deep; members match by name and an absent member keeps its default (lists stay absent); a text
// member takes a text, a JSON integer as its decimal text, or null as absent; an int32 member only a JSON
// integer within int32; a list member only an array of its element kind. Anything else makes the record
// unreadable: nullopt, with the reason in *error.
#include <optional>
#include <string>
#include <string_view>

#include "net/kgw/KgwDelayInfoForJson.h"
#include "net/kgw/KgwParam.h"
#include "net/kgw/KgwResultInfo.h"
#include "net/kgw/TokenInfoForJson.h"

namespace KVPublic::KGW {

class KgwJson {
public:
    static constexpr int kMaxDepth = 64;

    static std::string Write(const KgwParam& param);
    static std::string Write(const KgwResultInfo& result);

    static std::optional<TokenInfoForJson> ReadTokenInfo(std::string_view text, std::string* error = nullptr);
    static std::optional<KgwDelayInfoForJson> ReadDelayInfo(std::string_view text,
                                                            std::string* error = nullptr);
};

}  // namespace KVPublic::KGW
