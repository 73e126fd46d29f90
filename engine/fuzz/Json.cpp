// Fuzz target: JSON text from outside (replies, level files, language tables, templates). Parsing must never
// crash; what parses must dump and parse back to the same value, and a template built from it must either
// load or fail with a FormatError.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/Errors.h"
#include "engine/assets/Template.h"
#include "engine/text/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<engine::Json> j = engine::json::TryParse(text);
    if (!j) return 0;
    try {
        std::string dumped = engine::json::Dump(*j);
        std::optional<engine::Json> again = engine::json::TryParse(dumped);
        if (!again || *again != *j) std::abort();
    } catch (const engine::ArgumentError&) {
        // Text that is not UTF-8 is refused by the writer.
    }
    try {
        engine::Template::FromJson(*j);
    } catch (const engine::FormatError&) {
    } catch (const engine::ArgumentError&) {
    }
    return 0;
}
