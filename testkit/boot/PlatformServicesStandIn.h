#pragma once
// Stands for the platform services in the tests of boot and of what uses boot without the services (they come
// after boot and are not linked there): the reachability of the device facts and the channel id of the
// packaged file "copy_res/ini/tg.id" below the streaming assets folder, whole, as the services answer on this
// desktop; the web board opens its address with the system's URL handler (engine::Device().openedUrls) and
// keeps each call with its flag in Boards(); a tablet is a device whose short side is at least 600
// density-independent pixels (never with an unknown density), as the desktop system utility answers. The test
// binary installs it before its first test (tests/Installs.cpp).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "boot/PlatformServices.h"
#include "engine/device/Device.h"
#include "engine/java/PackagedAssets.h"

namespace boottest {

class PlatformServicesStandIn final : public VAvivozozo::PlatformServices::Provider {
public:
    static void Install() {
        static PlatformServicesStandIn standIn;
        VAvivozozo::PlatformServices::Install(&standIn);
    }

    bool CheckConnection() override {
        return engine::Device().internetReachability != engine::Reachability::NotReachable;
    }
    bool CheckViaCarrierData() override {
        return engine::Device().internetReachability == engine::Reachability::ViaCarrierData;
    }
    std::string GetChanelID() override {
        auto bytes = engine::java::PackagedAssets::Read("copy_res/ini/tg.id");
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    void OpenKVGameBoard(const std::string& url, bool isOtherUrl) override {
        Boards().emplace_back(url, isOtherUrl);
        engine::OpenURL(url);
    }

    bool IsTablet() override {
        const engine::DeviceFacts& d = engine::Device();
        if (d.dpi <= 0) return false;
        return std::min(d.screenWidth, d.screenHeight) * 160.0 / d.dpi >= 600.0;
    }

    // Every web board call of the run, oldest first (a test clears it).
    static std::vector<std::pair<std::string, bool>>& Boards() {
        static std::vector<std::pair<std::string, bool>> boards;
        return boards;
    }
};

}  // namespace boottest
