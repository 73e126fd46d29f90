#pragma once
// KVPublic::Purchasing::BigPay::ReqStruct: the player a web-pay store is made for: account, role and server
// ids, the role's name and the project's gate, as the card-payment page's query carries them.
#include <cstdint>
#include <string>
#include <utility>

namespace KVPublic::Purchasing::BigPay {

struct ReqStruct {
    ReqStruct() = default;
    ReqStruct(int32_t accountId, int32_t roleId, int32_t serverId, std::string name, std::string gate)
        : AccountID(accountId),
          RoleID(roleId),
          ServerID(serverId),
          Name(std::move(name)),
          Gate(std::move(gate)) {}

    int32_t AccountID = 0;
    int32_t RoleID = 0;
    int32_t ServerID = 0;
    std::string Name;
    std::string Gate;
};

}  // namespace KVPublic::Purchasing::BigPay
