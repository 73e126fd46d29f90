/*
 * Binds the gateway library's C functions by name and wraps them as static calls. One macro list
 * of names is expanded to declare the entries, to register the linked functions and to look them
 * up. Calls go out through a single Entries object, and answers come back as texts put into
 * KgwHandOver.
 */
#include "net/kgw/KGWLib.h"

#include <string>

#include "engine/device/NativeLibrary.h"
#include "net/kgw/KgwHandOver.h"

namespace KVPublic::KGW {
namespace {

// A name added here is declared, registered and looked up with no further edit. It must be spelled
// as the C function is, because it serves both as the identifier and as the lookup text.
#define KGW_ENTRY_POINTS(X) \
    X(AccessRequest)        \
    X(AccessDelay)          \
    X(HttpSend)             \
    X(SetLogInfo)           \
    X(AccessDestroy)        \
    X(GetKGWVersion)

struct Entries {
    // Stays ahead of the entries: members are initialised in declaration order and each entry is
    // built from it.
    engine::NativeLibrary library{KGWLib::KGWDLL};
#define KGW_DECLARE(name) engine::NativeEntry<decltype(::name)> name{library, #name};
    KGW_ENTRY_POINTS(KGW_DECLARE)
#undef KGW_DECLARE
};

Entries& E() {
    static auto* entries = new Entries();  // never destroyed: the library may outlive static teardown
    return *entries;
}

}  // namespace

void KGWLib::RegisterBuiltin() {
    engine::NativeLibrary::Register(KGWDLL, {
#define KGW_REGISTER(name) {#name, engine::NativeLibrary::Function(&::name)},
                                                KGW_ENTRY_POINTS(KGW_REGISTER)
#undef KGW_REGISTER
                                            });
}

void KGWLib::BindAll() {
#define KGW_LOOK_UP(name) E().name.Get();
    KGW_ENTRY_POINTS(KGW_LOOK_UP)
#undef KGW_LOOK_UP
}

int32_t KGWLib::KGWAccessRequest(const std::string& jsonParam) {
    return AccessRequest(jsonParam, &OnGetAccessTokenCB, 0);
}

int32_t KGWLib::KGWAccessDelay(const std::string& jsonParam, int32_t times) {
    return AccessDelay(jsonParam, times, &OnGetAccessDelayCB, 0);
}

int32_t KGWLib::AccessRequest(const std::string& jsonParam, AccessRequestCallback cb, intptr_t userData) {
    return E().AccessRequest(jsonParam.c_str(), cb, userData);
}

int32_t KGWLib::AccessDelay(const std::string& jsonParam, int32_t times, AccessDelayCallback cb,
                            intptr_t userData) {
    return E().AccessDelay(jsonParam.c_str(), times, cb, userData);
}

// The length is passed on without comparison to the string, so the caller must give the size in
// bytes.
int32_t KGWLib::HttpSend(const std::string& data, int32_t len, int32_t type) {
    return E().HttpSend(data.c_str(), len, type);
}

void KGWLib::SetLogInfo(const std::string& dir, int32_t level) {
    E().SetLogInfo(dir.c_str(), level);
}

int32_t KGWLib::AccessDestroy() {
    return E().AccessDestroy();
}

std::string KGWLib::GetKGWVersion() {
    const char* v = E().GetKGWVersion();
    return v ? std::string(v) : std::string();
}

// Type 2, result 0 and data {"a":1} become 2|0|{"a":1}, which KGWManager splits again. Null data
// still puts type and result.
void KGWLib::OnGetAccessTokenCB(int32_t type, int32_t result, const char* data, intptr_t) {
    KgwHandOver::Put(KgwHandOver::Slot::Token,
                     std::to_string(type) + "|" + std::to_string(result) + "|" + (data ? data : ""));
}

void KGWLib::OnGetAccessDelayCB(const char* info, intptr_t) {
    // A null answer is put as well, so the manager still gets something to process and calls its
    // callback.
    KgwHandOver::Put(KgwHandOver::Slot::Delay, info ? info : "");
}

}  // namespace KVPublic::KGW
