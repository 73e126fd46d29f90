// Any text as an access-gateway answer, through both record readers: they never throw and refuse with a
// reason; the same bytes as texts of a connect report always write JSON that parses back to those texts with
// ill-formed UTF-8 replaced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Bytes.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "net/kgw/KgwJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    using KVPublic::KGW::KgwJson;
    std::string why;
    if (!KgwJson::ReadTokenInfo(text, &why) && why.empty()) std::abort();
    why.clear();
    if (!KgwJson::ReadDelayInfo(text, &why) && why.empty()) std::abort();

    KVPublic::KGW::KgwResultInfo report;
    report.cid = std::string(text);
    report.token = std::string(text.substr(0, size / 2));
    report.server = {{{std::string(text)}}};
    auto back = engine::json::TryParse(KgwJson::Write(report));
    if (!back) std::abort();
    if ((*back)["cid"] != engine::text::ToValidUtf8(engine::AsBytes(text))) std::abort();
    return 0;
}
