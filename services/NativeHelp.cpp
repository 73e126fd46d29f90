/*
 * Turns each device or asset question into a static call on a single Java class. The class handle
 * comes from jc(), which keeps it once made, and asset paths pass through ParsePath first, so that
 * Java gets them with the package prefix cut off. Yes-or-no answers are taken as a raw Value so
 * that null reads as false, while texts and bytes keep null apart as std::nullopt.
 */
#include "services/NativeHelp.h"

#include "engine/Log.h"
#include "engine/java/Bridge.h"

namespace KVPublic {

using engine::java::ClassRef;
using engine::java::Value;

const ClassRef& NativeHelp::jc() {
    // A class that is missing throws here and the next call tries again.
    static const ClassRef handle(kClassName);
    return handle;
}

std::string NativeHelp::ParsePath(std::string_view strPath) {
    // The order decides when both markers occur: "!assets/" wins even if it stands later in the
    // path. "base.apk!/assets/ui/a.png" lacks the first marker, matches the second and gives
    // "ui/a.png".
    for (std::string_view marker : {std::string_view("!assets/"), std::string_view("!/assets/")}) {
        size_t at = strPath.find(marker);
        if (at != std::string_view::npos) return std::string(strPath.substr(at + marker.size()));
    }
    return std::string(strPath);
}

bool NativeHelp::IsStreamingAssetsExists(std::string_view path) {
    // Taken as any answer so that a null one counts as absent rather than as a mismatch of the call.
    Value answer = jc().InvokeStatic("IsAssetsFile", {Value(ParsePath(path))});
    return !answer.IsNull() && answer.Bool();
}

std::optional<engine::Bytes> NativeHelp::LoadStreamingAssetsFile(std::string_view path) {
    return jc().CallStatic<std::optional<engine::Bytes>>("LoadAssetsFile", ParsePath(path));
}

void NativeHelp::CopyStreamingAssetsTo(std::string_view path, std::string_view targetPath, bool bReplace) {
    jc().CallStatic("CopyAssets", ParsePath(path), std::string(targetPath), bReplace);
}

namespace {
std::optional<std::string> Text(const ClassRef& jc, std::string_view method) {
    return jc.CallStatic<std::optional<std::string>>(method);
}
}  // namespace

std::optional<std::string> NativeHelp::GetAndroidID() {
    return Text(jc(), "GetAndroidID");
}
std::optional<std::string> NativeHelp::GetBuildVersion() {
    return Text(jc(), "GetBuildVersion");
}
std::optional<std::string> NativeHelp::GetLC() {
    return Text(jc(), "GetLC");
}
std::optional<std::string> NativeHelp::GetSystemModel() {
    return Text(jc(), "GetSystemModel");
}
std::optional<std::string> NativeHelp::GetDeviceBrand() {
    return Text(jc(), "GetDeviceBrand");
}
std::optional<std::string> NativeHelp::GetNetType() {
    return Text(jc(), "GetNetType");
}
std::optional<std::string> NativeHelp::GetIp() {
    return Text(jc(), "GetIp");
}
std::optional<std::string> NativeHelp::GetMac() {
    return Text(jc(), "GetMac");
}
std::optional<std::string> NativeHelp::GetAppsTimeInfo() {
    return Text(jc(), "GetAppsTimeInfo");
}

bool NativeHelp::HasPermission(std::string_view strPermission) {
    // Null counts as not granted, so an answer that says nothing stops GetImei too.
    Value answer = jc().InvokeStatic("HasPermission", {Value(std::string(strPermission))});
    return !answer.IsNull() && answer.Bool();
}

std::optional<std::string> NativeHelp::GetImei() {
    // Asked first, so that Java's GetImei is not called without the permission. The result is then
    // "", which a caller can tell from the std::nullopt of a null answer.
    if (!HasPermission("android.permission.READ_PHONE_STATE")) {
        engine::log::Error("GetImei need permision");
        return "";
    }
    return Text(jc(), "GetImei");
}

}  // namespace KVPublic
