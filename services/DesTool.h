#pragma once
// The DES utilities of the platform services: DES in ECB mode with PKCS#7 padding over whole buffers, the key
// being the UTF-8 bytes of the key text cut to its first 8 characters (UTF-16 code units).
//
// KVPublic::GamePlatform::DesTool keeps one cipher keyed with the last key it was given, so a run of records
// under one key (the analytics envelope) schedules the key once, and renders text results as lower-case
// hexadecimal. ::DesTool makes a new cipher per call and returns bytes (the customer-service link renders
// them itself). Both sit on engine::crypto's DES; KVPublic::Cryptography::Des is the ASCII-text flavour.
//
// A key whose UTF-8 form is not 8 bytes after the cut (a shorter key, any character outside ASCII) fails with
// engine::ArgumentError and is never cached: every call with it fails, and the cipher stays keyed as before.
// Decrypting a length that is not whole blocks, or with bad padding, is an engine::FormatError. Keys appear
// in no error text. An instance is used from one thread (the main thread); its owner keeps it.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Bytes.h"
#include "engine/crypto/Crypto.h"

namespace KVPublic::GamePlatform {

// The key text cut to its first 8 characters when longer, as UTF-8 (a cut through a surrogate pair leaves a
// replacement character, which the length check then refuses).
std::string CutDesKey(std::string_view sKey);

class DesTool {
public:
    // The lower-case hexadecimal of the encrypted UTF-8 bytes of strIn.
    std::string Encrypt(std::string_view strIn, std::string_view sKey);
    engine::Bytes Encrypt(engine::ByteView array, std::string_view sKey);
    engine::Bytes Decrypt(engine::ByteView array, std::string_view sKey);

    // Two lower-case hexadecimal digits per byte; "" for no bytes.
    static std::string Byte2Hex(engine::ByteView values);

    // Keys the cached cipher with strkey (already cut) unless it holds that key already. A refused key leaves
    // the cipher and the remembered key as they were.
    void InitDesPrd(std::string_view strkey);
    // Forgets the key and the cipher's key schedules.
    void ClearKeyRlate();
    // Forgets everything (the same as ClearKeyRlate here: the cipher object is the key schedule).
    void Clear();

    // The key the cipher is keyed with, "" when none.
    const std::string& LastKey() const { return m_lastKey; }

private:
    std::string m_lastKey;
    std::optional<engine::crypto::Cipher> m_desPrd;
};

}  // namespace KVPublic::GamePlatform

// The per-call form: a new cipher for every call, nothing kept.
class DesTool {
public:
    static engine::Bytes Encrypt(engine::ByteView array, std::string_view sKey);
    static engine::Bytes Decrypt(engine::ByteView array, std::string_view sKey);
};
