#include "accountui/widgets/WidgetReply.h"

#include "accounts/plinth/OLImplGS.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

WidgetReply::WidgetReply(const IResult& result) {
    const auto& map = result.ResultDictionary();
    if (!map || !map->is_object()) return;
    if (auto it = map->find("code"); it != map->end() && it->is_number_integer()) code = it->get<int64_t>();
    if (auto it = map->find("data"); it != map->end() && it->is_object()) data = &*it;
}

std::string WidgetReply::Text(std::string_view key) const {
    if (!data) return {};
    auto it = data->find(std::string(key));
    if (it == data->end() || !it->is_string()) return {};
    return it->get<std::string>();
}

std::optional<WidgetReply> ReadReply(const IResult& result) {
    WidgetReply reply(result);
    if (!reply.code) {
        OLImplGS::OccurError("n1001");
        return std::nullopt;
    }
    return reply;
}

std::optional<WidgetReply> AcceptedReply(const IResult& result) {
    std::optional<WidgetReply> reply = ReadReply(result);
    if (!reply || *reply->code == 0) return reply;
    OLImplGS::OccurError(reply->Refusal());
    return std::nullopt;
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
