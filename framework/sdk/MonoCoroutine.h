#pragma once
// KVPublic::MonoCoroutine: an empty component singleton on the kept-alive object "MonoCoroutine" that hosts
// step routines of the SDK.
#include "framework/sdk/MonoSingleton.h"

namespace KVPublic {

class MonoCoroutine : public MonoSingleton<MonoCoroutine> {};

}  // namespace KVPublic
