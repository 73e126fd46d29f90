// The account error table's first construction (82 translations through the host interface into the language
// tables, and the shared map) against 82 bare language-table look-ups of the same texts (goal: equal within
// noise; the map's inserts are the rest).
//
// Account results: a typical 200-byte game-server answer made into a result against the bare JSON parse of
// the same text (goal: a few microseconds); 100 000 callbacks registered and never answered against as many
// inserts into a plain map of the same callbacks, with the heap they hold as the counter heap_MB (goal: low
// megabytes).
//
// Account validation: the account type, the mainland validator and both password rules over a table of
// typical inputs against one bare match of the phone pattern per input (goal: microseconds per input).
// The signed web API client against the test account service on loopback: one operation to its answer
// (the parameters, the signature, the encoding, the request component's frames and the reply's parse) against
// a bare libcurl GET of the same address, in CPU time of the main thread (goal: well under 1 ms on top); 100
// operations at once, to every answer, against 100 bare web requests of the same address, with the main
// thread's time per frame as counters (goal: no frame blocked by the transfers); and, once, the time an
// operation takes to its empty result when both addresses swallow every request (6 attempts of 5 s: ≈ 30 s).
//
// Stored mobile accounts: a change (AddAccountInfo on a five-entry list: JSON, DES and the keychain's write
// with its backup) against a bare keychain write of a value of the same size (goal: the write dominates, the
// JSON and DES share stays small).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "accounts/domain/DomainManager.h"
#include "accounts/plinth/AccountValidator.h"
#include "accounts/plinth/CallbackManager.h"
#include "accounts/plinth/ConversionResult.h"
#include "accounts/plinth/Errors.h"
#include "accounts/plinth/IF2017RevisionAPI.h"
#include "accounts/plinth/Utilities.h"
#include "accounts/storage/AccountStorage.h"
#include "bench/RatioReporter.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/device/ProcessHeap.h"
#include "engine/io/Settings.h"
#include "engine/text/Json.h"
#include "engine/text/Regex.h"
#include "framework/Secrets.h"
#include "framework/language/LanguageMgr.h"
#include "framework/resources/ResourceMgr.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "framework/sdk/keychain/Keychain.h"
#include "testkit/AssetFolder.h"
#include "testkit/accounts/AccountService.h"
#include "testkit/accounts/TestDomain.h"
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

// A conversion answer of the game server, about 200 bytes.
const std::string kAnswer =
    R"({"error":"0","callback_id":"12345","orlan_user":"player.name@mail.example.cn","mobile_user":)"
    R"("abcd1234efgh@mobile","mobile_password":"0123456789abcdef","platform":2,"error_message":"0","extra":"x"})";

void BM_BareJsonParseOfAnswer(benchmark::State& state) {
    for (auto _ : state) {
        engine::Json j = engine::json::Parse(kAnswer);
        benchmark::DoNotOptimize(j);
    }
}
BENCHMARK(BM_BareJsonParseOfAnswer);

