#pragma once
// The bridge to the app's Java system utility "com.kovalt.systemutil.Util": device information (language,
// tablet or phone, memory and storage sizes, network state, Wi-Fi address, installed apps) and actions (open
// another app, open or install an application package). Static calls on the main thread; Java exceptions
// reach the caller as engine::java::Exception.
//
// Every operation but Install and Uninstall first runs Install, which hands the utility the current activity
// (Java "init") once; Uninstall (Java "release") undoes it and a later call installs again. The purchase
// manager asks IsTablet; the package actions take a package name or a file path and are for host callers
// that have checked them, never for scripts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace KVPublic::SystemUtil {

class Native {
public:
    static constexpr const char* kClassName = "com.kovalt.systemutil.Util";

    static void Install();
    static void Uninstall();
    // Whether Install has run (and Uninstall has not since).
    static bool Installed();

    static std::string GetCurrentLanguage();
    static bool IsTablet();
    static int64_t GetAvailMemory();
    static int64_t GetTotalMemory();
    static int64_t GetUsedMemory();
    static int64_t GetAvailableInternalMemorySize();
    static int64_t GetTotalInternalMemorySize();
    static int64_t GetAvailableExternalMemorySize();
    static int64_t GetTotalExternalMemorySize();
    static bool IsEnableInternet();
    static bool IsEnableWIFI();
    static std::string GetWifiIPAddress();
    static bool CheckIsAppInstalled(std::string_view packageName);
    static void JumpToApp(std::string_view packName, std::string_view extraData);
    static void OpenApk(std::string_view path);
    static void InstallApk(std::string_view path);
};

}  // namespace KVPublic::SystemUtil
