#pragma once
// KVPublic::Purchasing::SzfPay::ReqStruct: one prepaid-card payment as its caller asks it: the card's face
// value (also the game product id of the order), serial number and password, the project's gate and whether
// the production web interface is meant (else the test one).
#include <cstdint>
#include <string>
#include <utility>

namespace KVPublic::Purchasing::SzfPay {

struct ReqStruct {
    ReqStruct() = default;
    ReqStruct(int32_t cardMoney, std::string cardSn, std::string cardSecret, std::string gate,
              bool isOfficial)
        : CardMoney(cardMoney),
          CardSn(std::move(cardSn)),
          CardSecret(std::move(cardSecret)),
          Gate(std::move(gate)),
          IsOfficial(isOfficial) {}

    int32_t CardMoney = 0;
    std::string CardSn;
    std::string CardSecret;
    std::string Gate;
    bool IsOfficial = false;
};

}  // namespace KVPublic::Purchasing::SzfPay
