/*
 * Shapes a key text into cipher key bytes and keeps the calling thread's AES cipher for reuse.
 * Encrypt and Decrypt both fetch it through InitRdel, which rebuilds it when the key text differs
 * from the last one, and Clear empties the slot.
 */
#include "framework/package/AesTool.h"

#include <atomic>
#include <optional>

#include "engine/Errors.h"
#include "engine/text/Text.h"

namespace {

struct Cached {
    bool has = false;
    std::string lastKey;
    std::optional<engine::crypto::Cipher> rDel;
};

thread_local Cached t_cached;
std::atomic<uint64_t> g_schedules{0};

}  // namespace

std::string AesTool::FmtPassword(std::string_view key) {
    std::u16string units = engine::text::Utf8ToUtf16(key);
    // "abc", for example, gets 29 fill characters.
    if (units.size() < static_cast<size_t>(AESKeyLength))
        units.resize(AESKeyLength, static_cast<char16_t>(AESFillChar));
    else if (units.size() > static_cast<size_t>(AESKeyLength))
        units.resize(AESKeyLength);
    return engine::text::Utf16ToUtf8(units);
}

engine::crypto::Cipher& AesTool::InitRdel(std::string_view key) {
    Cached& c = t_cached;
    if (!c.has || c.lastKey != key) {
        // Marked empty first: if the cipher's constructor throws, the next call builds again
        // instead of dereferencing an empty optional.
        c.has = false;
        c.rDel.reset();
        const std::string shaped = FmtPassword(key);
        c.rDel.emplace(engine::crypto::Algorithm::Aes, engine::crypto::Mode::Ecb, engine::AsBytes(shaped));
        c.lastKey.assign(key);
        c.has = true;
        g_schedules.fetch_add(1, std::memory_order_relaxed);
    }
    // The reference points into the thread's slot, so Clear or a call with another key ends its
    // life.
    return *c.rDel;
}

void AesTool::Clear() {
    t_cached.rDel.reset();
    t_cached.lastKey.clear();
    t_cached.has = false;
}

engine::Bytes AesTool::Encrypt(engine::ByteView bytes, std::string_view key) {
    return InitRdel(key).Encrypt(bytes);
}

engine::Bytes AesTool::Decrypt(engine::ByteView bytes, std::string_view key) {
    if (bytes.empty()) throw engine::FormatError("encrypted package too short: 0 bytes");
    return InitRdel(key).Decrypt(bytes);
}

uint64_t AesTool::KeySchedules() {
    return g_schedules.load(std::memory_order_relaxed);
}
