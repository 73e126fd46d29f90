/*
 * Takes the game from the loading of the login scene to the start of the Lua host. The scene event
 * starts CoInitialize, which compares the local and packaged versions, installs the packages if
 * needed, opens the launch screen and passes on to UpdateGame. From there the updater's events
 * drive the flow until Complete reloads the manifest and language and calls EnterLua. The flags
 * _started, _completed and _enteredLua let each of these stages run once. The launch screen may be
 * absent or vanish during a wait, so _loading is fetched and checked again at each use.
 */
#include "boot/AssetsInitializer.h"

#include <algorithm>
#include <exception>

#include "boot/AndroidTools.h"
#include "boot/PlatformServices.h"
#include "boot/launch/LaunchTip.h"
#include "boot/launch/Loading.h"
#include "boot/luahost/LuaClient.h"
#include "boot/luahost/LuaUtility.h"
#include "boot/update/AssetPackageHandler.h"
#include "boot/update/HttpDownloader.h"
#include "boot/update/KVUpdateIni.h"
#include "boot/update/PackageInfo.h"
#include "boot/update/UpdaterHelper.h"
#include "boot/update/VersionManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/AssetKind.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/text/Format.h"
#include "framework/language/LanguageMgr.h"
#include "framework/log/Log.h"
#include "framework/resources/ResourceLoader.h"
#include "framework/resources/ResourceMgr.h"

