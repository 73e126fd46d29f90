// The account error table's first construction (82 translations through the host interface into the language
// tables, and the shared map) against 82 bare language-table look-ups of the same texts (goal: equal within
// noise; the map's inserts are the rest).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "accounts/plinth/Errors.h"
#include "bench/RatioReporter.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/io/Settings.h"
#include "engine/text/Json.h"
#include "framework/language/LanguageMgr.h"
#include "framework/resources/ResourceMgr.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "testkit/AssetFolder.h"
#include "testkit/framework/StandInPub.h"

namespace fs = std::filesystem;
using KVPublic::OlSdk::Plinth::Results::Errors;
using VAvivozozo::LanguageMgr;

namespace {

// The host interface as the game's adapter answers GetLan: the language tables.
class LanguagePub : public nettest::StandInPub {
public:
    std::string GetLan(std::string_view key) override { return LanguageMgr::GetValue(key); }
};

struct Fixture {
    fs::path dir = fs::temp_directory_path() / ("gh-bench-accounts-" + std::to_string(::getpid()));
    engine::Player player;
    LanguagePub pub;

    Fixture() {
        engine::ResetDevice(dir.string());
        // Every source text of the table translated, as the game's tables carry them.
        engine::Json cn = engine::Json::object();
        for (const auto& [code, source] : Errors::Table())
            cn[std::string(source)] = std::string(source) + " (CN)";
        auto put = [](const std::string& path, const std::string& text) {
            testkit::AssetFolder::WriteResource(path, engine::Bytes(text.begin(), text.end()));
        };
        put("GameConstant.json", R"({"DefaultLanguageCode": "zh-CN"})");
        put("MultiLanguage/zh-CN.json", engine::json::Dump(cn));
        player.Boot();
        engine::settings::Open(engine::Device().persistentDataPath);
        VAvivozozo::ResourceMgr::Instance();
        LanguageMgr::Reset();
        LanguageMgr::GetValue(std::string(Errors::Table()[0].second));
        LanguageMgr::LoadABLanguage();
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&pub);
    }
    ~Fixture() {
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
        Errors::ResetForTest();
        LanguageMgr::Reset();
        engine::settings::Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void BM_BareGetValue82(benchmark::State& state) {
    F();
    for (auto _ : state) {
        for (const auto& [code, source] : Errors::Table()) {
            std::string text = LanguageMgr::GetValue(source);
            benchmark::DoNotOptimize(text);
        }
    }
}
BENCHMARK(BM_BareGetValue82);

void BM_FirstErrorsConstruction(benchmark::State& state) {
    F();
    for (auto _ : state) {
        Errors::ResetForTest();
        Errors errors;
        benchmark::DoNotOptimize(errors);
    }
}
BENCHMARK(BM_FirstErrorsConstruction);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv, {{"BM_FirstErrorsConstruction", "BM_BareGetValue82"}});
}
