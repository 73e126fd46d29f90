/*
 * Holds the facts a simulated device reports, such as folders, platform, screen and battery, in
 * one shared DeviceFacts object reached through Device(). A new object derives its folders from a
 * root, and LoadProfile can then lay a JSON profile over the current facts. It looks up each
 * profile key in the map from Setters(); the setter found checks the value through ProfileReader
 * and writes one field of a copy, which replaces the facts once the whole profile has passed.
 * Opened URLs and package installs are just recorded in the facts, while the advertising id source
 * sits in its own static, which ResetDevice clears along with them.
 */
#include "engine/device/Device.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/Errors.h"
#include "engine/io/Files.h"

namespace engine {
namespace {

// N must equal the number of rows: a larger N would leave trailing pairs with a null name, which
// Enum would then compare with a string.
template <class E, size_t N>
using Names = std::array<std::pair<E, const char*>, N>;

// The fallback "Other" stands last here, so PlatformName searches this table itself instead of
// going through NameIn, which falls back to the first row.
constexpr Names<PlatformKind, 9> kPlatforms{{
    {PlatformKind::Android, "Android"},
    {PlatformKind::IPhonePlayer, "IPhonePlayer"},
    {PlatformKind::OSXPlayer, "OSXPlayer"},
    {PlatformKind::OSXEditor, "OSXEditor"},
    {PlatformKind::WindowsPlayer, "WindowsPlayer"},
    {PlatformKind::WindowsEditor, "WindowsEditor"},
    {PlatformKind::LinuxPlayer, "LinuxPlayer"},
    {PlatformKind::LinuxEditor, "LinuxEditor"},
    {PlatformKind::Other, "Other"},
}};

// The first row doubles as the fallback of NameIn, so NotReachable has to stay on top. The same
// holds for the first row of the tables below.
constexpr Names<Reachability, 3> kReachability{{
    {Reachability::NotReachable, "NotReachable"},
    {Reachability::ViaCarrierData, "ViaCarrierData"},
    {Reachability::ViaLocalAreaNetwork, "ViaLocalAreaNetwork"},
}};

constexpr Names<ScreenOrientation, 6> kOrientations{{
    {ScreenOrientation::Unknown, "Unknown"},
    {ScreenOrientation::Portrait, "Portrait"},
    {ScreenOrientation::PortraitUpsideDown, "PortraitUpsideDown"},
    {ScreenOrientation::LandscapeLeft, "LandscapeLeft"},
    {ScreenOrientation::LandscapeRight, "LandscapeRight"},
    {ScreenOrientation::AutoRotation, "AutoRotation"},
}};

constexpr Names<BatteryStatus, 5> kBattery{{
    {BatteryStatus::Unknown, "Unknown"},
    {BatteryStatus::Charging, "Charging"},
    {BatteryStatus::Discharging, "Discharging"},
    {BatteryStatus::NotCharging, "NotCharging"},
    {BatteryStatus::Full, "Full"},
}};

constexpr Names<DeviceType, 4> kDeviceTypes{{
    {DeviceType::Unknown, "Unknown"},
    {DeviceType::Handheld, "Handheld"},
    {DeviceType::Console, "Console"},
    {DeviceType::Desktop, "Desktop"},
}};

constexpr Names<OperatingSystemFamily, 4> kOsFamilies{{
    {OperatingSystemFamily::Other, "Other"},
    {OperatingSystemFamily::MacOSX, "MacOSX"},
    {OperatingSystemFamily::Windows, "Windows"},
    {OperatingSystemFamily::Linux, "Linux"},
}};

constexpr Names<CursorLockMode, 3> kCursorLocks{{
    {CursorLockMode::None, "None"},
    {CursorLockMode::Locked, "Locked"},
    {CursorLockMode::Confined, "Confined"},
}};

// Linear search by value. A value without a row, for instance one cast from a stray integer, gets
// the name of row 0, so the result is not null as long as the table is filled.
template <class E, size_t N>
const char* NameIn(const Names<E, N>& names, E value) {
    for (const auto& [v, name] : names)
        if (v == value) return name;
    return names[0].second;
}

using nlohmann::json;

// Reads one profile value into the facts; `where` is the profile's folder for relative paths.
class ProfileReader {
public:
    // The path serves only for error messages; the folder is what relative folder values are
    // joined to.
    ProfileReader(std::string path, std::string folder)
        : m_path(std::move(path)), m_folder(std::move(folder)) {}

