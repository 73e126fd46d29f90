#pragma once
// VAvivozozo::Utility: shared operations of the framework, the level editor and the scripts: JSON conversion,
// the clock-based id, log shortcuts, pictures and screen capture; with the nested AES (password-based keys
// and AES-CBC text encryption of the Lua save files) and Converter (screen density and byte conversions).
//
// Lua-facing: Json2Lua, ToObject, ToJson, GetIntId, LogDebug, LogInfo, LogWarning, LogError, SavePicture,
// Texture2Texture2D, CaptureScreenTexture2D. Main thread only.
//
// Not here: the run-time type look-up (Assembly) and the reflective deep copy (Cloner) need run-time
// reflection that C++ does not have, and nothing in the system calls them.
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Bytes.h"
#include "engine/Errors.h"
#include "engine/Math.h"
#include "engine/text/Json.h"

namespace engine {
class Texture;
class Texture2D;
class Camera;
}  // namespace engine

namespace VAvivozozo {

class Utility {
public:
    // ---- JSON
    // Compact JSON text of a value: records of engine::json (Fields()) and any type nlohmann-json maps.
    template <class T>
    static std::string ToJson(const T& value) {
        if constexpr (std::is_same_v<T, engine::Json>)
            return engine::json::Dump(value);
        else if constexpr (engine::json::Record<T>)
            return engine::json::Dump(engine::json::ToJson(value));
        else
            return engine::json::Dump(engine::Json(value));
    }
    // The value read from JSON text; engine::FormatError for malformed text or a wrong shape.
    template <class T>
    static T ToObject(std::string_view text) {
        engine::Json j = engine::json::Parse(text);
        if constexpr (std::is_same_v<T, engine::Json>)
            return j;
        else if constexpr (engine::json::Record<T>)
            return engine::json::FromJson<T>(j);
        else {
            try {
                return j.get<T>();
            } catch (const nlohmann::json::exception& e) {
                throw engine::FormatError(std::string("JSON of the wrong shape: ") + e.what());
            }
        }
    }
    // The untyped forms the scripts use (the binding layer converts tables to and from engine::Json).
    static std::string ToJson(const engine::Json& value) { return engine::json::Dump(value); }
    static engine::Json ToObject(std::string_view text) { return engine::json::Parse(text); }
    // The typed form the scripts use: the text read as the host type named `type` (a dotted name, such as
    // "VAvivozozo.PackageInfo"), given back as that type's JSON form: every field of the record, an absent
    // member at its default, unknown members dropped. engine::FormatError for malformed text, text that is
    // not an object or a member of the wrong kind; engine::ArgumentError for a type without a JSON mapping
    // (the message lists those there are). The folder that owns a record adds it with AddJsonType.
    static engine::Json ToObject(std::string_view type, std::string_view text);
    template <engine::json::Record T>
    static void AddJsonType(std::string type) {
        AddJsonType(std::move(type),
                    [](const engine::Json& j) { return engine::json::ToJson(engine::json::FromJson<T>(j)); });
    }
    static void AddJsonType(std::string type, std::function<engine::Json(const engine::Json&)> read);
    // The type names the typed form reads, sorted.
    static std::vector<std::string> JsonTypes();

    // The Lua table text of JSON text, through the JSON-to-Lua converter installed with SetJson2Lua;
    // engine::NotImplemented while none is.
    static std::string Json2Lua(std::string_view json, bool prettyPrint);
    static void SetJson2Lua(std::function<std::string(std::string_view, bool)> converter);

    // ---- The clock-based id
    // The rounded milliseconds since 2018-06-06 00:00 UTC modulo 10^9 (never negative, never failing). Within
    // a run ids never repeat: the count used is the larger of the clock's and the last one used plus one.
    static int32_t GetIntId();
    // The id of a given count of milliseconds, without the memory of a run: |round(ms)| mod 10^9.
    static int32_t IntIdOf(double milliseconds);
    // Forgets the last count used (tests).
    static void ResetIntIds();

    // ---- Log shortcuts for the scripts
    static void LogDebug(std::string_view) {}
    static void LogInfo(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);

    // ---- Pictures
    // Saves a picture as PNG named GetIntId() + ".png": on Android in the shared storage folder
    // "/sdcard/DCIM/<product name>" (then announced with the photo announcer, when one is installed), on iOS
    // in the persistent data folder, elsewhere in the persistent data folder. Logs "Save pic in path :" +
    // path and answers true; any failure is logged through LogError and answers false.
    static bool SavePicture(const engine::Texture2D& picture);
    static bool SavePicture(const engine::Texture& texture);
    // The Android gallery hand-off (AndroidTools.AddPhoto); a failure it raises makes SavePicture answer
    // false.
    static void SetPhotoAnnouncer(std::function<void(const std::string& path)> announcer);
    // A readable RGBA copy of any texture (a new loose asset): a picture's pixels, what was drawn into a
    // render texture; textures without readable pixels copy as black.
    static engine::Texture2D* Texture2Texture2D(const engine::Texture& texture);
    // Screen pixels as a new RGB picture: the whole screen, a rectangle of it (what lies outside the screen
    // is black), or a rectangle of what a camera draws, which is the screen's rectangle as the last frame
    // drew it.
    static engine::Texture2D* CaptureScreenTexture2D();
    static engine::Texture2D* CaptureScreenTexture2D(engine::Rect rect);
    static engine::Texture2D* CaptureScreenTexture2D(engine::Camera* camera, engine::Rect rect);

