/*
 * Builds the customer-service link for the current player and opens it in the web board.
 * OpenCustomerService picks the page address by network environment, collects the player's values
 * from the host interface, and passes both to BuildUrl, which joins, encrypts and hex-encodes them
 * into one query parameter. Addresses and the key are read from settings on every call; this code
 * keeps no state of its own.
 */
#include "services/CustomerService.h"

#include "engine/Log.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "services/DesTool.h"
#include "services/KVGameBoard.h"

namespace KVPublic {

namespace {

std::string Setting(const char* name) {
    return VAvivozozo::Secrets::Get(name);
}

// Null when no host interface is installed, after one error line ending in what, which names the
// consequence for the caller. Callers must test the result.
IPubInterface* Pub(const char* what) {
    IPubInterface* pub = PubInterfaceMgr::GetInstance().GetPubInterface();
    if (!pub) engine::log::Error(std::string("CustomerService: no host interface, ") + what);
    return pub;
}

}  // namespace

std::string CustomerServiceDefine::OVERSEAS_OUT_TEST_URL() {
    return Setting("CustomerServiceUrlOverseasOutTest");
}
std::string CustomerServiceDefine::OVERSEAS_OFFICIAL_URL() {
    return Setting("CustomerServiceUrlOverseasOfficial");
}
std::string CustomerServiceDefine::CONTINENT_INNER_TEST_URL() {
    return Setting("CustomerServiceUrlContinentInnerTest");
}
std::string CustomerServiceDefine::CONTINENT_OUT_TEST_URL() {
    return Setting("CustomerServiceUrlContinentOutTest");
}
std::string CustomerServiceDefine::CONTINENT_OFFICIAL_URL() {
    return Setting("CustomerServiceUrlContinentOfficial");
}

std::string CustomerService::FAQ_DES_KEY() {
    return Setting("CustomerServiceDesKey");
}

std::string CustomerService::GetCustomerServiceUrl() {
    IPubInterface* pub = Pub("no page address");
    if (!pub) return "";
    // The overseas test comes first, so IsInnerNet is asked only for the mainland: an overseas
    // build on the inner network still gets an overseas address.
    if (pub->IsOverseas())
        return pub->IsOutTest() ? CustomerServiceDefine::OVERSEAS_OUT_TEST_URL()
                                : CustomerServiceDefine::OVERSEAS_OFFICIAL_URL();
    // Inner network wins over out-test when both are true.
    if (pub->IsInnerNet()) return CustomerServiceDefine::CONTINENT_INNER_TEST_URL();
    if (pub->IsOutTest()) return CustomerServiceDefine::CONTINENT_OUT_TEST_URL();
    return CustomerServiceDefine::CONTINENT_OFFICIAL_URL();
}

void CustomerService::OpenCustomerService(bool isLogin) {
    // The lambdas below dereference the host interface without a test, so this check has to stay
    // ahead of them. It also keeps GetCustomerServiceUrl from logging a second error for the same
    // cause.
    if (!Pub("the customer-service page is not opened")) return;
    const std::string url = GetCustomerServiceUrl();
    // The host interface is asked afresh for every value and every log line, as the game does.
    auto gate = [] { return PubInterfaceMgr::GetInstance().GetPubInterface()->GetGameGate().value_or(""); };
    auto nick = [] { return PubInterfaceMgr::GetInstance().GetPubInterface()->GetRoleName(); };
    auto userid = [] {
        return std::to_string(PubInterfaceMgr::GetInstance().GetPubInterface()->GetRoleID());
    };
    auto serverid = [] {
        return std::to_string(PubInterfaceMgr::GetInstance().GetPubInterface()->GetGSID());
    };
    auto aid = [] {
        return std::to_string(PubInterfaceMgr::GetInstance().GetPubInterface()->GetAccountID());
    };
    auto lang = [] { return PubInterfaceMgr::GetInstance().GetPubInterface()->GetLanguage(); };
    // The flag is inverted on its way into the link: a logged-in player sends "0".
    const std::string nologin = isLogin ? "0" : "1";
    QueryPairs pairs;
    pairs.Set("gate", gate());
    pairs.Set("nick", nick());
    pairs.Set("userid", userid());
    pairs.Set("serverid", serverid());
    pairs.Set("aid", aid());
    pairs.Set("lang", lang());
    pairs.Set("nologin", nologin);
    engine::log::Info("gate:" + gate());
    engine::log::Info("nick:" + nick());
    engine::log::Info("userid:" + userid());
    engine::log::Info("serverid:" + serverid());
    engine::log::Info("aid:" + aid());
    engine::log::Info("lang:" + lang());
    engine::log::Info("nologin:" + nologin);
    KVGameBoard::OpenKVGameBoard(BuildUrl(url, pairs), false);
}

// For the pairs gate=g1 and nologin=0 the text is "gate=g1&nologin=0", 17 bytes; padding makes it
// 24, so gameinfo holds 48 hexadecimal digits.
std::string CustomerService::BuildUrl(const std::string& url, const QueryPairs& data) {
    std::string query;
    for (const auto& [key, value] : data)
        query += key + "=" + value + "&";
    // Drops the "&" left by the last pair. The test is needed because pop_back on an empty string
    // is undefined.
    if (!query.empty()) query.pop_back();
    // A key that is not 8 bytes after the cut throws engine::ArgumentError here, so
    // OpenCustomerService has already logged the values but opens no board.
    const engine::Bytes encrypted = ::DesTool::Encrypt(
        engine::ByteView(reinterpret_cast<const uint8_t*>(query.data()), query.size()), FAQ_DES_KEY());
    return url + "?gameinfo=" + Byte2Hex(encrypted);
}

// Upper case, unlike the lower-case Byte2Hex of GamePlatform::DesTool: bytes 0A FF give "0AFF".
std::string CustomerService::Byte2Hex(engine::ByteView bytes) {
    return engine::text::HexUpper(bytes);
}

}  // namespace KVPublic