    // Being noreturn lets the readers below use it as a guard: the code after a failed check does
    // not run, and Enum may end in it without a return. A wrong dpi reads: Device profile
    // 'p.json': key 'dpi' must be a number.
    [[noreturn]] void Bad(const std::string& key, const std::string& why) const {
        throw FormatError("Device profile '" + m_path + "': key '" + key + "' " + why);
    }

    std::string Text(const std::string& key, const json& v) const {
        if (!v.is_string()) Bad(key, "must be a text");
        return v.get<std::string>();
    }

    // An absolute value is kept as written and a relative one is joined to the profile's folder.
    // Whether the folder exists is not checked here. An embedded NUL, which JSON can carry as an
    // escape, would cut the path short in system calls that take C strings.
    std::string Folder(const std::string& key, const json& v) const {
        std::string s = Text(key, v);
        if (s.empty()) Bad(key, "must not be empty");
        if (s.find('\0') != std::string::npos) Bad(key, "must not contain NUL");
        return files::IsAbsolute(s) ? s : files::Combine(m_folder, s);
    }

    // The limits are 64-bit so they can be compared before narrowing; they must themselves fit an
    // int, or the final cast could change the value. A number written with a fraction, even 3.0,
    // is a JSON float and is refused.
    int Int(const std::string& key, const json& v, int64_t min = INT_MIN, int64_t max = INT_MAX) const {
        if (!v.is_number_integer()) Bad(key, "must be an integer");
        // Values beyond the signed 64-bit range must be caught before the conversion below:
        // 18446744073709551615 would turn into -1 and could pass where -1 is allowed. The cast of
        // max relies on max not being negative.
        if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(max))
            Bad(key, "is above " + std::to_string(max));
        int64_t i = v.get<int64_t>();
        if (i > max) Bad(key, "is above " + std::to_string(max));
        if (i < min) Bad(key, "is below " + std::to_string(min));
        return static_cast<int>(i);
    }

    // Both limits are inclusive, and the check is made on the double before it is narrowed to
    // float. Integers are accepted too, so 1 works as well as 1.0.
    float Float(const std::string& key, const json& v, double min, double max) const {
        if (!v.is_number()) Bad(key, "must be a number");
        double d = v.get<double>();
        // Written as a negated "inside" test so that a NaN, for which both comparisons are false,
        // is refused too.
        if (!(d >= min && d <= max)) {
            char range[64];
            std::snprintf(range, sizeof range, "must be from %g to %g", min, max);
            Bad(key, range);
        }
        return static_cast<float>(d);
    }

    bool Bool(const std::string& key, const json& v) const {
        if (!v.is_boolean()) Bad(key, "must be true or false");
        return v.get<bool>();
    }

    // Names match exactly, including case. An unknown one raises an error that lists the whole
    // table, so a new row shows up in the message by itself.
    template <class E, size_t N>
    E Enum(const std::string& key, const json& v, const Names<E, N>& names) const {
        std::string s = Text(key, v);
        for (const auto& [value, name] : names)
            if (s == name) return value;
        std::string all;
        for (const auto& n : names)
            all += std::string(all.empty() ? "" : ", ") + n.second;
        Bad(key, "has the unknown value '" + s + "' (one of " + all + ")");
    }

