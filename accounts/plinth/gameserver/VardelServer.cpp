/*
 * Sends account requests to the game server as packets and turns the server's messages into answer
 * JSON. A request is checked, recorded as waiting, given a timer and sent. It ends by the server's
 * answer, the timer or the loss of the connection; these all pass through HandOn, which gives the
 * JSON to the callback handler and then runs the response hook. The records live in a shared State
 * that timers and network handlers reach through weak pointers, so they do nothing once it is
 * gone. One request per operation can wait at a time.
 */
#include "accounts/plinth/gameserver/VardelServer.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>
#include <utility>

#include "accounts/olsdk/OLDelegate.h"
#include "accounts/plinth/AccessAuthentication.h"
#include "accounts/plinth/CallbackManager.h"
#include "accounts/plinth/ComponentFactory.h"
#include "accounts/plinth/Constants.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/Utilities.h"
#include "accounts/plinth/gameserver/GSOrlanGameObject.h"
#include "accounts/plinth/gameserver/GameServerConstants.h"
#include "engine/Component.h"
#include "engine/Errors.h"
#include "engine/Routine.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "framework/sdk/Log.h"
#include "net/VLPublicProtocol.h"
#include "net/vl/NetClientMgr.h"

namespace KVPublic::OlSdk::Plinth::GameServer {

namespace {

using KVPublic::VL::NetInterface;

// Runs the transports' time-outs: a component on the account SDK's carrier, so the timers live across scene
// loads.
class VardelServerClock : public engine::Component {};

// Both parameters are taken by value, so they live in the coroutine's frame until the wait is
// over.
engine::Routine After(float seconds, std::function<void()> fn) {
    co_await engine::UnscaledSeconds{seconds};
    fn();
}

// Read again for each timer, so a changed setting applies from the next request.
float TimeoutSeconds() {
    const std::optional<std::string> text = VAvivozozo::Secrets::Find(VardelServer::kTimeoutSetting);
    if (!text) return VardelServer::kDefaultTimeoutSeconds;
    float value = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text has to be a number: "12.5" is taken, "12s" is refused because parsing stops
    // before its end. Writing the test as !(value > 0) refuses NaN along with zero and negative
    // values.
    if (ec != std::errc() || end != text->data() + text->size() || !(value > 0)) {
        KVPublic::Log::Warning(
            "VardelServer: the setting {0} is not a positive number of seconds; {1} s are used",
            VardelServer::kTimeoutSetting, VardelServer::kDefaultTimeoutSeconds);
        return VardelServer::kDefaultTimeoutSeconds;
    }
    return value;
}

// A request's text under `key`: a text, or null (empty); absent or another kind is refused.
std::string TextField(const engine::Json& map, std::string_view key) {
    const auto it = map.find(key);
    if (it == map.end())
        throw engine::ArgumentError("the game-server request has no \"" + std::string(key) + "\"");
    if (it->is_null()) return {};
    if (!it->is_string())
        throw engine::ArgumentError("the game-server request's \"" + std::string(key) + "\" is not a text");
    return it->get<std::string>();
}

// A request's integer under `key` (a JSON integer or its decimal text) in 1..255.
int32_t ByteField(const engine::Json& map, std::string_view key) {
    const auto it = map.find(key);
    if (it == map.end())
        throw engine::ArgumentError("the game-server request has no \"" + std::string(key) + "\"");
    // -1 stands for "no usable value": a fraction, a boolean or an unreadable text leaves it in
    // place and fails the range check below. "2" gives 2, while "2x" is set back to -1.
    int64_t value = -1;
    if (it->is_number_integer()) {
        value = it->get<int64_t>();
    } else if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (ec != std::errc() || end != s.data() + s.size()) value = -1;
    }
    // The value travels in one byte, hence the upper limit; 0 is refused as well.
    if (value < 1 || value > 255)
        throw engine::ArgumentError("the game-server request's \"" + std::string(key) +
                                    "\" is not an integer from 1 to 255");
    return static_cast<int32_t>(value);
}

engine::Json ParseRequest(const std::string& json) {
    std::optional<engine::Json> map = Utilities::FromJson(json);
    if (!map || !map->is_object())
        throw engine::ArgumentError("the game-server request is not a JSON object");
    return std::move(*map);
}

// Folds only the ASCII letters, so other UTF-8 bytes must match exactly. Texts of different length
// are unequal, since both ends are given to std::equal.
bool SameAccount(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The fields of one received message, read in order; a read the packet does not hold sets `past`.
struct Reader {
    NetInterface* net;
    bool past = false;

    // Reads a little-endian number of at most 4 bytes. After a short read it returns 0 and `past`
    // stays set, so a caller can read all its fields and test `past` once before using them.
    uint32_t Unsigned(int32_t width) {
        const std::string bytes = net->UnpackString(width);
        if (bytes.size() != static_cast<size_t>(width)) {
            past = true;
            return 0;
        }
        // Starts from the last byte, the most significant: bytes 34 12 (hex) give 0x12, then
        // 0x1234, which is 4660.
        uint32_t value = 0;
        for (int32_t i = width - 1; i >= 0; --i)
            value = (value << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
        return value;
    }
    // A 1-byte length n, then n bytes of UTF-8 (ill-formed sequences read as U+FFFD).
    std::string Text() {
        const uint32_t n = Unsigned(1);
        if (past || n == 0) return {};
        const std::string bytes = net->UnpackString(static_cast<int32_t>(n));
        if (bytes.size() != n) past = true;
        return engine::text::ToValidUtf8(
            engine::ByteView(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
};

}  // namespace

// Owned through a shared pointer, apart from VardelServer, so that a timer or a network callback
// that fires after the transport is destroyed can find out that it is gone.
struct VardelServer::State : std::enable_shared_from_this<State> {
    struct Handler {
        int64_t requestId = 0;
        std::string account;
        bool waiting = false;
        uint64_t ticket = 0;  // which request a timer belongs to
    };

    Links links;
    Hook onRequestAction;
    Hook onResponseAction;
    // Keyed by server_api. A record stays after its answer with `waiting` false and is overwritten
    // by the next request of that operation; the mail-info request has no number and so has its
    // own slot below.
    std::map<int32_t, Handler> listeners;
    std::optional<Handler> requestMailInfoCallback;
    uint64_t nextTicket = 0;
    // The connection whose disconnect handler was set last; it is compared with the current one so
    // that the handler is set once per connection object, and again after a new one is made.
    std::weak_ptr<NetInterface> hooked;

    size_t Waiting() const {
        size_t n = requestMailInfoCallback && requestMailInfoCallback->waiting ? 1 : 0;
        for (const auto& [api, h] : listeners)
            n += h.waiting ? 1 : 0;
        return n;
    }

    // Ends a request that never started: its callback is unregistered without an answer and the
    // error code is raised instead. Neither hook runs, so a loading indicator opened by an earlier
    // request is left alone.
    static void Refuse(int64_t requestId, std::string_view code) {
        if (requestId != 0) CallbackManager::RemoveOrlanDelegate(std::to_string(requestId));
        OLImplGS::OccurError(code);
    }

    // The connection to send on, with this transport listening for its end; null when not connected.
    std::shared_ptr<NetInterface> Connection() {
        std::shared_ptr<NetInterface> net = KVPublic::VL::NetClientMgr::GetInstance().GetNetInstance();
        if (!net) return nullptr;
        if (hooked.lock() != net) {
            hooked = net;
            // Set before the connected test below, so a connection that is still being made is
            // already watched.
            net->SetDisconnectHandler([weak = weak_from_this()] {
                if (auto self = weak.lock()) self->FailAll();
            });
        }
        return net->IsConnected() ? net : nullptr;
    }

    // Timers are not cancelled when an answer arrives; `expire` therefore has to check that its
    // own request is still the current one.
    void StartTimer(std::function<void(State&)> expire) {
        auto* clock = ComponentFactory::GetComponent<VardelServerClock>(ComponentFactory::IfNotExist::AddNew);
        clock->StartRoutine(After(TimeoutSeconds(), [weak = weak_from_this(), expire = std::move(expire)] {
            if (auto self = weak.lock()) expire(*self);
        }));
    }

    void Respond() {
        if (onResponseAction) onResponseAction();
    }

    // Hands an answer to the callback handler, then runs the response hook whatever the handler does.
    void HandOn(bool account, const std::string& json) {
        // A destructor runs on all ways out: the missing handler, a normal return and an exception
        // from the handler. Otherwise a failing callback would leave the loading indicator open.
        // The hook's exceptions are caught because one that leaves a destructor ends the program.
        struct RespondAfter {
            State* s;
            ~RespondAfter() {
                try {
                    s->Respond();
                } catch (const std::exception& e) {
                    KVPublic::Log::Exception(e);
                }
            }
        } respond{this};
        IGameServerCallbackHandler* handler = links.answers ? links.answers() : nullptr;
        if (!handler) {
            KVPublic::Log::Warning("VardelServer: no game-server callback handler; the answer is dropped");
            return;
        }
        if (account)
            handler->OnGameServerResponse_10(json);
        else
            handler->OnGameServerResponse_19(json);
    }

    void AccountAnswer(int32_t api, Handler& h, std::optional<std::string> code,
                       const std::string& mobileUser, const std::string& mobilePassword,
                       const std::string& account) {
        // Cleared before the answer is handed on, so the callback can start the same operation
        // again without being refused as a duplicate. The JSON, with the request id, is complete
        // before the handler runs, so that new request may overwrite this record.
        h.waiting = false;
        HandOn(true, AccountAnswerJson(api, code, mobileUser, mobilePassword, account, h.requestId));
    }

    void MailAnswer(Handler& h, const std::string& mail, const std::string& phone,
                    std::optional<std::string> error) {
        h.waiting = false;
        HandOn(false, MailAnswerJson(mail, phone, error, h.requestId));
    }

    // Does nothing unless the request still waits, so a timer and a disconnect cannot both fail
    // it. The absent code marks a local failure, as opposed to an answer of the server.
    void FailAccount(int32_t api) {
        auto it = listeners.find(api);
        if (it != listeners.end() && it->second.waiting)
            AccountAnswer(api, it->second, std::nullopt, "", "", "");
    }
    void FailMail() {
        if (requestMailInfoCallback && requestMailInfoCallback->waiting)
            MailAnswer(*requestMailInfoCallback, "", "", std::nullopt);
    }

    // The connection ended: every waiting request gets its local failure.
    void FailAll() {
        // Keeps the State alive through the loop, since a callback may destroy the transport.
        auto self = shared_from_this();
        // The waiting numbers are collected first because a callback may start a request and so
        // change `listeners` during the walk. Each failure has its own try block, so one throwing
        // callback does not keep the others waiting.
        std::vector<int32_t> apis;
        for (const auto& [api, h] : listeners)
            if (h.waiting) apis.push_back(api);
        for (int32_t api : apis) {
            try {
                FailAccount(api);
            } catch (const std::exception& e) {
                KVPublic::Log::Exception(e);
            }
        }
        try {
            FailMail();
        } catch (const std::exception& e) {
            KVPublic::Log::Exception(e);
        }
    }

    // Runs for each account message; the first byte picks the layout. The fields must be read in
    // the order they were packed, including those not used, and nothing is acted on until `past`
    // has been tested.
    void Receive(NetInterface* net) {
        auto self = shared_from_this();
        Reader in{net};
        const uint32_t type = in.Unsigned(1);
        if (in.past) return Drop(-1);
        switch (type) {
            case kAccountAnswer: {
                // After the type byte come the operation in 1 byte, the code in 2 bytes and three
                // texts, so the shortest valid message, with three empty texts, has 1 + 1 + 2 + 3
                // = 7 bytes.
                const auto api = static_cast<int32_t>(in.Unsigned(1));
                const uint32_t code = in.Unsigned(2);
                std::string mobileUser = in.Text();
                std::string mobilePassword = in.Text();
                std::string account = in.Text();
                if (in.past) return Drop(kAccountAnswer);
                auto it = listeners.find(api);
                if (it == listeners.end()) return;
                Handler& h = it->second;
                // The names are compared only when both are given. For a waiting request of
                // "userA", an answer for "USERA" is accepted and one for "userB" is dropped; the
                // request then goes on waiting for its own answer or its timer.
                if (h.waiting && !account.empty() && !h.account.empty() && !SameAccount(account, h.account)) {
                    KVPublic::Log::Warning(
                        "VardelServer: an answer of server_api {0} for another account than the waiting "
                        "request's is dropped",
                        api);
                    return;
                }
                // The code becomes decimal text, so a server code of 0 arrives as "0", distinct
                // from a local failure, which has no "error" at all.
                AccountAnswer(api, h, std::to_string(code), mobileUser, mobilePassword, account);
                return;
            }
            case kRecheckAsk: {
                // The first text is not used but has to be read to reach the account behind it.
                in.Text();
                std::string account = in.Text();
                if (in.past) return Drop(kRecheckAsk);
                if (Utilities::FindAccountType(account) == OrlanAccountType::Invalid) return;
                std::function<void(const std::string&)> recheck = links.recheck ? links.recheck() : nullptr;
                if (recheck) recheck(account);
                return;
            }
            case kBindInfo: {
                const uint32_t flag = in.Unsigned(1);
                std::string account = in.Text();
                std::string nickname = in.Text();
                if (in.past) return Drop(kBindInfo);
                if (flag == 1) AccessAuthentication::SetOlUser(account);
                KVPublic::Log::Info("bindFlag:[{0}] bindAcct:[{1}] bindNickName:[{2}]", flag,
                                    Utilities::EncodeOrlanAccount(account), nickname);
                return;
            }
            case kMailInfoAnswer: {
                std::string mail = in.Text();
                std::string phone = in.Text();
                if (in.past) return Drop(kMailInfoAnswer);
                // This message has no code field, so "0" is filled in to tell it from the null of
                // a local failure. Without an earlier mail request there is no record to answer
                // and the message is ignored.
                if (requestMailInfoCallback) MailAnswer(*requestMailInfoCallback, mail, phone, "0");
                return;
            }
            default:
                return;
        }
    }

    static void Drop(int32_t type) {
        if (type < 0)
            KVPublic::Log::Warning("VardelServer: an empty account message is dropped");
        else
            KVPublic::Log::Warning(
                "VardelServer: a type-{0} account message shorter than its fields is dropped", type);
    }
};

// Null and empty fields are taken out at the end, so a local failure of operation 2 with request
// id 7 shrinks to {"server_api":2,"callback_id":"7"}. The callback id is written as text, the
// operation as a number.
std::string VardelServer::AccountAnswerJson(int32_t serverApi, const std::optional<std::string>& code,
                                            const std::string& mobileUser, const std::string& mobilePassword,
                                            const std::string& account, int64_t requestId) {
    engine::Json map = engine::Json::object();
    map[std::string(GameServerConstants::APIKey)] = serverApi;
    if (code) map[std::string(Constants::ErrorKey)] = *code;
    map[std::string(Constants::MobileUserKey)] = mobileUser;
    map[std::string(Constants::MobilePasswordKey)] = mobilePassword;
    map[std::string(Constants::OrlanUserKey)] = account;
    map[std::string(Constants::CallbackIdKey)] = std::to_string(requestId);
    Utilities::RemoveIfNullorEmpty(map);
    return Utilities::ToJson(map);
}

// Unlike the account answer, this one keeps its empty fields: a local failure with id 7 has empty
// "mail" and "phone", a null "error" and "callback_id" "7".
std::string VardelServer::MailAnswerJson(const std::string& mail, const std::string& phone,
                                         const std::optional<std::string>& error, int64_t requestId) {
    engine::Json map = engine::Json::object();
    map["mail"] = mail;
    map["phone"] = phone;
    map[std::string(Constants::ErrorKey)] = error ? engine::Json(*error) : engine::Json(nullptr);
    map[std::string(Constants::CallbackIdKey)] = std::to_string(requestId);
    return Utilities::ToJson(map);
}

// Both links are looked up at the moment of use, so a component or handler installed after the
// transport was made is found. ReturnNull keeps an answer from creating a component that has no
// implementation yet.
VardelServer::Links VardelServer::DefaultLinks() {
    return {[]() -> IGameServerCallbackHandler* {
                return ComponentFactory::GetComponent<GSOrlanGameObject>(
                    ComponentFactory::IfNotExist::ReturnNull);
            },
            [] { return KVPublic::OlSdk::OLDelegate::RecheckOrlanPasswordHandler; }};
}

VardelServer::VardelServer() : VardelServer(DefaultLinks()) {}

VardelServer::VardelServer(Links links) : m_state(std::make_shared<State>()) {
    m_state->links = std::move(links);
    auto& protocol = VLPublicProtocol::GetInstance();
    // The earlier handler is removed first, so the transport made last takes over the account
    // messages.
    protocol.UnRegisterMsgHandler(VLPublicMsgType::GS2C_SUB_MACCOUNT);
    protocol.RegisterMsgHandler(VLPublicMsgType::GS2C_SUB_MACCOUNT,
                                [weak = std::weak_ptr<State>(m_state)](NetInterface* net) {
                                    if (auto state = weak.lock()) state->Receive(net);
                                });
}

// The message handler stays registered, but its weak pointer no longer finds a State and it
// returns without reading.
VardelServer::~VardelServer() = default;

void VardelServer::Init(Hook onRequestAction, Hook onResponseAction) {
    m_state->onRequestAction = std::move(onRequestAction);
    m_state->onResponseAction = std::move(onResponseAction);
}

size_t VardelServer::Waiting() const {
    return m_state->Waiting();
}

// Common path of the five account operations. The order matters: checks first, then the request
// hook, then the record, then the connection, so a refused request leaves no trace and an accepted
// one gets both hooks.
void VardelServer::AccountRequest(const std::string& json, int64_t requestId) {
    State& s = *m_state;
    // The request hook or a callback run by an immediate failure may destroy this object; the
    // extra reference keeps `s` valid until the method returns.
    auto keep = m_state;
    std::string account;
    std::string password;
    int32_t api = 0;
    int32_t platform = 0;
    try {
        const engine::Json map = ParseRequest(json);
        account = TextField(map, Constants::OrlanUserKey);
        password = TextField(map, Constants::OrlanPasswordKey);
        api = ByteField(map, GameServerConstants::APIKey);
        platform = ByteField(map, Constants::PlatformKey);
    } catch (...) {
        if (requestId != 0) CallbackManager::RemoveOrlanDelegate(std::to_string(requestId));
        throw;
    }
    // The limit counts UTF-8 bytes, not characters, because the packet gives the length in bytes,
    // in a single byte.
    if (account.size() > kMaxFieldBytes) return State::Refuse(requestId, "w2002");
    // An answer names only its operation, not a request id, so two waiting requests of the same
    // operation could not be told apart. Different operations may wait side by side.
    if (auto it = s.listeners.find(api); it != s.listeners.end() && it->second.waiting)
        return State::Refuse(requestId, "o1001");

    if (s.onRequestAction) s.onRequestAction();
    // Ties the timer to this request. If ticket 4 is answered and the same operation starts again
    // as ticket 5, the timer of 4 finds 5 in the record and leaves it alone.
    const uint64_t ticket = ++s.nextTicket;
    // Recorded before the connection is looked up, because FailAccount answers only a record that
    // is waiting.
    s.listeners[api] = State::Handler{requestId, account, true, ticket};
    std::shared_ptr<NetInterface> net = s.Connection();
    if (!net) return s.FailAccount(api);
    s.StartTimer([api, ticket](State& st) {
        auto it = st.listeners.find(api);
        if (it != st.listeners.end() && it->second.ticket == ticket) st.FailAccount(api);
    });
    const std::array<uint8_t, 16> encoded = Utilities::EncodeOrlanPassword(password);
    const auto n = static_cast<int32_t>(account.size());
    // The fields have no names on the wire, so order and widths are the format. For a 5-byte
    // account the part after PacketPrepare is 4 single bytes, 5 of account, a length byte, 16 of
    // encoded password and 1 of platform: 27 bytes.
    net->PacketPrepare(C2GS_GAME_PUBLIC);
    net->PacketAddI(C2GS_SUB_MACCOUNT, 1);
    net->PacketAddI(kAccountRequest, 1);
    net->PacketAddI(api, 1);
    net->PacketAddI(n, 1);
    if (n > 0) net->PacketAddS(account, n);
    net->PacketAddI(static_cast<int32_t>(encoded.size()), 1);
    net->PacketAddBinaryS(engine::ByteView(encoded.data(), encoded.size()),
                          static_cast<int32_t>(encoded.size()));
    net->PacketAddI(platform, 1);
    net->PacketSend();
}

// Follows the same steps as AccountRequest, with the single mail slot in place of the map of
// operations.
void VardelServer::RequestMailInfo(const std::string& json, int64_t requestId) {
    State& s = *m_state;
    auto keep = m_state;
    std::string mail;
    try {
        mail = TextField(ParseRequest(json), "mail");
    } catch (...) {
        if (requestId != 0) CallbackManager::RemoveOrlanDelegate(std::to_string(requestId));
        throw;
    }
    if (mail.size() > kMaxFieldBytes) return State::Refuse(requestId, "w2002");
    if (s.requestMailInfoCallback && s.requestMailInfoCallback->waiting)
        return State::Refuse(requestId, "o1001");

    if (s.onRequestAction) s.onRequestAction();
    const uint64_t ticket = ++s.nextTicket;
    // As with account requests, the record has to exist before FailMail can answer for a missing
    // connection.
    s.requestMailInfoCallback = State::Handler{requestId, mail, true, ticket};
    std::shared_ptr<NetInterface> net = s.Connection();
    if (!net) return s.FailMail();
    s.StartTimer([ticket](State& st) {
        if (st.requestMailInfoCallback && st.requestMailInfoCallback->ticket == ticket) st.FailMail();
    });
    const auto n = static_cast<int32_t>(mail.size());
    net->PacketPrepare(C2GS_GAME_PUBLIC);
    net->PacketAddI(C2GS_SUB_MACCOUNT, 1);
    net->PacketAddI(kMailInfoRequest, 1);
    net->PacketAddI(n, 1);
    // An empty mail is sent as the length byte 0 alone.
    if (n > 0) net->PacketAddS(mail, n);
    net->PacketSend();
}

// This and the four methods below differ in name only; the "server_api" inside the JSON decides
// which operation the server is asked for and which record waits.
void VardelServer::ConvertOrlanToMobile(const std::string& json, int64_t requestId) {
    AccountRequest(json, requestId);
}
void VardelServer::BindOrlanToCurMobile(const std::string& json, int64_t requestId) {
    AccountRequest(json, requestId);
}
void VardelServer::SwitchOrlan(const std::string& json, int64_t requestId) {
    AccountRequest(json, requestId);
}
void VardelServer::RecheckOrlanPassword(const std::string& json, int64_t requestId) {
    AccountRequest(json, requestId);
}
void VardelServer::SignUpAndBindMailToCurMobile(const std::string& json, int64_t requestId) {
    AccountRequest(json, requestId);
}

}  // namespace KVPublic::OlSdk::Plinth::GameServer
