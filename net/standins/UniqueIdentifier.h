#pragma once
// The device identifier as the game connection reads it: the account system's (`source`, set by its install),
// or, where the account system is not linked (the connection's own tests), a fixed 12-character ASCII
// identifier that tests may replace.
#include <functional>
#include <string>

class UniqueIdentifier {
public:
    static constexpr const char* kStandIn = "GH0000000001";
    static inline std::string deviceUid = kStandIn;
    static inline std::function<std::string()> source;
    static std::string GetDeviceUid() { return source ? source() : deviceUid; }
};
