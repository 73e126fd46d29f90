// The platform services' Java classes as the desktop has them. Device answers come from the device facts,
// packaged files are read from the streaming assets folder (engine/java/PackagedAssets.h), packages go to
// engine::InstallPackage, addresses to engine::OpenURL, permission requests are granted on the Java thread,
// and everything with no desktop effect answers as a phone without that service would (false, "", nothing)
// and is seen in the call log.
#include "services/java/ServicesClasses.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <optional>

#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "engine/io/Files.h"
#include "engine/java/Bridge.h"
#include "engine/java/ClassDef.h"
#include "engine/java/DesktopClasses.h"
#include "engine/java/PackagedAssets.h"

namespace desktop {

namespace {

namespace files = engine::files;
namespace java = engine::java;
namespace net = engine::net;
using engine::Bytes;
using engine::Device;
using engine::DeviceFacts;
using engine::InstallPackage;
using engine::OpenURL;
using engine::Reachability;
using java::ClassDef;
using java::ClassImpl;
using java::Invocation;
using java::ObjectImpl;
using java::PackagedAssets;
using java::RunOnJavaThread;
using java::Text;
using java::ThrowJava;
using java::ThrowNullPointer;
using java::Value;

// The first IPv4 address of an interface that is up and not the loopback one; "" when there is none.
std::string LocalIPv4() {
    for (const auto& nic : net::Interfaces()) {
        if (!nic.up || nic.loopback) continue;
        // An interface with IPv6 addresses only yields nothing here, and the search moves on to
        // the next one.
        for (const auto& a : nic.addresses)
            if (a.family == net::IpAddress::Family::V4) return a.ToString();
    }
    return {};
}

// The hardware address of the first interface that has one, as "aa:bb:cc:dd:ee:ff"; "" when none has.
std::string HardwareAddress() {
    for (const auto& nic : net::Interfaces()) {
        const auto& hw = nic.hardwareAddress;
        // An address of zero bytes only counts as none; a loopback interface typically reports
        // one, and it would otherwise be picked ahead of a real card.
        if (hw.empty() || std::all_of(hw.begin(), hw.end(), [](uint8_t b) { return b == 0; })) continue;
        std::string out;
        for (uint8_t b : hw) {
            // Four chars hold the longest piece: a colon, two hex digits and the terminating zero.
            // The colon is left out while the result is still empty, so the bytes 0a 1b give
            // "0a:1b".
            char buf[4];
            std::snprintf(buf, sizeof buf, out.empty() ? "%02x" : ":%02x", b);
            out += buf;
        }
        return out;
    }
    return {};
}

// Maps reachability onto the names scripts get. Carrier data is reported as "4G" whatever the
// network's generation, and an unreachable network leaves the switch for "none".
std::string NetType() {
    switch (Device().internetReachability) {
        case Reachability::ViaLocalAreaNetwork:
            return "WIFI";
        case Reachability::ViaCarrierData:
            return "4G";
        case Reachability::NotReachable:
            break;
    }
    return "none";
}

int64_t TotalMemory() {
    // Widened to 64 bits before multiplying: 4096 MB is 4294967296 bytes, which no longer fits in
    // 32 bits.
    return int64_t{Device().systemMemoryMB} * 1024 * 1024;
}

// The machine's available memory, within the device's total.
int64_t AvailableMemory() {
    struct sysinfo si {};
    // A failed query answers 0 available, which makes getUsedMemory report the whole total as
    // used.
    if (::sysinfo(&si) != 0) return 0;
    // sysinfo counts in units of mem_unit bytes, so the sum has to be scaled to become bytes.
    int64_t avail = static_cast<int64_t>(si.freeram + si.bufferram) * si.mem_unit;
    // The device's stated total may be smaller than the host's free memory; without this cap
    // getUsedMemory, which subtracts this from the total, could go negative.
    return std::min(avail, TotalMemory());
}

// Sizes of the file system holding a folder (its nearest existing ancestor when it does not exist yet).
struct Storage {
    // Both sizes are in bytes, and both stay 0 when the file system cannot be queried.
    int64_t total = 0;
    int64_t available = 0;
};
Storage StorageOf(std::string folder) {
    // Climbs one level at a time: with only "/data" present, "/data/app/files" is measured at
    // "/data". A path with no existing ancestor ends as an empty string and gives zero sizes.
    while (!folder.empty() && !files::FolderExists(folder))
        folder = files::FolderName(folder);
    struct statvfs st {};
    if (folder.empty() || ::statvfs(folder.c_str(), &st) != 0) return {};
    // Both block counts are in units of f_frsize. f_bavail leaves out blocks reserved for
    // privileged users, so available can be less than all the free space. The casts make the
    // multiplication 64-bit.
    return {static_cast<int64_t>(st.f_blocks) * static_cast<int64_t>(st.f_frsize),
            static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize)};
}

// A phone of at least 600 density-independent pixels on its short side is a tablet; an unknown density is
// not.
bool IsTablet() {
    const DeviceFacts& d = Device();
    if (d.dpi <= 0) return false;
    // Pixels times 160 divided by dpi gives density-independent pixels. At 320 dpi a short side of
    // 1080 gives 540, a phone, and 1200 gives exactly 600, a tablet. Taking the smaller side makes
    // the answer independent of the screen's orientation.
    return std::min(d.screenWidth, d.screenHeight) * 160.0 / d.dpi >= 600.0;
}

// Keeps a missing file apart from an empty one: no bytes at all become an empty Value, while a
// file of length zero becomes an array of length zero.
Value Copied(std::optional<Bytes> bytes) {
    return bytes ? Value(std::move(*bytes)) : Value();
}

// Copies a packaged file, or a packaged folder with everything below it, to `target`.
void CopyAssets(const std::string& name, const std::string& target, bool replace) {
    auto path = PackagedAssets::PathOf(name);
    // A name that resolves to a path still has to exist there as a file or folder; either failure
    // raises the same Java exception, with the requested name as its message.
    if (!path || (!files::FileExists(*path) && !files::FolderExists(*path)))
        ThrowJava("java.io.FileNotFoundException", name);
    if (files::FileExists(*path)) {
        // Without replace an existing target is left as it is and the call still ends normally.
        if (replace || !files::FileExists(target)) files::Copy(*path, target, true);
        return;
    }
    for (const auto& from : files::ListFiles(*path, "*", true)) {
        // Cuts the source folder and the separator after it from the path: below "/assets/cfg",
        // the file "/assets/cfg/ui/a.txt" becomes "ui/a.txt" under the target. This relies on the
        // listed paths starting with the folder's own path.
        std::string to = files::Combine(target, from.substr(path->size() + 1));
        // The choice is made file by file, so a partly filled target keeps its own files and gets
        // just the missing ones.
        if (!replace && files::FileExists(to)) continue;
        // The files come from any depth, so the parent folder in the target may not exist yet when
        // a file's turn comes.
        files::CreateFolder(files::FolderName(to));
        files::Copy(from, to, true);
    }
}

// The local notifications scheduled through KVNotificationManager, by tag in the order they were added.
struct Notifications {
    // Held by each handler below while it reads or changes the tags, so calls from different
    // threads do not collide.
    std::mutex mutex;
    std::vector<int32_t> tags;
};

// Starts a definition without members. The callers add them by Java signature; a signature given
// without a function has no effect here and gives the default answer for its return type.
std::shared_ptr<ClassDef> Record(std::string name) {
    return ClassDef::Make(std::move(name));
}

}  // namespace

