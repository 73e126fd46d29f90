#pragma once
// KVPublic::OLPush::OLPush: posts one error record to the log service's push endpoint as a URL-encoded form
// ("json", "passport", "code"; docs/formats.md, "Log upload"). An SDK singleton; main thread only. With no
// host interface registered nothing is sent.
#include <string>
#include <string_view>

#include "engine/http/WebRequest.h"
#include "framework/sdk/IPubInterface.h"
#include "framework/sdk/Singleton.h"

namespace KVPublic::OLPush {

class OLPush : public Singleton<OLPush> {
public:
    static constexpr int LOG_TYPE_DEFAULT = 0;
    static constexpr int LOG_TYPE_NORMAL = 0;
    static constexpr int LOG_TYPE_WARN = 1;
    static constexpr int LOG_TYPE_ERROR = 2;

    static constexpr const char* kUrlSetting = "OLPushUrl";
    static constexpr const char* kInnerUrlSetting = "OLPushInnerUrl";

    // Base addresses of the push service on the outer and the inner network; read from the settings when the
    // singleton is made and by LoadSettings.
    std::string OL_URL;
    std::string INNTER_OL_URL;

    void Init() override { LoadSettings(); }
    void LoadSettings();

    // Sends one record: a level of -1 becomes LOG_TYPE_NORMAL; every double and single quote is removed from
    // the error text; iStatisticType is not used.
    void Send2OL(std::string_view passport, std::string_view sError, std::string_view sDesc, int iType,
                 int iStatisticType, int iLevel);
    // The record: a JSON array of one object whose members are all texts, in the order of the format. Texts
    // that are not UTF-8 are repaired (U+FFFD) so the record always parses.
    static std::string GetJson(IPubInterface& pub, std::string_view sError, std::string_view sDesc, int iType,
                               int iLevel);
    // The completion of a push; does nothing.
    void OnOLPushCB(engine::WebRequest& request) {}
};

}  // namespace KVPublic::OLPush