    // ---- AES with password-based keys (the encrypted save files of the scripts)
    class AES {
    public:
        // The salt used when none is given: the setting "AesDefaultSalt" (Base64 text).
        static std::string DefaultSalt();
        // PBKDF2-HMAC-SHA1, 1000 iterations, password as UTF-8, keySize bytes; the salt is Base64 text (the
        // default salt when empty). engine::ArgumentError naming "salt" for a salt that is not Base64, naming
        // "keySize" for a negative size.
        static engine::Bytes CreateKey(std::string_view password, int keySize, std::string_view salt);
        // AES-CBC-PKCS#7 of the UTF-8 text (no byte-order mark), key length from the key; cipher bytes only.
        // engine::MissingArgumentError naming "inputData", "key" or "iV" (checked in that order) for an empty
        // one; the cipher's errors for a key or IV of the wrong length.
        static engine::Bytes EncryptStringToBytes(std::string_view inputData, engine::ByteView key,
                                                  engine::ByteView iV);
        // The inverse; a leading byte-order mark is skipped, ill-formed UTF-8 becomes U+FFFD; bad padding
        // (wrong key, damaged data) is the cipher's engine::FormatError.
        static std::string DecryptStringFromBytes(engine::ByteView inputData, engine::ByteView key,
                                                  engine::ByteView iV);
    };

    // ---- Screen density and byte conversions
    class Converter {
    public:
        static constexpr float InchesToCentimeters = 2.54f;
        static constexpr float CentimetersToInches = 0.39370078f;
        // 0 until the game manager sets it (96 when the device reports none).
        static inline float ScreenDpi = 0;

        // Each first logs the error "You must set screen DPI first." when ScreenDpi is 0 or less, then
        // computes anyway (infinite or not a number for the divisions).
        static float GetInchesFromPixels(float pixels);
        static float GetCentimetersFromPixels(float pixels);
        static float GetPixelsFromInches(float inches);
        static float GetPixelsFromCentimeters(float centimetres);

        static bool IsLittleEndian() { return std::endian::native == std::endian::little; }

        // Machine byte order. The readers take a start index (engine::ArgumentError when the value does not
        // fit in the bytes from there).
        template <class T>
        requires(std::is_arithmetic_v<T>) static engine::Bytes GetBytes(T value) {
            engine::Bytes out(sizeof(T));
            if constexpr (std::is_same_v<T, bool>)
                out[0] = value ? 1 : 0;
            else
                std::memcpy(out.data(), &value, sizeof(T));
            return out;
        }
        static engine::Bytes GetBytes(std::string_view text) { return engine::ToBytes(text); }

        static bool GetBoolean(engine::ByteView bytes, size_t start = 0) {
            return Read<uint8_t>(bytes, start) != 0;
        }
        static char16_t GetChar(engine::ByteView bytes, size_t start = 0) {
            return Read<char16_t>(bytes, start);
        }
        static int16_t GetInt16(engine::ByteView bytes, size_t start = 0) {
            return Read<int16_t>(bytes, start);
        }
        static uint16_t GetUInt16(engine::ByteView bytes, size_t start = 0) {
            return Read<uint16_t>(bytes, start);
        }
        static int32_t GetInt32(engine::ByteView bytes, size_t start = 0) {
            return Read<int32_t>(bytes, start);
        }
        static uint32_t GetUInt32(engine::ByteView bytes, size_t start = 0) {
            return Read<uint32_t>(bytes, start);
        }
        static int64_t GetInt64(engine::ByteView bytes, size_t start = 0) {
            return Read<int64_t>(bytes, start);
        }
        static uint64_t GetUInt64(engine::ByteView bytes, size_t start = 0) {
            return Read<uint64_t>(bytes, start);
        }
        static float GetSingle(engine::ByteView bytes, size_t start = 0) { return Read<float>(bytes, start); }
        static double GetDouble(engine::ByteView bytes, size_t start = 0) {
            return Read<double>(bytes, start);
        }
        // UTF-8 of the whole array (ill-formed sequences become U+FFFD); a missing array logs the error
        // "Value is invalid." and raises engine::MissingArgumentError naming "value".
        static std::string GetString(const std::optional<engine::Bytes>& bytes);

    private:
        template <class T>
        static T Read(engine::ByteView bytes, size_t start) {
            if (start > bytes.size() || bytes.size() - start < sizeof(T))
                throw engine::ArgumentError("the bytes from index " + std::to_string(start) + " hold no " +
                                            std::to_string(sizeof(T)) + "-byte value");
            T v;
            std::memcpy(&v, bytes.data() + start, sizeof(T));
            return v;
        }
    };
};

}  // namespace VAvivozozo
