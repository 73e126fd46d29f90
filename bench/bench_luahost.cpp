// The Lua host against its baselines in the same run:
//   BM_BootToMain: VAvivozozo::LuaManager::Init on an asset folder of 50 MB of encrypted Lua bundles (a new
//   state, the C modules, the list and every bundle read, decrypted and opened, the bootstrap, "Main.lua" and
//   Main), against BM_ReadBundleFiles: reading the same files into memory and holding them (page cache warm),
//   whole (BinaryIO::Read, pieces:0) and in the host's pieces of 64 KiB (pieces:1). Goal: within 1.3x.
//   BM_LooperFrame: the looper's work of one frame ("UpdateBeat", "LateUpdateBeat", "FixedUpdateBeat", one
//   empty Lua handler each, and the release of collected host objects), against BM_RawPcallThree: a bare
//   lua_pcall of a cached empty Lua function three times.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "boot/luahost/LuaManager.h"
#include "boot/luahost/LuaPack.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Stream.h"
#include "framework/Secrets.h"
#include "framework/package/BinaryIO.h"
#include "framework/resources/ResourceMgr.h"
#include "lua/Looper.h"

namespace {

constexpr size_t kBundleBytes = size_t{50} << 20;
constexpr size_t kBundles = 10;
constexpr size_t kScriptsPerBundle = 20;

// A device whose asset folder holds the game's scripts and 50 MB of further Lua bundles, made once.
struct World {
    std::string root;
    std::vector<std::string> files;  // every file the host reads: the list and each bundle
    size_t bytes = 0;

    World() {
        char pattern[] = "/tmp/gamehost-bench-luahost-XXXXXX";
        root = ::mkdtemp(pattern);
        engine::ResetDevice(root);
        VAvivozozo::Secrets::FilePath(std::string(GH_SOURCE_DIR) + "/app/config/secrets.ini");
        VAvivozozo::ResourceMgr::Instance().Init();
        const std::string key = VAvivozozo::Secrets::Get(VAvivozozo::Secrets::kLuaBundleKey);

        std::vector<luapack::Script> scripts = {
            {"Main.lua",
             engine::ToBytes("local s = require 'game.state'\nfunction Main() started = s.v end\n")},
            {"game/state.lua", engine::ToBytes("return {v = 1}\n")},
        };
        // Letters that deflate to about 60 %: the bundles' sizes on disk add up to about 50 MB.
        const size_t scriptSize = kBundleBytes * 10 / 6 / (kBundles * kScriptsPerBundle);
        uint32_t x = 7;
        for (size_t b = 0; b < kBundles; ++b)
            for (size_t s = 0; s < kScriptsPerBundle; ++s) {
                std::string text = "--[[";
                text.reserve(scriptSize + 16);
                while (text.size() < scriptSize) {
                    x = x * 1103515245u + 12345u;
                    text += static_cast<char>('a' + (x >> 16) % 26);
                }
                text += "]] return " + std::to_string(s) + "\n";
                scripts.push_back(
                    {"pkg" + std::to_string(b) + "/m" + std::to_string(s) + ".lua", engine::ToBytes(text)});
            }
        luapack::AddBootstrap(scripts);
        files =
            luapack::Write(luapack::Build(std::move(scripts)), VAvivozozo::ResourceMgr::AssetsPath(), key);
        for (const std::string& f : files)
            bytes += static_cast<size_t>(engine::files::Length(f));
    }
    ~World() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// Reads a whole file into a new buffer in pieces of 64 KiB, as the host reads its bundles.
engine::Bytes ReadInPieces(const std::string& path) {
    engine::FileReadStream in(path);
    engine::Bytes bytes(static_cast<size_t>(in.Length()));
    for (size_t at = 0; at < bytes.size();) {
        size_t n =
            in.Read(std::span<uint8_t>(bytes).subspan(at, std::min<size_t>(64 << 10, bytes.size() - at)));
        if (n == 0) break;
        at += n;
    }
    return bytes;
}

void BM_ReadBundleFiles(benchmark::State& state) {
    World& w = TheWorld();
    const bool pieces = state.range(0) != 0;
    for (auto _ : state) {
        // Held together and let go together, as the host holds its bundles.
        std::vector<engine::Bytes> held;
        for (const std::string& f : w.files) {
            held.push_back(pieces ? ReadInPieces(f) : std::move(BinaryIO::Read(f).value()));
            benchmark::DoNotOptimize(held.back().data());
        }
        state.PauseTiming();
        held.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.bytes));
    state.counters["MB"] = static_cast<double>(w.bytes) / (1 << 20);
}
BENCHMARK(BM_ReadBundleFiles)->ArgName("pieces")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BootToMain(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        state.PauseTiming();
        auto player = std::make_unique<engine::Player>();
        player->Boot();
        auto* host = engine::GameObject::Create("LuaManager")->AddComponent<VAvivozozo::LuaManager>();
        state.ResumeTiming();
        if (!host->Init()) {
            state.SkipWithError(host->StartError().c_str());
            break;
        }
        state.PauseTiming();
        player.reset();
        engine::AssetBundle::UnloadAll(true);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.bytes));
}
BENCHMARK(BM_BootToMain)->Unit(benchmark::kMillisecond);

// The looper with its frame hooks reachable from the benchmark.
struct BenchLooper : lua::Looper {
    void Frame() {
        OnFrame();
        OnLateFrame();
        OnFixedStep();
    }
};

void BM_LooperFrame(benchmark::State& state) {
    engine::Player player;
    player.Boot();
    lua::ScriptReader reader;
    lua::State L(reader);
    L.Start();
    L.DoString(
        "UpdateBeat:Add(function() end) LateUpdateBeat:Add(function() end) FixedUpdateBeat:Add(function() "
        "end)");
    auto* looper = engine::GameObject::Create("Looper")->AddComponent<BenchLooper>();
    looper->Attach(L);
    player.Step(1.0 / 60);
    for (auto _ : state)
        looper->Frame();
}
BENCHMARK(BM_LooperFrame);

void BM_RawPcallThree(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, "return function() end");
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state)
        for (int i = 0; i < 3; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_pcall(L, 0, 0, 0);
        }
    lua_close(L);
}
BENCHMARK(BM_RawPcallThree);

}  // namespace

int main(int argc, char** argv) {
    // Large buffers always come fresh from the system, as in a new process at start-up. Left to itself the
    // allocator raises its threshold after the first large free, and which benchmark ran first would decide
    // whether the next one reuses pages or faults them in.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    return bench::Run(argc, argv,
                      {
                          {"BM_BootToMain", "BM_ReadBundleFiles/pieces:0"},
                          {"BM_BootToMain", "BM_ReadBundleFiles/pieces:1"},
                          {"BM_LooperFrame", "BM_RawPcallThree"},
                      });
}
