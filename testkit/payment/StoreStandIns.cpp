#include "testkit/payment/StoreStandIns.h"

#include "engine/io/Files.h"
#include "engine/text/Json.h"
#include "payment/java/StoreClasses.h"

namespace testkit {

namespace {

// A file that is missing, unparsable or not an object reads as an empty object, so a store that
// was never used simply yields no entries.
engine::Json Read(const std::string& path) {
    if (!engine::files::FileExists(path)) return engine::Json::object();
    auto j = engine::json::TryParse(engine::files::ReadAllText(path));
    return j && j->is_object() ? *j : engine::Json::object();
}

}  // namespace

StoreStandIns::StoreStandIns(const PaymentServer& server) : m_server(server) {
    desktop::ResetStoreScript();
    // Set after the reset so that the reset cannot undo it. The lambda holds the server by
    // reference, so the server must outlive this object, whose destructor resets the script again.
    desktop::Stores().creditSeen = [&server](const std::string& order) {
        return server.Credited(server.NumberOf(5, order));
    };
}

StoreStandIns::~StoreStandIns() {
    desktop::ResetStoreScript();
}

// Grouped by store (5, 7, then 8), not by time of charge.
std::vector<PaymentServer::Charge> StoreStandIns::Charges() const {
    std::vector<PaymentServer::Charge> out;
    const engine::Json google = Read(desktop::GoogleStoreFile());
    if (google.contains("charges") && google["charges"].is_array())
        for (const auto& c : google["charges"])
            out.push_back({5, m_server.NumberOf(5, c.value("order", "")), c.value("token", "")});
    const engine::Json myCard = Read(desktop::MyCardStoreFile());
    if (myCard.contains("charges") && myCard["charges"].is_array())
        for (const auto& c : myCard["charges"]) {
            // Searched by computing each issued order's code. With no match the number stays
            // empty, and the charge is still listed rather than dropped.
            std::string number;
            for (const std::string& n : m_server.OrdersIssued())
                if (m_server.AuthCode(n) == c.value("auth", "")) number = n;
            out.push_back({7, number, c.value("tradeNo", "")});
        }
    const engine::Json wx = Read(desktop::WxPayStoreFile());
    if (wx.contains("charges") && wx["charges"].is_array())
        for (const auto& c : wx["charges"])
            out.push_back({8, m_server.NumberOfPrepay(c.value("prepayId", "")), c.value("transaction", "")});
    return out;
}

void StoreStandIns::NoticeWeChatPayments(PaymentServer& server) const {
    const engine::Json wx = Read(desktop::WxPayStoreFile());
    if (wx.contains("charges") && wx["charges"].is_array())
        for (const auto& c : wx["charges"])
            server.WeChatPaid(c.value("prepayId", ""), c.value("transaction", ""));
}

std::vector<std::vector<std::pair<std::string, std::string>>> StoreStandIns::WeChatRequests() const {
    std::vector<std::vector<std::pair<std::string, std::string>>> out;
    const engine::Json wx = Read(desktop::WxPayStoreFile());
    if (wx.contains("requests") && wx["requests"].is_array())
        for (const auto& r : wx["requests"]) {
            // Added before the type check, so an entry that is not an object gives an empty list
            // and later requests keep their positions.
            auto& entries = out.emplace_back();
            if (r.is_object())
                for (const auto& [key, value] : r.items())
                    entries.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
        }
    return out;
}

std::vector<std::string> StoreStandIns::Violations() const {
    std::vector<std::string> out;
    const engine::Json google = Read(desktop::GoogleStoreFile());
    if (google.contains("violations") && google["violations"].is_array())
        for (const auto& v : google["violations"])
            if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

}  // namespace testkit