// Builds each class definition in full and appends them to the list together at the end. The
// entries already in the list are left alone.
void AddServicesClasses(std::vector<std::shared_ptr<ClassImpl>>& out) {
    // Device facts.
    auto nativeHelp = Record("com.kovalt.nativehelp.NativeHelp");
    // Wraps a plain function as a handler for a Java method without arguments. The function runs
    // at each call rather than once here, so a device fact that changes later shows in the next
    // answer. Only lambdas without captures convert to this pointer type.
    auto fact = [](std::string (*read)()) { return [read](Invocation&) { return Value(read()); }; };
    nativeHelp->Static("String GetAndroidID()", fact([] { return Device().deviceUniqueIdentifier; }))
        .Static("String GetBuildVersion()", fact([] { return Device().operatingSystem; }))
        .Static("String GetLC()", fact([] { return Device().systemLanguage; }))
        .Static("String GetSystemModel()", fact([] { return Device().deviceModel; }))
        .Static("String GetDeviceBrand()", fact([] {
                    // The brand is the model's first word: "Acme One" gives "Acme". When there is
                    // no space, find returns npos and the whole model is the answer.
                    const std::string& model = Device().deviceModel;
                    return model.substr(0, model.find(' '));
                }))
        .Static("String GetNetType()", fact(NetType))
        .Static("String GetIp()", fact(LocalIPv4))
        .Static("String GetMac()", fact(HardwareAddress))
        .Static("String GetAppsTimeInfo()")
        .Static("String GetImei()")
        .Static("boolean HasPermission(String)",
                [](Invocation& inv) {
                    Text(inv, 0);
                    return Value(true);
                })
        .Static("boolean IsAssetsFile(String)",
                [](Invocation& inv) { return Value(PackagedAssets::Exists(Text(inv, 0))); })
        .Static("byte[] LoadAssetsFile(String)",
                [](Invocation& inv) { return Copied(PackagedAssets::Read(Text(inv, 0))); })
        .Static("void CopyAssets(String, String, boolean)", [](Invocation& inv) {
            // The third Java argument is the replace flag: false keeps files that are already at
            // the target.
            CopyAssets(Text(inv, 0), Text(inv, 1), inv.Arg(2).Bool());
            return Value();
        });

    auto util = Record("com.kovalt.systemutil.Util");
    // The counterpart of fact for methods that return a Java long; it too reads the value anew at
    // each call.
    auto number = [](int64_t (*read)()) { return [read](Invocation&) { return Value(read()); }; };
    util->Static("void init(Activity)")
        .Static("void release()")
        .Static("String getCurrentLanguage()", fact([] { return Device().systemLanguage; }))
        .Static("String getWifiIPAddress()", fact([] {
                    // Answers an address only while the device is on a local network; on carrier
                    // data or offline it is "". GetIp above makes no such check and gives the
                    // interface's address in each of these states.
                    return Device().internetReachability == Reachability::ViaLocalAreaNetwork ? LocalIPv4()
                                                                                              : std::string();
                }))
        .Static("boolean isTablet()", [](Invocation&) { return Value(IsTablet()); })
        .Static(
            "boolean isEnableInternet()",
            [](Invocation&) { return Value(Device().internetReachability != Reachability::NotReachable); })
        .Static("boolean isEnableWIFI()",
                [](Invocation&) {
                    // A local area network counts as Wi-Fi, in step with GetNetType, so the two
                    // answers agree.
                    return Value(Device().internetReachability == Reachability::ViaLocalAreaNetwork);
                })
        .Static("boolean checkIsAppInstalled(String)",
                [](Invocation& inv) { return Value(Text(inv, 0) == Device().applicationIdentifier); })
        .Static("long getAvailMemory()", number(AvailableMemory))
        .Static("long getTotalMemory()", number(TotalMemory))
        .Static("long getUsedMemory()", number([] { return TotalMemory() - AvailableMemory(); }))
        .Static("long getAvailableInternalMemorySize()",
                number([] { return StorageOf(Device().persistentDataPath).available; }))
        .Static("long getTotalInternalMemorySize()",
                number([] { return StorageOf(Device().persistentDataPath).total; }))
        .Static("long getAvailableExternalMemorySize()",
                number([] { return StorageOf(Device().externalFilesPath).available; }))
        .Static("long getTotalExternalMemorySize()",
                number([] { return StorageOf(Device().externalFilesPath).total; }))
        .Static("void jumpToApp(String, String)")
        .Static("void openApk(String)")
        .Static("void installApk(String)", [](Invocation& inv) {
            InstallPackage(Text(inv, 0));
            return Value();
        });

    // Runtime permissions: a desktop grants every one; a request is answered on the Java thread.
    auto permissions = Record("com.kovalt.permission.PermissionManager");
    // HaveRefusedRequest has no function and so answers false, which fits a device where
    // CheckPermission grants every name.
    permissions->Constructor("()")
        .Static("boolean CheckPermission(String)", [](Invocation&) { return Value(true); })
        .Static("boolean HaveRefusedRequest(String)")
        .Static("void AskforPermission(String, String, String, String)")
        .Static("void ShowNotice(String)")
        .Static("void RequestPermission(String[], ICallBack)", [](Invocation& inv) {
            // The names and the callback are taken out of the invocation now, because the task
            // below runs after this call may have returned and must not refer to inv.
            std::vector<std::string> names = inv.Arg(0).As<std::vector<std::string>>();
            std::shared_ptr<ObjectImpl> callback = inv.Object(1);
            // Checked before the task is queued, so that the exception reaches the caller instead
            // of arising later on the Java thread.
            if (!callback) ThrowNullPointer("RequestPermission without a callback");
            // The task owns the names and a share in the callback object, which keeps both alive
            // until it has run.
            RunOnJavaThread([names = std::move(names), callback = std::move(callback)] {
                // One PermissionGranted call for each name, in the order requested: two names give
                // two calls, and an empty array gives none.
                for (const auto& name : names)
                    callback->Invoke("PermissionGranted", {Value(name)});
            });
            return Value();
        });
    auto permissionCallback = Record("com.kovalt.permission.ICallBack");
    // The methods callers implement to hear the outcome. The request handler above invokes
    // PermissionGranted alone; the two denial methods are declared so that the interface is
    // complete.
    permissionCallback->Interface()
        .Method("void PermissionGranted(String)")
        .Method("void PermissionDenied(String)")
        .Method("void PermissionDeniedAndDotAsk(String)");

    // Store review, the discussion group and the web board: no such app here; the board opens its address.
    auto review = Record("com.kovalt.googleplayevaluation.GoogleplayEvaluationHelper");
    // Neither method has a function, so both answer false and a caller learns that the store app
    // is absent and nothing was opened.
    review->Static("boolean HasInstalledGoogleplay()").Static("boolean OpenUrlByGoogleplay(String)");
    auto group = Record("com.kovalt.facebookdiscussgroup.FacebookDiscussGroupHelper");
    group->Static("boolean HasInstalledFacebook()").Static("boolean OpenUrlByFacebook(String)");
    auto board = Record("com.q5kovalt.gameboard.GBEntryActivity");
    board->Constructor("()").Static("void OpenKVGameBoard(String)", [](Invocation& inv) {
        // The board's address is opened through the engine's own OpenURL, so no activity is
        // started for it.
        OpenURL(Text(inv, 0));
        return Value();
    });

    // Push: notifications are off on a desktop.
    auto pushState = Record("com.kovalt.pushserviceforplinth.PushState");
    // Without a function isNotificationEnable answers false, and the requests to change the
    // setting have no effect on that answer.
    pushState->Static("boolean isNotificationEnable()")
        .Static("void SetNotification()")
        .Static("void SetNotificationByDialog(String, String, String, String)")
        .Static("void JumpStartManager()");
    auto pushManager = Record("com.kovalt.pushserviceforplinth.PushServiceManager");
    // Init does nothing with the IEventHandler it is given, so none of the handler's methods is
    // called from here. The signature still has to spell out every parameter type.
    pushManager
        ->Static(
            "void Init(IEventHandler, boolean, boolean, boolean, String, String, String, String, String, "
            "String, "
            "boolean, boolean)")
        .Static("String GetVersion()");
    auto pushHandler = Record("com.kovalt.pushserviceforplinth.IEventHandler");
    pushHandler->Interface()
        .Method("void OnBindSuccessEvent(String)")
        .Method("void OnReceiveCustomMessageEvent(Object)")
        .Method("void OnReceiveCommonMessageEvent(String, String, long, boolean)")
        .Method("void OnClickCommonMessageEvent(String, String, long, boolean)");

    // Local notifications: the scheduled tags are kept; nothing is ever shown.
    auto notifications = Record("com.kovalt.localnotification.KVNotificationManager");
    // Shared by the handlers below, each of which captures its own pointer, so the list outlives
    // this function. A further run of AddServicesClasses would start with a new, empty list.
    auto scheduled = std::make_shared<Notifications>();
    notifications->Static("void Init()")
        .Static("void SetMainPlinthActivityName(String)")
        .Static("void addLocalNotification(int, int, String, String, boolean, String, int)",
                [scheduled](Invocation& inv) {
                    // The tag is the seventh and last argument, and the one part of the
                    // notification that is kept.
                    int32_t tag = inv.Arg(6).Int();
                    std::lock_guard lock(scheduled->mutex);
                    auto& tags = scheduled->tags;
                    // Removing the tag first keeps it unique and moves it to the end when it is
                    // added again: with 3 and 5 scheduled, adding 3 leaves 5, 3.
                    tags.erase(std::remove(tags.begin(), tags.end(), tag), tags.end());
                    tags.push_back(tag);
                    return Value();
                })
        .Static("void removeLocalNotification(int)",
                [scheduled](Invocation& inv) {
                    std::lock_guard lock(scheduled->mutex);
                    auto& tags = scheduled->tags;
                    // A tag that is not scheduled matches nothing and leaves the list unchanged.
                    tags.erase(std::remove(tags.begin(), tags.end(), inv.Arg(0).Int()), tags.end());
                    return Value();
                })
        .Static("void removeAllLocalNotifications()",
                [scheduled](Invocation&) {
                    std::lock_guard lock(scheduled->mutex);
                    scheduled->tags.clear();
                    return Value();
                })
        .Static("String loadAllSavedTags()",
                [scheduled](Invocation&) {
                    std::lock_guard lock(scheduled->mutex);
                    std::string out;
                    // Joins the tags with underscores, with none before the first: 5 and 3 give
                    // "5_3", and an empty list gives "".
                    for (int32_t tag : scheduled->tags)
                        out += (out.empty() ? "" : "_") + std::to_string(tag);
                    return Value(out);
                })
        .Static("void onResume()")
        .Static("void onPause()")
        .Static("void onDestroy()");

    // Shares: no other app to share to.
    auto share = Record("com.q5kovalt.systemshare.ShareActivity");
    // Has no function, so a share request returns normally without opening anything.
    share->Static("void OpenSystemShare(Activity, String, String, String)");
    auto videoShare = Record("com.kovalt.kovaltoriginshare.OriginShareImgController");
    videoShare->Static("void shareVideoToFb(Activity, byte[])");

    // A class missing from this list is built but never reaches the caller. The elements of an
    // initializer list are const, so c is a copy of the pointer, and that copy can then be moved
    // into the output.
    for (auto c : std::initializer_list<std::shared_ptr<ClassImpl>>{
             nativeHelp, util, permissions, permissionCallback, review, group, board, pushState, pushManager,
             pushHandler, notifications, share, videoShare})
        out.push_back(std::move(c));
}

}  // namespace desktop
