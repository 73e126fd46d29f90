// Fuzz target: archive bytes from outside (downloaded packages, bundle files). Opening and reading every
// entry must never crash; a damaged archive is an engine error.
#include <cstdint>
#include <vector>

#include "engine/Errors.h"
#include "engine/io/Zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto reader = engine::zip::Reader::FromBytes(std::vector<uint8_t>(data, data + size));
        for (size_t i = 0; i < reader.Count(); ++i) {
            try {
                (void)reader.ReadAll(i);
            } catch (const engine::Error&) {
            }
        }
    } catch (const engine::Error&) {
    }
    return 0;
}
