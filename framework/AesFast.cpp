/*
 * Encrypts and decrypts packages in two forms. In the fast form only the first 1024 plain bytes go
 * through AES, which pads them to 1040, and one byte in 16 of the rest is XORed with a mask taken
 * from that plain head. The head must therefore be decrypted before the tail can be unmasked. Data
 * too short to have a tail, or a call with fast off, goes whole through AesTool. Nothing in the
 * data marks the form, so both sides must pass the same fast flag.
 */
#include "framework/AesFast.h"

#include <algorithm>
#include <cstring>

#include "engine/Errors.h"
#include "framework/AesTool.h"

namespace {

// Copies a tail and unmasks it in pieces small enough to stay in the first-level cache between the two steps.
void CopyUnmasked(const uint8_t* src, uint8_t* dst, size_t size, const uint8_t* mask) {
    constexpr size_t kPiece = 512 * 16;  // one whole turn of the mask
    for (size_t at = 0; at < size; at += kPiece) {
        size_t n = std::min(kPiece, size - at);
        std::memcpy(dst + at, src + at, n);
        uint8_t* d = dst + at;
        // The mask index can restart at 0 in each piece because a full piece of 8192 bytes uses
        // the 512 mask bytes exactly once: tail offset 8192 takes mask[0] again. A piece size that
        // is not a whole turn would put the mask out of step.
        for (size_t i = 0, k = 0; i < n; i += 16, ++k) d[i] ^= mask[k];
    }
}

}  // namespace

// Takes the bytes at even offsets, so a 1024-byte head gives 512 mask bytes. An odd last byte is
// left out: 5 bytes give those at 0 and 2.
engine::Bytes AesFast::MakeMixSrc(engine::ByteView bytes) {
    engine::Bytes out(bytes.size() / 2);
    for (size_t j = 0; j < out.size(); ++j) out[j] = bytes[2 * j];
    return out;
}

// XOR is its own inverse, so the same pass masks and unmasks. The caller must pass an index below
// MixLength that belongs to the byte at first, since the two advance together from there.
void AesFast::Unmask(std::span<uint8_t> data, size_t first, size_t index, const uint8_t* mask) {
    for (size_t i = first; i < data.size(); i += mixSpace) {
        data[i] ^= mask[index];
        if (++index == static_cast<size_t>(MixLength)) index = 0;
    }
}

void AesFast::DecryptHead(engine::ByteView head, std::string_view key, uint8_t out[EcptSize]) {
    if (head.size() != static_cast<size_t>(EcptedSize))
        throw engine::FormatError("encrypted package head must be 1040 bytes, not " + std::to_string(head.size()));
    // Decrypting in a scratch block leaves the input untouched, and out is written only once the
    // padding has passed.
    uint8_t block[EcptedSize];
    std::memcpy(block, head.data(), EcptedSize);
    AesTool::InitRdel(key).DecryptInPlace(block);
    // The head is exactly 1024 bytes, so its padding is one whole block of 16 bytes of 16.
    for (int i = EcptSize; i < EcptedSize; ++i)
        if (block[i] != 16) throw engine::FormatError("AES cipher text has bad padding (a wrong key or damaged data)");
    std::memcpy(out, block, EcptSize);
}

engine::Bytes AesFast::Encrypt(engine::ByteView plain, std::string_view key, bool fast) {
    const size_t n = plain.size();
    // The limit matches the 1040 in Decrypt: 1024 plain bytes become 1040 through AES alone, while
    // 1025 become 1041, the shortest fast file.
    if (n <= static_cast<size_t>(EcptSize) || !fast) return AesTool::Encrypt(plain, key);
    engine::Bytes out(n + plusSize);
    engine::Bytes head = AesTool::Encrypt(plain.first(EcptSize), key);
    std::memcpy(out.data(), head.data(), EcptedSize);
    const engine::Bytes mask = MakeMixSrc(plain.first(EcptSize));
    CopyUnmasked(plain.data() + EcptSize, out.data() + EcptedSize, n - EcptSize, mask.data());
    return out;
}

// The two buffers must not overlap, because the tail is copied with memcpy. The mask comes from
// out, so the head has to be decrypted there first.
void AesFast::DecryptInto(engine::ByteView file, std::string_view key, std::span<uint8_t> out) {
    const size_t m = file.size();
    if (m <= static_cast<size_t>(EcptedSize)) throw engine::ArgumentError("DecryptInto takes fast files only");
    if (out.size() != m - plusSize) throw engine::ArgumentError("DecryptInto needs an output of the plain length");
    DecryptHead(file.first(EcptedSize), key, out.data());
    uint8_t mask[MixLength];
    for (int j = 0; j < MixLength; ++j) mask[j] = out[2 * j];
    CopyUnmasked(file.data() + EcptedSize, out.data() + EcptSize, m - EcptedSize, mask);
}

engine::Bytes AesFast::Decrypt(engine::ByteView file, std::string_view key, bool fast) {
    if (file.size() <= static_cast<size_t>(EcptedSize) || !fast) return AesTool::Decrypt(file, key);
    // Filled completely below; the zeroing pass of a plain vector is the only extra cost of this form.
    engine::Bytes out(file.size() - plusSize);
    DecryptInto(file, key, out);
    return out;
}

// The result is a view into the caller's buffer and lives no longer than it. In the fast form it
// starts 16 bytes in, otherwise at the front with the padding cut off.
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
        // Here m is at least 16, so stepping back by a valid pad stays inside the buffer. With m =
        // 32 and pad = 5, bytes 27 to 31 must all be 5 and 27 bytes are returned.
        for (size_t i = m - (ok ? pad : 0); ok && i < m; ++i) ok = file[i] == pad;
        if (!ok) throw engine::FormatError("AES cipher text has bad padding (a wrong key or damaged data)");
        return file.first(m - pad);
    }
    uint8_t head[EcptSize];
    DecryptHead(file.first(EcptedSize), key, head);
    // Placed 16 bytes in, the 1024 plain bytes end at 1040, right where the tail begins, so the
    // tail never has to move.
    std::memcpy(file.data() + plusSize, head, EcptSize);
    std::span<uint8_t> plain = file.subspan(plusSize);
    uint8_t mask[MixLength];
    for (int j = 0; j < MixLength; ++j) mask[j] = head[2 * j];
    Unmask(plain, EcptSize, 0, mask);
    return plain;
}
