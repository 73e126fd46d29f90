#pragma once
// The bindings of the native file logger "xlog", bound by name through engine::NativeLibrary. The four entry
// points are looked up once, at the first use; when the library or any entry point is missing, one engine
// warning names it and every binding call does nothing from then on, so a missing logger never stops the
// start of the program.
#include <cstdint>
#include <string>

namespace KVPublic::XLog {

class XLogDll {
public:
    static constexpr const char* kLibraryName = "xlog";

    // Registers the library linked into this program (native/xlog) under "xlog". The host calls it at
    // start-up, before the logger is first used.
    static void RegisterBuiltin();

    // Binds the four entry points now when not tried yet; whether they are all there.
    static bool Bind();
    static bool Bound();

    static void XLog_initialization_Async(const std::string& dir, const std::string& nameprefix,
                                          double asyncInterval, bool isCrypt, bool simpleFormatter,
                                          bool multifilePerDay);
    static void XLog_Write(int32_t level, const char* content);
    static void XLog_SetLevel(int32_t level);
    static void XLog_appender_flush_sync();

    // Forgets the binding so that the next use binds again, to the library of that name (tests).
    static void ResetForTest(std::string libraryName = kLibraryName);
};

}  // namespace KVPublic::XLog