void BM_ConversionResultOfAnswer(benchmark::State& state) {
    using namespace KVPublic::OlSdk::Plinth;
    for (auto _ : state) {
        ConversionResult r{ResultContainer(kAnswer)};
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ConversionResultOfAnswer);

using Callback = KVPublic::OlSdk::Plinth::OrlanDelegate<KVPublic::OlSdk::Plinth::IOLResult>;

double HeapMB(int64_t before) {
    return static_cast<double>(engine::ReadProcessHeap().allocated - before) / (1024.0 * 1024.0);
}

void BM_PlainMapOf100kCallbacks(benchmark::State& state) {
    double mb = 0;
    for (auto _ : state) {
        const int64_t before = engine::ReadProcessHeap().allocated;
        std::unordered_map<std::string, Callback> map;
        for (int i = 1; i <= 100000; ++i)
            map.emplace(std::to_string(i), [](const auto&) {});
        mb = HeapMB(before);
        benchmark::DoNotOptimize(map);
    }
    state.counters["heap_MB"] = mb;
}
BENCHMARK(BM_PlainMapOf100kCallbacks)->Unit(benchmark::kMillisecond);

void BM_Register100kUnanswered(benchmark::State& state) {
    using KVPublic::OlSdk::Plinth::CallbackManager;
    double mb = 0;
    for (auto _ : state) {
        CallbackManager::ResetForTest();
        const int64_t before = engine::ReadProcessHeap().allocated;
        for (int i = 0; i < 100000; ++i)
            benchmark::DoNotOptimize(CallbackManager::AddOrlanDelegate(Callback([](const auto&) {})));
        mb = HeapMB(before);
    }
    CallbackManager::ResetForTest();
    state.counters["heap_MB"] = mb;
}
BENCHMARK(BM_Register100kUnanswered)->Unit(benchmark::kMillisecond);

using KVPublic::AccountStorage::AccountStorage;
using KVPublic::AccountStorage::Core::Storager;

// The scripts' serialised data of an account, with a role name beyond ASCII.
constexpr const char* kRoleText = "{\"role\":\"\xE8\xA7\x92\xE8\x89\xB2\",\"level\":12,\"server\":4540914}";

// Five stored accounts, as a device with a few guests and logins keeps them; bench keys, not the shipped
// ones.
void FiveAccounts() {
    F();
    VAvivozozo::Secrets::Set(Storager::kEncryptKeySetting, "bench-k1");
    VAvivozozo::Secrets::Set(VAvivozozo::Secrets::kKeychainSaveKey, "bench-k2");
    VAvivozozo::Secrets::Set(VAvivozozo::Secrets::kKeychainPCKey, "bench-k3");
    engine::Device().applicationIdentifier = "com.example.match3";
    AccountStorage::ResetForTest();
    AccountStorage::ClearAccountInfo();
    for (int i = 0; i < 5; ++i)
        AccountStorage::AddAccountInfo("abcd1234efg" + std::to_string(i) + "@mobile", kRoleText);
}

void BM_BareSaveUserData(benchmark::State& state) {
    FiveAccounts();
    const std::string value = KVPublic::Keychain::Keychain::LoadUserData(Storager::DataKey());
    for (auto _ : state)
        KVPublic::Keychain::Keychain::SaveUserData("bench_same_size", value);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareSaveUserData);

void BM_AddAccountInfo(benchmark::State& state) {
    FiveAccounts();
    int i = 0;
    for (auto _ : state) {
        // Moving an account to the end keeps the list at five.
        AccountStorage::AddAccountInfo("abcd1234efg" + std::to_string(i++ % 5) + "@mobile", kRoleText);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddAccountInfo);
const std::vector<std::string> kInputs = {"13812345678", "12812345678", "12345",
                                          "a@b.cn",      "abc",         "abc123",
                                          "abc_123",     "中文abcdef",  "Tom.Lee-1@mail.x.cn"};

void BM_BarePhoneMatch(benchmark::State& state) {
    const engine::text::Regex phone(KVPublic::OlSdk::Plinth::Utilities::patternPhone_CN);
    for (auto _ : state)
        for (const auto& input : kInputs)
            benchmark::DoNotOptimize(phone.IsMatch(input));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kInputs.size()));
}
BENCHMARK(BM_BarePhoneMatch);

void BM_AccountRulesOnInputs(benchmark::State& state) {
    using namespace KVPublic::OlSdk::Plinth;
    for (auto _ : state)
        for (const auto& input : kInputs) {
            benchmark::DoNotOptimize(Utilities::FindAccountType(input));
            benchmark::DoNotOptimize(AccountValidatorCN().Validate(input));
            benchmark::DoNotOptimize(Utilities::ValidateLoginPassword(input));
            benchmark::DoNotOptimize(Utilities::ValidateNewPassword(input));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kInputs.size()));
}
BENCHMARK(BM_AccountRulesOnInputs);

// ---- the signed web API client

using Clock = std::chrono::steady_clock;

// A booted player, the test account service and the client pointed at it.
struct WebWorld {
    WebWorld() {
        engine::ResetDevice(dir.string());
        VAvivozozo::Secrets::Set(KVPublic::OlSdk::Plinth::Utilities::kSignatureSaltSetting,
                                 service.Settings().salt);
        KVPublic::OlSdk::Plinth::IF2017RevisionAPI::projectGate = service.Settings().gate;
        Domains::SetDomain(std::make_shared<accountstest::TestDomain>(
            std::vector<std::string>{service.MainUrl()}, std::vector<std::string>{service.BackupUrl()}));
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("Main", nullptr);
        player->Boot();
        api.Init([] {}, [] {});
    }
    ~WebWorld() {
        player.reset();
        Domains::currentDomain.reset();
        KVPublic::OlSdk::Plinth::IF2017RevisionAPI::projectGate.clear();
        VAvivozozo::Secrets::Reset();
        engine::ResetDevice();
        fs::remove_all(dir);
    }
    // Starts one operation; `done` counts its answers.
    void Ask(int& done) {
        api.CheckAccountState(
            engine::Json{{"acct", "a@x.com"}, {"checkactive", 1}},
            [&done](const std::shared_ptr<KVPublic::OlSdk::Plinth::IOLResult>&) { ++done; });
    }
    // Steps frames (no pause) until done(), each frame's time kept; false after 60 s.
    template <class Done>
    bool StepUntil(Done done) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (Clock::now() > deadline) return false;
            const auto t0 = Clock::now();
            player->Step(1.0 / 60);
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            frameUs.push_back(us);
        }
        return true;
    }
    void ReportFrames(benchmark::State& state) {
        if (frameUs.empty()) return;
        double sum = 0;
        for (double us : frameUs)
            sum += us;
        state.counters["frames"] =
            benchmark::Counter(static_cast<double>(frameUs.size()) / static_cast<double>(state.iterations()));
        state.counters["frame_us_mean"] = benchmark::Counter(sum / static_cast<double>(frameUs.size()));
        state.counters["frame_us_max"] =
            benchmark::Counter(*std::max_element(frameUs.begin(), frameUs.end()));
    }
    // The address the client asks for the operation (its signed query as the service received it).
    std::string SignedUrl() {
        int done = 0;
        Ask(done);
        StepUntil([&] { return done > 0; });
        const auto calls = service.Calls("/urs/isexist_acct");
        return calls.empty() ? std::string() : service.MainUrl() + "/urs/isexist_acct?" + calls.back().query;
    }

    using Domains = KVPublic::DataCenter::Domain::DomainManager;
    fs::path dir = fs::temp_directory_path() / ("gh-bench-webapi-" + std::to_string(::getpid()));
    testkit::AccountService service;
    std::unique_ptr<engine::Player> player;
    KVPublic::OlSdk::Plinth::IF2017RevisionAPI api;
    std::vector<double> frameUs;
};

