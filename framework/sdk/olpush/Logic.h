#pragma once
// KVPublic::OLPush::Logic: the network choice of the log service's two clients. The registered host
// interface's IsInnerNet selects the maker's inner network (plain HTTP on a private address), otherwise the
// public outer network (HTTPS); with no interface registered the outer network is taken. An SDK singleton.
//
// The signature tokens (16 letters and digits each, one per network) are settings of the application package
// (VAvivozozo::Secrets "OLSignToken" and "OLSignTokenInner"), read when the singleton is made and again by
// LoadSettings; they are never written to a log line.
#include <string>

#include "framework/sdk/Singleton.h"

namespace KVPublic::OLPush {

class Logic : public Singleton<Logic> {
public:
    static constexpr const char* kTokenSetting = "OLSignToken";
    static constexpr const char* kInnerTokenSetting = "OLSignTokenInner";

    // The signature tokens of the outer and the inner network ("" when not configured).
    std::string OL_TOKEN;
    std::string INNTER_OL_TOKEN;

    void Init() override { LoadSettings(); }
    // Reads the tokens from the settings (an absent setting leaves "").
    void LoadSettings();

    // The full addresses: the chosen base address of the push client + "/api/game/logpush", of the upload
    // client + "/api/game/gameuploadfile". An engine::InvalidOperation naming the setting when that base
    // address is not configured.
    std::string GetOLPushUrl();
    std::string GetOLUploadUrl();
    // The chosen signature token; an engine::InvalidOperation naming the setting when it is not configured.
    std::string GetOLToken();
    // "外网" (outer) or "内网" (inner).
    std::string GetNetName();

private:
    static bool Inner();
};

}  // namespace KVPublic::OLPush