    // Parts may come in any order and may be missing; a missing one keeps the value a default Rect
    // has. Errors name the nested key, as in "safeArea.width".
    Rect Area(const std::string& key, const json& v) const {
        if (!v.is_object()) Bad(key, "must be an object with x, y, width and height");
        Rect r;
        // Maps each JSON name to a member pointer, so one lookup both rejects unknown names and
        // selects the float to write.
        std::pair<const char*, float Rect::*> parts[] = {
            {"x", &Rect::x}, {"y", &Rect::y}, {"width", &Rect::width}, {"height", &Rect::height}};
        for (const auto& [k, value] : v.items()) {
            const std::string& name = k;  // clang before 16 cannot capture a structured binding
            auto it = std::find_if(std::begin(parts), std::end(parts),
                                   [&](const auto& p) { return name == p.first; });
            if (it == std::end(parts)) Bad(key + "." + k, "is unknown");
            r.*(it->second) = Float(key + "." + k, value, -1e9, 1e9);
        }
        return r;
    }

    // An empty list is valid and yields an empty vector, which SupportedResolutions treats as "not
    // given". One bad entry rejects the whole list.
    std::vector<Resolution> Resolutions(const std::string& key, const json& v) const {
        if (!v.is_array()) Bad(key, "must be a list of objects with width, height and refreshRate");
        std::vector<Resolution> out;
        for (const auto& e : v) {
            if (!e.is_object()) Bad(key, "must be a list of objects with width, height and refreshRate");
            Resolution r;
            std::pair<const char*, int Resolution::*> parts[] = {{"width", &Resolution::width},
                                                                 {"height", &Resolution::height},
                                                                 {"refreshRate", &Resolution::refreshRate}};
            for (const auto& [k, value] : e.items()) {
                const std::string& name = k;
                auto it = std::find_if(std::begin(parts), std::end(parts),
                                       [&](const auto& p) { return name == p.first; });
                if (it == std::end(parts)) Bad(key + "." + k, "is unknown");
                r.*(it->second) = Int(key + "." + k, value, 1, 1 << 16);
            }
            // Int accepts nothing below 1 here, so a zero can only be a field the entry left out.
            // This relies on a new Resolution starting with zeros.
            if (!r.width || !r.height || !r.refreshRate)
                Bad(key, "needs width, height and refreshRate in every entry");
            out.push_back(r);
        }
        return out;
    }

