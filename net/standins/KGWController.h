#pragma once
// What the game connection reads of the access-gateway client before that client is built: the token last
// obtained, "" until the first.
#include <string>

class KGWController {
public:
    static inline std::string sToken;
    static const std::string& GetToken() { return sToken; }
};
