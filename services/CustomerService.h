#pragma once
// KVPublic::CustomerService (static): opens the customer-service web page in the app's web board
// (KVGameBoard). The page learns who the player is from one query parameter, "gameinfo": the gate, role name,
// role id, server id, account id, language and login state joined as "key=value&...", DES-ECB encrypted
// (PKCS#7) under FAQ_DES_KEY and written as upper-case hexadecimal (docs/formats.md, "Customer-service
// link"). KVPublic::CustomerServiceDefine holds the five page addresses, one per network environment.
//
// The key (the setting "CustomerServiceDesKey", used as the 8 ASCII bytes of its text) and the five
// addresses ("CustomerServiceUrl...", each the whole address ending in "/views/kf.aspx") are settings
// (VAvivozozo::Secrets) shared with the site. Values are not escaped, as the site expects: a role name
// holding
// "&" or "=" adds text inside the encrypted query (the name check keeps those characters out of names).
// Without a host interface nothing is opened and the address is "" (one engine error each). Main thread only.
#include <string>

#include "engine/Bytes.h"
#include "lua/OrderedMap.h"

namespace KVPublic {

class CustomerServiceDefine {
public:
    static std::string OVERSEAS_OUT_TEST_URL();
    static std::string OVERSEAS_OFFICIAL_URL();
    static std::string CONTINENT_INNER_TEST_URL();
    static std::string CONTINENT_OUT_TEST_URL();
    static std::string CONTINENT_OFFICIAL_URL();
};

class CustomerService {
public:
    using QueryPairs = OrderedMap<std::string, std::string>;

    static std::string FAQ_DES_KEY();

    // Builds the link for the current player (logging each pair as "<key>:<value>") and opens it.
    static void OpenCustomerService(bool isLogin);
    // Overseas: out-test, else official; mainland: inner network, else out-test, else official.
    static std::string GetCustomerServiceUrl();
    // url + "?gameinfo=" + the hexadecimal of the encrypted "k=v&k=v" text of the pairs, in order.
    static std::string BuildUrl(const std::string& url, const QueryPairs& data);
    // Two upper-case hexadecimal digits per byte.
    static std::string Byte2Hex(engine::ByteView bytes);
};

}  // namespace KVPublic
