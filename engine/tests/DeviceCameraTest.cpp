// Device cameras as the desktop host offers them: a list and a permission answer set by tests, both for the
// run of one player, and camera textures that record what was asked of them.
#include <gtest/gtest.h>

#include "engine/Player.h"
#include "engine/gfx/DeviceCamera.h"

using namespace engine;

namespace {

TEST(DeviceCameras, ThePermissionAnswerArrivesAtTheNextFrame) {
    Player player;
    player.Boot();
    for (CameraPermission answer : {CameraPermission::Granted, CameraPermission::Denied}) {
        DeviceCameras::Answer(answer);
        auto request = DeviceCameras::RequestPermission();
        EXPECT_FALSE(request->IsDone());
        player.RunFrames(1, 1.0 / 64);
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(DeviceCameras::Current(), answer);
    }
}

TEST(DeviceCameras, TheListAndTheAnswerEndWithThePlayer) {
    {
        Player player;
        player.Boot();
        EXPECT_EQ(DeviceCameras::Current(), CameraPermission::NotAsked);
        DeviceCameras::List({{"Rear"}, {"Front", true}});
        DeviceCameras::Answer(CameraPermission::Denied);
        ASSERT_EQ(DeviceCameras::List().size(), 2u);
        EXPECT_TRUE(DeviceCameras::List()[1].isFrontFacing);
    }
    Player next;
    next.Boot();
    EXPECT_TRUE(DeviceCameras::List().empty());
    auto request = DeviceCameras::RequestPermission();
    next.RunFrames(1, 1.0 / 64);
    EXPECT_TRUE(DeviceCameras::IsGranted());
}

TEST(DeviceCameras, ACameraTexturePlaysPausesAndStops) {
    CameraTexture tex("Rear", 640, 640, 12);
    EXPECT_FALSE(tex.IsPlaying());
    tex.Pause();
    EXPECT_FALSE(tex.IsPaused()) << "nothing to pause before it plays";
    tex.Play();
    tex.Pause();
    EXPECT_TRUE(tex.IsPlaying());
    EXPECT_TRUE(tex.IsPaused());
    tex.Play();
    EXPECT_FALSE(tex.IsPaused());
    tex.Stop();
    EXPECT_FALSE(tex.IsPlaying());
    EXPECT_EQ(tex.requestedFPS, 12);
}

}  // namespace
