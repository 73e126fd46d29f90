/*
 * Decodes a service reply in steps: the prefix is dropped, hexadecimal text becomes bytes, the
 * bytes are decrypted, and the character rule decides last. A malformed reply ends as nullopt,
 * while set-up errors pass through to the caller, which can then log them.
 */
#include "accounts/identifier/Utilities.h"

#include <algorithm>

#include "engine/Bytes.h"
#include "engine/Errors.h"
#include "engine/crypto/Crypto.h"
#include "engine/device/Device.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"

namespace KVPublic::UniqueIdentifier::Core {

// Stored identifiers are found by this exact text, so changing a key would hide those already
// saved on devices.
std::string Utilities::DeviceUidKey() {
    switch (engine::Device().platform) {
        case engine::PlatformKind::IPhonePlayer:
        case engine::PlatformKind::OSXPlayer:
        case engine::PlatformKind::OSXEditor:
            return "wqgira.8AdZp5hg";
        default:
            return "mpt.ybaork.oekkklxclfsy";
    }
}

bool Utilities::Validate(std::string_view uid) {
    return uid.size() >= 8 && uid.size() <= 16;
}

bool Utilities::ValidIdentifier(std::string_view uid) {
    // Bytes above 127 fail whether char is signed or not: they are either negative, below '!', or
    // larger than '~'.
    return Validate(uid) && std::all_of(uid.begin(), uid.end(), [](char c) { return c >= '!' && c <= '~'; });
}

std::string Utilities::DESDecrypt(std::string_view cryptedString) {
    if (cryptedString.empty())
        throw engine::MissingArgumentError("The string which needs to be decrypted can not be null");
    std::optional<engine::Bytes> cipher = engine::text::HexDecode(cryptedString);
    if (!cipher) throw engine::FormatError("the identifier is not hexadecimal text of whole bytes");
    const std::string key = VAvivozozo::Secrets::Get(kDesKeySetting);
    const engine::Bytes plain = engine::crypto::DesEcbDecrypt(engine::AsBytes(key), *cipher);
    return std::string(plain.begin(), plain.end());
}

std::optional<std::string> Utilities::DecodeReply(std::string_view reply) {
    // A reply of just "0," becomes empty here, which DESDecrypt rejects and the handler below
    // turns into nullopt.
    if (reply.starts_with("0,")) reply.remove_prefix(2);
    try {
        std::string uid = DESDecrypt(reply);
        if (ValidIdentifier(uid)) return uid;
    } catch (const engine::MissingArgumentError&) {
    } catch (const engine::FormatError&) {
    }
    return std::nullopt;
}

}  // namespace KVPublic::UniqueIdentifier::Core
