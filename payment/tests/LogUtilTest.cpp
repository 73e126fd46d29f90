// The payment's tagged log lines and their switches.
#include "payment/public/LogUtil.h"

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "payment/public/NativeLog.h"

namespace {

using namespace KVPublic::Purchasing;
using namespace KVPublic::Purchasing::Public;

// PubLog writes under an empty tag, so its line reads ----[] plain----. The argument {x} comes out
// unchanged: text put in by Logf is not searched for places again.
TEST(LogUtil, TaggedLinesAtInfoLevelWhileEnabled) {
    engine::log::Capture log;
    LogUtil("Vardel NetWrapper").Log("S2CGamePublic: SubIndex=5");
    LogUtil("MyCard").Logf("resultCode={0}, msg={1}", 3, "{x}");
    PubLog::Log("plain");
    // One switch mutes Log, Logf and PubLog alike. It outlasts the capture, so it must be on again
    // before the test ends or later tests would lose their lines.
    Core::SetPlinthLogEnabled(false);
    LogUtil("MyCard").Log("not written");
    LogUtil("MyCard").Logf("not {0}", "written");
    PubLog::Log("not written");
    Core::SetPlinthLogEnabled(true);
    EXPECT_EQ(log.Messages(engine::log::Type::Plain),
              (std::vector<std::string>{" ----[Vardel NetWrapper] S2CGamePublic: SubIndex=5---- ",
                                        " ----[MyCard] resultCode=3, msg={x}---- ", " ----[] plain---- "}));
    EXPECT_EQ(LogUtil::Redacted("F373D1FABACBD5A8"), "<len=16>");
}

TEST(NativeLog, TheJavaSidesLinesGoToTheEngineLogWhileEnabled) {
    engine::Player player;
    NativeLog* receiver = NativeLog::Establish();
    ASSERT_NE(receiver, nullptr);
    // A second call hands back the same receiver, not another one.
    EXPECT_EQ(NativeLog::Establish(), receiver);
    EXPECT_EQ(receiver->Owner().Name(), NativeLog::kObjectName);
    engine::log::Capture log;
    receiver->ReceiveMessage("AndroidCallLog", "from java");
    Core::SetNativeLogEnabled(false);
    receiver->ReceiveMessage("AndroidCallLog", "muted");
    Core::SetNativeLogEnabled(true);
    // The tag given to ReceiveMessage is not part of the written line.
    EXPECT_EQ(log.Messages(engine::log::Type::Plain), (std::vector<std::string>{"from java"}));
}

}  // namespace
