/*
 * Turns the queue notices that arrive through QueueProxy into calls of Lua functions. Init
 * registers both callbacks; a position notice runs through ValuesOf and ValueOf, which map JSON
 * onto the kinds of value a Lua call takes, and the shared flag bInit then picks the open or the
 * update function. Function handles taken from the Lua state are released after their call.
 */
#include "services/QueueManager.h"

#include <limits>

#include "lua/Lua.h"
#include "net/queue/QueueProxy.h"
#include "services/LuaMainState.h"

using KVPublic::Notice::NoticeValue;
using KVPublic::VL::Queue::QueueProxy;

namespace {

// Fractions, null and nested objects match none of the tests and end as the empty value.
NoticeValue ValueOf(const engine::Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) {
        // An unsigned number above the signed 64-bit maximum is held at that maximum, because
        // reading it as int64_t would turn it negative.
        const int64_t i =
            v.is_number_unsigned() &&
                    v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                ? std::numeric_limits<int64_t>::max()
                : v.get<int64_t>();
        // For example, 7 goes on as int32_t and 3000000000 as int64_t.
        if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(i);
        return i;
    }
    if (v.is_string()) return v.get<std::string>();
    if (v.is_array()) {
        std::vector<int32_t> ids;
        for (const engine::Json& e : v) {
            // One element that is no integer, or is outside 32 bits, empties the whole result
            // rather than shortening the list.
            if (!e.is_number_integer()) return {};
            const int64_t i = e.get<int64_t>();
            if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return {};
            ids.push_back(static_cast<int32_t>(i));
        }
        return ids;
    }
    return {};
}

}  // namespace

void QueueManager::Init() {
    QueueProxy& proxy = QueueProxy::GetInstance();
    proxy.Init();
    proxy.SetGetQueueInfoCallback([](const engine::Json& info) { GetQueueInfoCB(info); });
    proxy.SetGS2CLeaveQueueCallback([](const engine::Json& info) { GS2CLeaveQueueCB(info); });
}

std::vector<NoticeValue> QueueManager::ValuesOf(const engine::Json& info) {
    std::vector<NoticeValue> values;
    if (!info.is_object() && !info.is_array()) return values;
    values.reserve(info.size());
    // An unsupported value still takes its place as an empty one, so the values after it keep
    // their positions.
    for (const engine::Json& v : info)
        values.push_back(ValueOf(v));
    return values;
}

void QueueManager::GetQueueInfoCB(const engine::Json& info) {
    const std::vector<NoticeValue> values = ValuesOf(info);
    lua::State* state = LuaMainState::Get();
    if (!state) return;
    if (!bInit) {
        lua::Function open = state->GetFunction("Nexo2UITool.OpenAnnouncementQueueForm");
        // Set before the call, so that a script which clears the flag while the form opens is not
        // overruled afterwards.
        bInit = true;
        open.Call(values);
        open.Release();
    } else {
        lua::Function update = state->GetFunction("Nexo2UITool.UpdateAnnouncementQueueForm");
        update.Call(values);
        update.Release();
    }
}

void QueueManager::GS2CLeaveQueueCB(const engine::Json&) {
    lua::State* state = LuaMainState::Get();
    if (!state) return;
    lua::Function leave = state->GetFunction("Nexo2UITool.LeaveQueue");
    leave.Call();
    leave.Release();
}

void QueueManager::C2GSCancelQueue() {
    QueueProxy::GetInstance().CancelQueue();
}
