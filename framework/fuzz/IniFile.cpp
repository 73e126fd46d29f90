// Fuzz target: INI files from outside (update manifests and patch lists from the update server, the keychain
// backup in shared storage), read as the framework reads a file: decoded by its byte-order mark, then parsed.
// The decoded text is always UTF-8; a document that was read either writes (and then reads back to the same
// document) or is refused by the writer with an ArgumentError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/io/Stream.h"
#include "engine/text/Text.h"
#include "framework/sdk/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::ByteView bytes(data, size);
    for (engine::text::Bom bom : {engine::text::Bom::Skip, engine::text::Bom::Keep})
        if (!engine::text::IsValidUtf8(engine::text::DecodeText(bytes, bom))) std::abort();

    KVPublic::IniFile ini;
    ini.SaveEmptySections = true;
    engine::MemoryReadStream stream(std::vector<uint8_t>(data, data + size));
    ini.Load(stream);

    std::string written;
    try {
        written = ini.GetContents();
    } catch (const engine::ArgumentError&) {
        return 0;
    }
    KVPublic::IniFile again;
    again.SaveEmptySections = true;
    again.LoadText(written);
    if (again.GetContents() != written || again.Count() != ini.Count()) std::abort();
    return 0;
}
