#pragma once
// The Java object handles one share call takes, released together when the call ends, however it ends.
#include <vector>

#include "engine/java/Bridge.h"

namespace KVPublic::Share {

class JavaHandles {
public:
    JavaHandles() = default;
    JavaHandles(const JavaHandles&) = delete;
    JavaHandles& operator=(const JavaHandles&) = delete;
    ~JavaHandles() {
        for (const engine::java::ObjectRef& r : m_refs)
            if (r.IsLive()) r.Release();
    }
    // Keeps the handle for release and gives it back.
    engine::java::ObjectRef Keep(engine::java::ObjectRef r) {
        m_refs.push_back(r);
        return r;
    }

private:
    std::vector<engine::java::ObjectRef> m_refs;
};

}  // namespace KVPublic::Share
