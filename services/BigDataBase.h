#pragma once
// Facts about the device and the installation that analytics records, attribution requests and the boot
// sequence carry, and that scripts read directly. Static members only, used on the main thread.
//
// Most facts come from the app's Java device helper (KVPublic::NativeHelp); its exceptions reach the caller
// (only GetIPLocal catches them). A fact the helper answers with null is none where the record or request
// leaves the field empty (device type, apps time info, build), "" elsewhere.
#include <optional>
#include <string>
#include <string_view>

namespace KVPublic::GamePlatform {

class BigDataBase {
public:
    // The channel id file inside the packaged assets; Lua can read and replace it.
    static inline std::string sChannelIDPath = "copy_res/ini/tg.id";
    // The advertising identifier, once the attribution service has received it (or a script set it).
    static inline bool sGAIdGetted = false;
    static inline std::string sGAId;

    // The distribution channel id: the text of the packaged file at sChannelIDPath (below the streaming
    // assets folder), taken whole as UTF-8 (no trimming; a byte-order mark stays, ill-formed bytes become
    // U+FFFD), or "" when the package does not hold it. Java exceptions reach the caller.
    static std::string GetChanelID();

    // The local time now, "2024-05-01 13:45:09".
    static std::string GetCurTime();
    // The helper's network type text as it stands.
    static std::optional<std::string> GetNetType();
    // The network type as a code: "wifi" "1", "2g" "2", "3g" "3", "4g" "4", "line" "6" (in any case),
    // anything else, none included, "0".
    static std::string GetNetTypeEnumStr();
    // The hardware address of the first interface, in platform order, that is described as "en0" (even when
    // its address is empty) or has an address, in lower case; "" when none.
    static std::string GetMAC();
    // The literal "${remoteIp}": the analytics service puts in the address it saw.
    static std::string GetIP() { return "${remoteIp}"; }
    // The helper's local address; on a Java exception the engine error line "GetIP failed<message>" and "".
    static std::string GetIPLocal();
    static std::optional<std::string> GetAppsTimeInfo();
    static std::string GetImei();
    static std::string GetAndroidID();
    static std::string GetLocale();
    // "Build/" + the helper's build version; an empty or absent build version is returned as it is.
    static std::optional<std::string> GetBuild();
    static std::string GetAdvertisingTrackingEnabled() { return ""; }
    static std::string GetIdentifierForVendor() { return ""; }
    static std::string GetIdentifierForAdvertising() { return ""; }
    // The system version from the engine's operating-system text, by the running platform:
    //   Android: lower-cased and blank-free; "Android:" + FillVerNum(what stands between "androidos" and the
    //     first "/" after it), or the lower-cased blank-free text when either is missing;
    //   iOS: "iOS:" + FillVerNum(the blank-free text);
    //   Windows (player or editor): blank-free; the part before "(" + ":" + FillVerNum(the part up to the
    //     first ")" after it), or the blank-free text when either is missing;
    //   elsewhere the text unchanged.
    static std::string GetSysVersion();
    static std::optional<std::string> GetDeviceType();
    // The engine's device model as a marketing name for the known iOS models, else the model itself.
    static std::string GetDeviceRawType();
    static std::string GetPlatformEnum() { return "2"; }
    static std::string GetPlatform() { return "android"; }

    // A dotted version padded to three parts: "9" "9.0.0", "8.1" "8.1.0", "" ".0.0"; three or more unchanged.
    static std::string FillVerNum(std::string_view strIn);
};

}  // namespace KVPublic::GamePlatform
