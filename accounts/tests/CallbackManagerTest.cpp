// The registry of game-server callbacks: ids in order, one call per id, dropped answers, and callbacks that
// are kept with their kind.
#include "accounts/plinth/CallbackManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/plinth/ConversionResult.h"
#include "accounts/plinth/OLResult.h"
#include "engine/Errors.h"

namespace {

using namespace KVPublic::OlSdk::Plinth;

// Builds a successful answer; the id is quoted because it travels as text, just as
// AddOrlanDelegate returns it.
std::shared_ptr<OLResult> Answer(const std::string& id) {
    return std::make_shared<OLResult>(R"({"error":"0","callback_id":")" + id + R"("})");
}

// The registry is static, so it is reset on both sides of a test. The tests rely on this: the
// first id after a reset is "1".
class CallbackManagerTest : public ::testing::Test {
protected:
    void SetUp() override { CallbackManager::ResetForTest(); }
    void TearDown() override { CallbackManager::ResetForTest(); }
};

TEST_F(CallbackManagerTest, EachIdIsCalledOnceWithItsResult) {
    std::vector<std::string> calls;
    // The template argument names the interface through which the callback receives its result;
    // the registry keeps it with the entry and needs it again when the answer arrives.
    auto id1 = CallbackManager::AddOrlanDelegate<IOLResult>(
        [&](const std::shared_ptr<IOLResult>& r) { calls.push_back("1:" + r->Error().value_or("?")); });
    auto id2 = CallbackManager::AddOrlanDelegate<IResult>(
        [&](const std::shared_ptr<IResult>& r) { calls.push_back("2:" + r->RawResult()); });
    EXPECT_EQ(id1, "1");
    EXPECT_EQ(id2, "2");
    // A null callback is refused without an entry and without using up a number, which is why the
    // last registration below gets "3" and not "4".
    EXPECT_EQ(CallbackManager::AddOrlanDelegate<IOLResult>(nullptr), std::nullopt);
    EXPECT_EQ(CallbackManager::Pending(), 2u);

    // The first answer runs the callback and takes its entry out, so the repeat right after it
    // finds nothing to call.
    CallbackManager::OnOrlanResponse(Answer("1"));
    CallbackManager::OnOrlanResponse(Answer("1"));                                     // repeated: dropped
    CallbackManager::OnOrlanResponse(Answer("9"));                                     // unknown: dropped
    CallbackManager::OnOrlanResponse(std::make_shared<OLResult>(R"({"error":"0"})"));  // no id: dropped
    CallbackManager::OnOrlanResponse(std::make_shared<OLResult>("[1]"));               // no map: dropped
    CallbackManager::OnOrlanResponse(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"1:0"});
    CallbackManager::OnOrlanResponse(Answer("2"));
    EXPECT_EQ(calls.size(), 2u);
    // The result arrives with its original text unchanged.
    EXPECT_EQ(calls[1], R"(2:{"error":"0","callback_id":"2"})");
    EXPECT_EQ(CallbackManager::Pending(), 0u);

    // Ids are never reused, even after their entries are gone.
    EXPECT_EQ(CallbackManager::AddOrlanDelegate<IBindResult>([](const auto&) {}), "3");
}

// An OLResult does not offer IConversionResult, so the dispatch raises and the callback does not
// run. The entry is used up all the same: a second answer with this id would be dropped, not raise
// again.
TEST_F(CallbackManagerTest, AKindTheResultLacksRaisesAndTheEntryIsGone) {
    int called = 0;
    auto id = CallbackManager::AddOrlanDelegate<IConversionResult>([&](const auto&) { ++called; });
    EXPECT_THROW(CallbackManager::OnOrlanResponse(Answer(*id)), engine::InvalidOperation);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(CallbackManager::Pending(), 0u);

    // The right kind reaches its callback through its own interface.
    std::shared_ptr<AccessAuthentication> got;
    id = CallbackManager::AddOrlanDelegate<IConversionResult>(
        [&](const std::shared_ptr<IConversionResult>& r) { got = r->AccessAuthentication(); });
    // The current id is spliced into the answer; it is "2" here, since the failed round used "1".
    CallbackManager::OnOrlanResponse(std::make_shared<ConversionResult>(ResultContainer(
        R"({"orlan_user":"o","mobile_user":"m","mobile_password":"p","callback_id":")" + *id + R"("})")));
    // Shows that the callback ran and that the result held credentials, before they are
    // dereferenced.
    ASSERT_TRUE(got);
    EXPECT_EQ(got->MobileUsername(), "m");
}

// The error passes through to the caller of OnOrlanResponse, and by then the entry is already
// gone. The second answer with the same id is therefore dropped quietly and the count stays at 1.
TEST_F(CallbackManagerTest, ACallbackThatRaisesIsNotCalledAgain) {
    int called = 0;
    auto id = CallbackManager::AddOrlanDelegate<IOLResult>([&](const auto&) {
        ++called;
        throw engine::Error("from the game");
    });
    EXPECT_THROW(CallbackManager::OnOrlanResponse(Answer(*id)), engine::Error);
    CallbackManager::OnOrlanResponse(Answer(*id));
    EXPECT_EQ(called, 1);
}

}  // namespace
