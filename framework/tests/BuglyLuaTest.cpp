// The crash-report bridge from Lua: framework/tests/lua/BuglyMgrTest.lua returns its cases, run here in name
// order on a state with VAvivozozo.BuglyMgr bound, a version source standing for the boot side's
// (application version 1.2.3, patch 12) and a scripted proxy class. Helpers under "Test" let the
// scripts write engine lines, read what the proxy received and make the proxy fail.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/io/Files.h"
#include "engine/java/Bridge.h"
#include "engine/java/Implementation.h"
#include "engine/text/Json.h"
#include "framework/log/BuglyMgr.h"
#include "framework/lua/BuglyMgrLua.h"
#include "lua/Lua.h"
#include "testkit/FakeJava.h"
#include "testkit/framework/FrameworkFixture.h"
#include "testkit/lua/LuaCases.h"

namespace {

using engine::java::Value;
using engine::log::Type;
using VAvivozozo::BuglyMgr;

constexpr const char* kProxy = "com.kovalt.buglysdk.BuglySDKProxy";

Type TypeNamed(std::string_view name) {
    for (Type t : {Type::Error, Type::Assert, Type::Warning, Type::Plain, Type::Exception})
        if (name == engine::log::TypeName(t)) return t;
    throw engine::ArgumentError("no log type " + std::string(name));
}

class BuglyLua : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        engine::files::CreateFolder(engine::Device().persistentDataPath);
        BuglyMgr::SetVersionSource([] { return BuglyMgr::Versions{12, "1.2.3"}; });
        // Stands for the file logger: a listener of every engine error line.
        fileLogToken = engine::log::Subscribe([this](const std::string& m, const std::string&, Type t) {
            if (t == Type::Error) fileLog.push_back(m);
        });

        testkit::AddLuaTestFolders(reader, std::string(GH_SOURCE_DIR) + "/framework/tests/lua");
        VAvivozozo::BindBuglyMgr(state);
        BindTestFunctions();
    }
    void TearDown() override {
        state.Dispose();
        engine::log::Unsubscribe(fileLogToken);
        BuglyMgr::ResetForTest();
        BuglyMgr::SetVersionSource(nullptr);
        FrameworkTest::TearDown();
    }

    // A proxy that takes every call; `failing` names a member that throws instead.
    void InstallProxy(std::string_view failing = {}) {
        proxy = testkit::FakeJavaClass::Install(kProxy);
        for (const char* m : {"init", "updateAccount", "uploadError"}) {
            if (m == failing)
                proxy->Throws(m, "java.lang.RuntimeException", "service down");
            else
                proxy->On(m, Value());
        }
    }

    void BindTestFunctions() {
        lua::GlobalFunction(state, "Test.BeforeCase", [this] {
            BuglyMgr::ResetForTest();
            InstallProxy();
            log.Clear();
            fileLog.clear();
        });
        // Writes one engine line of a type named as the log names it ("Error", "Assert", "Exception", ...).
        lua::GlobalFunction(
            state, "Test.Write",
            [](std::string_view type, std::string_view message, std::optional<std::string> stack) {
                engine::log::Write(TypeNamed(type), message, stack.value_or(""));
            });
        // The host calls a Lua function: a Lua error in it becomes an engine error line.
        lua::GlobalFunction(state, "Test.CallLua", [](lua::Function f) { return f.Call(); });
        // The JSON texts the proxy received by one member, in order.
        lua::GlobalFunction(state, "Test.Sent", [this](std::string_view member) {
            engine::Json out = engine::Json::array();
            for (const auto& c : proxy->Calls(member))
                out.push_back(c.args.back().String());
            return out;
        });
        lua::GlobalFunction(state, "Test.ProxyFails", [this](std::string member) { InstallProxy(member); });
        // The proxy's uploadError writes an engine error line and then fails.
        lua::GlobalFunction(state, "Test.ProxyComplainsAndFails", [this] {
            proxy = testkit::FakeJavaClass::Install(kProxy);
            proxy->On("init", Value()).On("updateAccount", Value());
            proxy->On("uploadError", [](engine::java::Invocation&) -> Value {
                engine::log::Error("the proxy complains");
                engine::java::ThrowJava("java.lang.RuntimeException", "and fails");
            });
        });
        lua::GlobalFunction(state, "Test.RemoveProxy", [] { engine::java::Unregister(kProxy); });
        lua::GlobalFunction(state, "Test.BareProxy",
                            [this] { proxy = testkit::FakeJavaClass::Install(kProxy); });
        lua::GlobalFunction(state, "Test.Dropped",
                            [] { return static_cast<double>(BuglyMgr::DroppedReports()); });
        lua::GlobalFunction(state, "Test.Listening", [] { return BuglyMgr::Listening(); });
        // The error lines the stand-in file logger got.
        lua::GlobalFunction(state, "Test.FileLog", [this] {
            engine::Json out = engine::Json::array();
            for (const auto& m : fileLog)
                out.push_back(m);
            return out;
        });
        // The messages of one type in the engine log.
        lua::GlobalFunction(state, "Test.Lines", [this](std::string_view type) {
            engine::Json out = engine::Json::array();
            for (const auto& m : log.Messages(TypeNamed(type)))
                out.push_back(m);
            return out;
        });
    }

    engine::log::Capture log;
    engine::Player player;
    testkit::JavaBridgeScope bridge;
    std::shared_ptr<testkit::FakeJavaClass> proxy;
    std::vector<std::string> fileLog;
    engine::log::Token fileLogToken = 0;
    lua::ScriptReader reader;
    lua::State state{reader};
};

TEST_F(BuglyLua, ScriptCasesPass) {
    testkit::ExpectLuaCasesPass(state, "BuglyMgrTest");
}

}  // namespace
