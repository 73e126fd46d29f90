#pragma once
// VAvivozozo::GameConstant: the build's constants, the resource asset "GameConstant" of the built-in
// resources (pay channel, sandbox switch, default language). Instance() loads it when there is none (or its
// asset was unloaded) and keeps it; a build without the asset gives null, and every read tries again. Main
// thread only.
//
// The built-in resources are read through a loader (SetLoader). The default one reads the asset from
// <data folder>/Resources/GameConstant.json, a JSON object {"type": "VAvivozozo.GameConstant", "payChannel":
// 5, "isSandBoxMode": false, "DefaultLanguageCode": "zh-CN"}.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/assets/ResourceAsset.h"
#include "engine/text/Json.h"

namespace VAvivozozo {

// The store channel; a number other than these is kept as it is (the payment code decides).
enum class EPayChannel : int32_t { IAPApple = 1, IAPGoogle = 5, IAPMyCard = 7 };

class GameConstant : public engine::ResourceAsset {
public:
    EPayChannel payChannel = EPayChannel::IAPGoogle;
    bool isSandBoxMode = false;
    std::string DefaultLanguageCode;

    static GameConstant* Instance();

    // Loads a resource asset of the built-in resources by path; null when missing (the loader logs its own
    // errors).
    using Loader = std::function<engine::ResourceAsset*(std::string_view path)>;
    static void SetLoader(Loader loader);
    // The default loader's reading of one asset: a new loose asset, or engine::FormatError naming the field.
    static GameConstant* FromJson(const engine::Json& json);

    void Reflect(engine::FieldVisitor& v) override;

private:
    static engine::ResourceAsset* LoadDefault(std::string_view path);
};

}  // namespace VAvivozozo
