// The C entry points: one process-wide writer, made by the first successful initialisation.
#include <openssl/crypto.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "native/xlog/Crypto.h"
#include "native/xlog/Format.h"
#include "native/xlog/Writer.h"
#include "native/xlog/xlog.h"

namespace {

std::atomic<int> g_level{0};
std::atomic<xlog::Writer*> g_writer{nullptr};
std::mutex g_initMutex;

void StopAtExit() {
    // The writer itself stays: a thread still logging during exit only finds a stopped writer.
    if (xlog::Writer* w = g_writer.load(std::memory_order_acquire)) w->Stop();
}

std::optional<xlog::Key> ReadPublicKey(const std::string& folder) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += xlog::kPublicKeyFile;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    char text[256];
    size_t n = std::fread(text, 1, sizeof text, f);
    std::fclose(f);
    return xlog::ParseHexKey(std::string_view(text, n));
}

}  // namespace

extern "C" {

void XLog_initialization_Async(const char* dir, const char* nameprefix, double asyncInterval, int32_t isCrypt,
                               int32_t simpleFormatter, int32_t multifilePerDay) {
    if (!dir || !nameprefix || !*dir) return;
    std::lock_guard lock(g_initMutex);
    if (g_writer.load(std::memory_order_acquire)) return;
    xlog::WriterOptions o;
    o.folder = dir;
    o.prefix = nameprefix;
    o.interval = asyncInterval;
    o.encrypt = isCrypt != 0;
    o.simpleFormat = simpleFormatter != 0;
    o.multiFilePerDay = multifilePerDay != 0;
    o.level = g_level.load(std::memory_order_relaxed);
    if (o.encrypt) {
        o.publicKey = ReadPublicKey(o.folder);
        if (!o.publicKey) return;  // never write in the clear what was meant to be encrypted
    }
    // OpenSSL registers its own clean-up at exit when first used; initialising it before registering ours
    // makes ours run first, while the cipher still works.
    OPENSSL_init_crypto(0, nullptr);
    auto* w = new xlog::Writer(std::move(o));
    g_writer.store(w, std::memory_order_release);
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(StopAtExit);
    }
}

void XLog_Write(int32_t level, const char* content) {
    if (!content) return;
    if (xlog::Writer* w = g_writer.load(std::memory_order_acquire)) w->Write(level, content);
}

void XLog_SetLevel(int32_t level) {
    g_level.store(level, std::memory_order_relaxed);
    if (xlog::Writer* w = g_writer.load(std::memory_order_acquire)) w->SetLevel(level);
}

void XLog_appender_flush_sync(void) {
    if (xlog::Writer* w = g_writer.load(std::memory_order_acquire)) w->FlushSync();
}

}  // extern "C"
