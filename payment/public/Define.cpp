/*
 * Looks up the payment's two DES keys in the settings at each call and keeps no copy here.
 */
#include "payment/public/Define.h"

#include "framework/Secrets.h"

namespace KVPublic::Purchasing::Public {

std::string Define::DEC_STR() {
    return VAvivozozo::Secrets::Get(kDecryptKeySetting);
}

std::string Define::ENC_STR() {
    return VAvivozozo::Secrets::Get(kEncryptKeySetting);
}

}  // namespace KVPublic::Purchasing::Public
