#pragma once
// VAvivozozo::LoadingTip: the launch texts, one JSON object (the text asset "Tips" of the bundle
// "UI_Launch_Tips") whose members are the fields below, all optional (docs/formats.md, "Launch texts"). Every
// text is a key of the language tables, shown through VAvivozozo::LanguageMgr::GetValue; placeholders {0} and
// {1} are filled after the lookup.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/text/Json.h"

namespace VAvivozozo {

struct LoadingTip {
    std::string DecompressTip;          // progress line while a package is extracted
    std::string DecompressFailTip;      // progress line when the full package install failed
    std::string CheckUpdateTip;         // progress line while the updater starts or restarts
    std::string UpdateTip;              // progress line while downloading; {0} done, {1} total megabytes
    std::string UpdateException1;       // updater error dialog, code 0; {0} the code
    std::string UpdateException2;       // updater error dialog, codes 1, 4, 6
    std::string UpdateException3;       // updater error dialog, codes 2, 3, 5, 7, 8
    std::string UpdateFailTip;          // the new application could not be downloaded
    std::string UpdateNewAppTip;        // new-application dialog; {0} the new version
    std::string UpdatingNewApp;         // progress line of the new application's download; {0}, {1} megabytes
    std::string NetworkBrokenTip;       // read by nobody
    std::string ViaCarrierDataWarning;  // dialog before downloading over the carrier network
    std::string Confirm;
    std::string Cancel;
    std::string Retry;
    int GameTipsOpen = 0;  // lowest level from which game tips are shown
    std::vector<std::string> GameTips;
    int GameTipsPlusOpen = 0;  // lowest level from which the second list takes part
    std::vector<std::string> GameTipsPlus;

    // None for an empty text. Text that is not a JSON object of these members (malformed JSON, a member of
    // the wrong kind) writes "Parse loading tips fail. " and the reason through VAvivozozo::Log.Error and
    // gives none. Unknown members are ignored; absent ones keep their defaults (an absent list is empty).
    static std::optional<LoadingTip> Parse(std::string_view tipsStr);

    // What the launch screen uses when the texts are missing or do not parse: every text field holds its own
    // member name as its key (so a lookup shows "Retry" for Retry once the language table has logged the
    // missing key), both tip lists are empty.
    static LoadingTip Fallback();

    static auto Fields() {
        using engine::json::Field;
        return std::tuple{Field("DecompressTip", &LoadingTip::DecompressTip),
                          Field("DecompressFailTip", &LoadingTip::DecompressFailTip),
                          Field("CheckUpdateTip", &LoadingTip::CheckUpdateTip),
                          Field("UpdateTip", &LoadingTip::UpdateTip),
                          Field("UpdateException1", &LoadingTip::UpdateException1),
                          Field("UpdateException2", &LoadingTip::UpdateException2),
                          Field("UpdateException3", &LoadingTip::UpdateException3),
                          Field("UpdateFailTip", &LoadingTip::UpdateFailTip),
                          Field("UpdateNewAppTip", &LoadingTip::UpdateNewAppTip),
                          Field("UpdatingNewApp", &LoadingTip::UpdatingNewApp),
                          Field("NetworkBrokenTip", &LoadingTip::NetworkBrokenTip),
                          Field("ViaCarrierDataWarning", &LoadingTip::ViaCarrierDataWarning),
                          Field("Confirm", &LoadingTip::Confirm),
                          Field("Cancel", &LoadingTip::Cancel),
                          Field("Retry", &LoadingTip::Retry),
                          Field("GameTipsOpen", &LoadingTip::GameTipsOpen),
                          Field("GameTips", &LoadingTip::GameTips),
                          Field("GameTipsPlusOpen", &LoadingTip::GameTipsPlusOpen),
                          Field("GameTipsPlus", &LoadingTip::GameTipsPlus)};
    }
};

}  // namespace VAvivozozo
