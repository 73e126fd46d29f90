// Text lookups of the language tables against a bare std::unordered_map of the same keys (goal: within about
// 2x once the bundle's table is merged in; the unescape pass and the returned copy are the rest), the same
// lookups while the bundle's table is still to come (one look for the manifest file each), and a language
// change refreshing 1 000 text items against 1 000 lookups (the widget writes are the difference).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/text/Json.h"
#include "engine/ui/Text.h"
#include "framework/language/LanguageMgr.h"
#include "framework/language/LanguageTextItem.h"
#include "framework/resources/ResourceMgr.h"
#include "testkit/AssetFolder.h"

namespace fs = std::filesystem;
using VAvivozozo::LanguageMgr;

namespace {

constexpr int kKeys = 1000;

struct Fixture {
    fs::path dir = fs::temp_directory_path() / ("gh-bench-language-" + std::to_string(::getpid()));
    engine::Player player;
    std::vector<std::string> keys;
    std::unordered_map<std::string, std::string> bare;

    Fixture() {
        engine::ResetDevice(dir.string());
        engine::Json cn = engine::Json::object(), tw = engine::Json::object();
        for (int i = 0; i < kKeys; ++i) {
            keys.push_back("ui.dialog.label_" + std::to_string(i));
            std::string text = "the label number " + std::to_string(i) + " of the dialog";
            cn[keys.back()] = text;
            tw[keys.back()] = text + " (TW)";
            bare.emplace(keys.back(), text);
        }
        auto put = [](const std::string& path, const std::string& text) {
            testkit::AssetFolder::WriteResource(path, engine::Bytes(text.begin(), text.end()));
        };
        put("GameConstant.json", R"({"DefaultLanguageCode": "zh-CN"})");
        put("MultiLanguage/zh-CN.json", engine::json::Dump(cn));
        put("MultiLanguage/zh-TW.json", engine::json::Dump(tw));
        player.Boot();
        engine::settings::Open(engine::Device().persistentDataPath);
        VAvivozozo::ResourceMgr::Instance();
    }
    ~Fixture() {
        LanguageMgr::Reset();
        engine::settings::Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The table built from the built-in source; with `merged` the bundle's merge counts as done (here it
    // fails: there is no asset folder, and the framework log is silent).
    void Table(bool merged) {
        LanguageMgr::Reset();
        LanguageMgr::GetValue(keys[0]);
        if (merged) LanguageMgr::LoadABLanguage();
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void BM_BareMapFind(benchmark::State& state) {
    Fixture& f = F();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.bare.find(f.keys[i]));
        if (++i == f.keys.size()) i = 0;
    }
}
BENCHMARK(BM_BareMapFind);

void BM_BareMapFindAndCopy(benchmark::State& state) {
    Fixture& f = F();
    size_t i = 0;
    for (auto _ : state) {
        std::string text = f.bare.find(f.keys[i])->second;
        benchmark::DoNotOptimize(text);
        if (++i == f.keys.size()) i = 0;
    }
}
BENCHMARK(BM_BareMapFindAndCopy);

void BM_GetValueMerged(benchmark::State& state) {
    Fixture& f = F();
    f.Table(true);
    size_t i = 0;
    for (auto _ : state) {
        std::string text = LanguageMgr::GetValue(f.keys[i]);
        benchmark::DoNotOptimize(text);
        if (++i == f.keys.size()) i = 0;
    }
}
BENCHMARK(BM_GetValueMerged);

void BM_GetValueBeforeTheBundle(benchmark::State& state) {
    Fixture& f = F();
    f.Table(false);
    size_t i = 0;
    for (auto _ : state) {
        std::string text = LanguageMgr::GetValue(f.keys[i]);
        benchmark::DoNotOptimize(text);
        if (++i == f.keys.size()) i = 0;
    }
}
BENCHMARK(BM_GetValueBeforeTheBundle);

void BM_Lookups1000(benchmark::State& state) {
    Fixture& f = F();
    f.Table(true);
    for (auto _ : state)
        for (const std::string& key : f.keys) {
            std::string text = LanguageMgr::GetValue(key);
            benchmark::DoNotOptimize(text);
        }
}
BENCHMARK(BM_Lookups1000);

// 1 000 live text items, each with its text widget, refreshed as a language change does.
void BM_RefreshItems1000(benchmark::State& state) {
    Fixture& f = F();
    f.Table(true);
    std::vector<engine::GameObject*> objects;
    for (const std::string& key : f.keys) {
        engine::GameObject* g = engine::GameObject::Create("Label");
        g->SetActive(false);
        g->AddComponent<engine::ui::Text>();
        g->AddComponent<VAvivozozo::LanguageTextItem>()->key = key;
        g->SetActive(true);
        objects.push_back(g);
    }
    for (auto _ : state)
        LanguageMgr::ResetItems();
    for (engine::GameObject* g : objects)
        engine::DestroyImmediate(g);
}
BENCHMARK(BM_RefreshItems1000);

// A whole switch without items: the forced rebuild reads and parses the built-in table of 1 000 keys.
void BM_SwitchRebuild(benchmark::State& state) {
    Fixture& f = F();
    f.Table(true);
    bool tw = false;
    for (auto _ : state) {
        tw = !tw;
        LanguageMgr::CurrentLanguage(tw ? "zh-TW" : "zh-CN");
    }
}
BENCHMARK(BM_SwitchRebuild);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_GetValueMerged", "BM_BareMapFindAndCopy"},
                       {"BM_GetValueBeforeTheBundle", "BM_BareMapFindAndCopy"},
                       {"BM_RefreshItems1000", "BM_Lookups1000"}});
}
