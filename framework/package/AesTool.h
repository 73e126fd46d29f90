#pragma once
// AesTool: the AES primitive of the encrypted package format: AES-ECB with PKCS#7 padding under a key shaped
// from a key text (FmtPassword: right-padded with 'D' to 32 characters, or cut to the first 32; the UTF-8
// bytes of that are the key, so AES-256 for ASCII key texts). The key schedule is made again only when the
// key text changes; each thread keeps its own cipher, so the calls are safe from any thread.
//
// Errors: a key text whose UTF-8 form is not 32 bytes is the cipher's engine::ArgumentError; an empty or
// not-whole-block cipher text and bad padding (a wrong key, as a rule) are engine::FormatError.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Bytes.h"
#include "engine/crypto/Crypto.h"

class AesTool {
public:
    static constexpr int AESKeyLength = 32;
    static constexpr char AESFillChar = 'D';

    static engine::Bytes Encrypt(engine::ByteView bytes, std::string_view key);
    static engine::Bytes Decrypt(engine::ByteView bytes, std::string_view key);
    // Counted in UTF-16 code units, as the package tools always did.
    static std::string FmtPassword(std::string_view key);
    // The calling thread's cipher, made for the key text when it is not the last one used.
    static engine::crypto::Cipher& InitRdel(std::string_view key);
    // Drops the calling thread's cipher.
    static void Clear();

    // Key schedules made so far in the process (a key text used again costs none).
    static uint64_t KeySchedules();
};
