#pragma once
// VAvivozozo::ABResourceLoadRequest: one asynchronous bundle load. It first brings every direct dependency in
// with all its assets, then loads the bundle's own file, and answers its owner with the loaded bundle (or
// nothing). Idle requests wait in a stack for reuse.
//
// Sound forms of the open points: a dependency whose all-assets load fails still counts as answered (an error
// line names it) and the bundle's own file is loaded as the synchronous road does; a dependency that depends
// back on this bundle (directly or through others, per the manifest) is not waited for ("Load AB(<name>) in
// loop"); a request released while the engine still reads its file is kept out of the stack until that read
// completes, and the late result is unloaded with its objects. Every callback the request hands out is
// guarded by its generation, so a reused request never takes an answer meant for its earlier use.
//
// Main thread only.
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetBundle.h"

namespace VAvivozozo {

class ABResource;

class ABResourceLoadRequest {
public:
    using Completion = std::function<void(engine::AssetBundle*)>;

    // An idle request (or a new one), executed at once; the request is returned.
    static ABResourceLoadRequest* Load(std::string_view abName, const std::vector<ABResource*>& dependencies,
                                       Completion completion);
    // Back to the idle stack. A request not in use logs "Free ABResourceLoadRequest failed " and stays where
    // it is; one whose engine load still runs goes back when that load completes.
    static void Free(ABResourceLoadRequest* request);

    void Execute(const std::vector<ABResource*>& dependencies);
    void LoadThisAsync();
    // Answers the owner with the bundle (null: nothing).
    void RequestCompleted(engine::AssetBundle* bundle);
    void OnOneDependLoadCompleted(bool success);
    // Resets the fields (the instance half of the static Free).
    void Free();

    const std::string& ABName() const { return m_abName; }
    int32_t DpCount() const { return m_dpCount; }
    bool Used() const { return m_used; }
    // The engine's file load, once started.
    const std::shared_ptr<engine::AssetBundleRequest>& Request() const { return m_request; }

    static size_t CreatedCount();
    static size_t IdleCount();
    // Released requests whose engine load still runs.
    static size_t AbandonedCount();

private:
    ABResourceLoadRequest() = default;
    void Answered(std::string_view dependency, bool success);
    void OnEngineCompleted(engine::AsyncOperation& op);

    std::string m_abName;
    Completion m_compelteCallback;
    int32_t m_dpCount = INT32_MAX;
    std::shared_ptr<engine::AssetBundleRequest> m_request;
    bool m_used = false;
    bool m_abandoned = false;  // released while its engine load runs
    uint32_t m_generation = 0;
};

}  // namespace VAvivozozo
