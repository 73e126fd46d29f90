#pragma once
// KVPublic::KGW::TokenInfoForJson: the payload of a token answer, read by KgwJson. `bsid` and `port` are
// texts (a JSON number is read as its decimal text); each KgwSForJson's `normal` list describes one game
// server: address, port, UDP port and the real-server flag. Lists absent from the text stay absent.
#include <optional>
#include <string>
#include <vector>

namespace KVPublic::KGW {

struct KgwSForJson {
    std::optional<std::vector<std::string>> normal;
    std::optional<std::vector<std::string>> echo;
};

struct KgwServerForJson {
    std::optional<std::vector<KgwSForJson>> s;
};

struct TokenInfoForJson {
    std::string bsid;
    std::string desc;
    std::string ip;
    std::string op;
    std::string port;
    std::string result;
    std::optional<std::vector<KgwServerForJson>> servers;
    std::string token;
};

}  // namespace KVPublic::KGW
