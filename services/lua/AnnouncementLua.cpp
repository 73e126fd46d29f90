/*
 * Registers the notices, the login queue and customer service with a Lua state, binding static
 * host functions by address with no wrapper between, so the C++ signatures alone decide what a
 * script may pass.
 */
#include "services/lua/AnnouncementLua.h"

#include "services/AnnouncementManager.h"
#include "services/CustomerService.h"
#include "services/QueueManager.h"

void BindAnnouncements(lua::State& state) {
    lua::Class<AnnouncementManager>(state, "AnnouncementManager")
        .Constructor<>()
        .Static<&AnnouncementManager::GetNoticeFromWeb>("GetNoticeFromWeb")
        .Static<&AnnouncementManager::OnReceiveNormalNotice>("OnReceiveNormalNotice")
        .Static<&AnnouncementManager::OnReceiveUpdateNotice>("OnReceiveUpdateNotice")
        .Static<&AnnouncementManager::OnReceiveQueueNotice>("OnReceiveQueueNotice")
        .Static<&AnnouncementManager::OnGetUpdateNotice>("OnGetUpdateNotice");
    // No constructor is bound, so scripts work on the class name itself; bInit is bound by
    // address, so a script's write changes the host's own static and not a copy.
    lua::Class<QueueManager>(state, "QueueManager")
        .Static<&QueueManager::Init>("Init")
        .Static<&QueueManager::GetQueueInfoCB>("GetQueueInfoCB")
        .Static<&QueueManager::GS2CLeaveQueueCB>("GS2CLeaveQueueCB")
        .Static<&QueueManager::C2GSCancelQueue>("C2GSCancelQueue")
        .StaticField("bInit", &QueueManager::bInit);
    using KVPublic::CustomerService;
    lua::Class<CustomerService>(state, "KVPublic.CustomerService")
        .Static<&CustomerService::OpenCustomerService>("OpenCustomerService")
        .Static<&CustomerService::GetCustomerServiceUrl>("GetCustomerServiceUrl")
        .Static<&CustomerService::BuildUrl>("BuildUrl")
        .Static<&CustomerService::Byte2Hex>("Byte2Hex");
}
