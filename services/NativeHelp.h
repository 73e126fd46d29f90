#pragma once
// The bridge to the app's Java device helper "com.kovalt.nativehelp.NativeHelp": static calls only, on the
// main thread. The class handle is made on the first call and kept for the run. Java exceptions reach the
// caller as engine::java::Exception. A null text from Java is none (std::nullopt).
#include <optional>
#include <string>
#include <string_view>

#include "engine/Bytes.h"

namespace engine::java {
class ClassRef;
}

namespace KVPublic {

class NativeHelp {
public:
    static constexpr const char* kClassName = "com.kovalt.nativehelp.NativeHelp";

    // The packaged asset's name in a path of the packaged assets: the part after the first "!assets/"; when
    // that is absent, the part after the first "!/assets/"; otherwise the path unchanged.
    static std::string ParsePath(std::string_view strPath);

    // Whether the application package holds the asset (Java "IsAssetsFile" with the cut path). A null answer
    // counts as absent.
    static bool IsStreamingAssetsExists(std::string_view path);
    // The asset's bytes (Java "LoadAssetsFile" with the cut path); none for a null answer.
    static std::optional<engine::Bytes> LoadStreamingAssetsFile(std::string_view path);
    // Copies the asset to a file (Java "CopyAssets" with the cut path).
    static void CopyStreamingAssetsTo(std::string_view path, std::string_view targetPath, bool bReplace);

    // Device texts, each the Java method of the same name.
    static std::optional<std::string> GetAndroidID();
    static std::optional<std::string> GetBuildVersion();
    static std::optional<std::string> GetLC();
    static std::optional<std::string> GetSystemModel();
    static std::optional<std::string> GetDeviceBrand();
    static std::optional<std::string> GetNetType();
    static std::optional<std::string> GetIp();
    static std::optional<std::string> GetMac();
    static std::optional<std::string> GetAppsTimeInfo();
    // Whether the app holds the Android permission; a null answer counts as not.
    static bool HasPermission(std::string_view strPermission);
    // The IMEI, only with the phone-state permission: without it the engine error line "GetImei need
    // permision" and "" (Java is not asked).
    static std::optional<std::string> GetImei();

private:
    // The handle of the Java class, made on first use.
    static const engine::java::ClassRef& jc();
};

}  // namespace KVPublic
