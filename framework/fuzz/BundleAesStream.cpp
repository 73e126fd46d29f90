// Fuzz target: the encrypted package format (Lua bundles and their list, encrypted packages), through the
// decrypting stream and the whole-file decryptions. The first byte's low bit picks the input's role: the file
// itself (damaged, truncated, foreign), or plain content that is encrypted first. The other bits and the next
// eight bytes drive the stream's reads and seeks. The stream, AesFast::Decrypt, DecryptInPlace and
// DecryptInto agree on every file (all refuse it with a FormatError, or all give the same bytes), and what
// the stream reads at any position is the plain content there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Errors.h"
#include "engine/io/Stream.h"
#include "framework/package/AesFast.h"
#include "framework/package/BundleAesStream.h"

namespace {

constexpr const char* kKey = "fuzzing key, not the shipped one";

std::optional<engine::Bytes> Whole(const engine::Bytes& file) {
    try {
        return AesFast::Decrypt(file, kKey);
    } catch (const engine::FormatError&) {
        return std::nullopt;
    }
}

void CheckInPlace(const engine::Bytes& file, const std::optional<engine::Bytes>& plain) {
    engine::Bytes copy = file;
    try {
        std::span<uint8_t> view = AesFast::DecryptInPlace(copy, kKey);
        if (!plain || !std::equal(view.begin(), view.end(), plain->begin(), plain->end())) std::abort();
    } catch (const engine::FormatError&) {
        if (plain) std::abort();
    }
    if (file.size() <= AesFast::EcptedSize) return;
    engine::Bytes out(file.size() - AesFast::plusSize);
    try {
        AesFast::DecryptInto(file, kKey, out);
        if (!plain || out != *plain) std::abort();
    } catch (const engine::FormatError&) {
        if (plain) std::abort();
    }
}

// Reads and seeks driven by the operation bytes, each read compared with the plain content.
void CheckStream(BundleAesStream& stream, const engine::Bytes& plain, const uint8_t* ops, size_t count) {
    const int64_t length = static_cast<int64_t>(plain.size());
    if (stream.Length() != length) std::abort();
    auto readAndCompare = [&](size_t want) {
        const int64_t at = stream.Position();
        std::vector<uint8_t> buffer(want);
        const size_t got = stream.Read(buffer);
        const size_t expect = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(want), length - at));
        if (got != expect || !std::equal(buffer.begin(), buffer.begin() + got, plain.begin() + at))
            std::abort();
        if (stream.Position() != at + static_cast<int64_t>(got)) std::abort();
    };
    for (size_t i = 0; i < count; ++i) {
        const uint8_t op = ops[i];
        if (op & 1) {
            const int64_t offset = (static_cast<int64_t>(op) * 37) % (length + 1);
            const int64_t to =
                stream.Seek(op & 2 ? offset - length : offset,
                            op & 2 ? engine::Stream::Origin::End : engine::Stream::Origin::Begin);
            if (to != stream.Position() || to < 0 || to > length) std::abort();
        } else {
            readAndCompare(static_cast<size_t>(op) * 11 + 1);
        }
    }
    stream.Seek(0, engine::Stream::Origin::Begin);
    while (stream.Position() < length)
        readAndCompare(1000);
    std::vector<uint8_t> rest(16);
    if (stream.Read(rest) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool plainInput = data[0] & 1;
    const engine::Bytes input(data + 1, data + size);
    const engine::Bytes file = plainInput ? AesFast::Encrypt(input, kKey) : input;
    const std::optional<engine::Bytes> plain = plainInput ? std::optional<engine::Bytes>(input) : Whole(file);
    if (plainInput && Whole(file) != plain) std::abort();
    CheckInPlace(file, plain);

    std::unique_ptr<BundleAesStream> stream;
    try {
        stream = std::make_unique<BundleAesStream>(std::make_unique<engine::MemoryReadStream>(file), kKey);
    } catch (const engine::FormatError&) {
        if (plain) std::abort();
        return 0;
    }
    if (!plain) std::abort();  // the stream took a file the whole-file decryption refuses
    CheckStream(*stream, *plain, data + 1, std::min<size_t>(size - 1, 8));
    return 0;
}
