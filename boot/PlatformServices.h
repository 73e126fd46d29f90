#pragma once
// What the boot side needs of the platform services (services/), which come after boot in the layer order and
// so are never included here: whether the internet is reachable at all, whether it is reached through the
// carrier data network (the updater asks before a download over it), and the distribution channel id (the
// start-up routine picks the new application's download path by it).
//
// InstallServices (services/ServicesInstall.h) installs the services' implementation at start; boot's tests
// install stand-ins of their own. The program always installs the services, so unset is a fault of the
// caller: each query is then an engine::NotImplemented error saying so (the start-up routine's channel
// lookup, which catches every failure, takes the channel as unknown). Main thread only.
#include <string>

namespace VAvivozozo {

class PlatformServices {
public:
    // The calls boot makes; an implementation answers from the device's own state.
    class Provider {
    public:
        virtual ~Provider() = default;
        // True unless the device reports the internet as not reachable.
        virtual bool CheckConnection() = 0;
        // True exactly when the internet is reached through the carrier data network.
        virtual bool CheckViaCarrierData() = 0;
        // The distribution channel id as the package holds it ("" when it holds none); failures reach the
        // caller.
        virtual std::string GetChanelID() = 0;
    };

    // Installs the provider (not owned: it must outlive its use); null takes it away.
    static void Install(Provider* provider);
    static Provider* Installed();

    static bool CheckConnection();
    static bool CheckViaCarrierData();
    static std::string GetChanelID();

private:
    static Provider& Get();
    static inline Provider* s_provider = nullptr;
};

}  // namespace VAvivozozo
