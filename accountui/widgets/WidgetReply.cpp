/*
 * Reads web replies defensively, so that a missing or mistyped member becomes a default value and
 * not an exception. ReadReply adds the check for a usable code, and AcceptedReply builds on it to
 * let only code 0 through.
 */
#include "accountui/widgets/WidgetReply.h"

#include <charconv>

#include "accounts/plinth/OLImplGS.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

WidgetReply::WidgetReply(const IResult& result) {
    const auto& map = result.ResultDictionary();
    if (!map || !map->is_object()) return;
    if (auto it = map->find("code"); it != map->end() && it->is_number_integer()) code = it->get<int64_t>();
    // This points into the result's own dictionary, so the reply must not be used after the result
    // is gone.
    if (auto it = map->find("data"); it != map->end() && it->is_object()) data = &*it;
}

std::string WidgetReply::Text(std::string_view key) const {
    if (!data) return {};
    auto it = data->find(std::string(key));
    if (it == data->end() || !it->is_string()) return {};
    return it->get<std::string>();
}

int64_t WidgetReply::Integer(std::string_view key) const {
    if (!data) return 0;
    auto it = data->find(std::string(key));
    if (it == data->end()) return 0;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (!it->is_string()) return 0;
    const std::string& text = it->get_ref<const std::string&>();
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be consumed: "42" gives 42, while "42a", an empty text and a number
    // beyond 64 bits give 0.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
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
    // An empty reply is passed on as it is, because ReadReply has already raised its error.
    if (!reply || *reply->code == 0) return reply;
    OLImplGS::OccurError(reply->Refusal());
    return std::nullopt;
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
