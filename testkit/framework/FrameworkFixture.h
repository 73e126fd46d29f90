#pragma once
// Shared set-up of the framework's tests (and of later folders' tests): a fresh device root per test, the
// shipped settings file of the sample application as the secrets, shared storage derived afresh, and helpers
// to run the tools.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "framework/Secrets.h"
#include "framework/SharedStorage.h"
#include "testkit/Child.h"
#include "testkit/Command.h"
#include "testkit/ShippedSettings.h"
#include "testkit/TempFolder.h"

namespace fwtest {

inline std::string ShippedSecrets() {
    return testkit::ShippedSettingsFile();
}
inline std::string Tool(const std::string& name) {
    return std::string(GH_BINARY_DIR) + "/bin/" + name;
}

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice(root.path());
        VAvivozozo::Secrets::Reset();
        VAvivozozo::Secrets::FilePath(ShippedSecrets());
        VAvivozozo::SharedStorage::Reset();
    }
    void TearDown() override {
        engine::settings::Close();
        VAvivozozo::Secrets::Reset();
        VAvivozozo::SharedStorage::Reset();
        engine::ResetDevice();
    }

    std::string Path(const std::string& relative) const { return root.path() + "/" + relative; }

    testkit::TempFolder root;
};

// Runs a command through the shell; its exit status, with standard output (and error) collected.
using CommandResult = testkit::CommandResult;
inline CommandResult Run(const std::string& command) {
    return testkit::RunCommand(command);
}

using testkit::InChild;

}  // namespace fwtest
