#pragma once
// Every fact of the device the host runs on, as plain data: folders, platform, application, hardware,
// screen, network and the records of actions that have no effect on a desktop (opened addresses, installed
// packages, the clipboard). The process has one current set, Device(); the command-line host fills it from a
// device profile (docs/formats.md, "Device profile"), tests assign fields directly and ResetDevice() between
// cases. Facts are read and written on the main thread; a worker may read a fact only while the main thread
// leaves it alone (set folders before starting workers).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

// The platform the host presents to the game. The names are the engine's texts for messages.
enum class PlatformKind {
    Android,        // "Android" (the default: the game is built for phones)
    IPhonePlayer,   // "IPhonePlayer"
    OSXPlayer,      // "OSXPlayer"
    OSXEditor,      // "OSXEditor"
    WindowsPlayer,  // "WindowsPlayer"
    WindowsEditor,  // "WindowsEditor"
    LinuxPlayer,    // "LinuxPlayer"
    LinuxEditor,    // "LinuxEditor"
    Other,          // "Other"
};
const char* PlatformName(PlatformKind kind);
std::optional<PlatformKind> PlatformFromName(std::string_view name);

enum class Reachability { NotReachable, ViaCarrierData, ViaLocalAreaNetwork };
enum class ScreenOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation
};
enum class BatteryStatus { Unknown, Charging, Discharging, NotCharging, Full };
enum class DeviceType { Unknown, Handheld, Console, Desktop };
enum class OperatingSystemFamily { Other, MacOSX, Windows, Linux };  // Android and iOS count as Other
enum class CursorLockMode { None, Locked, Confined };

// The engine's names of the values ("ViaLocalAreaNetwork", "LandscapeLeft", "Charging", "Handheld", "Other",
// "Locked"), the texts a device profile uses and that information views show.
const char* ReachabilityName(Reachability value);
const char* ScreenOrientationName(ScreenOrientation value);
const char* BatteryStatusName(BatteryStatus value);
const char* DeviceTypeName(DeviceType value);
const char* OperatingSystemFamilyName(OperatingSystemFamily value);
const char* CursorLockModeName(CursorLockMode value);

// A display mode of the screen.
struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 0;  // Hz
    bool operator==(const Resolution&) const = default;
};

// Sleep timeout values with a meaning of their own; any other value is seconds.
inline constexpr int kSleepNever = -1;
inline constexpr int kSleepSystemSetting = -2;

struct DeviceFacts {
    // Defaults with every folder under DefaultRoot().
    DeviceFacts();
    // Defaults with every folder under root:
    //   dataPath root/data, streamingAssetsPath root/data/StreamingAssets, persistentDataPath
    //   root/persistent, externalFilesPath root/sdcard/Android/data/<applicationIdentifier>/files (the
    //   phone's layout, PhoneExternalFilesPath), temporaryCachePath root/cache, workingDirectory root.
    // Nothing is created on disk.
    explicit DeviceFacts(const std::string& root);
    // "<system temporary folder>/gamehost".
    static std::string DefaultRoot();

    // Folders (absolute paths, never empty).
    std::string dataPath;             // the application's own data (read-only on a phone)
    std::string streamingAssetsPath;  // files packaged with the application, a plain folder here
    std::string persistentDataPath;   // writable data that survives updates
    std::string temporaryCachePath;
    std::string externalFilesPath;  // the application's folder on shared storage
    std::string workingDirectory;

    // The application's external files folder where a phone has it, for these facts: the persistent data
    // folder itself when it has a phone's shape "<shared storage>/Android/data/<id>/files" (a phone keeps
    // the application's persistent data in its external files folder), else
    // "<folder holding the persistent folder>/sdcard/Android/data/<applicationIdentifier>/files", the
    // application's folder in a shared storage emulated beside the persistent folder. Either way the shared
    // storage root lies four levels above it, as on a phone.
    std::string PhoneExternalFilesPath() const;

    // Platform and build.
    PlatformKind platform = PlatformKind::Android;
    bool debugBuild = false;
    const char* PlatformName() const { return engine::PlatformName(platform); }
    bool IsEditor() const;  // one of the editor platforms
    bool IsMobile() const;  // Android or IPhonePlayer

