/*
 * Answers card payments posted to one path: it checks the signed form, decrypts the card data and
 * decides whether the order is credited. A scripted step, taken from the front of a queue, can
 * replace the answer or delay it. The handler holds the mutex for the whole request, so posts are
 * judged one at a time and two with the same card cannot both be credited. Refusals for a bad form
 * or bad data count as violations; refusals by service code do not.
 */
#include "testkit/payment/CardWebService.h"

#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

#include "engine/Bytes.h"
#include "engine/crypto/Crypto.h"
#include "engine/text/Text.h"
#include "framework/sdk/cryptography/Des.h"

namespace testkit {

struct CardWebService::Impl {
    Settings settings;
    HttpServer server;
    // Guards the members below. The settings are written in the constructor, before the server
    // starts.
    mutable std::mutex mutex;
    std::deque<std::tuple<Mode, std::string, std::chrono::milliseconds>> script;
    std::vector<Credit> credits;
    size_t posts = 0, violations = 0;
};

namespace {

constexpr const char* kPath = "/dk/szfms_pay";

std::shared_ptr<Reply> Json(std::string body) {
    auto reply = std::make_shared<Reply>();
    reply->body = std::move(body);
    reply->contentType = "application/json";
    return reply;
}

std::shared_ptr<Reply> ServiceCode(const std::string& msg) {
    // The text is put in unescaped, so it must not hold quotes or backslashes. ServiceCode("908")
    // gives {"code":0,"msg":"908"}; the violations use code 1 instead.
    return Json(R"({"code":0,"msg":")" + msg + "\"}");
}

// The interface's own reading of the fixed form: path, then data, gate and signmode with their values (the
// names in order), then the salt, lower-cased; MD5 as lower-case hexadecimal.
std::string Signature(const std::string& data, const std::string& gate, const std::string& salt) {
    // There are no separators, and the salt is lower-cased with the rest: data "AB", gate "1" and
    // salt "xY" give "/dk/szfms_paydataabgate1signmode1xy".
    const std::string text =
        engine::text::SimpleLower(std::string(kPath) + "data" + data + "gate" + gate + "signmode1" + salt);
    return engine::text::HexLower(engine::crypto::Md5(engine::AsBytes(text)));
}

struct Card {
    std::string order, serial, secret;
    int32_t faceValue = 0;
};

// Exactly order, cardmoney, cardsn, cardsecret, in that order.
std::optional<Card> ReadPayload(const std::string& plain) {
    const auto pairs = engine::text::SplitText(plain, '&');
    static constexpr const char* kKeys[] = {"order", "cardmoney", "cardsn", "cardsecret"};
    if (pairs.size() != 4) return std::nullopt;
    std::string values[4];
    for (size_t i = 0; i < 4; ++i) {
        // Split at the first '=', so a value may itself contain one, while a '&' in a value would
        // make a fifth pair and fail the count above.
        const size_t eq = pairs[i].find('=');
        if (eq == std::string::npos || pairs[i].substr(0, eq) != kKeys[i]) return std::nullopt;
        values[i] = pairs[i].substr(eq + 1);
    }
    // The values are in payload order and the struct is not: values[1], the face value, is parsed
    // below.
    Card card{values[0], values[2], values[3], 0};
    try {
        size_t used = 0;
        card.faceValue = std::stoi(values[1], &used);
        // stoi stops at the first character it cannot use, so "50x" would pass as 50 without this
        // check. An empty or too large number throws and is caught below.
        if (used != values[1].size()) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return card;
}

}  // namespace

CardWebService::CardWebService(Settings settings) : m(std::make_shared<Impl>()) {
    m->settings = std::move(settings);
}

CardWebService::~CardWebService() {
    Stop();
}

std::string CardWebService::Start() {
    // The server that stores this handler is itself part of Impl, so a shared_ptr here would form
    // a cycle and keep Impl alive for good.
    std::weak_ptr<Impl> weak = m;
    m->server.Respond([weak](const RecordedRequest& request) -> std::shared_ptr<const Reply> {
        auto impl = weak.lock();
        if (!impl || request.path != kPath) return nullptr;
        std::lock_guard lock(impl->mutex);
        // Counts requests to the path whatever their method, form or scripted step.
        ++impl->posts;
        Mode mode = Mode::Judge;
        std::string text;
        std::chrono::milliseconds stall{0};
        if (!impl->script.empty()) {
            // The step is used up by this request even if its form turns out bad.
            std::tie(mode, text, stall) = impl->script.front();
            impl->script.pop_front();
        }
        // The modes that return here skip the judging, so they record no credit and no violation.
        // Judge, Service and Stall go on to it.
        switch (mode) {
            case Mode::Refuse:
                return Json(R"({"code":1,"msg":"bad sign"})");
            case Mode::Body:
                return Json(text);
            case Mode::NoContent: {
                auto reply = std::make_shared<Reply>();
                reply->status = 204;
                return reply;
            }
            case Mode::ServerError: {
                auto reply = std::make_shared<Reply>();
                reply->status = 500;
                reply->body = "broken";
                return reply;
            }
            case Mode::Close: {
                auto reply = std::make_shared<Reply>();
                reply->closeUnanswered = true;
                return reply;
            }
            case Mode::Judge:
            case Mode::Service:
            case Mode::Stall:
                break;
        }

        std::shared_ptr<Reply> judged;
        const auto& f = request.fields;
        // The size is tested first, since the indexes after it rely on four fields. Their order
        // matters as well: the right names in another order fail.
        const bool formGood = request.method == "POST" && f.size() == 4 && f[0].first == "data" &&
                              f[1].first == "gate" && f[2].first == "signmode" && f[2].second == "1" &&
                              f[3].first == "sign" &&
                              f[3].second == Signature(f[0].second, f[1].second, impl->settings.salt);
        std::optional<Card> card;
        if (formGood) {
            try {
                // A text that Decrypt rejects by throwing leaves card empty, which is then
                // answered as bad data, like a payload in the wrong form.
                card = ReadPayload(KVPublic::Cryptography::Des::Decrypt(f[0].second, impl->settings.key));
            } catch (const std::exception&) {
            }
        }
        if (!formGood) {
            ++impl->violations;
            judged = Json(R"({"code":1,"msg":"bad sign"})");
        } else if (!card) {
            ++impl->violations;
            judged = Json(R"({"code":1,"msg":"bad data"})");
        } else if (!impl->settings.orderIssued || !impl->settings.orderIssued(card->order, card->faceValue)) {
            // With no orderIssued set, every well-formed order ends here. The callback runs with
            // the mutex held, so it must not call Credits, Posts, Violations or Script.
            judged = ServiceCode("912");
        } else {
            bool orderUsed = false, cardUsed = false;
            for (const Credit& c : impl->credits) {
                orderUsed = orderUsed || c.order == card->order;
                cardUsed = cardUsed || c.serial == card->serial;
            }
            // The order is tested before the card: sending the same order and card again gives
            // 908, a new order with a used card 104.
            if (orderUsed) {
                judged = ServiceCode("908");
            } else if (cardUsed) {
                judged = ServiceCode("104");
            } else {
                impl->credits.push_back({card->order, card->faceValue, card->serial});
                judged = ServiceCode("200");
            }
        }
        // Replaces only the answer. The judging above has already run, so the card may be credited
        // while the client is told something else.
        if (mode == Mode::Service) judged = ServiceCode(text);
        // The delay is only noted on the reply, after any credit is recorded, so a client that
        // gives up waiting may have been credited.
        if (mode == Mode::Stall) judged->stallBeforeHead = stall;
        return judged;
    });
    m->server.Start();
    return m->server.BaseUrl();
}

void CardWebService::Stop() {
    m->server.Stop();
}

void CardWebService::Script(Mode mode, std::string text, std::chrono::milliseconds stall) {
    std::lock_guard lock(m->mutex);
    // One step serves one request, in the order added; once they run out, requests are judged
    // normally.
    m->script.emplace_back(mode, std::move(text), stall);
}

std::vector<CardWebService::Credit> CardWebService::Credits() const {
    std::lock_guard lock(m->mutex);
    return m->credits;
}

size_t CardWebService::Posts() const {
    std::lock_guard lock(m->mutex);
    return m->posts;
}

size_t CardWebService::Violations() const {
    std::lock_guard lock(m->mutex);
    return m->violations;
}

HttpServer& CardWebService::Server() {
    return m->server;
}

}  // namespace testkit
