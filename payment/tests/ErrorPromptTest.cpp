// The prompt registry: texts kept a code type apart, the first text of a code kept, and the refusal texts it
// brings itself.
#include "payment/public/ErrorPrompt.h"

#include <gtest/gtest.h>

#include "engine/Log.h"

namespace {

using namespace KVPublic::Purchasing;
using namespace KVPublic::Purchasing::Public;

// GetInstance hands out one shared registry, so a text registered here stays visible to tests that
// run later in the same process.
TEST(ErrorPrompt, LooksTextsUpByTypeAndValue) {
    ErrorPrompt& prompts = ErrorPrompt::GetInstance();
    EXPECT_EQ(&ErrorPrompt::GetInstance(), &prompts);
    // 95 is given a Google text while OrderError 95 already has its own, so the two 95 rows pass
    // only if the type is part of the key.
    prompts.Register(CodeType::GoogleResultCode, {CodeType::GoogleResultCode, 95}, "google 95");
    struct Case {
        TypedCode code;
        const char* text;
        const char* typeLine;
    };
    const Case cases[] = {
        {{CodeType::OrderError, 100}, "账号未绑定", "type=KVPublic.Purchasing.Public.OrderError"},
        {{CodeType::OrderError, 101}, "请先进行实名认证", "type=KVPublic.Purchasing.Public.OrderError"},
        {{CodeType::OrderError, 95},
         "充值系统正在维护中，请稍后再试，给您造成不便敬请谅解，祝您游戏愉快！",
         "type=KVPublic.Purchasing.Public.OrderError"},
        {{CodeType::OrderError, 99}, "", "type=KVPublic.Purchasing.Public.OrderError"},
        {{CodeType::GoogleResultCode, 95}, "google 95", "type=KVPublic.Purchasing.GooglePlay.ResultCode"},
        {{CodeType::GoogleResultCode, 4009}, "", "type=KVPublic.Purchasing.GooglePlay.ResultCode"},
        {{CodeType::MyCardCode, 100}, "", "type=KVPublic.Purchasing.MyCard.Code"},
        {{CodeType::IAPErrorCode, 0}, "", "type=VAvivozozo.IAPErrorCode"},
        {{CodeType::BrokerError, 3}, "", "type=KVPublic.Purchasing.Public.BrokerError"},
        {{}, "", "type="},
    };
    for (const Case& c : cases) {
        // A fresh capture per case, because the log must equal exactly one line: each Get writes
        // its type line whether or not a text is found, and an untyped code writes "type=" with
        // nothing after it.
        engine::log::Capture log;
        EXPECT_EQ(prompts.Get(c.code), c.text) << c.typeLine << " " << c.code.value;
        EXPECT_EQ(log.Messages(),
                  (std::vector<std::string>{std::string(" ----[ErrorPrompt Obj] ") + c.typeLine + "---- "}));
    }
}

TEST(ErrorPrompt, RegisterNeverReplacesAndRefusesAnotherType) {
    ErrorPrompt& prompts = ErrorPrompt::GetInstance();
    engine::log::Capture log;
    // The table named first and the code's own type disagree, so nothing is stored under either:
    // both lookups of 1002 below stay empty.
    prompts.Register(CodeType::OrderError, {CodeType::GoogleResultCode, 1002}, "wrong table");
    EXPECT_TRUE(log.Contains("enumNum's Type is Invalid"));
    EXPECT_EQ(prompts.Get({CodeType::OrderError, 1002}), "");
    EXPECT_EQ(prompts.Get({CodeType::GoogleResultCode, 1002}), "");

    // Drops the refusal and the two lookup lines, so the next check sees only what the second
    // Register logs.
    log.Clear();
    prompts.Register(CodeType::OrderError, {CodeType::OrderError, 100}, "again");
    EXPECT_TRUE(log.Contains("Register method not support modify"));
    EXPECT_EQ(prompts.Get({CodeType::OrderError, 100}), "账号未绑定");
}

TEST(ErrorPrompt, ModifyAddsOrReplacesAndMakesTheTable) {
    ErrorPrompt& prompts = ErrorPrompt::GetInstance();
    // No Register comes first: Modify makes the SzfPayCode table itself, then overwrites the same
    // key on the second call, where Register would have kept "first".
    prompts.Modify(CodeType::SzfPayCode, {CodeType::SzfPayCode, 29}, "first");
    EXPECT_EQ(prompts.Get({CodeType::SzfPayCode, 29}), "first");
    prompts.Modify(CodeType::SzfPayCode, {CodeType::SzfPayCode, 29}, "second");
    EXPECT_EQ(prompts.Get({CodeType::SzfPayCode, 29}), "second");
    engine::log::Capture log;
    // Modify checks the type as Register does, and a refused call leaves the stored "second" as it
    // was.
    prompts.Modify(CodeType::SzfPayCode, {CodeType::WxPayCode, 29}, "wrong table");
    EXPECT_TRUE(log.Contains("enumNum's Type is Invalid"));
    EXPECT_EQ(prompts.Get({CodeType::SzfPayCode, 29}), "second");
}

}  // namespace
