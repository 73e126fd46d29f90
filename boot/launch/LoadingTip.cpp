/*
 * Supplies the launch texts, either read from JSON or as a fixed set of keys for when that gives
 * nothing.
 */
#include "boot/launch/LoadingTip.h"

#include <exception>

#include "framework/log/Log.h"

namespace VAvivozozo {

std::optional<LoadingTip> LoadingTip::Parse(std::string_view tipsStr) {
    if (tipsStr.empty()) return std::nullopt;
    try {
        // Parsing and conversion both stay inside the try, so a failure in either ends as a logged
        // message and an empty result.
        return engine::json::FromJson<LoadingTip>(engine::json::Parse(tipsStr));
    } catch (const std::exception& e) {
        Log::Error(std::string("Parse loading tips fail. ") + e.what());
        return std::nullopt;
    }
}

LoadingTip LoadingTip::Fallback() {
    // GameTipsOpen stays 0 with empty lists, so Loading::RefreshGameTip clears the tip and hides
    // its background.
    LoadingTip t;
    t.DecompressTip = "DecompressTip";
    t.DecompressFailTip = "DecompressFailTip";
    t.CheckUpdateTip = "CheckUpdateTip";
    t.UpdateTip = "UpdateTip";
    t.UpdateException1 = "UpdateException1";
    t.UpdateException2 = "UpdateException2";
    t.UpdateException3 = "UpdateException3";
    t.UpdateFailTip = "UpdateFailTip";
    t.UpdateNewAppTip = "UpdateNewAppTip";
    t.UpdatingNewApp = "UpdatingNewApp";
    t.NetworkBrokenTip = "NetworkBrokenTip";
    t.ViaCarrierDataWarning = "ViaCarrierDataWarning";
    t.Confirm = "Confirm";
    t.Cancel = "Cancel";
    t.Retry = "Retry";
    return t;
}

}  // namespace VAvivozozo
