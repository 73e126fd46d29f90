#pragma once
// KVPublic::ListPool<T>: one shared pool of lists of T; a released list is emptied.
#include <vector>

#include "framework/sdk/ObjectPool.h"

namespace KVPublic {

template <class T>
class ListPool {
public:
    static std::vector<T>* Get() { return Pool().Get(); }
    static void Release(std::vector<T>* toRelease) { Pool().Release(toRelease); }

private:
    static ObjectPool<std::vector<T>>& Pool() {
        static ObjectPool<std::vector<T>> s_ListPool({}, [](std::vector<T>& l) { l.clear(); });
        return s_ListPool;
    }
};

}  // namespace KVPublic
