#pragma once
// testkit::CardWebService: a stand-in of the maker's prepaid-card web interface ("/dk/szfms_pay",
// docs/formats.md "Prepaid-card request") on a loopback testkit::HttpServer, for the prepaid-card channel's
// tests. It judges every POST as the real interface would: the fields data, gate, signmode ("1") and sign in
// that order, the signature recomputed here with the salt it was given, "data" decrypted under the card key
// and read as exactly the four pairs order, cardmoney, cardsn, cardsecret in that order, the order accepted
// only when `orderIssued` says the payment server issued it for that face value. It credits an order at most
// once and uses a card at most once:
//   bad fields or signature   {"code":1,"msg":"bad sign"}     (counted as a violation)
//   bad data                  {"code":1,"msg":"bad data"}     (counted as a violation)
//   an order never issued     {"code":0,"msg":"912"}
//   an order already credited {"code":0,"msg":"908"}
//   a card already used       {"code":0,"msg":"104"}
//   else, credited            {"code":0,"msg":"200"}
// The next answers can be scripted (Script), each used once. Thread-safe: the server's threads answer.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testkit/HttpServer.h"

namespace testkit {

class CardWebService {
public:
    struct Settings {
        std::string key;   // the card key (SZF_KEY)
        std::string salt;  // the request signature's salt
        // Whether the payment server issued `order` for the product `faceValue` (any thread).
        std::function<bool(const std::string& order, int32_t faceValue)> orderIssued;
    };
    enum class Mode {
        Judge,        // as above
        Service,      // judged, credited when good, but answered {"code":0,"msg":<text>}
        Refuse,       // {"code":1,"msg":"bad sign"} without judging
        Body,         // status 200 and <text> as the body, without judging
        NoContent,    // status 204, no body
        ServerError,  // status 500
        Close,        // the connection closed unanswered
        Stall,        // judged and credited, the answer sent only after `stall`
    };
    struct Credit {
        std::string order;
        int32_t faceValue = 0;
        std::string serial;
    };

    explicit CardWebService(Settings settings);
    ~CardWebService();

    // Starts the server; returns its base address ("http://127.0.0.1:<port>").
    std::string Start();
    void Stop();
    void Script(Mode mode, std::string text = {},
                std::chrono::milliseconds stall = std::chrono::milliseconds(3000));

    std::vector<Credit> Credits() const;
    size_t Posts() const;
    size_t Violations() const;
    HttpServer& Server();

    struct Impl;

private:
    std::shared_ptr<Impl> m;
};

}  // namespace testkit
