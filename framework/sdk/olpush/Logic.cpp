/*
 * Picks the address and token for log pushes and file uploads according to whether the game runs
 * on the inner network. The network is asked for at each call, so the answers follow the current
 * public interface. Addresses are read from the OLPush and OLUpload instances, tokens from the
 * fields that LoadSettings fills.
 */
#include "framework/sdk/olpush/Logic.h"

#include "engine/Errors.h"
#include "framework/Secrets.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "framework/sdk/olpush/OLPush.h"
#include "framework/sdk/olpush/OLUpload.h"

namespace KVPublic::OLPush {
namespace {

std::string Configured(const std::string& value, const char* setting) {
    if (value.empty())
        throw engine::InvalidOperation(std::string("the log service setting ") + setting +
                                       " is not configured");
    return value;
}

}  // namespace

void Logic::LoadSettings() {
    // A missing setting is stored as "" without an error here; GetOLToken raises it when that
    // token is asked for.
    OL_TOKEN = VAvivozozo::Secrets::Find(kTokenSetting).value_or("");
    INNTER_OL_TOKEN = VAvivozozo::Secrets::Find(kInnerTokenSetting).value_or("");
}

bool Logic::Inner() {
    IPubInterface* pub = PubInterfaceMgr::GetInstance().GetPubInterface();
    // Without a public interface the outer network is assumed.
    return pub && pub->IsInnerNet();
}

std::string Logic::GetOLPushUrl() {
    OLPush& c = OLPush::GetInstance();
    // Only the chosen network's setting is checked, so the other may stay empty. The path is
    // appended as it is, so a base ending in "/" would give "//api".
    std::string base = Inner() ? Configured(c.INNTER_OL_URL, OLPush::kInnerUrlSetting)
                               : Configured(c.OL_URL, OLPush::kUrlSetting);
    return base + "/api/game/logpush";
}

std::string Logic::GetOLUploadUrl() {
    OLUpload& c = OLUpload::GetInstance();
    std::string base = Inner() ? Configured(c.INNTER_OL_URL, OLUpload::kInnerUrlSetting)
                               : Configured(c.OL_URL, OLUpload::kUrlSetting);
    return base + "/api/game/gameuploadfile";
}

std::string Logic::GetOLToken() {
    return Inner() ? Configured(INNTER_OL_TOKEN, kInnerTokenSetting) : Configured(OL_TOKEN, kTokenSetting);
}

std::string Logic::GetNetName() {
    return Inner() ? "内网" : "外网";
}

}  // namespace KVPublic::OLPush
