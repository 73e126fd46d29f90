/*
 * Wraps the engine's whole-file read and write so that a std::exception becomes a log line and an
 * empty optional or false, which the caller must check.
 */
#include "framework/package/BinaryIO.h"

#include "engine/Log.h"
#include "engine/io/Files.h"

std::optional<engine::Bytes> BinaryIO::Read(const std::string& path) {
    try {
        return engine::files::ReadAllBytes(path);
    } catch (const std::exception& e) {
        engine::log::Info(e.what());
        return std::nullopt;
    }
}

bool BinaryIO::Write(const std::string& path, engine::ByteView bytes) {
    try {
        engine::files::WriteAllBytes(path, bytes);
        return true;
    } catch (const std::exception& e) {
        engine::log::Info(e.what());
        return false;
    }
}
