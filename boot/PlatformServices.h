#pragma once
// What boot and the folders between boot and the platform services (services/, which come after them in the
// layer order and so are never included here) need of those services: whether the internet is reachable at
// all, whether it is reached through the carrier data network (the updater asks before a download over it),
// the distribution channel id (the start-up routine picks the new application's download path by it), and
// the in-app web board (the game connection's web links and the presentation's link component open pages in
// it), and whether the device is a tablet (the purchase manager tells the payment server its device type).
//
// InstallServices (services/ServicesInstall.h) installs the services' implementation at start; the tests of
// the folders below the services install stand-ins of their own. The program always installs the services, so
// unset is a fault of the caller: each query is then an engine::NotImplemented error saying so (the start-up
// routine's channel lookup, which catches every failure, takes the channel as unknown). Main thread only.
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
        // Opens the address in the in-app web board; `isOtherUrl` says the page is not the maker's own board.
        // Java failures reach the caller.
        virtual void OpenKVGameBoard(const std::string& url, bool isOtherUrl) = 0;
        // Whether the device is a tablet; Java failures reach the caller.
        virtual bool IsTablet() = 0;
    };

    // Installs the provider (not owned: it must outlive its use); null takes it away.
    static void Install(Provider* provider);
    static Provider* Installed();

    static bool CheckConnection();
    static bool CheckViaCarrierData();
    static std::string GetChanelID();
    static void OpenKVGameBoard(const std::string& url, bool isOtherUrl);
    static bool IsTablet();

private:
    static Provider& Get();
    static inline Provider* s_provider = nullptr;
};

}  // namespace VAvivozozo
