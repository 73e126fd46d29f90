#pragma once
// Shared pieces of the tests of desktop Java classes: the Java exception a call throws, and a device laid out
// in a fresh folder with a clean bridge (and, for the classes that read the application package, a few
// packaged files and one file outside the package that no packaged name may reach).
#include <gtest/gtest.h>

#include <string>

#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/java/Bridge.h"
#include "testkit/FakeJava.h"
#include "testkit/TempFolder.h"

namespace testkit {

// Runs fn and returns the Java exception it throws (failing the test when it throws none).
template <class F>
engine::java::Exception JavaError(F&& fn) {
    try {
        fn();
    } catch (const engine::java::Exception& e) {
        return e;
    }
    ADD_FAILURE() << "no Java exception";
    return engine::java::Exception("none", "");
}

// The device's folders in a fresh folder, with the persistent data folder made, and a clean bridge.
class JavaDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice(dir.path());
        engine::files::CreateFolder(engine::Device().persistentDataPath);
    }
    void TearDown() override { engine::ResetDevice(); }

    TempFolder dir;
    JavaBridgeScope bridge;
};

// As JavaDeviceTest, with "k27.zip" and "PubData/kgw/kgw.ini" in the packaged assets (`assets`) and
// "secret.txt" in the test's folder, outside the package.
class PackagedAssetsTest : public JavaDeviceTest {
protected:
    void SetUp() override {
        JavaDeviceTest::SetUp();
        assets = engine::Device().streamingAssetsPath;
        engine::files::CreateFolder(assets + "/PubData/kgw");
        engine::files::WriteAllText(assets + "/k27.zip", "zip bytes");
        engine::files::WriteAllText(assets + "/PubData/kgw/kgw.ini", "[kgw]\nport=1\n");
        engine::files::WriteAllText(dir / "secret.txt", "outside the package");
    }

    std::string assets;
};

}  // namespace testkit
