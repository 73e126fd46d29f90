// The fault runs of an Apple purchase through the purchase manager, on the iPhone host of IAPAppleTest (the
// game's shop script, a real game connection to the test payment server, the desktop stand-in of the iOS
// store library taking the money): at every step of the road the host killed there (in a child process; the
// restarted host is this one, on the child's persistent folder), the game connection dropped there, or, once
// the receipt is kept, the payment server restarted there. Then the recovery the scripts make (after a kill:
// the payment's Init, the network set-up and the connection, ResetPay; else the network set-up and the
// connection, ResetPay), stepped until quiet, and the money rules: each charge of the library credited
// exactly once and nothing credited without one (the server's ledger), no kept pair left, none erased before
// the server's credit of its own order was on disk (a sound server acknowledges nothing sooner), and in the
// runs without a kill one outcome, a success only with a charge. A kill after the library took the money and
// before its answer reached the host loses the purchase unless the library answers it again at its next
// start: the stand-in does so for a purchase it had not marked answered (RedeliverAtInit, or a kill up to the
// posting of its answer, which dies with the process), and never for a ChargeOnly one, the known gap, named
// as such.
//
// The server's own steps run on its thread in this process: a kill there sends the child SIGKILL from the
// server's step hook (PaymentServer::Settings::onStep) and waits for its end before the server goes on; a
// drop there is the server closing the connection (CloseAfterCredit, CloseAfterAck), and a restart there is
// that close followed by PaymentServer::Restart.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "payment/apple/LocalData.h"
#include "payment/tests/AppleShop.h"
#include "testkit/Child.h"
#include "testkit/payment/ProbeArm.h"

