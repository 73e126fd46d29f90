#pragma once
// BinaryIO: whole files as bytes. Neither call raises: a failure is written to the engine log as a plain line
// with the error's text, and the result says so. Writes are atomic (engine::files::WriteAllBytes), so a
// failure or a crash leaves the old file whole.
#include <optional>
#include <string>

#include "engine/Bytes.h"

class BinaryIO {
public:
    static std::optional<engine::Bytes> Read(const std::string& path);
    static bool Write(const std::string& path, engine::ByteView bytes);
};
