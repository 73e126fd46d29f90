#pragma once
// VAvivozozo::AssetsInitializer: the start-up routine, a component of the persistent "GameManager" tree. It
// takes the program from the scene "Login" to the running Lua game (docs/architecture.md, "Start-up
// routine"):
//   1. compares the local update manifest with the packaged one (application versions as version numbers,
//      then patch numbers) and sets the version manager's first-run flags;
//   2. when the packaged one is newer (or there is no usable local one): installs the mini package, opens the
//      launch screen, installs the full package;
//   3. otherwise loads the bundle manifest and opens the launch screen;
//   4. unloads the boot-time loader's bundles and runs the resource updater, answering its events with the
//      launch screen's bar, progress line and dialogs;
//   5. on completion frees what nothing uses, reloads the bundle manifest and the language texts and starts
//      the Lua host on "GameManager/LuaManager".
// Every message is a key of the launch texts looked up in the language tables. It starts on the first load of
// a scene named exactly "Login" after its own first frame, at most once per run. Main thread only; the steps
// are routines on this component.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "boot/launch/LoadingTip.h"
#include "boot/update/UpdaterEvents.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "framework/MonoSingleton.h"

class AssetPackageHandler;
class LaunchTip;
namespace engine {
class Scene;
enum class LoadMode;
}  // namespace engine
namespace KVPublic {
class UpdaterHelper;
}

namespace VAvivozozo {

class HttpDownloader;
class Loading;

class AssetsInitializer : public MonoSingleton<AssetsInitializer> {
public:
    static constexpr const char* kLoginScene = "Login";
    static constexpr const char* kLaunchBundle = "UI_Launch_Prefab";
    static constexpr const char* kLaunchTemplate = "Launch";
    static constexpr const char* kTipsBundle = "UI_Launch_Tips";
    static constexpr const char* kTipsAsset = "Tips";
    static constexpr const char* kLaunchParent = "Root/LoginCanvas";
    static constexpr const char* kTipCanvas = "Root/TipCanvas";
    static constexpr const char* kInitTipTemplate = "Tip/Prefab/Tip";
    static constexpr const char* kUpdaterPath = "GameManager/Updater";
    static constexpr const char* kLuaManagerPath = "GameManager/LuaManager";
    static constexpr const char* kEventSystemPath = "Root/EventSystem";
    // The settings-map entry (VAvivozozo::LuaUtility) that tells the scripts the game started without the
    // update: "1" after the updater gave up or failed while offline, "0" after a completed update.
    static constexpr const char* kUpdateIncompleteKey = "update_incomplete";
    // Channels whose new application is fetched through the browser (the store page), not downloaded.
    static constexpr int64_t kBrowserChannels[] = {324009301, 324012501, 324011601};
    static constexpr const char* kNewAppName = "vex.apk";

    AssetsInitializer();
    ~AssetsInitializer() override;

    // The launch screen's bar (none until the launch screen is open) and the launch texts.
    Loading* LoadingBar() const { return _loading.get(); }
    const std::optional<LoadingTip>& LaunchTexts() const { return _loadingTip; }
    bool IsNewPackage() const { return _isNewPackage; }

    void StartInitialize();
    engine::Routine CoInitialize();
    engine::Routine CompareLocalIniAndEngineIni();
    engine::Routine ShowVersionInfoInternal();
    engine::Routine UpdateAndroidApp(std::string appVersion, std::string url, std::string md5);

    void ShowVersionInfo();
    void OpenLaunch();
    void UpdateGame();
    void EnterLua();
    void NewAppUpdate(LaunchTip* tip, const std::string& appVersion, const std::string& url,
                      const std::string& md5);
    void ShowMiniPackageInitException();
    void ShowPackageHandlerException();
    static std::string GetLan(std::string_view key);

    void OnDownloadPackageRefresh(int64_t curSize, int64_t totalSize);
    void OnDecompressPackageRefresh(float progress);

    void OnUpdateProgressChange(KVPublic::UpdaterHelper& sender, const KVPublic::UpdaterOnChange& e);
    void OnUpdateError(KVPublic::UpdaterHelper& sender, const KVPublic::UpdaterOnError& e);
    void OnUpdateComplete(KVPublic::UpdaterHelper& sender);
    void OnViaCarrierData(KVPublic::UpdaterHelper& sender);
    void OnNewAppFound(KVPublic::UpdaterHelper& sender, const KVPublic::UpdaterOnNewBundle& e);

    // ---- helpers with a fixed text form
    // Bytes in megabytes, "0.##": at most two decimals, rounded half away from zero, "." as the point
    // (1572864 -> "1.5", 1179648 -> "1.13").
    static std::string Megabytes(int64_t bytes);
    // The distribution channel id as a decimal integer: ASCII white space and a leading byte-order mark
    // trimmed; none for anything else (an empty text, letters, a sign-less overflow).
    static std::optional<int64_t> ParseChannelId(std::string_view text);
    // Only "http" and "https" addresses (scheme in any case, followed by "://") go to the browser.
    static bool IsWebAddress(std::string_view url);
    // The routine's outcome so far, for tests and the host: the update reached completion (or was given up),
    // the Lua host was asked to start.
    bool Started() const { return _started; }
    bool EnteredLua() const { return _enteredLua; }

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    void OnSceneLoaded(const engine::Scene& scene, engine::LoadMode mode);
    void Unsubscribe();
    void CompleteWithoutUpdate();
    void Complete();
    // The launch dialog with its earlier buttons and actions cleared (a dialog still open may be reused);
    // null when there is none (logged by Open).
    static LaunchTip* OpenDialog(const std::string& text);
    static void QuitApplication();
    static std::string Fill(const std::string& text, const std::string& a);
    static std::string Fill(const std::string& text, const std::string& a, const std::string& b);
    const LoadingTip& Texts();

    engine::Ref<Loading> _loading;
    std::optional<LoadingTip> _loadingTip;
    bool _isNewPackage = false;
    // The packaged manifest is unreadable or its application version is no version number (a broken build).
    bool _packagedBroken = false;
    bool _started = false;     // CoInitialize has been started
    bool _enteredLua = false;  // EnterLua has run
    bool _completed = false;   // OnUpdateComplete has run
    uint64_t _sceneToken = 0;
    std::unique_ptr<AssetPackageHandler> _installer;
    std::unique_ptr<HttpDownloader> _downloader;
};

}  // namespace VAvivozozo
