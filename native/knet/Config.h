#pragma once
// The library's process-wide settings: their defaults, the settings file KNet_Init reads and the keys of
// KNet_SetConfig. Every entry point runs on one thread, so the settings are plain values. The diagnostics
// hooks are kept here too: the library writes through them only when they are set.
#include <cstdint>
#include <string>
#include <string_view>

#include "native/knet/knet.h"

namespace knet {

struct Settings {
    uint32_t maxPackSize = 524288;          // frames sent and accepted, `len` inclusive
    uint64_t sendQueueLimit = 8u << 20;     // bytes queued to send
    uint64_t receiveQueueLimit = 8u << 20;  // bytes of whole frames received and not yet read
    uint32_t connectTimeoutMs = 10000;      // no connection within this: the attempt failed (0 never)
    uint32_t pingIntervalMs = 10000;        // a ping after this long without sending (0 never)
    uint32_t silenceTimeoutMs = 30000;      // nothing received for this long: the connection ended (0 never)
    bool noDelay = true;                    // TCP_NODELAY
};

// The keys of KNet_SetConfig that carry a meaning here (KNetObject.TConfigType).
enum ConfigKey : int32_t {
    kSendQueueKey = 4,        // LIMIT_SENDBUFF_CONNECTSOCKET
    kReceiveQueueKey = 5,     // LIMIT_RECVBUFF_CONNECTSOCKET
    kConnectTimeoutKey = 12,  // TIMEOUT_SES_HELLO
    kPingIntervalKey = 16,    // INTERVAL_SES_PING
    kSilenceTimeoutKey = 17,  // TIMEOUT_SES_PING
    kCompressKey = 24,        // FLAG_COMPRESS_TYPE: 0 only
    kCryptoKey = 25,          // FLAG_CRYPTO_TYPE: 0 only
    kNoDelayKey = 26,         // FLAG_TCP_NODELAY
};

Settings& Configured();
// Back to the defaults (tests).
void ResetSettings();

// Applies one key; false when the key or its value is not taken (the setting is unchanged).
bool SetConfig(int32_t type, uint32_t value);
// Applies the [knet] section of an INI text (keys connect_timeout_ms, ping_interval_ms, silence_timeout_ms,
// nodelay; unknown keys and other sections are ignored, as are values that are not whole numbers). The number
// of values taken.
int ApplyIni(std::string_view text);

// Diagnostics through the hooks (nothing when none is set).
struct Hooks {
    FnLog log = nullptr;
    FnLogPrint print = nullptr;
    FnAssert assert = nullptr;
};
Hooks& CurrentHooks();
void Diagnose(const std::string& text);

}  // namespace knet
