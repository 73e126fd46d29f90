#pragma once
// VAvivozozo::AndroidTools: the host's bridge to the app's Android tool class "com.kovalt.tools.Tools"
// (reached through the engine's Java bridge; on this desktop its implementation treats the streaming assets
// folder as the application package's assets). Through it the host asks whether the package carries an asset,
// copies one out to a file, starts the installation of a downloaded application package, announces a saved
// picture to the gallery and reads the version code.
//
// Every Java failure is caught here and becomes the logged message (VAvivozozo::Log, error level) and the
// fallback result of the operation; only AddPhoto raises an error to its caller after logging. The Java
// object is made on first use by any operation that needs it and kept until Destroy. Main thread only.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/java/Bridge.h"

namespace VAvivozozo {

class AndroidTools {
public:
    static constexpr const char* kToolsClass = "com.kovalt.tools.Tools";

    // Makes the Java object (the constructor without arguments) and keeps it; a failure reaches the caller.
    static void Init();
    // Releases the Java object and forgets it (a handle the bridge has ended already is simply forgotten).
    static void Destroy();

    // Java hasAsset(assetName); any failure gives false.
    static bool HasAsset(std::string_view assetName);
    // Java copyAssetTo(assetPackageName, desPath): true when the answer is empty; otherwise
    // "Move android assets failed: <answer>" and false; a failing call "Move android assets Exception:
    // <what>" and false.
    static bool MoveAssetsOut(const std::string& desPath, std::string_view assetPackageName);
    // Java autoInstallApk(apkPath); a failure logs "Install apk Exception: <what>".
    static void InstallApk_Native(std::string_view apkPath);
    // Java addPhoto(filePath); a failure logs "Add Photo apk Exception: <what>" and raises an engine::Error
    // without a text.
    static void AddPhoto(std::string_view filePath);
    // Java getDownloadPath(); a failure logs "Get download directory failed: <what>" and gives "".
    static std::string GetNativeDownloadDir();
    // Java getVersionCode() truncated to 32 bits; a failure logs "Get version code failed: <what>" and gives
    // -1.
    static int32_t GetVersionCode();
    // "main.<version code>.<application identifier>.obb", the version code taken as 1 when it is 0 or less.
    static std::string GetObbName();
    // Opens the address with the platform's URL opener.
    static void OpenGooglePlay(std::string_view url);
    // Starts the Android package installer on the file itself (an ACTION_VIEW intent of the package type
    // aimed at the system installer), writing "Install New Apk OK" to the engine log, or "Error Install
    // APK:<what>
    // -- <stack>" as an engine error.
    static void InstallApk_Plinth(std::string_view path);

    // The kept Java object (null before Init and after Destroy).
    static engine::java::ObjectRef JavaObject() { return _jo; }

private:
    static engine::java::ObjectRef& Object();

    static inline engine::java::ObjectRef _jo;
};

}  // namespace VAvivozozo
