// The probe points and their harness: silent unless armed, each armed step acting at its first hit only, and
// a kill that ends the process on the spot, leaving exactly what was persisted before the step.
#include "payment/PaymentProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "testkit/Child.h"
#include "testkit/TempFolder.h"
#include "testkit/payment/ProbeArm.h"

namespace {

using KVPublic::Purchasing::PaymentProbe;
using paymenttest::ProbeArm;

TEST(PaymentProbe, ArmedStepsActOnceAndEveryHitIsRecorded) {
    PaymentProbe::Hit("pay.req6.sent");  // nobody armed: nothing happens
    int actions = 0;
    {
        ProbeArm arm;
        arm.OnHit("pay.split.chunk.sent", [&] { ++actions; });
        for (const char* step : {"pay.req6.sent", "pay.split.chunk.sent", "pay.split.chunk.sent"})
            PaymentProbe::Hit(step);
        EXPECT_EQ(actions, 1);
        EXPECT_EQ(arm.Hits(), (std::vector<std::string>{"pay.req6.sent", "pay.split.chunk.sent",
                                                        "pay.split.chunk.sent"}));
    }
    PaymentProbe::Hit("pay.split.chunk.sent");  // the harness is gone with its hook
    EXPECT_EQ(actions, 1);
}

TEST(PaymentProbe, AKillEndsTheProcessAtTheStepKeepingWhatWasPersisted) {
    testkit::TempFolder folder;
    const std::string before = folder / "before", after = folder / "after";
    int code = testkit::InChild([&] {
        ProbeArm arm;
        arm.Kill("pay.split.last.sent");
        engine::files::WriteAllText(before, "kept");
        PaymentProbe::Hit("pay.split.first.sent");
        PaymentProbe::Hit("pay.split.last.sent");
        engine::files::WriteAllText(after, "never");
    });
    EXPECT_EQ(code, ProbeArm::kKilledExit);
    EXPECT_EQ(engine::files::ReadAllText(before), "kept");
    EXPECT_FALSE(engine::files::FileExists(after));
}

}  // namespace
