/*
 * Collects helpers for JSON conversion, numeric ids, saving and capturing pictures, AES text
 * encryption and screen units. The JSON and photo parts call functions installed by other code,
 * which are kept with the id counter as process-wide state under one mutex. Saving a picture ties
 * several helpers together: a texture is copied into a readable one if needed, encoded, named with
 * a fresh id and written to a folder chosen by platform.
 */
#include "framework/Utility.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

#include "engine/assets/Texture.h"
#include "engine/crypto/Crypto.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/PixelSurface.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/io/Files.h"
#include "engine/text/Format.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "framework/SharedStorage.h"
#include "framework/log/Log.h"

namespace VAvivozozo {
namespace {

// Guards the installed functions, the type map and the id counter. Installed functions are copied
// under it and called after its release, so they may call back into these helpers; the mutex is
// not recursive and would otherwise block.
std::mutex g_mutex;
std::function<std::string(std::string_view, bool)> g_json2Lua;
std::map<std::string, std::function<engine::Json(const engine::Json&)>, std::less<>> g_jsonTypes;
std::function<void(const std::string&)> g_photoAnnouncer;
// Tells "no id yet" from a last count of 0 or below, which a clock at or before the epoch can
// produce.
bool g_hasLastId = false;
long long g_lastIdCount = 0;

// Keeps ids within 0 to 999999999, which fits an int32_t.
constexpr long long kIdModulus = 1000000000;

// Ids count milliseconds from midnight of 6 June 2018; the conversion is done once, on first use.
long long IdEpochSeconds() {
    static const long long epoch = engine::text::ToUnixSeconds({2018, 6, 6, 0, 0, 0, 0});
    return epoch;
}

void CheckDpi() {
    if (Utility::Converter::ScreenDpi <= 0) Log::Error("You must set screen DPI first.");
}

}  // namespace

// ---- JSON

std::string Utility::Json2Lua(std::string_view json, bool prettyPrint) {
    std::function<std::string(std::string_view, bool)> converter;
    {
        std::lock_guard lock(g_mutex);
        converter = g_json2Lua;
    }
    if (!converter) throw engine::NotImplemented("no JSON-to-Lua converter is installed");
    return converter(json, prettyPrint);
}

void Utility::SetJson2Lua(std::function<std::string(std::string_view, bool)> converter) {
    std::lock_guard lock(g_mutex);
    g_json2Lua = std::move(converter);
}

engine::Json Utility::ToObject(std::string_view type, std::string_view text) {
    std::function<engine::Json(const engine::Json&)> read;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_jsonTypes.find(type);
        if (it != g_jsonTypes.end()) read = it->second;
    }
    // Also taken when the type was registered with an empty function. The lock must be free here,
    // because JsonTypes takes it.
    if (!read) {
        std::string known;
        for (const std::string& name : JsonTypes())
            known += (known.empty() ? "" : ", ") + name;
        throw engine::ArgumentError("ToObject: the type '" + std::string(type) + "' has no JSON mapping (" +
                                    (known.empty() ? std::string("none has") : "those with one: " + known) +
                                    ")");
    }
    // Parsing comes after the type look-up, so an unknown type is reported even when the text is
    // malformed too.
    return read(engine::json::Parse(text));
}

// Registering a name again replaces its earlier reader.
void Utility::AddJsonType(std::string type, std::function<engine::Json(const engine::Json&)> read) {
    std::lock_guard lock(g_mutex);
    g_jsonTypes[std::move(type)] = std::move(read);
}

// Returns a copy in name order, the order of the map, so the error text of ToObject lists the
// types sorted.
std::vector<std::string> Utility::JsonTypes() {
    std::lock_guard lock(g_mutex);
    std::vector<std::string> out;
    for (const auto& entry : g_jsonTypes)
        out.push_back(entry.first);
    return out;
}

// ---- Ids

int32_t Utility::IntIdOf(double milliseconds) {
    // Rounds halves away from zero and drops the sign before the modulus: -1500.5 becomes -1501
    // and gives 1501, while 1234567890123.4 gives 567890123.
    long long count = std::llround(milliseconds);
    return static_cast<int32_t>(std::llabs(count) % kIdModulus);
}

int32_t Utility::GetIntId() {
    using namespace std::chrono;
    const auto sinceEpoch = engine::clock::UtcNow().time_since_epoch() - seconds(IdEpochSeconds());
    long long count = std::llround(duration<double, std::milli>(sinceEpoch).count());
    std::lock_guard lock(g_mutex);
    // Keeps counts rising when calls share a millisecond or the clock steps back: two calls at
    // 5000 give 5000 and 5001, and a third at 5001 gives 5002. The full count is compared, not the
    // reduced id, so the wrap of the modulus does not disturb the order. Ids are distinct only
    // within 1000000000 successive counts, about 11.6 days of milliseconds.
    if (g_hasLastId && count <= g_lastIdCount) count = g_lastIdCount + 1;
    g_lastIdCount = count;
    g_hasLastId = true;
    return static_cast<int32_t>(std::llabs(count) % kIdModulus);
}