size_t Discard(char*, size_t size, size_t n, void*) {
    return size * n;
}

void BM_SignedOperation(benchmark::State& state) {
    WebWorld w;
    for (auto _ : state) {
        int done = 0;
        w.Ask(done);
        if (!w.StepUntil([&] { return done > 0; })) state.SkipWithError("no answer");
    }
    w.ReportFrames(state);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SignedOperation);

void BM_BareCurlGetOfTheSameAddress(benchmark::State& state) {
    WebWorld w;
    const std::string url = w.SignedUrl();
    if (url.empty()) state.SkipWithError("the client sent nothing");
    for (auto _ : state) {
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
        if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("the bare GET failed");
        curl_easy_cleanup(curl);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareCurlGetOfTheSameAddress);

constexpr int kConcurrent = 100;

void BM_HundredSignedOperations(benchmark::State& state) {
    WebWorld w;
    for (auto _ : state) {
        int done = 0;
        for (int i = 0; i < kConcurrent; ++i)
            w.Ask(done);
        if (!w.StepUntil([&] { return done == kConcurrent; })) state.SkipWithError("not every answer came");
    }
    w.ReportFrames(state);
    state.SetItemsProcessed(state.iterations() * kConcurrent);
}
BENCHMARK(BM_HundredSignedOperations)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HundredBareWebRequests(benchmark::State& state) {
    WebWorld w;
    const std::string url = w.SignedUrl();
    w.frameUs.clear();
    for (auto _ : state) {
        std::vector<std::shared_ptr<engine::WebRequest>> requests;
        for (int i = 0; i < kConcurrent; ++i) {
            requests.push_back(engine::WebRequest::Get(url));
            requests.back()->Timeout(5);
            requests.back()->Send();
        }
        if (!w.StepUntil([&] {
                return std::all_of(requests.begin(), requests.end(),
                                   [](const auto& r) { return r->IsDone(); });
            }))
            state.SkipWithError("not every answer came");
    }
    w.ReportFrames(state);
    state.SetItemsProcessed(state.iterations() * kConcurrent);
}
BENCHMARK(BM_HundredBareWebRequests)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OperationIntoTwoBlackHoles(benchmark::State& state) {
    WebWorld w;
    w.service.Script("/urs/isexist_acct", testkit::AccountService::BlackHole(), 100);
    for (auto _ : state) {
        int done = 0;
        w.Ask(done);
        if (!w.StepUntil([&] { return done > 0; })) state.SkipWithError("no empty result");
    }
    state.counters["requests"] =
        benchmark::Counter(static_cast<double>(w.service.Count("/urs/isexist_acct")));
}
BENCHMARK(BM_OperationIntoTwoBlackHoles)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_FirstErrorsConstruction", "BM_BareGetValue82"},
                       {"BM_ConversionResultOfAnswer", "BM_BareJsonParseOfAnswer"},
                       {"BM_Register100kUnanswered", "BM_PlainMapOf100kCallbacks"},
                       {"BM_AccountRulesOnInputs", "BM_BarePhoneMatch"},
                       {"BM_AddAccountInfo", "BM_BareSaveUserData"},
                       {"BM_SignedOperation", "BM_BareCurlGetOfTheSameAddress"},
                       {"BM_HundredSignedOperations", "BM_HundredBareWebRequests"}});
}
