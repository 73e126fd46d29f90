#pragma once
// The two DES keys the payment shares with its server, 8 ASCII characters of hexadecimal digits each. They
// are settings (VAvivozozo::Secrets, app/config/secrets.ini), never constants of the program: DEC_STR
// decrypts the order ids the server issues for the Apple and Google stores (and the WeChat partner id),
// ENC_STR re-encrypts those ids and encrypts every receipt. DES-ECB under such a key is weak (the low bit of
// every key byte is ignored): it keeps the peer's format, not a secret. Neither key nor any plain or cipher
// text is logged.
#include <string>

namespace KVPublic::Purchasing::Public {

class Define {
public:
    static constexpr const char* kDecryptKeySetting = "PaymentDecryptKey";
    static constexpr const char* kEncryptKeySetting = "PaymentEncryptKey";

    // engine::NotFound naming the setting when the settings have none.
    static std::string DEC_STR();
    static std::string ENC_STR();
};

}  // namespace KVPublic::Purchasing::Public
