#include "framework/resources/ABResourceLoadRequest.h"

#include <algorithm>

#include "engine/text/Format.h"
#include "framework/log/Log.h"
#include "framework/resources/ABResource.h"
#include "framework/resources/ResourceMgr.h"

namespace VAvivozozo {
namespace {

struct Pool {
    std::vector<std::unique_ptr<ABResourceLoadRequest>> all;
    std::vector<ABResourceLoadRequest*> idle;
    size_t abandoned = 0;
};
Pool& ThePool() {
    static auto* pool = new Pool();
    return *pool;
}

}  // namespace

ABResourceLoadRequest* ABResourceLoadRequest::Load(std::string_view abName,
                                                   const std::vector<ABResource*>& dependencies,
                                                   Completion completion) {
    Pool& pool = ThePool();
    ABResourceLoadRequest* r;
    if (!pool.idle.empty()) {
        r = pool.idle.back();
        pool.idle.pop_back();
    } else {
        pool.all.push_back(std::unique_ptr<ABResourceLoadRequest>(new ABResourceLoadRequest()));
        r = pool.all.back().get();
    }
    r->m_abName.assign(abName);
    r->m_compelteCallback = std::move(completion);
    r->Execute(dependencies);
    return r;
}

void ABResourceLoadRequest::Free(ABResourceLoadRequest* r) {
    if (!r) return;
    if (!r->m_used || r->m_abandoned) {
        Log::Error("Free ABResourceLoadRequest failed ");
        return;
    }
    if (r->m_request && !r->m_request->IsDone()) {
        // The engine still reads the file: nobody takes the answer any more, and the request goes back to the
        // stack when the read completes.
        r->m_abandoned = true;
        r->m_compelteCallback = nullptr;
        ++ThePool().abandoned;
        return;
    }
    r->Free();
    ThePool().idle.push_back(r);
}

void ABResourceLoadRequest::Free() {
    m_abName.clear();
    m_compelteCallback = nullptr;
    m_dpCount = INT32_MAX;
    m_request.reset();
    m_used = false;
    m_abandoned = false;
    ++m_generation;
}

size_t ABResourceLoadRequest::CreatedCount() {
    return ThePool().all.size();
}

size_t ABResourceLoadRequest::IdleCount() {
    return ThePool().idle.size();
}

size_t ABResourceLoadRequest::AbandonedCount() {
    return ThePool().abandoned;
}

void ABResourceLoadRequest::Execute(const std::vector<ABResource*>& dependencies) {
    m_used = true;
    m_dpCount = static_cast<int32_t>(dependencies.size());
    if (dependencies.empty()) {
        LoadThisAsync();
        return;
    }
    const uint32_t gen = m_generation;
    // The dependencies are walked from a copy: an answer given inside this loop may recycle the owner, whose
    // list then changes.
    std::vector<std::pair<ABResource*, uint32_t>> deps;
    deps.reserve(dependencies.size());
    for (ABResource* d : dependencies)
        deps.emplace_back(d, d->Generation());
    ResourceMgr& mgr = ResourceMgr::Instance();
    engine::AssetBundleManifest* manifest = mgr.Manifest();
    const std::string self = m_abName;
    for (auto [d, dgen] : deps) {
        if (gen != m_generation || !m_used) return;  // released by an answer given in this loop
        if (d->Generation() != dgen) {
            Answered({}, false);
            continue;
        }
        std::string name = d->ABName();
        // The dependency reaches back to this bundle exactly when both lie on one cycle of the manifest.
        bool cycle = name == self || (manifest && mgr.InSameCycle(name, self));
        try {
            d->LoadAsync();
        } catch (const std::exception& e) {
            Log::Error(e.what());
            Answered(name, false);
            continue;
        }
        if (cycle) {
            // The dependency waits for this bundle in turn: load it, but do not wait for it.
            Log::Error("Load AB({0}) in loop", self);
            Answered(name, true);
            continue;
        }
        if (d->Generation() != dgen) {
            Answered(name, false);
            continue;
        }
        d->LoadAllAssetsAsync([this, gen, name](bool success) {
            if (gen == m_generation && m_used && !m_abandoned) Answered(name, success);
        });
    }
}

void ABResourceLoadRequest::OnOneDependLoadCompleted(bool success) {
    Answered({}, success);
}

void ABResourceLoadRequest::Answered(std::string_view dependency, bool success) {
    if (!success)
        Log::Error(engine::text::Format("Load Bundle({0}) dependency({1}) failed", m_abName,
                                        dependency.empty() ? std::string_view("?") : dependency));
    --m_dpCount;
    if (m_dpCount == 0) {
        const uint32_t gen = m_generation;
        auto load = [this, gen] {
            if (gen == m_generation && m_used && !m_abandoned) LoadThisAsync();
        };
        if (!ABResource::Defer(load)) load();
    } else if (m_dpCount < 0)
        Log::Error("Load Bundle({0}) Dependencies Error --> not load dependenCount < 0", m_abName);
}

void ABResourceLoadRequest::LoadThisAsync() {
    std::string path =
        ResourceMgr::Instance().ResolveBundleFile(m_abName, [this] { RequestCompleted(nullptr); });
    if (path.empty()) return;
    m_request = engine::AssetBundle::OpenFileAsync(path);
    const uint32_t gen = m_generation;
    m_request->OnCompleted([this, gen](engine::AsyncOperation& op) {
        if (gen == m_generation) OnEngineCompleted(op);
    });
}

void ABResourceLoadRequest::OnEngineCompleted(engine::AsyncOperation& op) {
    engine::AssetBundle* bundle = static_cast<engine::AssetBundleRequest&>(op).Bundle();
    if (m_abandoned) {
        // Released while the file was read: end the open this read made, and go back to the stack.
        if (bundle) bundle->Unload(true);
        Free();
        --ThePool().abandoned;
        ThePool().idle.push_back(this);
        return;
    }
    RequestCompleted(op.IsDone() ? bundle : nullptr);
}

void ABResourceLoadRequest::RequestCompleted(engine::AssetBundle* bundle) {
    if (!m_compelteCallback) {
        if (bundle) bundle->Unload(true);  // nobody takes it: end the open the read made
        return;
    }
    // The owner releases this request from inside its completion.
    Completion completion = std::move(m_compelteCallback);
    m_compelteCallback = nullptr;
    completion(bundle);
}

}  // namespace VAvivozozo
