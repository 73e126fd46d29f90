#include "services/lua/ServicesLua.h"

#include "services/AppsFlyerController.h"
#include "services/BigDataBase.h"
#include "services/FacebookDiscussGroup.h"
#include "services/GoogleplayEvaluation.h"

void BindServices(lua::State& state) {
    using KVPublic::GamePlatform::BigDataBase;
    // Java exceptions of the channel lookup reach the script as Lua errors.
    lua::Class<BigDataBase>(state, "KVPublic.GamePlatform.BigDataBase")
        .Static<&BigDataBase::GetChanelID>("GetChanelID")
        .StaticField("sChannelIDPath", &BigDataBase::sChannelIDPath);
    // The store review and the discussion group: the scripts may make instances, the operations are static.
    lua::Class<ReviewManager>(state, "ReviewManager")
        .Constructor<>()
        .Static<&ReviewManager::ShowReview>("ShowReview")
        .Static<&ReviewManager::ShowAndroidReview>("ShowAndroidReview");
    lua::Class<DiscussGroupManager>(state, "DiscussGroupManager")
        .Constructor<>()
        .Static<&DiscussGroupManager::ShowGroup>("ShowGroup")
        .Static<&DiscussGroupManager::ShowAndroidGroup>("ShowAndroidGroup");
    lua::Class<AppsFlyerController>(state, "AppsFlyerController")
        .Static<&AppsFlyerController::Init>("Init")
        .Static<&AppsFlyerController::StartAF>("StartAF");
}
