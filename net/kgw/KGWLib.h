#pragma once
// KVPublic::KGW::KGWLib: the entry points of the access-gateway library "kgw" (native/kgw/kgw.h), bound by
// name through engine::NativeEntry: each is looked up at its first call and kept, and a missing one fails
// that call with engine::NotFound naming it. Texts cross as NUL-terminated copies made for the call.
//
// The library answers on a thread of its own through OnGetAccessTokenCB and OnGetAccessDelayCB, plain
// functions (valid for the whole run), which only store their text in the hand-over slots of KgwHandOver for
// the gateway client to take on the main thread. The other entry points are called from the main thread.
#include <cstdint>
#include <string>

#include "native/kgw/kgw.h"

namespace KVPublic::KGW {

class KGWLib {
public:
    static constexpr const char* KGWDLL = "kgw";

    // Registers the library linked into this program (native/kgw) under "kgw"; the host calls it at start.
    static void RegisterBuiltin();

    // AccessRequest(jsonParam, OnGetAccessTokenCB, 0) and AccessDelay(jsonParam, times, OnGetAccessDelayCB,
    // 0).
    static int32_t KGWAccessRequest(const std::string& jsonParam);
    static int32_t KGWAccessDelay(const std::string& jsonParam, int32_t times);

    static int32_t AccessRequest(const std::string& jsonParam, AccessRequestCallback cb, intptr_t userData);
    static int32_t AccessDelay(const std::string& jsonParam, int32_t times, AccessDelayCallback cb,
                               intptr_t userData);
    static int32_t HttpSend(const std::string& data, int32_t len, int32_t type);
    static void SetLogInfo(const std::string& dir, int32_t level);
    static int32_t AccessDestroy();
    // The library's version, copied at once; "" when it gives none.
    static std::string GetKGWVersion();

    // The two callbacks handed to the library: "type|result|data" (decimal integers) into the token slot, the
    // speed-test text into the delay slot.
    static void OnGetAccessTokenCB(int32_t type, int32_t result, const char* data, intptr_t userData);
    static void OnGetAccessDelayCB(const char* info, intptr_t userData);

    // Looks up every entry point now; throws engine::NotFound naming the first one missing.
    static void BindAll();
};

}  // namespace KVPublic::KGW
