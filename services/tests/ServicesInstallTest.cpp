// What InstallServices fills of what boot asks of the platform services: the reachability checks and the
// channel id the start-up routine reads from the packaged file.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "boot/AssetsInitializer.h"
#include "boot/PlatformServices.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "testkit/FakeJava.h"
#include "testkit/TempFolder.h"

namespace {

using VAvivozozo::AssetsInitializer;
using VAvivozozo::PlatformServices;

// Each test gets a device reset onto its own temporary folder and a fake Java bridge, then asks
// PlatformServices what boot asks and compares the answers with the state the test set. TearDown
// resets the device before the members are destroyed, so it no longer points at the folder when
// that goes away.
class ServicesInstall : public ::testing::Test {
protected:
    void SetUp() override { engine::ResetDevice(dir.path()); }
    void TearDown() override { engine::ResetDevice(); }

    testkit::TempFolder dir;
    testkit::JavaBridgeScope bridge;
};

TEST_F(ServicesInstall, BootsReachabilityChecksFollowTheDevice) {
    struct Case {
        engine::Reachability state;
        bool connection;
        bool carrier;
    };
    // Carrier data counts as a connection too, so that row is true in both columns.
    const Case cases[] = {
        {engine::Reachability::NotReachable, false, false},
        {engine::Reachability::ViaCarrierData, true, true},
        {engine::Reachability::ViaLocalAreaNetwork, true, false},
    };
    for (const Case& c : cases) {
        engine::Device().internetReachability = c.state;
        EXPECT_EQ(PlatformServices::CheckConnection(), c.connection) << static_cast<int>(c.state);
        EXPECT_EQ(PlatformServices::CheckViaCarrierData(), c.carrier) << static_cast<int>(c.state);
    }
}

TEST_F(ServicesInstall, AMissingChannelFileGivesNoId) {
    const std::string file = engine::Device().streamingAssetsPath + "/copy_res/ini/tg.id";
    // Deleting first makes the no-id case hold whatever the folder began with.
    engine::files::DeleteFile(file);
    EXPECT_EQ(AssetsInitializer::ParseChannelId(PlatformServices::GetChanelID()), std::nullopt);
    engine::files::CreateFolder(engine::files::FolderName(file));
    // The literal is split because a hex escape takes every hex digit after it: joined, \xBF would
    // swallow 324009301. The byte order mark and the newline must both be ignored by the parse.
    engine::files::WriteAllText(file,
                                "\xEF\xBB\xBF"
                                "324009301\n");
    EXPECT_EQ(AssetsInitializer::ParseChannelId(PlatformServices::GetChanelID()), 324009301);
}

}  // namespace