    // Application.
    std::string applicationIdentifier = "org.gamehost.game";
    std::string productName = "gamehost";
    std::string companyName = "gamehost";
    std::string version = "1.0.0";
    int64_t versionCode = 1;  // the application package's version code, which grows with each release
    std::string engineVersion = "1.0.0";
    std::string installerName;            // empty: unknown
    std::string installMode = "Unknown";  // "Store", "DeveloperBuild", "Adhoc", "Enterprise", "Unknown"
    std::string sandboxType = "Unknown";  // "NotSandboxed", "Sandboxed", "SandboxBroken", "Unknown"
    std::string buildGuid = "00000000000000000000000000000000";
    std::string cloudProjectId;  // empty: none

    // Device and system.
    std::string deviceUniqueIdentifier = "0123456789abcdef0123456789abcdef";
    std::string deviceModel = "Headless";
    std::string deviceName = "gamehost";
    DeviceType deviceType = DeviceType::Handheld;
    std::string operatingSystem = "Android OS 13 / API-33 (headless)";
    OperatingSystemFamily operatingSystemFamily = OperatingSystemFamily::Other;
    std::string processorType = "x86-64";
    int processorCount = 4;
    int processorFrequencyMHz = 2400;
    int systemMemoryMB = 4096;
    BatteryStatus batteryStatus = BatteryStatus::Unknown;
    float batteryLevel = -1;  // 0..1, -1 unknown
    std::string systemLanguage = "English";
    // Hardware the device has.
    bool supportsAudio = true;
    bool supportsLocationService = true;
    bool supportsAccelerometer = true;
    bool supportsGyroscope = true;
    bool supportsVibration = true;

    // Screen.
    int screenWidth = 1366;  // pixels, never 0
    int screenHeight = 768;
    int refreshRate = 60;  // Hz, of the current resolution
    // The display modes the screen supports; empty: the current one only (SupportedResolutions()).
    std::vector<Resolution> resolutions;
    std::vector<Resolution> SupportedResolutions() const;
    float dpi = 0;  // 0: unknown
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    bool fullScreen = true;
    std::optional<Rect> safeArea;  // unset: the whole screen
    Rect SafeArea() const;
    int sleepTimeout = kSleepSystemSetting;
    bool runInBackground = false;
    // Orientations the screen may turn to by itself while `orientation` is AutoRotation.
    bool autorotateToPortrait = true;
    bool autorotateToPortraitUpsideDown = true;
    bool autorotateToLandscapeLeft = true;
    bool autorotateToLandscapeRight = true;
    bool cursorVisible = true;
    CursorLockMode cursorLockState = CursorLockMode::None;
    bool isFocused = true;  // the application has the input focus
    std::vector<std::string> qualityNames = {"Low", "Medium", "High"};
    int qualityLevel = 2;  // index into qualityNames

    Reachability internetReachability = Reachability::ViaLocalAreaNetwork;

    // Records of actions with no effect here, oldest first.
    std::vector<std::string> openedUrls;
    std::vector<std::string> installedPackages;
    std::string clipboard;

    // Applies a device profile on top of these facts: keys present replace the fact, missing keys keep it,
    // but for the external files folder: unless the profile names it, it follows a profile that moves the
    // persistent folder, and while it is the phone's layout (PhoneExternalFilesPath) it keeps that layout
    // for the new facts (a new application identifier).
    // A missing or unreadable file is an IoError; malformed JSON, an unknown key (named in what()), a value
    // of the wrong type or out of range is a FormatError, and then no fact changes.
    void LoadProfile(const std::string& path);
};

// The process's current facts.
DeviceFacts& Device();
// Device() = DeviceFacts() or DeviceFacts(root).
void ResetDevice();
void ResetDevice(const std::string& root);

// The device's advertising identifier, asked for asynchronously. True when the platform took the request: its
// answer (the identifier, "" when there is none; whether ad tracking is enabled; an error text, "" when none)
// then comes to the callback on the main thread, at a later frame or already inside the request. False when
// it takes none, and the callback is never called: off a phone there is no advertising identifier, so that
// is the answer unless an identifier source is set.
using AdvertisingIdCallback =
    std::function<void(const std::string& advertisingId, bool trackingEnabled, const std::string& errorMsg)>;
bool RequestAdvertisingIdentifierAsync(AdvertisingIdCallback callback);
// What answers the requests in place of a phone (tests): it receives each request's callback, says whether
// it takes the request, and calls the callback on the main thread when it answers (PostToMainThread from a
// thread of its own). None: every request is refused. ResetDevice() clears it.
using AdvertisingIdSource = std::function<bool(AdvertisingIdCallback callback)>;
void SetAdvertisingIdSource(AdvertisingIdSource source);

// Opening an address with the system's handler, and installing a package: recorded in Device(), nothing else.
void OpenURL(std::string_view url);
void InstallPackage(std::string_view path);

}  // namespace engine
