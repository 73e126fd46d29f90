/*
 * Forwards host requests to one shared Java object and turns Java failures into log lines and
 * fallback results. Operations reach the object through Object(), which creates it on demand
 * inside the caller's try block, so a failed construction is handled like a failed call.
 * InstallApk_Plinth does without that object: it builds an installer intent from Android classes
 * and manages its own handles. The shared handle is a static without a lock, so calls must stay on
 * one thread.
 */
#include "boot/AndroidTools.h"

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/text/Format.h"
#include "framework/log/Log.h"

namespace VAvivozozo {

namespace java = engine::java;

void AndroidTools::Init() {
    _jo = java::ClassRef(kToolsClass).New();
}

void AndroidTools::Destroy() {
    // The static is cleared before the release, so it is null even when Release throws, and the
    // next operation makes a new object.
    java::ObjectRef jo = _jo;
    _jo = java::ObjectRef();
    try {
        jo.Release();
    } catch (const std::exception&) {
        // The bridge was reset since (a new set of classes): the handle is gone already.
    }
}

java::ObjectRef& AndroidTools::Object() {
    if (!_jo) Init();
    return _jo;
}

bool AndroidTools::HasAsset(std::string_view assetName) {
    try {
        return Object().Call<bool>("hasAsset", assetName);
    } catch (const std::exception&) {
        // Not logged, unlike the other failures: the caller cannot tell a missing asset from a
        // failed call.
        return false;
    }
}

bool AndroidTools::MoveAssetsOut(const std::string& desPath, std::string_view assetPackageName) {
    try {
        // The Java side answers with an error text. Null and an empty string both mean success,
        // hence the optional.
        std::optional<std::string> answer =
            Object().Call<std::optional<std::string>>("copyAssetTo", assetPackageName, desPath);
        if (!answer || answer->empty()) return true;
        Log::Error("Move android assets failed: {0}", *answer);
        return false;
    } catch (const std::exception& e) {
        Log::Error("Move android assets Exception: {0}", e.what());
        return false;
    }
}

void AndroidTools::InstallApk_Native(std::string_view apkPath) {
    try {
        Object().Call<void>("autoInstallApk", apkPath);
    } catch (const std::exception& e) {
        Log::Error("Install apk Exception: {0}", e.what());
    }
}

void AndroidTools::AddPhoto(std::string_view filePath) {
    try {
        Object().Call<void>("addPhoto", filePath);
    } catch (const std::exception& e) {
        Log::Error("Add Photo apk Exception: {0}", e.what());
        // The detail is only in the log; the caller learns just that it failed.
        throw engine::Error("");
    }
}

std::string AndroidTools::GetNativeDownloadDir() {
    try {
        return Object().Call<std::string>("getDownloadPath");
    } catch (const std::exception& e) {
        Log::Error("Get download directory failed: {0}", e.what());
        return {};
    }
}

int32_t AndroidTools::GetVersionCode() {
    try {
        // Read as a 64-bit integer and narrowed afterwards, so only the low 32 bits are kept.
        return static_cast<int32_t>(Object().Call<int64_t>("getVersionCode"));
    } catch (const std::exception& e) {
        Log::Error("Get version code failed: {0}", e.what());
        return -1;
    }
}

std::string AndroidTools::GetObbName() {
    int32_t code = GetVersionCode();
    // Also covers the -1 of a failed read, so the name is always well formed: a failure gives
    // "main.1.<identifier>.obb".
    if (code <= 0) code = 1;
    return engine::text::Format("main.{0}.{1}.obb", code, engine::Device().applicationIdentifier);
}

void AndroidTools::OpenGooglePlay(std::string_view url) {
    engine::OpenURL(url);
}

void AndroidTools::InstallApk_Plinth(std::string_view path) {
    // Every handle made here is released, on success and failure alike.
    std::vector<java::ObjectRef> held;
    // Records a handle and hands it back, so a call can be wrapped where it is made. Wrap each new
    // object handle in it, or the loop at the end will not release it.
    auto keep = [&held](java::ObjectRef r) {
        held.push_back(r);
        return r;
    };
    try {
        java::ClassRef intentClass("android.content.Intent");
        std::string actionView = intentClass.GetStatic<std::string>("ACTION_VIEW");
        int32_t newTask = intentClass.GetStatic<int32_t>("FLAG_ACTIVITY_NEW_TASK");
        java::ObjectRef intent = keep(intentClass.New(actionView));
        java::ObjectRef file = keep(java::ClassRef("java.io.File").New(path));
        java::ObjectRef uri =
            keep(java::ClassRef("android.net.Uri").CallStatic<java::ObjectRef>("fromFile", file));
        // These setters return an object as well, so their results are kept for release even
        // though nothing reads them.
        keep(intent.Call<java::ObjectRef>("setDataAndType", uri, "application/vnd.android.package-archive"));
        keep(intent.Call<java::ObjectRef>("addFlags", newTask));
        keep(intent.Call<java::ObjectRef>("setClassName", "com.android.packageinstaller",
                                          "com.android.packageinstaller.PackageInstallerActivity"));
        java::ObjectRef activity = keep(java::CurrentActivity());
        activity.Call<void>("startActivity", intent);
        engine::log::Info("Install New Apk OK");
    } catch (const java::Exception& e) {
        engine::log::Error(std::string("Error Install APK:") + e.what() + " -- " + e.StackText());
    } catch (const std::exception& e) {
        engine::log::Error(std::string("Error Install APK:") + e.what() + " -- ");
    }
    // Each release has its own try, so one failing handle does not leave the rest unreleased.
    for (java::ObjectRef& r : held) {
        try {
            r.Release();
        } catch (const std::exception&) {
        }
    }
}

}  // namespace VAvivozozo
