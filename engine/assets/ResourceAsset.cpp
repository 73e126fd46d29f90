/*
 * Keeps a process-wide table from type name to factory function behind one mutex; a repeated name
 * replaces its factory.
 */
#include "engine/assets/ResourceAsset.h"

#include <map>
#include <mutex>
#include <string>

namespace engine {
namespace {
struct Registry {
    std::mutex mutex;
    // The transparent comparator lets find take a string_view without building a string first.
    std::map<std::string, ResourceFactory, std::less<>> byName;
};
Registry& R() {
    static auto* r = new Registry();
    return *r;
}
}  // namespace

void RegisterResourceType(std::string_view name, ResourceFactory factory) {
    std::lock_guard lock(R().mutex);
    R().byName.insert_or_assign(std::string(name), factory);
}

ResourceFactory FindResourceFactory(std::string_view name) {
    std::lock_guard lock(R().mutex);
    auto it = R().byName.find(name);
    return it == R().byName.end() ? nullptr : it->second;
}

}  // namespace engine