    // At least one entry is required because qualityLevel starts at 0 and LoadProfile demands that
    // it be below the number of names; an empty list could not satisfy that. The texts themselves
    // may be empty.
    std::vector<std::string> TextList(const std::string& key, const json& v) const {
        if (!v.is_array() || v.empty()) Bad(key, "must be a list of texts with at least one entry");
        std::vector<std::string> out;
        for (const auto& e : v)
            out.push_back(Text(key, e));
        return out;
    }

private:
    std::string m_path;
    std::string m_folder;
};

using Setter = std::function<void(DeviceFacts&, const ProfileReader&, const std::string&, const json&)>;

// The table is captured by reference, so it must outlive the setter. The constexpr tables above
// have static storage and do; a local table would leave the setter with a dangling reference.
template <class E, size_t N>
Setter EnumSetter(E DeviceFacts::*field, const Names<E, N>& names) {
    return [field, &names](DeviceFacts& f, const ProfileReader& r, const std::string& k, const json& v) {
        f.*field = r.Enum(k, v, names);
    };
}

Setter TextSetter(std::string DeviceFacts::*field) {
    return [field](DeviceFacts& f, const ProfileReader& r, const std::string& k, const json& v) {
        f.*field = r.Text(k, v);
    };
}

Setter FolderSetter(std::string DeviceFacts::*field) {
    return [field](DeviceFacts& f, const ProfileReader& r, const std::string& k, const json& v) {
        f.*field = r.Folder(k, v);
    };
}

// The minimum must be given, while the maximum defaults to INT_MAX. Field and limits are captured
// by value, since the setter is called long after this function has returned.
Setter IntSetter(int DeviceFacts::*field, int64_t min, int64_t max = INT_MAX) {
    return [=](DeviceFacts& f, const ProfileReader& r, const std::string& k, const json& v) {
        f.*field = r.Int(k, v, min, max);
    };
}

Setter BoolSetter(bool DeviceFacts::*field) {
    return [field](DeviceFacts& f, const ProfileReader& r, const std::string& k, const json& v) {
        f.*field = r.Bool(k, v);
    };
}

// Built on the first call and then shared. The keys here are the complete vocabulary of a profile,
// because LoadProfile refuses a key it does not find; a new fact needs an entry before a profile
// can set it. openedUrls and installedPackages have none, so a profile cannot preset them.
const std::map<std::string, Setter, std::less<>>& Setters() {
    static const std::map<std::string, Setter, std::less<>> setters = {
        {"dataPath", FolderSetter(&DeviceFacts::dataPath)},
        {"streamingAssetsPath", FolderSetter(&DeviceFacts::streamingAssetsPath)},
        {"persistentDataPath", FolderSetter(&DeviceFacts::persistentDataPath)},
        {"temporaryCachePath", FolderSetter(&DeviceFacts::temporaryCachePath)},
        {"externalFilesPath", FolderSetter(&DeviceFacts::externalFilesPath)},
        {"workingDirectory", FolderSetter(&DeviceFacts::workingDirectory)},
        {"platform", EnumSetter(&DeviceFacts::platform, kPlatforms)},
        {"debugBuild", BoolSetter(&DeviceFacts::debugBuild)},
        {"applicationIdentifier", TextSetter(&DeviceFacts::applicationIdentifier)},
        {"productName", TextSetter(&DeviceFacts::productName)},
        {"companyName", TextSetter(&DeviceFacts::companyName)},
        {"version", TextSetter(&DeviceFacts::version)},
        {"versionCode", [](DeviceFacts& f, const ProfileReader& r, const std::string& k,
                           const json& v) { f.versionCode = r.Int(k, v, 0); }},
        {"engineVersion", TextSetter(&DeviceFacts::engineVersion)},
        {"installerName", TextSetter(&DeviceFacts::installerName)},
        {"installMode", TextSetter(&DeviceFacts::installMode)},
        {"sandboxType", TextSetter(&DeviceFacts::sandboxType)},
        {"buildGuid", TextSetter(&DeviceFacts::buildGuid)},
        {"cloudProjectId", TextSetter(&DeviceFacts::cloudProjectId)},
        {"deviceUniqueIdentifier", TextSetter(&DeviceFacts::deviceUniqueIdentifier)},
        {"deviceModel", TextSetter(&DeviceFacts::deviceModel)},
        {"deviceName", TextSetter(&DeviceFacts::deviceName)},
        {"deviceType", EnumSetter(&DeviceFacts::deviceType, kDeviceTypes)},
        {"operatingSystem", TextSetter(&DeviceFacts::operatingSystem)},
        {"operatingSystemFamily", EnumSetter(&DeviceFacts::operatingSystemFamily, kOsFamilies)},
        {"processorType", TextSetter(&DeviceFacts::processorType)},
        {"processorCount", IntSetter(&DeviceFacts::processorCount, 1)},
        {"processorFrequencyMHz", IntSetter(&DeviceFacts::processorFrequencyMHz, 0)},
        {"systemMemoryMB", IntSetter(&DeviceFacts::systemMemoryMB, 0)},
        {"batteryStatus", EnumSetter(&DeviceFacts::batteryStatus, kBattery)},
        {"batteryLevel",
         [](DeviceFacts& f, const ProfileReader& r, const std::string& k, const json& v) {
             // The range check alone would let -0.5 through, so the second test refuses the
             // negatives other than -1, the mark for unknown. Writing the field before that test
             // does no harm, as LoadProfile passes a copy that is dropped on an error.
             f.batteryLevel = r.Float(k, v, -1, 1);
             if (f.batteryLevel < 0 && f.batteryLevel != -1)
                 r.Bad(k, "must be from 0 to 1, or -1 for unknown");
         }},
        {"systemLanguage", TextSetter(&DeviceFacts::systemLanguage)},
        {"supportsAudio", BoolSetter(&DeviceFacts::supportsAudio)},
        {"supportsLocationService", BoolSetter(&DeviceFacts::supportsLocationService)},
        {"supportsAccelerometer", BoolSetter(&DeviceFacts::supportsAccelerometer)},
        {"supportsGyroscope", BoolSetter(&DeviceFacts::supportsGyroscope)},
        {"supportsVibration", BoolSetter(&DeviceFacts::supportsVibration)},
        {"screenWidth", IntSetter(&DeviceFacts::screenWidth, 1, 1 << 16)},
        {"screenHeight", IntSetter(&DeviceFacts::screenHeight, 1, 1 << 16)},
        {"refreshRate", IntSetter(&DeviceFacts::refreshRate, 1, 1000)},
        {"resolutions", [](DeviceFacts& f, const ProfileReader& r, const std::string& k,
                           const json& v) { f.resolutions = r.Resolutions(k, v); }},
        {"dpi", [](DeviceFacts& f, const ProfileReader& r, const std::string& k,
                   const json& v) { f.dpi = r.Float(k, v, 0, 1e5); }},
        {"orientation", EnumSetter(&DeviceFacts::orientation, kOrientations)},
        {"fullScreen", BoolSetter(&DeviceFacts::fullScreen)},
        {"safeArea", [](DeviceFacts& f, const ProfileReader& r, const std::string& k,
                        const json& v) { f.safeArea = r.Area(k, v); }},
        {"sleepTimeout", IntSetter(&DeviceFacts::sleepTimeout, kSleepSystemSetting)},
        {"runInBackground", BoolSetter(&DeviceFacts::runInBackground)},
        {"autorotateToPortrait", BoolSetter(&DeviceFacts::autorotateToPortrait)},
        {"autorotateToPortraitUpsideDown", BoolSetter(&DeviceFacts::autorotateToPortraitUpsideDown)},
        {"autorotateToLandscapeLeft", BoolSetter(&DeviceFacts::autorotateToLandscapeLeft)},
        {"autorotateToLandscapeRight", BoolSetter(&DeviceFacts::autorotateToLandscapeRight)},
        {"cursorVisible", BoolSetter(&DeviceFacts::cursorVisible)},
        {"cursorLockState", EnumSetter(&DeviceFacts::cursorLockState, kCursorLocks)},
        {"isFocused", BoolSetter(&DeviceFacts::isFocused)},
        {"qualityNames", [](DeviceFacts& f, const ProfileReader& r, const std::string& k,
                            const json& v) { f.qualityNames = r.TextList(k, v); }},
        {"qualityLevel", IntSetter(&DeviceFacts::qualityLevel, 0)},
        {"internetReachability", EnumSetter(&DeviceFacts::internetReachability, kReachability)},
    };
    return setters;
}

}  // namespace

