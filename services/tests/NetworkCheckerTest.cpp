// The reachability checks read the device's reachability state, and nothing else.
#include <gtest/gtest.h>

#include "engine/device/Device.h"
#include "services/NetworkChecker.h"

using engine::Reachability;

namespace {

TEST(NetworkChecker, ChecksFollowTheReachabilityState) {
    struct Case {
        Reachability state;
        bool connection;
        bool carrier;
    };
    const Case cases[] = {
        {Reachability::NotReachable, false, false},
        {Reachability::ViaCarrierData, true, true},
        {Reachability::ViaLocalAreaNetwork, true, false},
    };
    for (const Case& c : cases) {
        // The state is set on the shared device object, so each row overwrites the one before it.
        // The checks take no argument and must read the new value on the call itself.
        engine::Device().internetReachability = c.state;
        EXPECT_EQ(NetworkChecker::CheckConnection(), c.connection) << static_cast<int>(c.state);
        EXPECT_EQ(NetworkChecker::CheckViaCarrierData(), c.carrier) << static_cast<int>(c.state);
    }
    // Undoes the last row's state before the two checks below, and keeps it from reaching tests
    // that run later.
    engine::ResetDevice();
    EXPECT_TRUE(NetworkChecker::CheckConnection());  // the default: a local network
    EXPECT_FALSE(NetworkChecker::CheckViaCarrierData());
}

}  // namespace
