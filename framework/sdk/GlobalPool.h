#pragma once
// KVPublic::GlobalPool: the shared pool of text builders. A released builder gets length 0 and then capacity
// 0, so the pool saves the object, not its buffer.
#include <string>

#include "framework/sdk/ObjectPool.h"

namespace KVPublic {

class GlobalPool {
public:
    static ObjectPool<std::string>& StringBuilderPool();
};

}  // namespace KVPublic
