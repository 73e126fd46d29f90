#pragma once
// AesFast: the encrypted package format of the Lua bundles (docs/formats.md, "Encrypted packages"). Content
// of up to 1024 bytes (or any content with fast mode off) is AES-ECB-PKCS#7 whole. Longer content in fast
// mode keeps its first 1024 bytes encrypted into 1040 and the rest in clear, except that every 16th byte of
// it is XORed with the mask M (M[j] = P[2j] of the plain head, 512 bytes, repeating). The file has no header;
// its length decides: up to 1040 bytes whole, longer fast.
//
// Errors: an empty file or a whole-mode file that is not a whole number of blocks is an engine::FormatError
// ("encrypted package too short", "... not a whole number of ..."), as is a head that does not decrypt to
// exactly 1024 bytes with a full padding block (a wrong key, a damaged head, or a file not written in fast
// mode). Damage to the tail is not detected.
#include <cstddef>
#include <span>
#include <string_view>

#include "engine/Bytes.h"

class AesFast {
public:
    static constexpr int EcptSize = 1024;
    static constexpr int EcptedSize = 1040;
    static constexpr int plusSize = 16;
    static constexpr int mixSpace = 16;
    static constexpr int MixLength = 512;

    static engine::Bytes Encrypt(engine::ByteView plain, std::string_view key, bool fast = true);
    static engine::Bytes Decrypt(engine::ByteView file, std::string_view key, bool fast = true);
    // Fast-mode decryption of a file longer than 1040 bytes into out, which must be file.size() - 16 bytes:
    // one pass over the tail, no allocation.
    static void DecryptInto(engine::ByteView file, std::string_view key, std::span<uint8_t> out);
    // Decryption in the file's own buffer; returns the plain bytes inside it (for a fast file bytes 16 to the
    // end: the head is decrypted into bytes 16..1039 and only every 16th tail byte is touched).
    static std::span<uint8_t> DecryptInPlace(std::span<uint8_t> file, std::string_view key, bool fast = true);
    // The bytes at even positions: half the length.
    static engine::Bytes MakeMixSrc(engine::ByteView bytes);

    // The plain head of a fast file (its first 1040 bytes), checked to be exactly 1024 bytes: FormatError
    // else.
    static void DecryptHead(engine::ByteView head1040, std::string_view key, uint8_t out[EcptSize]);
    // XORs every 16th byte of data, starting at `first`, with the mask from mask index `index` on.
    static void Unmask(std::span<uint8_t> data, size_t first, size_t index, const uint8_t* mask);
};
