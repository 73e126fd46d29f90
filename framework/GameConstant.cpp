/*
 * Keeps one settings asset and hands it out through Instance, which loads it on first use by the
 * installed loader or, without one, by LoadDefault and FromJson from a JSON file. A failed load
 * gives null and is not remembered, so the next call tries again. A loader set while an asset is
 * held has no effect on that asset.
 */
#include "framework/GameConstant.h"

#include "engine/Errors.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"

namespace VAvivozozo {
namespace {

engine::Ref<GameConstant> _instance;
GameConstant::Loader g_loader;

}  // namespace

void GameConstant::Reflect(engine::FieldVisitor& v) {
    v.Field("payChannel", payChannel);
    v.Field("isSandBoxMode", isSandBoxMode);
    v.Field("DefaultLanguageCode", DefaultLanguageCode);
}

// A missing field keeps its default and a missing "type" is accepted, but a wrong type or a field
// of the wrong kind throws FormatError.
GameConstant* GameConstant::FromJson(const engine::Json& json) {
    if (!json.is_object()) throw engine::FormatError("GameConstant: the asset is not a JSON object");
    if (auto t = json.find("type"); t != json.end() && (!t->is_string() || *t != "VAvivozozo.GameConstant"))
        throw engine::FormatError("GameConstant: the asset is of another type");
    // The fields are gathered in a local object first, so a bad one throws before any asset has
    // been created.
    GameConstant probe;
    if (auto f = json.find("payChannel"); f != json.end()) {
        if (!f->is_number_integer())
            throw engine::FormatError("GameConstant.payChannel: an integer is expected");
        probe.payChannel = static_cast<EPayChannel>(f->get<int32_t>());
    }
    if (auto f = json.find("isSandBoxMode"); f != json.end()) {
        if (!f->is_boolean()) throw engine::FormatError("GameConstant.isSandBoxMode: a boolean is expected");
        probe.isSandBoxMode = f->get<bool>();
    }
    if (auto f = json.find("DefaultLanguageCode"); f != json.end()) {
        if (!f->is_string())
            throw engine::FormatError("GameConstant.DefaultLanguageCode: a text is expected");
        probe.DefaultLanguageCode = f->get<std::string>();
    }
    auto* asset = engine::NewAsset<GameConstant>();
    asset->Name("GameConstant");
    asset->payChannel = probe.payChannel;
    asset->isSandBoxMode = probe.isSandBoxMode;
    asset->DefaultLanguageCode = probe.DefaultLanguageCode;
    return asset;
}

// A missing file gives null silently; one that cannot be read or parsed is logged and gives null
// too, so Instance does not see the exception.
engine::ResourceAsset* GameConstant::LoadDefault(std::string_view path) {
    const std::string file = engine::Device().dataPath + "/Resources/" + std::string(path) + ".json";
    if (!engine::files::FileExists(file)) return nullptr;
    try {
        return FromJson(engine::json::Parse(engine::files::ReadAllText(file)));
    } catch (const std::exception& e) {
        engine::log::Error(std::string("cannot load the resource ") + std::string(path) + ": " + e.what());
        return nullptr;
    }
}

void GameConstant::SetLoader(Loader loader) {
    g_loader = std::move(loader);
}

GameConstant* GameConstant::Instance() {
    if (GameConstant* live = _instance.get()) return live;
    // The static makes the registration run once per process, however often the load is repeated;
    // the comma expression only supplies a value to initialise it.
    static const bool registered = (engine::RegisterResource<GameConstant>(), true);
    (void)registered;
    engine::ResourceAsset* loaded = g_loader ? g_loader("GameConstant") : LoadDefault("GameConstant");
    // An asset of another class from the loader becomes null here, just like a failed load.
    _instance = dynamic_cast<GameConstant*>(loaded);
    return _instance.get();
}

}  // namespace VAvivozozo
