#include "framework/package/AesFast.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/Errors.h"
#include "framework/package/AesTool.h"

namespace {

// Copies a tail and unmasks it in one pass: each 16-byte block is loaded, its first byte XORed with the mask
// byte, and stored. Large outputs are written with streaming stores, as memcpy does, so that they do not
// first read the destination into the cache.
void CopyUnmasked(const uint8_t* src, uint8_t* dst, size_t size, const uint8_t* mask, bool mayStream = true) {
    const size_t blocks = size / 16;
    size_t k = 0;
#if defined(__SSE2__)
    // The mask spread over one turn of 512 blocks: block k of a turn is XORed with table[k], which holds the
    // mask byte in its first lane and zeros elsewhere. The table stays in the first-level cache.
    alignas(16) uint8_t table[AesFast::MixLength * 16] = {};
    for (int j = 0; j < AesFast::MixLength; ++j)
        table[16 * j] = mask[j];
    const __m128i* t = reinterpret_cast<const __m128i*>(table);
    const bool stream = mayStream && size >= (size_t{4} << 20) && reinterpret_cast<uintptr_t>(dst) % 16 == 0;
    size_t b = 0;
    while (b < blocks) {
        const size_t run = std::min(blocks - b, static_cast<size_t>(AesFast::MixLength) - k);
        const __m128i* sv = reinterpret_cast<const __m128i*>(src + 16 * b);
        __m128i* dv = reinterpret_cast<__m128i*>(dst + 16 * b);
        if (stream) {
            for (size_t i = 0; i < run; ++i)
                _mm_stream_si128(dv + i, _mm_xor_si128(_mm_loadu_si128(sv + i), _mm_load_si128(t + k + i)));
        } else {
            for (size_t i = 0; i < run; ++i)
                _mm_storeu_si128(dv + i, _mm_xor_si128(_mm_loadu_si128(sv + i), _mm_load_si128(t + k + i)));
        }
        b += run;
        k = (k + run) % static_cast<size_t>(AesFast::MixLength);
    }
    if (stream) _mm_sfence();
#else
    for (size_t b = 0; b < blocks; ++b) {
        std::memcpy(dst + 16 * b, src + 16 * b, 16);
        dst[16 * b] ^= mask[k];
        if (++k == static_cast<size_t>(AesFast::MixLength)) k = 0;
    }
#endif
    const size_t rest = size - 16 * blocks;
    if (rest) {
        std::memcpy(dst + 16 * blocks, src + 16 * blocks, rest);
        dst[16 * blocks] ^= mask[k];
    }
}

}  // namespace

engine::Bytes AesFast::MakeMixSrc(engine::ByteView bytes) {
    engine::Bytes out(bytes.size() / 2);
    for (size_t j = 0; j < out.size(); ++j)
        out[j] = bytes[2 * j];
    return out;
}

void AesFast::Unmask(std::span<uint8_t> data, size_t first, size_t index, const uint8_t* mask) {
    for (size_t i = first; i < data.size(); i += mixSpace) {
        data[i] ^= mask[index];
        if (++index == static_cast<size_t>(MixLength)) index = 0;
    }
}

void AesFast::DecryptHead(engine::ByteView head, std::string_view key, uint8_t out[EcptSize]) {
    if (head.size() != static_cast<size_t>(EcptedSize))
        throw engine::FormatError("encrypted package head must be 1040 bytes, not " +
                                  std::to_string(head.size()));
    uint8_t block[EcptedSize];
    std::memcpy(block, head.data(), EcptedSize);
    AesTool::InitRdel(key).DecryptInPlace(block);
    // The head is exactly 1024 bytes, so its padding is one whole block of 16 bytes of 16.
    for (int i = EcptSize; i < EcptedSize; ++i)
        if (block[i] != 16)
            throw engine::FormatError("AES cipher text has bad padding (a wrong key or damaged data)");
    std::memcpy(out, block, EcptSize);
}

engine::Bytes AesFast::Encrypt(engine::ByteView plain, std::string_view key, bool fast) {
    const size_t n = plain.size();
    if (n <= static_cast<size_t>(EcptSize) || !fast) return AesTool::Encrypt(plain, key);
    engine::Bytes out(n + plusSize);
    engine::Bytes head = AesTool::Encrypt(plain.first(EcptSize), key);
    std::memcpy(out.data(), head.data(), EcptedSize);
    const engine::Bytes mask = MakeMixSrc(plain.first(EcptSize));
    CopyUnmasked(plain.data() + EcptSize, out.data() + EcptedSize, n - EcptSize, mask.data());
    return out;
}

void AesFast::DecryptInto(engine::ByteView file, std::string_view key, std::span<uint8_t> out) {
    const size_t m = file.size();
    if (m <= static_cast<size_t>(EcptedSize))
        throw engine::ArgumentError("DecryptInto takes fast files only");
    if (out.size() != m - plusSize)
        throw engine::ArgumentError("DecryptInto needs an output of the plain length");
    DecryptHead(file.first(EcptedSize), key, out.data());
    uint8_t mask[MixLength];
    for (int j = 0; j < MixLength; ++j)
        mask[j] = out[2 * j];
    CopyUnmasked(file.data() + EcptedSize, out.data() + EcptSize, m - EcptedSize, mask);
}

engine::Bytes AesFast::Decrypt(engine::ByteView file, std::string_view key, bool fast) {
    if (file.size() <= static_cast<size_t>(EcptedSize) || !fast) return AesTool::Decrypt(file, key);
    // Made as a copy of the file's bytes from 16 on (no zeroing pass); the head is then decrypted over its
    // first 1024 bytes and the tail unmasked where it stands.
    engine::Bytes out(file.begin() + plusSize, file.end());
    DecryptHead(file.first(EcptedSize), key, out.data());
    uint8_t mask[MixLength];
    for (int j = 0; j < MixLength; ++j)
        mask[j] = out[2 * j];
    CopyUnmasked(out.data() + EcptSize, out.data() + EcptSize, out.size() - EcptSize, mask, false);
    return out;
}

std::span<uint8_t> AesFast::DecryptInPlace(std::span<uint8_t> file, std::string_view key, bool fast) {
    const size_t m = file.size();
    if (m <= static_cast<size_t>(EcptedSize) || !fast) {
        if (m == 0) throw engine::FormatError("encrypted package too short: 0 bytes");
        if (m % 16 != 0)
            throw engine::FormatError("cipher text of " + std::to_string(m) +
                                      " bytes is not a whole number of 16-byte blocks");
        AesTool::InitRdel(key).DecryptInPlace(file);
        const uint8_t pad = file[m - 1];
        bool ok = pad >= 1 && pad <= 16;
        for (size_t i = m - (ok ? pad : 0); ok && i < m; ++i)
            ok = file[i] == pad;
        if (!ok) throw engine::FormatError("AES cipher text has bad padding (a wrong key or damaged data)");
        return file.first(m - pad);
    }
    uint8_t head[EcptSize];
    DecryptHead(file.first(EcptedSize), key, head);
    std::memcpy(file.data() + plusSize, head, EcptSize);
    std::span<uint8_t> plain = file.subspan(plusSize);
    uint8_t mask[MixLength];
    for (int j = 0; j < MixLength; ++j)
        mask[j] = head[2 * j];
    Unmask(plain, EcptSize, 0, mask);
    return plain;
}