const char* PlatformName(PlatformKind kind) {
    for (const auto& [value, name] : kPlatforms)
        if (value == kind) return name;
    return "Other";
}

// Exact, case-sensitive match. An unknown name gives nullopt, which a caller can tell apart from
// the valid name "Other".
std::optional<PlatformKind> PlatformFromName(std::string_view name) {
    for (const auto& [value, n] : kPlatforms)
        if (name == n) return value;
    return std::nullopt;
}

const char* ReachabilityName(Reachability value) {
    return NameIn(kReachability, value);
}
const char* ScreenOrientationName(ScreenOrientation value) {
    return NameIn(kOrientations, value);
}
const char* BatteryStatusName(BatteryStatus value) {
    return NameIn(kBattery, value);
}
const char* DeviceTypeName(DeviceType value) {
    return NameIn(kDeviceTypes, value);
}
const char* OperatingSystemFamilyName(OperatingSystemFamily value) {
    return NameIn(kOsFamilies, value);
}
const char* CursorLockModeName(CursorLockMode value) {
    return NameIn(kCursorLocks, value);
}

DeviceFacts::DeviceFacts() : DeviceFacts(DefaultRoot()) {}

namespace {
// Makes the root absolute against the current directory, then removes "." and ".." by text alone,
// so symbolic links are not followed and the folder need not exist. With the current directory
// /work, "a/../host/" becomes "/work/host". The loop strips trailing slashes but leaves a lone "/"
// intact.
std::string AbsoluteRoot(const std::string& root) {
    if (root.empty()) throw ArgumentError("The device's root folder is empty");
    std::error_code ec;
    std::string out = std::filesystem::absolute(root, ec).lexically_normal().string();
    if (ec) throw IoError("Cannot resolve the device's root folder '" + root + "': " + ec.message());
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}
}  // namespace

