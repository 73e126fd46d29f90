/*
 * Turns the library's raw answer texts into KgwInfo and KgwDelayInfo and passes them to the stored
 * callbacks. OnFrame drains the token slot and then the delay slot, and each text goes to its own
 * parser. A malformed answer is not lost silently: it is logged and the callback receives a failed
 * or absent result. The callbacks stay set after a call until they are replaced.
 */
#include "net/kgw/KGWManager.h"

#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/text/Json.h"
#include "net/kgw/KgwHandOver.h"
#include "net/kgw/KgwJson.h"

namespace KVPublic::KGW {
namespace {

// The whole text must be one int32. from_chars stops at the first foreign character, hence the
// check of the end: "80" gives 80, while "80a", "+80", " 80" and "3000000000" give nullopt.
std::optional<int32_t> Decimal(std::string_view s) {
    int32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// The token answer's server list, or nullopt when a number in it is not decimal.
std::optional<KgwInfo> Successful(const TokenInfoForJson& t) {
    auto bsid = Decimal(t.bsid);
    auto port = Decimal(t.port);
    if (!bsid || !port) return std::nullopt;
    std::vector<KgwServerInfo> list;
    if (t.servers) {
        for (const auto& server : *t.servers) {
            if (!server.s) continue;
            for (const auto& s : *server.s) {
                // An entry with fewer than four texts is skipped, but a non-decimal number in a
                // longer one refuses the entire answer. ["h","80","81","1"] becomes Ip h, Port 80,
                // UdpPort 81, IsReal 1; further texts are ignored.
                if (!s.normal || s.normal->size() < 4) continue;
                const auto& n = *s.normal;
                auto p = Decimal(n[1]), udp = Decimal(n[2]), real = Decimal(n[3]);
                if (!p || !udp || !real) return std::nullopt;
                list.emplace_back(n[0], *p, *udp, *real, 0.0f);
            }
        }
    }
    return KgwInfo(true, t.token, *bsid, *port, std::move(list));
}

// The speed-test answer for the log: its token member masked, or nothing when it is not JSON.
std::string Masked(const std::string& data) {
    auto j = engine::json::TryParse(data);
    if (!j) return "";
    if (j->is_object() && j->contains("token")) (*j)["token"] = "****";
    // The replace handler matters here: with the default one, dump throws on ill-formed UTF-8.
    return j->dump(-1, ' ', false, engine::Json::error_handler_t::replace);
}

}  // namespace

void KGWManager::OnCreate() {
    KgwHandOver::SetManagerAlive(true);
}

void KGWManager::OnDestroyed() {
    KgwHandOver::SetManagerAlive(false);
}

void KGWManager::OnFrame() {
    // Take empties the slot before the parse, so an answer is handled once even when its handler
    // throws.
    if (auto token = KgwHandOver::Take(KgwHandOver::Slot::Token))
        engine::log::Guard("KGWManager", [&] { GetAccessTokenCB(*token); });
    if (auto delay = KgwHandOver::Take(KgwHandOver::Slot::Delay))
        engine::log::Guard("KGWManager", [&] { GetAccessDelayCB(*delay); });
}

void KGWManager::GetAccessTokenCB(const std::string& data) {
    // Split at the first two "|" only: the payload may hold "|" in its texts.
    size_t a = data.find('|');
    // Without a first bar the search must not go on, because npos + 1 wraps to 0. In "2|0|{}" a is
    // 1 and b is 3, so the type is "2", the result "0" and the payload starts at 4.
    size_t b = a == std::string::npos ? a : data.find('|', a + 1);
    std::optional<int32_t> type, result;
    if (b != std::string::npos) {
        type = Decimal(std::string_view(data).substr(0, a));
        result = Decimal(std::string_view(data).substr(a + 1, b - a - 1));
    }
    std::optional<KgwInfo> info;
    bool unreadable = !type || !result;
    // Only type 2 with result 0 carries a payload worth parsing. Other readable pairs are logged
    // as a failure with their numbers.
    if (!unreadable && *type == 2 && *result == 0) {
        std::string why;
        auto answer = KgwJson::ReadTokenInfo(std::string_view(data).substr(b + 1), &why);
        if (answer) info = Successful(*answer);
        unreadable = !info;
    } else if (!unreadable) {
        engine::log::Info("请求kgw失败，得到返回值：type=" + std::to_string(*type) +
                          "，result=" + std::to_string(*result));
    }
    if (unreadable)
        engine::log::Warning("KGW: unreadable token answer dropped");  // no data: it may hold the token
    // A failure overwrites Info too, so it never shows an older success.
    Info = info ? std::move(*info) : KgwInfo();
    if (AccessTokenCB) AccessTokenCB(Info);
}

void KGWManager::GetAccessDelayCB(const std::string& data) {
    std::string why;
    auto answer = KgwJson::ReadDelayInfo(data, &why);
    if (!answer) engine::log::Error(why);
    std::optional<KgwDelayInfo> out;
    // Needs the server text and the delay text. For "h,80,81" the commas are at 1 and 4, giving
    // port 80 and udp port 81; a third comma would end the udp port and the rest would be ignored.
    if (answer && answer->s && answer->s->size() >= 2) {
        const std::string& where = (*answer->s)[0];
        size_t c1 = where.find(',');
        size_t c2 = c1 == std::string::npos ? c1 : where.find(',', c1 + 1);
        if (c2 != std::string::npos) {
            size_t c3 = where.find(',', c2 + 1);
            auto port = Decimal(std::string_view(where).substr(c1 + 1, c2 - c1 - 1));
            auto udp =
                Decimal(std::string_view(where).substr(c2 + 1, c3 == std::string::npos ? c3 : c3 - c2 - 1));
            auto delay = Decimal((*answer->s)[1]);
            if (port && udp && delay)
                out = KgwDelayInfo(where.substr(0, c1), *port, *delay, *udp, answer->s_type);
        }
    }
    if (!out) engine::log::Info("kgw请求测速失败" + Masked(data));
    if (AccessDelayCB) AccessDelayCB(out);
}

}  // namespace KVPublic::KGW