// The next id follows the clock alone and may equal one handed out before the reset.
void Utility::ResetIntIds() {
    std::lock_guard lock(g_mutex);
    g_hasLastId = false;
    g_lastIdCount = 0;
}

// ---- Log shortcuts

void Utility::LogInfo(std::string_view message) {
    Log::Info(message);
}
void Utility::LogWarning(std::string_view message) {
    Log::Warning(message);
}
void Utility::LogError(std::string_view message) {
    Log::Error(message);
}

// ---- Pictures

void Utility::SetPhotoAnnouncer(std::function<void(const std::string& path)> announcer) {
    std::lock_guard lock(g_mutex);
    g_photoAnnouncer = std::move(announcer);
}

// Failures derived from std::exception, from encoding to announcing, end in the catch below as a
// logged error and false.
bool Utility::SavePicture(const engine::Texture2D& picture) {
    try {
        const engine::Bytes png = picture.EncodeToPNG();
        // Encoding is checked before any folder or file is touched, so a picture that cannot be
        // encoded leaves nothing on disk.
        if (png.empty()) throw engine::Error("the picture could not be encoded as PNG");
        const std::string name = std::to_string(GetIntId()) + ".png";
        const engine::DeviceFacts& device = engine::Device();
        std::string path;
        if (device.platform == engine::PlatformKind::Android) {
            // With product name "Demo" and id 42 the file becomes DCIM/Demo/42.png under the
            // shared storage root.
            const std::string folder = SharedStorage::Map("/sdcard/DCIM/" + device.productName);
            engine::files::CreateFolder(folder);
            path = folder + "/" + name;
            engine::files::WriteAllBytes(path, png);
            std::function<void(const std::string&)> announcer;
            {
                std::lock_guard lock(g_mutex);
                announcer = g_photoAnnouncer;
            }
            // Called once the file is written, so the receiver can open it; an exception from it
            // is logged and makes the result false.
            if (announcer) announcer(path);
        } else if (device.platform == engine::PlatformKind::IPhonePlayer) {
            engine::files::CreateFolder(device.persistentDataPath);
            path = device.persistentDataPath + "/" + name;
            engine::files::WriteAllBytes(path, png);
        } else {
            path = device.persistentDataPath + "/" + name;
            engine::files::WriteAllBytes(path, png);
        }
        LogInfo("Save pic in path :" + path);
        return true;
    } catch (const std::exception& e) {
        LogError(e.what());
        return false;
    }
}

bool Utility::SavePicture(const engine::Texture& texture) {
    // The cast pointer selects the Texture2D overload, so this call does not recurse into itself.
    if (const auto* picture = dynamic_cast<const engine::Texture2D*>(&texture)) return SavePicture(*picture);
    engine::Texture2D* copy = nullptr;
    try {
        copy = Texture2Texture2D(texture);
    } catch (const std::exception& e) {
        LogError(e.what());
        return false;
    }
    bool ok = SavePicture(*copy);
    // The temporary copy belongs to this function. The overload called above turns standard
    // exceptions into false, so this line is still reached after a failed save.
    engine::Destroy(copy);
    return ok;
}

// Creates a new asset of the same size, which the caller has to destroy. Only Texture2D and
// RenderTexture sources have their pixels copied; for another kind the new texture keeps its
// initial content.
engine::Texture2D* Utility::Texture2Texture2D(const engine::Texture& texture) {
    auto* out = engine::NewAsset<engine::Texture2D>(texture.Width(), texture.Height(),
                                                    engine::TextureFormat::RGBA32, false);
    if (const auto* source = dynamic_cast<const engine::Texture2D*>(&texture)) {
        out->SetPixels32(source->GetPixels32());
    } else if (const auto* target = dynamic_cast<const engine::RenderTexture*>(&texture)) {
        // What was drawn into the target.
        const engine::PixelSurface& surface = target->Surface();
        // Pixels are stored row by row: at width 4, the pixel x 1, y 2 sits at index 9. Widening
        // to size_t before multiplying avoids int overflow on large targets.
        std::vector<engine::Color32> pixels(static_cast<size_t>(out->Width()) * out->Height());
        for (int y = 0; y < out->Height(); ++y)
            for (int x = 0; x < out->Width(); ++x)
                pixels[static_cast<size_t>(y) * out->Width() + x] = surface.At(x, y);
        out->SetPixels32(pixels);
    }
    out->Apply();
    return out;
}

engine::Texture2D* Utility::CaptureScreenTexture2D() {
    const engine::DeviceFacts& d = engine::Device();
    return CaptureScreenTexture2D(
        engine::Rect{0, 0, static_cast<float>(d.screenWidth), static_cast<float>(d.screenHeight)});
}

