#pragma once
// Shared set-up of the resource tests: a fresh device root and player per test, a fresh resource manager on
// it, a record of every framework log line, and a way to step frames until asynchronous loads have ended. At
// the end every load is let finish, everything releasable is recycled, and every bundle and built-in resource
// is let go.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "framework/log/Log.h"
#include "framework/resources/ABResourceLoadRequest.h"
#include "framework/resources/ResourceLoader.h"
#include "framework/resources/ResourceMgr.h"
#include "testkit/AssetFolder.h"
#include "testkit/StepUntil.h"
#include "testkit/TempFolder.h"

namespace restest {

// Every line written through VAvivozozo::Log.
class LogRecord : public VAvivozozo::Log::ILogHelper {
public:
    void Log(VAvivozozo::LogLevel level, std::string_view message) override {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(level, std::string(message));
    }
    std::vector<std::string> Lines(VAvivozozo::LogLevel level) const {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> out;
        for (const auto& [l, m] : m_lines)
            if (l == level) out.push_back(m);
        return out;
    }
    std::vector<std::string> Errors() const { return Lines(VAvivozozo::LogLevel::Error); }
    size_t Count(std::string_view exact) const {
        std::lock_guard lock(m_mutex);
        return static_cast<size_t>(
            std::count_if(m_lines.begin(), m_lines.end(), [&](const auto& l) { return l.second == exact; }));
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<VAvivozozo::LogLevel, std::string>> m_lines;
};

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice(root.path());
        engine::ResetFileCounters();
        VAvivozozo::Log::SetLogHelperForTest(logs);
        player.Boot();
        VAvivozozo::ResourceMgr::DestroyInstance();
        mgr = &VAvivozozo::ResourceMgr::Instance();  // Init: the paths of this device root, empty tables
    }
    void TearDown() override {
        Settle();
        mgr->Recycle();
        Settle();
        VAvivozozo::ResourceLoader::Unload();
        VAvivozozo::ResourceMgr::DestroyInstance();
        engine::AssetBundle::UnloadAll(true);
        engine::resources::Reset();
        for (engine::Asset* a : engine::LooseAssets())
            engine::DestroyImmediate(a);
        engine::AssetStore::InjectFailures(0);
        VAvivozozo::Log::SetLogHelperForTest(nullptr);
        engine::ResetDevice();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            player.Step(1.0 / 64);
    }
    // Steps frames until the condition holds (the asset loader thread works meanwhile); fails after 10 s.
    void StepUntil(const std::function<bool()>& done) {
        ASSERT_TRUE(testkit::StepUntil(player, done)) << "not done within 10 s";
    }
    // Whether no bundle, asset or all-assets load of the manager is under way.
    bool Quiet() const {
        using VAvivozozo::EAssetLoadStatus;
        using VAvivozozo::EResourceLoadStatus;
        if (VAvivozozo::ABResourceLoadRequest::AbandonedCount() != 0) return false;
        for (const auto& table : {mgr->LiveResources(), mgr->ParkedResources()})
            for (VAvivozozo::ABResource* h : table) {
                if (h->LoadStatus() == EResourceLoadStatus::Loading ||
                    h->LoadStatus() == EResourceLoadStatus::WaitDependencies)
                    return false;
                if (h->AllAssetLoadedStatus() == EAssetLoadStatus::Loading) return false;
                for (VAvivozozo::ABAsset* a : h->Assets())
                    if (a->LoadStatus() == EAssetLoadStatus::Loading) return false;
            }
        return true;
    }
    // Steps until every load under way has ended.
    void Settle() {
        StepUntil([this] { return Quiet(); });
    }

    std::string AbsPath(const std::string& name) const {
        return engine::files::Combine(VAvivozozo::ResourceMgr::AssetsPath(), name);
    }
    engine::FileCounters Counters(const std::string& bundle) const {
        return engine::CountersFor(AbsPath(bundle));
    }

    testkit::TempFolder root;
    std::shared_ptr<LogRecord> logs = std::make_shared<LogRecord>();
    engine::Player player;
    VAvivozozo::ResourceMgr* mgr = nullptr;
};

}  // namespace restest