// workingDirectory is set in the initialiser list because the other folders are built from it.
// externalFilesPath comes last, since its helper reads persistentDataPath.
DeviceFacts::DeviceFacts(const std::string& root) : workingDirectory(AbsoluteRoot(root)) {
    dataPath = files::Combine(workingDirectory, "data");
    streamingAssetsPath = files::Combine(workingDirectory, "data/StreamingAssets");
    persistentDataPath = files::Combine(workingDirectory, "persistent");
    temporaryCachePath = files::Combine(workingDirectory, "cache");
    externalFilesPath = PhoneExternalFilesPath();
}

// A persistent folder of the form /storage/Android/data/my.game/files is already the external one
// and is returned as it is. Otherwise the path is built beside it: /root/persistent gives
// /root/sdcard/Android/data/, the applicationIdentifier, then /files. LoadProfile compares the
// current external path with this result to see whether it is still the derived one, and if so
// derives it again, for example after a new applicationIdentifier.
std::string DeviceFacts::PhoneExternalFilesPath() const {
    std::string persistent = std::filesystem::path(persistentDataPath).lexically_normal().string();
    // A trailing slash would make filename() empty, and the test for "files" below would then
    // fail.
    while (persistent.size() > 1 && persistent.back() == '/')
        persistent.pop_back();
    // <shared storage>/Android/data/<id>/files
    const std::filesystem::path p(persistent);
    // Climbs from "files" through the id and "data" to "Android". That folder needs a parent as
    // well, so a bare relative "Android/data/x/files" does not count as a phone layout.
    const std::filesystem::path id = p.parent_path(), data = id.parent_path(), android = data.parent_path();
    if (p.filename() == "files" && !id.filename().empty() && data.filename() == "data" &&
        android.filename() == "Android" && !android.parent_path().empty())
        return persistent;
    return files::Combine(files::FolderName(persistent),
                          "sdcard/Android/data/" + applicationIdentifier + "/files");
}

// Evaluated as the argument of the delegated constructor, before any member exists, so it must not
// read one. The error_code overload keeps a missing temporary folder from throwing; /tmp is used
// instead.
std::string DeviceFacts::DefaultRoot() {
    std::error_code ec;
    std::string tmp = std::filesystem::temp_directory_path(ec).string();
    return files::Combine(ec || tmp.empty() ? std::string("/tmp") : tmp, "gamehost");
}

bool DeviceFacts::IsEditor() const {
    return platform == PlatformKind::OSXEditor || platform == PlatformKind::WindowsEditor ||
           platform == PlatformKind::LinuxEditor;
}

bool DeviceFacts::IsMobile() const {
    return platform == PlatformKind::Android || platform == PlatformKind::IPhonePlayer;
}

