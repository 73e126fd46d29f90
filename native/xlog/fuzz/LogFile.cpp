// Fuzz target: log files as the log service and xlogcat get them (damaged by a crash, a full disk or on the
// way). The reader decodes every input with and without the fuzzing key pair's private key (the seeds are
// files written with its public key): never a crash, problems in file order within the file, no fewer
// records with the key than without it, and a file decoded without a problem is whole by the writer's
// framing walk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>

#include "native/xlog/Crypto.h"
#include "native/xlog/Reader.h"

namespace {

// The fuzzing key pair's private half (its public half wrote the seeds): bytes 1 to 32.
xlog::Key PrivateKey() {
    xlog::Key key{};
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<uint8_t>(i + 1);
    return key;
}

void CheckProblems(const xlog::Decoded& d, size_t size) {
    uint64_t last = 0;
    for (const xlog::Problem& p : d.problems) {
        if (p.offset > size || p.offset < last) std::abort();
        last = p.offset;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const xlog::Key key = PrivateKey();
    const std::span<const uint8_t> file(data, size);
    const xlog::Decoded without = xlog::Decode(file, std::nullopt);
    const xlog::Decoded with = xlog::Decode(file, key);
    CheckProblems(without, size);
    CheckProblems(with, size);
    if (with.records.size() < without.records.size()) std::abort();

    const xlog::Framing framing = xlog::ScanFraming(size, [&](uint64_t offset, uint8_t* out, size_t count) {
        if (offset > size || count > size - offset) return false;
        std::memcpy(out, data + offset, count);
        return true;
    });
    if (framing.goodEnd > size) std::abort();
    if (with.Clean() && (!framing.headerOk || framing.goodEnd != size)) std::abort();
    return 0;
}
