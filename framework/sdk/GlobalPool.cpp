/*
 * Creates the shared pool on first call; swapping with a temporary also frees the buffer.
 */
#include "framework/sdk/GlobalPool.h"

namespace KVPublic {

ObjectPool<std::string>& GlobalPool::StringBuilderPool() {
    static ObjectPool<std::string> s_StringBuilderPool({}, [](std::string& s) {
        s.clear();
        std::string().swap(s);
    });
    return s_StringBuilderPool;
}

}  // namespace KVPublic