// Without an explicit area the full screen is computed at each call, so it follows later changes
// of width and height.
Rect DeviceFacts::SafeArea() const {
    return safeArea ? *safeArea
                    : Rect(0, 0, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
}

// Falls back to one entry made from the current screen size and refresh rate, so the list is not
// empty even when no resolutions were given.
std::vector<Resolution> DeviceFacts::SupportedResolutions() const {
    if (!resolutions.empty()) return resolutions;
    return {Resolution{screenWidth, screenHeight, refreshRate}};
}

// Keys absent from the profile keep their present values, so several profiles can be loaded one
// after another, later ones winning. Recorded URLs and packages survive too, being part of the
// copy.
void DeviceFacts::LoadProfile(const std::string& path) {
    std::string text = files::ReadAllText(path);
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        throw FormatError("Device profile '" + path + "' is not valid JSON: " + e.what());
    }
    if (!doc.is_object()) throw FormatError("Device profile '" + path + "' must hold one JSON object");
    // Relative folder values start from the folder of the canonical path, while messages quote the
    // path as the caller gave it.
    std::string folder = files::FolderName(files::CanonicalPath(path));
    ProfileReader reader(path, folder);

    // Applied to a copy, so a bad value leaves every fact as it was.
    DeviceFacts next = *this;
    const auto& setters = Setters();
    for (const auto& [key, value] : doc.items()) {
        auto it = setters.find(key);
        if (it == setters.end())
            throw FormatError("Device profile '" + path + "': unknown key '" + key + "'");
        it->second(next, reader, key, value);
    }
    // Unless the profile places it, the external folder follows a moved persistent folder, and keeps the
    // phone's layout when it has it.
    if (!doc.contains("externalFilesPath") &&
        (doc.contains("persistentDataPath") || externalFilesPath == PhoneExternalFilesPath()))
        next.externalFilesPath = next.PhoneExternalFilesPath();
    // Checked after the loop because the two keys depend on each other and json iterates its keys
    // in sorted order, qualityLevel before qualityNames. Level 2 with two names is refused (2 >=
    // 2). A profile that only shortens the names can fail here as well, against the level already
    // in force.
    if (next.qualityLevel >= static_cast<int>(next.qualityNames.size()))
        reader.Bad("qualityLevel", "must be below the number of quality names (" +
                                       std::to_string(next.qualityNames.size()) + ")");
    *this = std::move(next);
}

// Created on first use. ResetDevice and LoadProfile assign into this same object, so a reference
// to it stays valid, but references to strings or list elements inside it may not.
DeviceFacts& Device() {
    static DeviceFacts facts;
    return facts;
}

namespace {

// Kept apart from DeviceFacts, so loading a profile does not touch it. An empty source means no
// advertising id can be requested.
AdvertisingIdSource& IdSource() {
    static AdvertisingIdSource source;
    return source;
}

}  // namespace

void ResetDevice() {
    Device() = DeviceFacts();
    IdSource() = nullptr;
}

// The new facts are built before anything is assigned, so a root that is empty or cannot be
// resolved throws and leaves both the old facts and the id source in place.
void ResetDevice(const std::string& root) {
    Device() = DeviceFacts(root);
    IdSource() = nullptr;
}

// Returns false without calling anything when no source is set or the callback is empty. Otherwise
// the source takes over the callback and its own return value is passed on.
bool RequestAdvertisingIdentifierAsync(AdvertisingIdCallback callback) {
    // A copy: the source may replace itself while it answers.
    AdvertisingIdSource source = IdSource();
    return source && callback && source(std::move(callback));
}

void SetAdvertisingIdSource(AdvertisingIdSource source) {
    IdSource() = std::move(source);
}

// Nothing is opened: the URL is appended to a list in the facts, repeats included, and stays there
// until the facts are replaced.
void OpenURL(std::string_view url) {
    Device().openedUrls.emplace_back(url);
}

// Likewise just a record; the path is neither checked nor installed.
void InstallPackage(std::string_view path) {
    Device().installedPackages.emplace_back(path);
}

}  // namespace engine
