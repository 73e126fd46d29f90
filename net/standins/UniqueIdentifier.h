#pragma once
// The device identifier as the game connection reads it, until the account system's own is built: a fixed
// 12-character ASCII identifier that tests may replace.
#include <string>

class UniqueIdentifier {
public:
    static constexpr const char* kStandIn = "GH0000000001";
    static inline std::string deviceUid = kStandIn;
    static std::string GetDeviceUid() { return deviceUid; }
};
