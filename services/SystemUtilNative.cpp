/*
 * Forwards each device question or action to a static method of one Java class. The handle held by
 * UtilClass doubles as the installed flag: the operations go through Util, which runs Install and
 * returns that handle, so callers need no setup call. Uninstall empties the handle, and the next
 * operation fills it again.
 */
#include "services/SystemUtilNative.h"

#include "engine/java/Bridge.h"

namespace KVPublic::SystemUtil {

namespace {

using engine::java::ClassRef;
using engine::java::ObjectRef;

// A function-local static is built on first use, so it is ready even for a call made while other
// statics are still being initialised.
std::optional<ClassRef>& UtilClass() {
    static std::optional<ClassRef> handle;
    return handle;
}

// Install, then the utility's handle.
const ClassRef& Util() {
    Native::Install();
    // Install has either filled the handle or thrown, so there is a value to dereference here.
    return *UtilClass();
}

}  // namespace

void Native::Install() {
    if (UtilClass()) return;
    ClassRef util(kClassName);
    ObjectRef activity = engine::java::CurrentActivity();
    try {
        util.CallStatic("init", activity);
    } catch (...) {
        // The activity reference is given back on the failing path too, before the exception
        // travels on to the caller.
        activity.Release();
        throw;
    }
    activity.Release();
    // Stored last: when init throws, the handle stays empty and the next operation tries init
    // again.
    UtilClass() = util;
}

void Native::Uninstall() {
    if (!UtilClass()) return;
    // If release throws, the reset below is skipped and Installed goes on answering true.
    UtilClass()->CallStatic("release");
    UtilClass().reset();
}

bool Native::Installed() {
    return UtilClass().has_value();
}

std::string Native::GetCurrentLanguage() {
    return Util().CallStatic<std::string>("getCurrentLanguage");
}
bool Native::IsTablet() {
    return Util().CallStatic<bool>("isTablet");
}
int64_t Native::GetAvailMemory() {
    return Util().CallStatic<int64_t>("getAvailMemory");
}
int64_t Native::GetTotalMemory() {
    return Util().CallStatic<int64_t>("getTotalMemory");
}
int64_t Native::GetUsedMemory() {
    return Util().CallStatic<int64_t>("getUsedMemory");
}
int64_t Native::GetAvailableInternalMemorySize() {
    return Util().CallStatic<int64_t>("getAvailableInternalMemorySize");
}
int64_t Native::GetTotalInternalMemorySize() {
    return Util().CallStatic<int64_t>("getTotalInternalMemorySize");
}
int64_t Native::GetAvailableExternalMemorySize() {
    return Util().CallStatic<int64_t>("getAvailableExternalMemorySize");
}
int64_t Native::GetTotalExternalMemorySize() {
    return Util().CallStatic<int64_t>("getTotalExternalMemorySize");
}
bool Native::IsEnableInternet() {
    return Util().CallStatic<bool>("isEnableInternet");
}
bool Native::IsEnableWIFI() {
    return Util().CallStatic<bool>("isEnableWIFI");
}
std::string Native::GetWifiIPAddress() {
    return Util().CallStatic<std::string>("getWifiIPAddress");
}

bool Native::CheckIsAppInstalled(std::string_view packageName) {
    return Util().CallStatic<bool>("checkIsAppInstalled", std::string(packageName));
}

void Native::JumpToApp(std::string_view packName, std::string_view extraData) {
    Util().CallStatic("jumpToApp", std::string(packName), std::string(extraData));
}

void Native::OpenApk(std::string_view path) {
    Util().CallStatic("openApk", std::string(path));
}

void Native::InstallApk(std::string_view path) {
    Util().CallStatic("installApk", std::string(path));
}

}  // namespace KVPublic::SystemUtil
