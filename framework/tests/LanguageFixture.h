#pragma once
// Shared set-up of the language tests: the resource tests' device root, player and resource manager, the game
// constants and the built-in language tables shipped under <data>/Resources, and an asset folder whose
// bundle "MultiLanguage" holds the downloaded tables. Every test starts with no language state and ends with
// every scene object it made destroyed before the resource manager goes.
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/assets/Resources.h"
#include "engine/io/Settings.h"
#include "framework/GameConstant.h"
#include "framework/language/LanguageMgr.h"
#include "testkit/AssetFolder.h"
#include "testkit/framework/ResourceFixture.h"

namespace langtest {

inline engine::Bytes Bytes(std::string_view s) {
    return engine::Bytes(s.begin(), s.end());
}

// The built-in tables: "shared" in both sources, "builtin" only here; escapes as the unescape sees them.
inline constexpr const char* kBuiltInCN =
    R"({"hello": "你好", "shared": "built-in CN", "builtin": "only built-in", "lines": "a\\nb\\tc",
        "nothing": null, "count": 5, "flag": "ui@flag_cn"})";
inline constexpr const char* kBuiltInTW =
    R"({"hello": "妳好", "shared": "built-in TW", "flag": "ui@flag_tw"})";
// The bundle's tables: "shared" in both sources, "downloaded" only here.
inline constexpr const char* kBundleCN = R"({"shared": "bundle CN", "downloaded": "from the bundle CN"})";
inline constexpr const char* kBundleTW = R"({"shared": "bundle TW", "downloaded": "from the bundle TW"})";

class LanguageTest : public restest::ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        engine::settings::Open(engine::Device().persistentDataPath);  // as the program's start does
        abs = testkit::AssetFolder();                                 // in this test's device root
        VAvivozozo::LanguageMgr::Reset();
        ShipConstants(R"({"DefaultLanguageCode": "zh-CN"})");
        ShipBuiltIn("zh-CN", kBuiltInCN);
        ShipBuiltIn("zh-TW", kBuiltInTW);
    }
    void TearDown() override {
        for (auto& o : m_objects)
            if (engine::GameObject* g = o.get()) engine::DestroyImmediate(g);
        m_objects.clear();
        VAvivozozo::LanguageMgr::Reset();
        engine::settings::Close();
        ResourceTest::TearDown();
    }

    static void ShipConstants(std::string_view json) {
        testkit::AssetFolder::WriteResource("GameConstant.json", Bytes(json));
    }
    static void ShipBuiltIn(const std::string& code, std::string_view json) {
        testkit::AssetFolder::WriteResource("MultiLanguage/" + code + ".json", Bytes(json));
    }
    // The asset folder with the manifest, the bundle "MultiLanguage" and a bundle "ui" of flag sprites.
    testkit::AssetFolder& Downloaded() {
        abs.Bundle("MultiLanguage").Text("zh-CN", kBundleCN).Text("zh-TW", kBundleTW);
        abs.Bundle("ui").Sprite("flag_cn").Sprite("flag_tw");
        return abs;
    }

    // A new root object that the fixture destroys at the end.
    engine::GameObject* Make(const std::string& name) {
        engine::GameObject* g = engine::GameObject::Create(name);
        m_objects.emplace_back(g);
        return g;
    }

    testkit::AssetFolder abs;

private:
    std::vector<engine::Ref<engine::GameObject>> m_objects;
};

}  // namespace langtest
