#pragma once
// Shared set-up of the update pipeline's tests: a fresh device root per test (persistent data, streaming
// assets), the framework's log helper installed so VAvivozozo::Log lines reach the engine log, a capture of
// that log, and small file helpers.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "framework/log/DefaultLogHelper.h"
#include "framework/log/Log.h"
#include "testkit/Command.h"
#include "testkit/TempFolder.h"

namespace updatetest {

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice(root.path());
        engine::files::CreateFolder(engine::Device().persistentDataPath);
        engine::files::CreateFolder(engine::Device().streamingAssetsPath);
        VAvivozozo::Log::SetLogHelperForTest(std::make_shared<VAvivozozo::DefaultLogHelper>());
    }
    void TearDown() override {
        VAvivozozo::Log::SetLogHelperForTest();
        engine::ResetDevice();
    }

    std::string Path(const std::string& relative) const { return root.path() + "/" + relative; }
    std::string Persistent(const std::string& relative) const {
        return engine::files::Combine(engine::Device().persistentDataPath, relative);
    }
    std::string Streaming(const std::string& relative) const {
        return engine::files::Combine(engine::Device().streamingAssetsPath, relative);
    }
    static void Write(const std::string& path, const std::string& text) {
        engine::files::CreateFolder(engine::files::FolderName(path));
        engine::files::WriteAllText(path, text);
    }
    static std::string Read(const std::string& path) { return engine::files::ReadAllText(path); }

    testkit::TempFolder root;
    engine::log::Capture log;
};

// Runs tools/mkupdate with the given arguments (quoted by the caller); its output and error, and status.
using ToolResult = testkit::CommandResult;
inline ToolResult Mkupdate(const std::string& args) {
    return testkit::RunCommand(std::string(GH_BINARY_DIR) + "/bin/mkupdate " + args + " 2>&1");
}

// MD5 of "" and of "abc" (RFC 1321), upper case.
inline constexpr const char* kMd5Empty = "D41D8CD98F00B204E9800998ECF8427E";
inline constexpr const char* kMd5Abc = "900150983CD24FB0D6963F7D28E17F72";

}  // namespace updatetest