namespace VAvivozozo {

namespace {

using KVPublic::UpdaterError;

// Gives null for a value outside the enumeration, which OnUpdateError treats as bad event data.
// The names also serve as the restart reason passed to the updater. The switch has no default, so
// a new enumerator needs its own case here.
const char* ErrorName(UpdaterError e) {
    switch (e) {
        case UpdaterError::RemoteIniUrlError:
            return "RemoteIniUrlError";
        case UpdaterError::GetRemoteIniError:
            return "GetRemoteIniError";
        case UpdaterError::LoadRemoteIniFailed:
            return "LoadRemoteIniFailed";
        case UpdaterError::IllegalPatchUrl:
            return "IllegalPatchUrl";
        case UpdaterError::GetPatchIniFailed:
            return "GetPatchIniFailed";
        case UpdaterError::LoadPatchIniFailed:
            return "LoadPatchIniFailed";
        case UpdaterError::DownloadResourceFailed:
            return "DownloadResourceFailed";
        case UpdaterError::SaveResourceFailed:
            return "SaveResourceFailed";
        case UpdaterError::CheckMD5Exception:
            return "CheckMD5Exception";
        case UpdaterError::FailExceedTheLimit:
            return "FailExceedTheLimit";
    }
    return nullptr;
}

}  // namespace

AssetsInitializer::AssetsInitializer() = default;
AssetsInitializer::~AssetsInitializer() = default;

// ---------------------------------------------------------------- texts

std::string AssetsInitializer::GetLan(std::string_view key) {
    return LanguageMgr::GetValue(key);
}

const LoadingTip& AssetsInitializer::Texts() {
    // Covers a use before OpenLaunch has loaded the texts. The returned reference points into
    // _loadingTip, so do not hold it across a call that replaces that member.
    if (!_loadingTip) _loadingTip = LoadingTip::Fallback();
    return *_loadingTip;
}

// A text that is not a valid composite format (a translation with a stray brace) is shown as it stands.
std::string AssetsInitializer::Fill(const std::string& text, const std::string& a) {
    try {
        return engine::text::Format(text, a);
    } catch (const std::exception&) {
        return text;
    }
}

std::string AssetsInitializer::Fill(const std::string& text, const std::string& a, const std::string& b) {
    try {
        return engine::text::Format(text, a, b);
    } catch (const std::exception&) {
        return text;
    }
}

std::string AssetsInitializer::Megabytes(int64_t bytes) {
    // Divides as a double to keep the fraction: 1572864 bytes become 1.5.
    return engine::text::Pattern(static_cast<double>(bytes) / 1024.0 / 1024.0, "0.##");
}

std::optional<int64_t> AssetsInitializer::ParseChannelId(std::string_view text) {
    // The UTF-8 byte order mark goes first: it is not a blank, so it would stop the trimming below
    // and then fail the digit check.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // The empty test is needed because all_of is true for an empty range. Digits only means that
    // "-1", "+12" and "1 2" give no channel, while " 12\n" has been trimmed to "12".
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return engine::text::TryParseInt64(text);
}

bool AssetsInitializer::IsWebAddress(std::string_view url) {
    auto startsWithNoCase = [url](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return url.size() > prefix.size();
    };
    return startsWithNoCase("http://") || startsWithNoCase("https://");
}

void AssetsInitializer::QuitApplication() {
    if (engine::Player* player = engine::Player::Current()) player->Quit();
}

LaunchTip* AssetsInitializer::OpenDialog(const std::string& text) {
    // Null when no dialog can be opened; callers then return without setting buttons. The defaults
    // are applied before the text and the caller's buttons so that they do not replace them.
    LaunchTip* tip = LaunchTip::Open();
    if (!tip) return nullptr;
    tip->SetDefault();
    tip->SetText(text);
    return tip;
}

// ---------------------------------------------------------------- subscription

void AssetsInitializer::OnFirstFrame() {
    // The handler captures a plain `this`, so the subscription must end before the component does.
    // OnDestroyed and EnterLua both see to that through Unsubscribe.
    _sceneToken = engine::scene::Manager().sceneLoaded.Add(
        [this](const engine::Scene& scene, engine::LoadMode mode) { OnSceneLoaded(scene, mode); });
}

void AssetsInitializer::OnDestroyed() {
    Unsubscribe();
    _downloader.reset();
    MonoSingleton::OnDestroyed();
}

void AssetsInitializer::Unsubscribe() {
    // Zero means not subscribed, which makes a second call harmless: EnterLua usually unsubscribes
    // before OnDestroyed does. At shutdown there may be no player left, and then only the token is
    // cleared.
    if (!_sceneToken) return;
    if (engine::Player* player = engine::Player::Current()) player->Scenes().sceneLoaded.Remove(_sceneToken);
    _sceneToken = 0;
}

void AssetsInitializer::OnSceneLoaded(const engine::Scene& scene, engine::LoadMode) {
    if (scene.Name() != kLoginScene) return;
    StartInitialize();
}

void AssetsInitializer::StartInitialize() {
    if (_started) return;  // a second "Login" before the game started changes nothing
    // Set before the routine starts, so a scene event raised while it runs cannot begin another.
    _started = true;
    StartRoutine(CoInitialize());
}

// ---------------------------------------------------------------- the start

engine::Routine AssetsInitializer::CoInitialize() {
    // Leaves its verdict in _packagedBroken and _isNewPackage, which choose the path below.
    co_await CompareLocalIniAndEngineIni();
    if (_packagedBroken) {
        ShowMiniPackageInitException();
        co_return;
    }
    if (!_isNewPackage) {
        // The manifest comes before OpenLaunch, which loads its template and texts from bundles
        // through ResourceLoader.
        ResourceMgr::Instance().InitManifest();
        OpenLaunch();
        ShowVersionInfo();
        co_await engine::NextFrame{};
    } else {
        // Installation has two stages because the launch screen itself comes from a bundle. The
        // mini package is handled first, and a failure there can only use the built-in dialog.
        // Then the launch screen opens and shows the progress of the second stage, and its failure
        // as a text. IsSucceed has to be asked after each stage.
        _installer = std::make_unique<AssetPackageHandler>();
        co_await _installer->HandleMiniPackage();
        if (!_installer->IsSucceed()) {
            ShowMiniPackageInitException();
            co_return;
        }
        ResourceMgr::Instance().InitManifest();
        OpenLaunch();
        co_await ShowVersionInfoInternal();
        co_await _installer->Handle(
            [this](int64_t cur, int64_t total) { OnDownloadPackageRefresh(cur, total); },
            [this](float p) { OnDecompressPackageRefresh(p); });
        if (!_installer->IsSucceed()) {
            ShowPackageHandlerException();
            co_return;
        }
        co_await engine::NextFrame{};
    }
    ResourceLoader::Unload();
    co_await engine::NextFrame{};
    UpdateGame();
}

// Decides whether the packages must be installed. _packagedBroken means the packaged manifest
// could not be read or has no usable version, which ends the start; a missing or damaged local
// version only leads to an installation.
engine::Routine AssetsInitializer::CompareLocalIniAndEngineIni() {
    VersionManager& vm = VersionManager::Instance();
    vm.LoadLocalVersion();
    // Copied now, because loading the packaged manifest replaces the version held by the manager,
    // and the same getters then return the packaged values.
    const std::string localVersion = vm.AppVersion();
    const int32_t localPatch = vm.PatchVersion();

    auto fetch = vm.LoadEngineVersionOperation();
    co_await fetch;
    if (std::string error = VersionManager::OperationError(*fetch); !error.empty()) {
        Log::Error("Unable to read the packaged update manifest: " + error);
        _packagedBroken = true;
        co_return;
    }
    const std::string packagedVersion = vm.AppVersion();
    const int32_t packagedPatch = vm.PatchVersion();
    if (!KVPublic::KVUpdateIni::ParseVersion(packagedVersion)) {
        Log::Error("The packaged application version \"" + packagedVersion + "\" is not a version number");
        _packagedBroken = true;
        co_return;
    }

    // No local version means that nothing has been installed yet, so this counts as the first run.
    if (localVersion.empty()) {
        _isNewPackage = true;
        vm.firstTimeRun = true;
        co_return;
    }
    vm.overInstallRun = true;
    std::optional<int> order = KVPublic::KVUpdateIni::CompareVersion(packagedVersion, localVersion);
    if (!order) {
        // A damaged local manifest counts as none: the packages are installed again.
        Log::Error("The local application version \"" + localVersion +
                   "\" is not a version number; the packages are installed again");
        _isNewPackage = true;
        co_return;
    }
    // The patch number matters only when the versions are equal. Packaged 1.2.0 patch 3 over local
    // 1.2.0 patch 2 installs; over local patch 5 it does not, so patches downloaded since are
    // kept. A lower packaged version never installs, whatever its patch.
    _isNewPackage = *order > 0 || (*order == 0 && localPatch < packagedPatch);
}

// Builds the launch screen and loads its texts. Missing pieces are logged but do not stop the
// start: without a template or its "Loading" child, _loading stays unset and later progress
// updates are skipped.
void AssetsInitializer::OpenLaunch() {
    engine::log::Info("Open Loading ui");
    engine::GameObject* parent = engine::scene::Find(kLaunchParent);
    engine::GameObject* launch = nullptr;
    if (auto* tmpl = ResourceLoader::Load<engine::Template>(kLaunchBundle, kLaunchTemplate)) {
        launch = tmpl->Instantiate(parent);
        launch->Name(kLaunchTemplate);
    } else {
        Log::Error("Unable to load the launch template \"Launch\" of \"UI_Launch_Prefab\"");
    }

    auto* tipsText = ResourceLoader::Load<engine::TextAsset>(kTipsBundle, kTipsAsset);
    // Texts that are missing and texts that do not parse both end in the fallback; only the
    // missing ones are logged here.
    _loadingTip = tipsText ? LoadingTip::Parse(tipsText->Text()) : std::nullopt;
    if (!_loadingTip) {
        if (!tipsText) Log::Error("Unable to load the launch texts \"Tips\" of \"UI_Launch_Tips\"");
        _loadingTip = LoadingTip::Fallback();
    }

    engine::GameObject* child = launch ? launch->Find("Loading") : nullptr;
    if (!child) {
        if (launch) Log::Error("The launch template has no child \"Loading\"");
        return;
    }
    Loading* loading = child->GetOrAddComponent<Loading>();
    // The component gets its texts before _loading is set, so no refresh made through _loading can
    // find it without them.
    loading->tips = _loadingTip;
    _loading = loading;
}

void AssetsInitializer::ShowVersionInfo() {
    Loading* loading = _loading.get();
    if (!loading) return;
    VersionManager& vm = VersionManager::Instance();
    // Read again because the manager may still hold the packaged version from the comparison, or a
    // local one from before the update.
    vm.LoadLocalVersion();
    loading->RefreshVersion(vm.AppVersion(), vm.PatchVersion());
}

engine::Routine AssetsInitializer::ShowVersionInfoInternal() {
    if (!_loading) co_return;
    VersionManager& vm = VersionManager::Instance();
    auto fetch = vm.LoadEngineVersionOperation();
    co_await fetch;
    // Fetched anew: the launch screen may have been destroyed while the manifest was loading.
    if (Loading* loading = _loading.get()) loading->RefreshVersion(vm.AppVersion(), vm.PatchVersion());
}

void AssetsInitializer::OnDownloadPackageRefresh(int64_t curSize, int64_t totalSize) {
    Loading* loading = _loading.get();
    if (!loading) return;
    // An unknown total (0 or less) shows an empty bar instead of dividing by it, and the text
    // below shows it as 0. The quotient is taken as a double and narrowed last.
    loading->Refresh(totalSize > 0 ? static_cast<float>(static_cast<double>(curSize) / totalSize) : 0.0f);
    loading->RefreshTip(
        Fill(GetLan(Texts().UpdateTip), Megabytes(curSize), Megabytes(std::max<int64_t>(totalSize, 0))));
}

void AssetsInitializer::OnDecompressPackageRefresh(float progress) {
    Loading* loading = _loading.get();
    if (!loading) return;
    loading->Refresh(progress);
    loading->RefreshTip(GetLan(Texts().DecompressTip));
}

void AssetsInitializer::ShowMiniPackageInitException() {
    // The dialog comes from the engine's built-in resources, not from a bundle, so it can be shown
    // when the packages are unusable.
    engine::GameObject* canvas = engine::scene::Find(kTipCanvas);
    auto* tmpl = engine::resources::Load<engine::Template>(kInitTipTemplate);
    if (!tmpl) {
        Log::Error("Unable to load the built-in dialog \"Tip/Prefab/Tip\"");
        return;
    }
    tmpl->Instantiate(canvas);
}

void AssetsInitializer::ShowPackageHandlerException() {
    if (Loading* loading = _loading.get()) loading->RefreshTip(GetLan(Texts().DecompressFailTip));
}

// ---------------------------------------------------------------- the update

void AssetsInitializer::UpdateGame() {
    engine::GameObject* object = engine::scene::Find(kUpdaterPath);
    if (!object) {
        Log::Error("Unable to find Updater");
        return;
    }
    auto* updater = object->GetComponent<KVPublic::UpdaterHelper>();
    if (!updater) {
        Log::Error("Unable to get UpdaterHelper from Updater");
        return;
    }
    if (Loading* loading = _loading.get()) loading->RefreshTip(GetLan(Texts().CheckUpdateTip));
    // The updater lives in the same kept tree; the handlers check this component before they act.
    engine::Ref<AssetsInitializer> self = this;
    // Each handler holds a checked reference instead of `this`, so an event arriving after this
    // component is gone does nothing.
    updater->OnChange.Add([self](KVPublic::UpdaterHelper& s, const KVPublic::UpdaterOnChange& e) {
        if (auto* t = self.get()) t->OnUpdateProgressChange(s, e);
    });
    updater->OnNewBundle.Add([self](KVPublic::UpdaterHelper& s, const KVPublic::UpdaterOnNewBundle& e) {
        if (auto* t = self.get()) t->OnNewAppFound(s, e);
    });
    updater->OnError.Add([self](KVPublic::UpdaterHelper& s, const KVPublic::UpdaterOnError& e) {
        if (auto* t = self.get()) t->OnUpdateError(s, e);
    });
    updater->OnComplete.Add([self](KVPublic::UpdaterHelper& s) {
        if (auto* t = self.get()) t->OnUpdateComplete(s);
    });
    updater->OnViaCarrierData.Add([self](KVPublic::UpdaterHelper& s) {
        if (auto* t = self.get()) t->OnViaCarrierData(s);
    });
    // Started after all handlers are attached, so events raised during the start are not lost.
    updater->StartUpdater();
}

void AssetsInitializer::OnUpdateProgressChange(KVPublic::UpdaterHelper&, const KVPublic::UpdaterOnChange& e) {
    Loading* loading = _loading.get();
    // A zero total is skipped, which also avoids the division below. Both counts are treated as
    // bytes: 3145728 of 12582912 gives 0.25 and the texts "3" and "12".
    if (e.totalCount == 0 || !loading) return;
    loading->Refresh(static_cast<float>(static_cast<double>(e.finishedCount) / e.totalCount));
    loading->RefreshTip(Fill(GetLan(Texts().UpdateTip), Megabytes(e.finishedCount), Megabytes(e.totalCount)));
}

void AssetsInitializer::OnUpdateError(KVPublic::UpdaterHelper& sender, const KVPublic::UpdaterOnError& e) {
    const char* name = ErrorName(e.error);
    // An unknown error code restarts the updater at once, without asking the player.
    if (!name) {
        engine::log::Error("[Update]Update Error Args Error");
        sender.RestartUpdater("Unknow Reason");
        return;
    }
    // Without a connection, or once the failure limit is reached, a retry has no prospect, so the
    // game goes on with the files it has. Otherwise the player chooses between retrying and
    // quitting.
    if (!PlatformServices::CheckConnection() || e.error == UpdaterError::FailExceedTheLimit) {
        CompleteWithoutUpdate();
        return;
    }
    const LoadingTip& texts = Texts();
    const std::string* message = nullptr;
    // Ten errors share three texts: a bad manifest address, a failed transfer, and everything
    // else. The number filled in below tells them apart.
    switch (e.error) {
        case UpdaterError::RemoteIniUrlError:
            message = &texts.UpdateException1;
            break;
        case UpdaterError::GetRemoteIniError:
        case UpdaterError::GetPatchIniFailed:
        case UpdaterError::DownloadResourceFailed:
            message = &texts.UpdateException2;
            break;
        default:
            message = &texts.UpdateException3;
            break;
    }
    const int code = static_cast<int>(e.error);
    LaunchTip* tip = OpenDialog(Fill(GetLan(*message), std::to_string(code)));
    if (!tip) return;
    // The dialog outlives this call, so its button holds checked references and its own copy of
    // the reason. Any of the three objects may be gone by the time it is pressed.
    engine::Ref<KVPublic::UpdaterHelper> updater = &sender;
    engine::Ref<AssetsInitializer> self = this;
    engine::Ref<LaunchTip> dialog = tip;
    std::string reason = name;
    tip->SetBtnCenter(GetLan(texts.Retry), [self, updater, dialog, reason] {
        if (auto* t = self.get())
            if (Loading* loading = t->_loading.get()) loading->RefreshTip(GetLan(t->Texts().CheckUpdateTip));
        if (auto* u = updater.get()) u->RestartUpdater(reason);
        if (auto* d = dialog.get()) d->Close();
    });
    tip->SetClose(&AssetsInitializer::QuitApplication);
}

void AssetsInitializer::OnViaCarrierData(KVPublic::UpdaterHelper& sender) {
    const LoadingTip& texts = Texts();
    LaunchTip* tip = OpenDialog(GetLan(texts.ViaCarrierDataWarning));
    if (!tip) return;
    engine::Ref<KVPublic::UpdaterHelper> updater = &sender;
    engine::Ref<LaunchTip> dialog = tip;
    tip->SetBtnLeft(GetLan(texts.Cancel), &AssetsInitializer::QuitApplication);
    // The updater resumes only through this button; cancelling or closing the dialog quits the
    // application.
    tip->SetBtnRight(GetLan(texts.Confirm), [updater, dialog] {
        if (auto* u = updater.get()) u->IgnoreViaCarrierData();
        if (auto* d = dialog.get()) d->Close();
    });
    tip->SetClose(&AssetsInitializer::QuitApplication);
}

void AssetsInitializer::OnNewAppFound(KVPublic::UpdaterHelper&, const KVPublic::UpdaterOnNewBundle& e) {
    const LoadingTip& texts = Texts();
    LaunchTip* tip = OpenDialog(Fill(GetLan(texts.UpdateNewAppTip), e.newBundleVer));
    if (!tip) return;
    engine::Ref<AssetsInitializer> self = this;
    engine::Ref<LaunchTip> dialog = tip;
    // Copied for the button, since the event's data need not last beyond this handler.
    KVPublic::UpdaterOnNewBundle bundle = e;
    tip->SetClose(&AssetsInitializer::QuitApplication);
    tip->SetBtnLeft(GetLan(texts.Cancel), &AssetsInitializer::QuitApplication);
    // Does not close the dialog itself: NewAppUpdate does so once a download starts, and leaves it
    // open when the browser is used.
    tip->SetBtnRight(GetLan(texts.Confirm), [self, dialog, bundle] {
        if (auto* t = self.get())
            t->NewAppUpdate(dialog.get(), bundle.newBundleVer, bundle.appDownloadUrl, bundle.md5);
    });
}

void AssetsInitializer::NewAppUpdate(LaunchTip* tip, const std::string& appVersion, const std::string& url,
                                     const std::string& md5) {
    // Stays empty when the channel cannot be read or is not a number; the download path is then
    // taken.
    std::optional<int64_t> channel;
    try {
        std::string text = PlatformServices::GetChanelID();
        channel = ParseChannelId(text);
        if (!channel)
            Log::Warning("The channel id \"" + text +
                         "\" is not a number; the new application is downloaded");
    } catch (const std::exception& ex) {
        Log::Warning(std::string("Unable to read the channel id: ") + ex.what() +
                     "; the new application is downloaded");
    }
    if (channel && std::find(std::begin(kBrowserChannels), std::end(kBrowserChannels), *channel) !=
                       std::end(kBrowserChannels)) {
        // Only http and https addresses reach the system's URL opener; other schemes are logged
        // and ignored.
        if (IsWebAddress(url))
            engine::OpenURL(url);
        else
            Log::Error("The new application's address \"" + url +
                       "\" is not a web address; it is not opened");
        return;  // the dialog stays
    }
    if (_downloader) return;  // a download already runs
    StartRoutine(UpdateAndroidApp(appVersion, url, md5));
    if (tip) tip->Close();
}

// The strings are taken by value because the routine outlives the call. References would point
// into the dialog button's captured data, which may be gone after the first wait.
engine::Routine AssetsInitializer::UpdateAndroidApp(std::string appVersion, std::string url,
                                                    std::string md5) {
    // Shared ending for failures: logs the error, removes the download folder and offers a dialog
    // that can only quit. An empty folder name means there is nothing to delete. A failed deletion
    // is logged and does not keep the dialog from showing.
    auto fail = [this](const std::string& error, const std::string& folder) {
        engine::log::Error("Download New App Error: " + error);
        if (!folder.empty()) {
            try {
                engine::files::DeleteFolder(folder);
            } catch (const std::exception& ex) {
                Log::Error(std::string("Unable to delete the download folder: ") + ex.what());
            }
        }
        const LoadingTip& texts = Texts();
        if (LaunchTip* tip = OpenDialog(GetLan(texts.UpdateFailTip))) {
            tip->SetBtnCenter(GetLan(texts.Confirm), &AssetsInitializer::QuitApplication);
            tip->SetClose(&AssetsInitializer::QuitApplication);
        }
    };
    // The folder is named by the remote version: only a version number may name it, inside "downloads".
    std::string folder;
    try {
        if (!KVPublic::KVUpdateIni::ParseVersion(appVersion))
            throw engine::ArgumentError("the new version \"" + appVersion + "\" is not a version number");
        folder = engine::files::JoinInside(
            engine::files::Combine(engine::Device().persistentDataPath, "downloads"), appVersion);
        // Deleted before it is created, so remains of an earlier attempt do not mix with the new
        // download.
        engine::files::DeleteFolder(folder);
        engine::files::CreateFolder(folder);
    } catch (const std::exception& ex) {
        // The folder is passed as empty because the failure may have come before a valid path was
        // built.
        fail(ex.what(), {});
        co_return;
    }
    PackageInfo info(kNewAppName, url, engine::files::Combine(folder, kNewAppName), md5);
    _downloader = std::make_unique<HttpDownloader>(info);
    _downloader->Start();
    // Polls once per frame until the downloader reports completion, whether it succeeded or
    // failed; which of the two is read from Error afterwards.
    while (!_downloader->Complete()) {
        if (Loading* loading = _loading.get()) {
            const int64_t done = _downloader->CurByteNum(), total = _downloader->TotalSize();
            loading->Refresh(total > 0 ? static_cast<float>(static_cast<double>(done) / total) : 0.0f);
            loading->RefreshTip(Fill(GetLan(Texts().UpdatingNewApp), Megabytes(done),
                                     Megabytes(std::max<int64_t>(total, 0))));
        }
        co_await engine::NextFrame{};
    }
    co_await engine::NextFrame{};
    // Copied before the downloader is destroyed. The reset also matters to NewAppUpdate, which
    // refuses a new download while _downloader is set.
    const std::string error = _downloader->Error();
    _downloader->Dispose();
    _downloader.reset();
    if (error.empty())
        AndroidTools::InstallApk_Native(info.path);
    else
        fail(error, folder);
}

void AssetsInitializer::CompleteWithoutUpdate() {
    // Stored before Complete, because Complete starts the Lua side, which may then read the
    // setting. A finished update stores "0" under the same key.
    LuaUtility::SetSetting(kUpdateIncompleteKey, "1");
    Complete();
}

void AssetsInitializer::OnUpdateComplete(KVPublic::UpdaterHelper&) {
    LuaUtility::SetSetting(kUpdateIncompleteKey, "0");
    Complete();
}

void AssetsInitializer::Complete() {
    if (_completed) return;  // a second completion starts nothing more
    _completed = true;
    ShowVersionInfo();
    engine::resources::UnloadUnusedAssets();
    ResourceMgr& mgr = ResourceMgr::Instance();
    // Bundles parked before the update (the language bundle of the launch screen's first lookup) would
    // otherwise be read again instead of their patched files.
    mgr.Recycle();
    // The manifest is read again after the update and before the language bundle is loaded, so
    // that lookup uses the updated entries. Lua comes last, when manifest and language are both
    // ready.
    mgr.InitManifest();
    LanguageMgr::LoadABLanguage();
    EnterLua();
}

void AssetsInitializer::EnterLua() {
    if (_enteredLua) return;
    _enteredLua = true;
    if (Loading* loading = _loading.get()) loading->StopSmoothCo();
    // From here on, loading the login scene again no longer reaches this class.
    Unsubscribe();
    if (engine::GameObject* eventSystem = engine::scene::Find(kEventSystemPath))
        eventSystem->SetActive(false);
    engine::GameObject* object = engine::scene::Find(kLuaManagerPath);
    LuaClient* host = object ? object->GetComponent<LuaClient>() : nullptr;
    if (!host) {
        Log::Error("Unable to find LuaManager by path \"GameManager/LuaManager\"");
        return;
    }
    if (!host->Init()) {
        // The error is in the log; the player gets the quit-only dialog instead of a frozen launch screen.
        ShowMiniPackageInitException();
    }
}

}  // namespace VAvivozozo
