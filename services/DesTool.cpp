/*
 * Encrypts and decrypts whole buffers with DES under a key text that CutDesKey first shortens. The
 * GamePlatform class goes through InitDesPrd, which rebuilds its stored cipher only when the key
 * changes; the global class at the end builds a cipher for each call and shares nothing but the
 * cut.
 */
#include "services/DesTool.h"

#include "engine/text/Text.h"

using engine::Bytes;
using engine::ByteView;
using engine::crypto::Algorithm;
using engine::crypto::Cipher;
using engine::crypto::Mode;

namespace KVPublic::GamePlatform {

// "ABCDEFGHIJ" becomes "ABCDEFGH". Text of 8 units or fewer is returned byte for byte, so a short
// key is neither padded nor refused here; the cipher's constructor does the refusing.
std::string CutDesKey(std::string_view sKey) {
    std::u16string units = engine::text::Utf8ToUtf16(sKey);
    if (units.size() <= 8) return std::string(sKey);
    units.resize(8);
    return engine::text::Utf16ToUtf8(units);
}

std::string DesTool::Encrypt(std::string_view strIn, std::string_view sKey) {
    return Byte2Hex(Encrypt(engine::AsBytes(strIn), sKey));
}

Bytes DesTool::Encrypt(ByteView array, std::string_view sKey) {
    InitDesPrd(CutDesKey(sKey));
    return m_desPrd->Encrypt(array);
}

Bytes DesTool::Decrypt(ByteView array, std::string_view sKey) {
    InitDesPrd(CutDesKey(sKey));
    return m_desPrd->Decrypt(array);
}

std::string DesTool::Byte2Hex(ByteView values) {
    return engine::text::HexLower(values);
}

void DesTool::InitDesPrd(std::string_view strkey) {
    // The cipher is tested as well as the key: after ClearKeyRlate the remembered key is "", and
    // an empty strkey would otherwise match it and leave Encrypt dereferencing an empty optional.
    if (m_desPrd && strkey == m_lastKey) return;
    // The cipher is made (and the key checked) before anything is remembered, so a refused key is never
    // taken for the key in use.
    Cipher keyed(Algorithm::Des, Mode::Ecb, engine::AsBytes(strkey));
    ClearKeyRlate();
    m_desPrd.emplace(std::move(keyed));
    m_lastKey = strkey;
}

void DesTool::ClearKeyRlate() {
    m_lastKey.clear();
    m_desPrd.reset();
}

void DesTool::Clear() {
    ClearKeyRlate();
}

}  // namespace KVPublic::GamePlatform

Bytes DesTool::Encrypt(ByteView array, std::string_view sKey) {
    const std::string key = KVPublic::GamePlatform::CutDesKey(sKey);
    return Cipher(Algorithm::Des, Mode::Ecb, engine::AsBytes(key)).Encrypt(array);
}

Bytes DesTool::Decrypt(ByteView array, std::string_view sKey) {
    const std::string key = KVPublic::GamePlatform::CutDesKey(sKey);
    return Cipher(Algorithm::Des, Mode::Ecb, engine::AsBytes(key)).Decrypt(array);
}
