/*
 * Keeps each bundle's direct dependencies in a map under its lower-case name, beside a list that
 * remembers insertion order, and walks that map to answer dependency queries.
 */
#include "engine/assets/AssetBundleManifest.h"

#include <deque>
#include <unordered_set>

#include "engine/text/Text.h"

namespace engine {

void AssetBundleManifest::Add(std::string bundle, std::vector<std::string> dependencies) {
    bundle = text::AsciiLower(bundle);
    for (std::string& d : dependencies)
        d = text::AsciiLower(d);
    // The key is copied here, so the name can still be moved into m_order below; a repeated bundle
    // skips that and keeps its first place.
    auto [it, added] = m_direct.insert_or_assign(bundle, std::move(dependencies));
    if (added) m_order.push_back(std::move(bundle));
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    return m_order;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
    auto it = m_direct.find(text::AsciiLower(bundle));
    return it == m_direct.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
    std::string self = text::AsciiLower(bundle);
    std::vector<std::string> out;
    // Starting with the bundle's own name keeps it out of the result when a cycle leads back to
    // it.
    std::unordered_set<std::string> seen{self};
    std::deque<const std::string*> queue{&self};
    while (!queue.empty()) {
        auto it = m_direct.find(*queue.front());
        queue.pop_front();
        // A dependency that was never added itself is still listed, but leads no further.
        if (it == m_direct.end()) continue;
        for (const std::string& d : it->second) {
            if (!seen.insert(d).second) continue;
            out.push_back(d);
            queue.push_back(&d);  // points into m_direct, which does not change here
        }
    }
    return out;
}

}  // namespace engine