engine::Texture2D* Utility::CaptureScreenTexture2D(engine::Rect rect) {
    // Fractions are cut toward zero, so a width of 10.9 captures 10 pixels; the origin below is
    // treated alike.
    const int w = static_cast<int>(rect.width), h = static_cast<int>(rect.height);
    auto* out = engine::NewAsset<engine::Texture2D>(w, h, engine::TextureFormat::RGB24, false);
    // The screen as the last drawing left it; what lies outside the screen stays black.
    const engine::PixelSurface& screen = engine::Graphics::Screen();
    const int x0 = static_cast<int>(rect.x), y0 = static_cast<int>(rect.y);
    if (w > 0 && h > 0) {
        std::vector<engine::Color32> pixels(static_cast<size_t>(w) * h, engine::Color32(0, 0, 0, 255));
        // The loop bounds clip the rectangle to the screen. With x0 = -2, w = 5 and a wide screen,
        // x runs from 2 to 4 and reads screen columns 0 to 2, while output columns 0 and 1 keep
        // the black fill.
        for (int y = std::max(0, -y0); y < h && y0 + y < screen.Height(); ++y)
            for (int x = std::max(0, -x0); x < w && x0 + x < screen.Width(); ++x) {
                engine::Color32 c = screen.At(x0 + x, y0 + y);
                c.a = 255;
                pixels[static_cast<size_t>(y) * w + x] = c;
            }
        out->SetPixels32(pixels);
    }
    out->Apply();
    return out;
}

engine::Texture2D* Utility::CaptureScreenTexture2D(engine::Camera* camera, engine::Rect rect) {
    // The camera would draw once into a screen-sized target that is read and released again; headless nothing
    // is drawn and no target is kept.
    (void)camera;
    return CaptureScreenTexture2D(rect);
}

// ---- AES

std::string Utility::AES::DefaultSalt() {
    return Secrets::Get(Secrets::kAesDefaultSalt);
}

// The same password, salt and size give the same key. Changing the 1000 rounds would change every
// derived key, and data encrypted under the earlier ones could no longer be read.
engine::Bytes Utility::AES::CreateKey(std::string_view password, int keySize, std::string_view salt) {
    // Checked before the cast to size_t below, which would turn -1 into a huge length.
    if (keySize < 0) throw engine::ArgumentError("the key size cannot be negative (Parameter 'keySize')");
    // An empty salt selects the configured one, so this can raise engine::NotFound when that
    // setting is missing.
    const std::string saltText = salt.empty() ? DefaultSalt() : std::string(salt);
    auto saltBytes = engine::text::Base64Decode(saltText);
    if (!saltBytes) throw engine::ArgumentError("the salt is not Base64 text (Parameter 'salt')");
    return engine::crypto::Pbkdf2HmacSha1(engine::AsBytes(password), *saltBytes, 1000,
                                          static_cast<size_t>(keySize));
}

engine::Bytes Utility::AES::EncryptStringToBytes(std::string_view inputData, engine::ByteView key,
                                                 engine::ByteView iV) {
    // Empty text counts as a missing argument and is not encrypted; the checks run in parameter
    // order, so the first empty one is named.
    if (inputData.empty()) throw engine::MissingArgumentError("inputData");
    if (key.empty()) throw engine::MissingArgumentError("key");
    if (iV.empty()) throw engine::MissingArgumentError("iV");
    return engine::crypto::AesCbcEncrypt(key, iV, engine::AsBytes(inputData));
}

std::string Utility::AES::DecryptStringFromBytes(engine::ByteView inputData, engine::ByteView key,
                                                 engine::ByteView iV) {
    if (inputData.empty()) throw engine::MissingArgumentError("inputData");
    if (key.empty()) throw engine::MissingArgumentError("key");
    if (iV.empty()) throw engine::MissingArgumentError("iV");
    engine::Bytes plain = engine::crypto::AesCbcDecrypt(key, iV, inputData);
    engine::ByteView text = plain;
    // Drops a leading UTF-8 byte order mark: EF BB BF 41 yields "A". The size test must come first
    // to keep the index reads in range. The view points into plain, which has to live until the
    // text is built.
    if (text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) text = text.subspan(3);
    return engine::text::ToValidUtf8(text);
}

// ---- Converter

float Utility::Converter::GetInchesFromPixels(float pixels) {
    CheckDpi();
    // At a ScreenDpi of 160, 320 pixels are 2 inches; GetPixelsFromInches is the inverse.
    return pixels / ScreenDpi;
}

float Utility::Converter::GetCentimetersFromPixels(float pixels) {
    CheckDpi();
    return pixels * InchesToCentimeters / ScreenDpi;
}

float Utility::Converter::GetPixelsFromInches(float inches) {
    CheckDpi();
    return ScreenDpi * inches;
}

float Utility::Converter::GetPixelsFromCentimeters(float centimetres) {
    CheckDpi();
    return centimetres * CentimetersToInches * ScreenDpi;
}

std::string Utility::Converter::GetString(const std::optional<engine::Bytes>& bytes) {
    // Only an absent value is refused; present but empty bytes go on to the conversion.
    if (!bytes) {
        Log::Error("Value is invalid.");
        throw engine::MissingArgumentError("value");
    }
    return engine::text::ToValidUtf8(*bytes);
}

}  // namespace VAvivozozo
