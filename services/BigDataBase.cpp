/*
 * Collects device and installation facts for the analytics and attribution callers, without
 * caching a result here. The raw values come from the Java helper, the engine's device record, the
 * network interfaces and the clock. Several methods then normalise them: a network type becomes a
 * code, an operating-system text is cut down to its version, and FillVerNum pads that version to
 * three parts. The methods can be called in any order.
 */
#include "services/BigDataBase.h"

#include <algorithm>
#include <map>

#include "engine/Log.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "engine/java/Bridge.h"
#include "engine/text/Format.h"
#include "engine/text/Text.h"
#include "services/NativeHelp.h"

namespace KVPublic::GamePlatform {

namespace {

using engine::text::AsciiLower;

std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

}  // namespace

std::string BigDataBase::GetChanelID() {
    // On the phone this path lies inside the application package ("...!/assets/copy_res/ini/tg.id") and the
    // Java helper is asked about the part after the marker.
    const std::string path = engine::Device().streamingAssetsPath + "/" + sChannelIDPath;
    // A package without the file and a file that fails to load both end as an empty id, so a
    // caller cannot tell the two apart.
    if (!NativeHelp::IsStreamingAssetsExists(path)) return "";
    auto bytes = NativeHelp::LoadStreamingAssetsFile(path);
    if (!bytes) return "";
    return engine::text::ToValidUtf8(*bytes);
}

std::string BigDataBase::GetCurTime() {
    const engine::clock::LocalTime t = engine::clock::LocalNow();
    return engine::text::FormatDate({t.year, t.month, t.day, t.hour, t.minute, t.second, 0},
                                    "yyyy-MM-dd HH:mm:ss");
}

std::optional<std::string> BigDataBase::GetNetType() {
    return NativeHelp::GetNetType();
}

std::string BigDataBase::GetNetTypeEnumStr() {
    // A null type is no type at all: "0" rather than a failure.
    const std::string type = AsciiLower(NativeHelp::GetNetType().value_or(""));
    if (type == "wifi") return "1";
    if (type == "2g") return "2";
    if (type == "3g") return "3";
    if (type == "4g") return "4";
    if (type == "line") return "6";
    // A type outside the list, such as "5g" or an empty text, ends here. No branch yields "5".
    return "0";
}

std::string BigDataBase::GetMAC() {
    for (const auto& nic : engine::net::Interfaces()) {
        // An interface without a hardware address of its own (loopback, tunnels) renders as "", so the walk
        // passes over it.
        const bool none = nic.loopback || std::all_of(nic.hardwareAddress.begin(), nic.hardwareAddress.end(),
                                                      [](uint8_t b) { return b == 0; });
        // An empty address list counts as none too, because all_of over an empty range is true.
        std::string address = none ? "" : engine::text::HexLower(nic.hardwareAddress);
        // An interface described as "en0" ends the walk at once, so the ones after it are not
        // looked at even if they have an address.
        if (nic.description == "en0" || !address.empty()) return address;
    }
    return "";
}

std::string BigDataBase::GetIPLocal() {
    try {
        // A null answer gives "" silently; only a Java exception also leaves an error line.
        return NativeHelp::GetIp().value_or("");
    } catch (const engine::java::Exception& e) {
        engine::log::Error("GetIP failed" + e.Message());
        return "";
    }
}

std::optional<std::string> BigDataBase::GetAppsTimeInfo() {
    return NativeHelp::GetAppsTimeInfo();
}

std::string BigDataBase::GetImei() {
    return NativeHelp::GetImei().value_or("");
}

std::string BigDataBase::GetAndroidID() {
    return NativeHelp::GetAndroidID().value_or("");
}

std::string BigDataBase::GetLocale() {
    return NativeHelp::GetLC().value_or("");
}

std::optional<std::string> BigDataBase::GetBuild() {
    std::optional<std::string> version = NativeHelp::GetBuildVersion();
    // Null and empty go back untouched, so a bare "Build/" is never produced and AppendAdvValue
    // can leave the field out of the query.
    if (!version || version->empty()) return version;
    return "Build/" + *version;
}

std::optional<std::string> BigDataBase::GetDeviceType() {
    return NativeHelp::GetSystemModel();
}

std::string BigDataBase::GetSysVersion() {
    using engine::PlatformKind;
    const engine::DeviceFacts& device = engine::Device();
    const std::string& os = device.operatingSystem;
    switch (device.platform) {
        case PlatformKind::Android: {
            // With "Android OS 9 / API-28" the text becomes "androidos9/api-28". The marker ends
            // at index 9, the slash is at index 10, and the "9" between them is padded to give
            // "Android:9.0.0".
            const std::string text = AsciiLower(WithoutBlanks(os));
            const size_t marker = text.find("androidos");
            if (marker == std::string::npos) return text;
            const size_t from = marker + std::string_view("androidos").size();
            // The "/" is looked for after the marker, so one standing before it cannot cut backwards.
            const size_t slash = text.find('/', from);
            if (slash == std::string::npos) return text;
            return "Android:" + FillVerNum(std::string_view(text).substr(from, slash - from));
        }
        case PlatformKind::IPhonePlayer:
            return "iOS:" + FillVerNum(WithoutBlanks(os));
        case PlatformKind::WindowsPlayer:
        case PlatformKind::WindowsEditor: {
            const std::string text = WithoutBlanks(os);
            const size_t open = text.find('(');
            // The search for ")" is skipped when "(" is missing, since open + 1 would wrap to 0
            // and could find an unrelated bracket. The one test of close below therefore covers
            // both missing cases.
            const size_t close = open == std::string::npos ? open : text.find(')', open + 1);
            if (close == std::string::npos) return text;
            // "Windows 10 (10.0.19041) 64bit" gives "Windows10:10.0.19041": the version already
            // has three parts, and what follows the ")" is dropped.
            return text.substr(0, open) + ":" +
                   FillVerNum(std::string_view(text).substr(open + 1, close - open - 1));
        }
        default:
            return os;
    }
}

std::string BigDataBase::GetDeviceRawType() {
    // Built once, at the first call. The lookup is exact, so a model without its own row, such as
    // "iPhone11,2", comes back as itself.
    static const std::map<std::string, std::string, std::less<>> model2Type = {
        {"iPhone5,1", "iPhone5"},      {"iPhone5,2", "iPhone5"},      {"iPhone5,3", "iPhone5c"},
        {"iPhone5,4", "iPhone5c"},     {"iPhone6,1", "iPhone5s"},     {"iPhone6,2", "iPhone5s"},
        {"iPhone7,1", "iPhone6Plus"},  {"iPhone7,2", "iPhone6"},      {"iPhone8,1", "iPhone6s"},
        {"iPhone8,2", "iPhone6sPlus"}, {"iPhone8,3", "iPhoneSE"},     {"iPhone8,4", "iPhoneSE"},
        {"iPhone9,1", "iPhone7"},      {"iPhone9,2", "iPhone7Plus"},  {"iPhone10,1", "iPhone8"},
        {"iPhone10,4", "iPhone8"},     {"iPhone10,2", "iPhone8Plus"}, {"iPhone10,5", "iPhone8Plus"},
        {"iPhone10,3", "iPhoneX"},     {"iPhone10,6", "iPhoneX"},     {"iPad4,4", "iPadmini2"},
        {"iPad4,5", "iPadmini2"},      {"iPad4,6", "iPadmini2"},      {"iPad4,7", "iPadmini3"},
        {"iPad4,8", "iPadmini3"},      {"iPad4,9", "iPadmini3"},      {"iPad5,1", "iPadmini4"},
        {"iPad5,2", "iPadmini4"},
    };
    const std::string& model = engine::Device().deviceModel;
    auto it = model2Type.find(model);
    return it == model2Type.end() ? model : it->second;
}

std::string BigDataBase::FillVerNum(std::string_view strIn) {
    std::string out(strIn);
    // Parts are counted as dots plus one, so an empty text counts as one part and gets two ".0".
    // "8.1" has one dot, hence two parts, and gets one. The characters between the dots are not
    // checked.
    size_t parts = static_cast<size_t>(std::count(out.begin(), out.end(), '.')) + 1;
    for (; parts < 3; ++parts)
        out += ".0";
    return out;
}

}  // namespace KVPublic::GamePlatform