namespace {

using KVPublic::Purchasing::Apple::LocalData;
using paymenttest::ProbeArm;
using testkit::AppleStoreLibrary;
using testkit::PaymentServer;
using Strings = std::vector<std::string>;
using Mode = AppleStoreLibrary::Buy;

enum class Fault { Kill, Disconnect, ServerRestart };

// The road of an Apple purchase, in order: the kept pairs committed at construction and before the purchase,
// the order asked for and answered, the library asked to buy, the charge and its answer (the stand-in), the
// receipt kept, its split transfer, the server's credit and acknowledgement, the acknowledgement at the
// binding and the pair erased.
const Strings kAppleRoad = {"apple.construct.commitLocal",
                            "apple.purchase.commitLocal",
                            "pay.req6.sent",
                            "pay.reply.received",
                            "apple.purchase.called",
                            "hehe.charged",
                            "hehe.result.posted",
                            "apple.receipt.saved",
                            "pay.split.first.sent",
                            "pay.split.last.sent",
                            "server.credited",
                            "server.ack.sent",
                            "pay.ack.received",
                            "apple.receipt.erased"};

bool ServerStep(const std::string& step) {
    return step.rfind("server.", 0) == 0;
}
bool Before(const std::string& step, const std::string& other) {
    const auto at = [](const std::string& s) { return std::find(kAppleRoad.begin(), kAppleRoad.end(), s); };
    return at(step) < at(other);
}
bool Contains(const Strings& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// A killed child that erased a kept pair too early ends with this code in place of the kill's.
constexpr int kErasedEarly = 5;

class AppleFaultsTest : public paymenttest::AppleShop {
protected:
    // A server step: recorded, and the child killed there when armed so.
    void OnServerStep(std::string_view step) override {
        std::lock_guard lock(m_serverMutex);
        m_serverHits.emplace_back(step);
        if (step != m_serverKill) return;
        m_serverKill.clear();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (m_child.load() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        const pid_t pid = m_child.load();
        if (pid == 0) return;
        ::kill(pid, SIGKILL);
        siginfo_t info{};
        ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);  // dead, left for InChild to reap
    }
    void KillAtServerStep(const std::string& step) {
        std::lock_guard lock(m_serverMutex);
        m_serverKill = step;
    }
    bool ServerHit(const std::string& step) {
        std::lock_guard lock(m_serverMutex);
        return Contains(m_serverHits, step);
    }

    // At every probe step: a kept pair gone since the step before must be of an order whose credit is on
    // disk; `early` is told the order of one that is not.
    void WatchErases(ProbeArm& arm, std::function<void(const std::string&)> early) {
        arm.OnEveryHit([this, early, kept = Orders()](std::string_view) mutable {
            const Strings now = Orders();
            for (const std::string& order : kept)
                if (!Contains(now, order) && !CreditOnDisk(order)) early(order);
            kept = now;
        });
    }
    static Strings Orders() {
        Strings orders;
        for (const auto& e : LocalData::Pending())
            orders.push_back(e.order);
        return orders;
    }
    size_t CreditsOf(const std::string& token) const {
        size_t n = 0;
        for (const auto& c : pay->Credits())
            n += c.token == token;
        return n;
    }
    // Steps until each charge but the `lost` ones is credited, nothing is kept and (with `outcome`) the
    // purchase had its outcome (or 5 s), then some frames more.
    void Settle(bool outcome, const Strings& lost = {}) {
        StepUntil([&] {
            if (outcome && Count("SDKBuyResult") == 0) return false;
            if (!LocalData::Pending().empty()) return false;
            for (const auto& c : hehe->Charges())
                if (!Contains(lost, c.transaction) && CreditsOf(c.transaction) == 0) return false;
            return true;
        });
        Frames(20);
    }
    // The money rules on what the run left; the `lost` charges are those whose loss the road allows.
    void ExpectMoneyRules(const Strings& lost = {}) {
        EXPECT_EQ(pay->CheckInvariants(), Strings{});
        Strings charged;
        for (const auto& c : hehe->Charges()) {
            charged.push_back(c.transaction);
            if (Contains(lost, c.transaction)) {
                EXPECT_LE(CreditsOf(c.transaction), 1u) << c.transaction;
            } else {
                EXPECT_EQ(CreditsOf(c.transaction), 1u) << c.transaction;
            }
        }
        for (const auto& c : pay->Credits())
            EXPECT_TRUE(Contains(charged, c.token)) << "credited without a charge: " << c.token;
        EXPECT_EQ(Orders(), Strings{}) << "a kept pair left";
        EXPECT_EQ(erasedEarly, Strings{}) << "a kept pair erased before its order's credit";
    }

    Strings erasedEarly;
    std::atomic<pid_t> m_child{0};

private:
    std::mutex m_serverMutex;
    Strings m_serverHits;
    std::string m_serverKill;
};

struct Case {
    Fault fault;
    std::string step;
    Mode mode = Mode::Succeed;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.step;
}

std::vector<Case> Matrix() {
    std::vector<Case> cases;
    for (const std::string& step : kAppleRoad) {
        if (step == "hehe.charged") {
            // Killed with the money taken and no answer out: answered again at the next start, or never.
            cases.push_back({Fault::Kill, step, Mode::RedeliverAtInit});
            cases.push_back({Fault::Kill, step, Mode::ChargeOnly});
        } else {
            cases.push_back({Fault::Kill, step});
        }
        cases.push_back({Fault::Disconnect, step});
        if (!Before(step, "apple.receipt.saved")) cases.push_back({Fault::ServerRestart, step});
    }
    return cases;
}

class AppleFaultMatrix : public AppleFaultsTest, public ::testing::WithParamInterface<Case> {};

TEST_P(AppleFaultMatrix, AfterRecoveryEachChargeIsCreditedOnceAndNoPairErasedBeforeItsCredit) {
    const Case& c = GetParam();
    const auto record = [this](const std::string& order) { erasedEarly.push_back(order); };
    if (c.fault == Fault::Kill) {
        if (paymenttest::kKillRunsUnsafe) GTEST_SKIP() << paymenttest::kKillRunsUnsafeWhy;
        const bool server = ServerStep(c.step);
        if (server) KillAtServerStep(c.step);
        const int code = testkit::InChild(
            [&] {
                engine::settings::Open(engine::Device().persistentDataPath);  // the child's own connection
                ProbeArm arm;
                WatchErases(arm, [](const std::string&) { ::_exit(kErasedEarly); });
                if (!server) arm.Kill(c.step);
                hehe->script.buys = {{c.mode}};
                StartShop();
                Buy(12);
                StepUntil([] { return false; });  // until the step ends the process (or 5 s)
            },
            [&](pid_t pid) { m_child = pid; });
        ASSERT_NE(code, kErasedEarly) << "a kept pair erased before its order's credit";
        ASSERT_EQ(code, server ? -1 : ProbeArm::kKilledExit) << "the step was never reached";
        // The restarted host: this process's fresh host on what the child left.
        TakeOverFromChild();
        ProbeArm watch;
        WatchErases(watch, record);
        StartShop();
        Frames(10);
        L().DoString("Shop.CommitPending()");
        Strings lost;
        if (c.mode == Mode::ChargeOnly) {
            RecordProperty("KnownGap",
                           "Apple: charged by the store library, killed before its answer reached the host, "
                           "and the library never answers it again");
            for (const auto& charge : hehe->Charges())
                lost.push_back(charge.transaction);
        }
        Settle(false, lost);
        if (Before(c.step, "hehe.charged")) {
            EXPECT_EQ(hehe->Charges().size(), 0u) << "charged though killed before the library was asked";
        }
        EXPECT_EQ(Count("SDKBuyResult(true)"), 0u);  // no success shown after the restart
        ExpectMoneyRules(lost);
        return;
    }
    {
        ProbeArm arm;
        WatchErases(arm, record);
        const bool server = ServerStep(c.step);
        if (server) {
            pay->Inject(c.step == "server.credited" ? PaymentServer::Fault::CloseAfterCredit
                                                    : PaymentServer::Fault::CloseAfterAck);
        } else if (c.fault == Fault::Disconnect) {
            arm.Disconnect(c.step);
        } else {
            arm.OnHit(c.step, [this] { pay->Restart(); });
        }
        StartShop();
        Buy(12);
        const auto reached = [&] { return Contains(arm.Hits(), c.step) || ServerHit(c.step); };
        EXPECT_TRUE(StepUntil(reached)) << "the step was never reached";
        if (server && c.fault == Fault::ServerRestart) pay->Restart();
        StepUntil([] { return false; }, std::chrono::milliseconds(300));  // what the purchase does without it
        L().DoString("Shop.Connect(" + std::to_string(port) + ")");
        ASSERT_TRUE(
            StepUntil([&] { return L().GetFunction("Shop.Connected").Invoke<bool>().value_or(false); }));
        L().DoString("Shop.CommitPending()");
        Settle(true);
    }
    ExpectOneOutcome(hehe->Charges().size());
    ExpectMoneyRules();
}

INSTANTIATE_TEST_SUITE_P(EveryStep, AppleFaultMatrix, ::testing::ValuesIn(Matrix()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             const Case& c = info.param;
                             const char* fault = c.fault == Fault::Kill         ? "KillAt_"
                                                 : c.fault == Fault::Disconnect ? "DisconnectAt_"
                                                                                : "ServerRestartAt_";
                             const char* mode = c.mode == Mode::RedeliverAtInit ? "_Redelivered"
                                                : c.mode == Mode::ChargeOnly    ? "_NeverAnswered"
                                                                                : "";
                             return fault + paymenttest::StepName(c.step) + mode;
                         });

}  // namespace
