#pragma once
// Small helpers for the engine's tests: a command run through the shell with its standard output as bytes
// (for checks against an independent tool), hexadecimal literals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Bytes.h"
#include "engine/text/Text.h"
#include "testkit/TempFolder.h"

namespace testing_helpers {

inline void WriteFile(const std::filesystem::path& path, engine::ByteView data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Runs `command` through /bin/sh with `input` on its standard input; returns its standard output. Fails the
// test (and returns nothing) when the command exits with an error.
inline engine::Bytes RunCommand(const std::string& command, engine::ByteView input = {}) {
    testkit::TempFolder dir;
    WriteFile(dir / "in", input);
    std::string full = command + " < '" + (dir / "in") + "' 2>'" + (dir / "err") + "'";
    FILE* pipe = ::popen(full.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    engine::Bytes out;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    int status = ::pclose(pipe);
    if (status != 0) {
        std::ifstream err(dir / "err");
        std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        ADD_FAILURE() << "command failed (" << status << "): " << command << "\n" << text;
        return {};
    }
    return out;
}

// Bytes from a hexadecimal literal of a test table.
inline engine::Bytes Hex(std::string_view hex) {
    auto b = engine::text::HexDecode(hex);
    if (!b) throw std::runtime_error("bad hex literal in test: " + std::string(hex));
    return *b;
}

}  // namespace testing_helpers
