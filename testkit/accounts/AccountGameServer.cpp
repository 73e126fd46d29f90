/*
 * Plays the game server's part in the account conversation: the bytes of one request go in, and a
 * list of finished replies comes out. Handle decodes and records the request, then gives a
 * scripted answer, silence, or what Answer works out from the account list; Serve puts the same
 * path behind a loopback server. The setters, Requests and Handle share one mutex, so a test can
 * change the settings while a server thread answers. The static builders use no state and serve
 * the model and a test's scripts alike.
 */
#include "testkit/accounts/AccountGameServer.h"

#include <algorithm>
#include <utility>

#include "accounts/plinth/Utilities.h"
#include "testkit/net/GameServer.h"

namespace testkit {

namespace {

constexpr uint8_t kSub = 7;

// A one-byte length, then the bytes: "abc" becomes 3, a, b, c, and an empty text is the single
// byte 0.
Fields& Text(Fields& f, std::string_view text) {
    return f.I(static_cast<int32_t>(text.size()), 1).S(text, static_cast<int32_t>(text.size()));
}

engine::Bytes WithSub(const Fields& f) {
    engine::Bytes out(f.Bytes().size() + 1);
    out[0] = kSub;
    std::copy(f.Bytes().begin(), f.Bytes().end(), out.begin() + 1);
    return out;
}

// Does not fail on a bad packet: decoding stops at the first field that is missing, the later ones
// keep their defaults, and complete stays false, so a truncated request can still be recorded.
AccountGameServer::Request Decode(engine::ByteView packet) {
    AccountGameServer::Request r;
    r.bytes.assign(packet.begin(), packet.end());
    knet::PacketReader in(packet.data(), packet.size());
    auto take = [&](int32_t width, int32_t& out) {
        if (in.Remaining() < static_cast<size_t>(width)) return false;
        out = in.UnpackInt(width);
        return true;
    };
    auto bytes = [&](int32_t n, auto& out) {
        // A negative length is turned away before the cast to size_t would make it huge.
        if (n < 0 || in.Remaining() < static_cast<size_t>(n)) return false;
        const auto span = in.UnpackBinary(n);
        if (n > 0) out.assign(span.begin(), span.end());
        return true;
    };
    if (!take(1, r.sub) || r.sub != kSub || !take(1, r.type)) return r;
    if (r.type == 14) {
        // The && chain fixes the order: each length is read before the bytes it counts. For the
        // account "ab" and a 16-byte password that is 1 + 1 + 2 + 1 + 16 + 1 = 22 bytes after the
        // type; one more makes the request incomplete.
        r.complete = take(1, r.serverApi) && take(1, r.n) && bytes(r.n, r.account) &&
                     take(1, r.passwordLength) && bytes(r.passwordLength, r.password) &&
                     take(1, r.platform) && in.Remaining() == 0;
    } else if (r.type == 20) {
        r.complete = take(1, r.n) && bytes(r.n, r.account) && in.Remaining() == 0;
    }
    return r;
}

}  // namespace

void AccountGameServer::AddAccount(Account account) {
    std::lock_guard lock(m_mutex);
    m_accounts.push_back(std::move(account));
}
void AccountGameServer::SetCurrentMobile(std::string mobileUser) {
    std::lock_guard lock(m_mutex);
    m_currentMobile = std::move(mobileUser);
}
void AccountGameServer::SetAnswering(Answering answering) {
    std::lock_guard lock(m_mutex);
    m_answering = answering;
}
void AccountGameServer::SetRegisterCode(int32_t code) {
    std::lock_guard lock(m_mutex);
    m_registerCode = code;
}
void AccountGameServer::SetSendBindInfo(bool on, std::string nickname) {
    std::lock_guard lock(m_mutex);
    m_sendBindInfo = on;
    m_nickname = std::move(nickname);
}
void AccountGameServer::ScriptNext(std::vector<engine::Bytes> replies) {
    std::lock_guard lock(m_mutex);
    // Replaces a script not yet used. An empty list is a script too: the next request then gets no
    // reply.
    m_next = std::move(replies);
}

std::vector<AccountGameServer::Request> AccountGameServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// The caller holds m_mutex, and the pointer is good only until an account is added. The first
// match wins; an account without a mail is not found by an empty name.
const AccountGameServer::Account* AccountGameServer::Find(std::string_view account) const {
    for (const Account& a : m_accounts)
        if (a.account == account || (!a.mail.empty() && a.mail == account)) return &a;
    return nullptr;
}

std::vector<engine::Bytes> AccountGameServer::Handle(engine::ByteView packet) {
    std::lock_guard lock(m_mutex);
    Request r = Decode(packet);
    // Recorded before any decision, so requests that get no answer show up in Requests as well.
    m_requests.push_back(r);
    if (r.sub != kSub) return {};
    // A script comes before Answering::Never and the completeness check, so it also answers a
    // truncated request. A packet with another sub id leaves it in place.
    if (m_next) {
        std::vector<engine::Bytes> replies = std::move(*m_next);
        // The moved-from optional still holds a value; without the reset the script would go on
        // answering.
        m_next.reset();
        return replies;
    }
    if (m_answering == Answering::Never || !r.complete) return {};
    std::vector<engine::Bytes> replies = Answer(r);
    if (m_answering == Answering::Twice) {
        // The size is taken first because the list grows in the loop: A, B becomes A, B, A, B.
        const size_t n = replies.size();
        for (size_t i = 0; i < n; ++i)
            replies.push_back(replies[i]);
    }
    return replies;
}

std::vector<engine::Bytes> AccountGameServer::Answer(const Request& r) {
    using KVPublic::OlSdk::Plinth::Utilities;
    if (r.type == 20) {
        const Account* a = Find(r.account);
        // An unknown account gets two empty texts, the same answer as a known one with neither
        // mail nor phone.
        return {MailAnswer(a ? a->mail : "", a ? a->phone : "")};
    }
    if (r.type != 14) return {};
    const Account* a = Find(r.account);
    const auto digest = a ? Utilities::EncodeOrlanPassword(a->password) : std::array<uint8_t, 16>{};
    const bool passwordRight = a && engine::Bytes(digest.begin(), digest.end()) == r.password;
    switch (r.serverApi) {
        case 1:
            if (!a) return {AccountAnswer(1, 23, "", "", "")};
            if (!passwordRight) return {AccountAnswer(1, 1, "", "", "")};
            return {AccountAnswer(1, 0, a->mobileUser, a->mobilePassword, a->account)};
        case 2: {
            // Looks through the whole list, not just the requested account: a current mobile user
            // bound to one account gives 62 for every other account too. With no current mobile
            // user nothing counts as bound.
            const bool bound = std::any_of(m_accounts.begin(), m_accounts.end(), [&](const Account& x) {
                return x.boundMobile && !m_currentMobile.empty() && x.mobileUser == m_currentMobile;
            });
            if (bound) return {AccountAnswer(2, 62, "", "", r.account)};
            std::vector<engine::Bytes> out{AccountAnswer(2, 0, "", "", r.account)};
            if (m_sendBindInfo) out.push_back(BindInfo(1, r.account, m_nickname));
            return out;
        }
        case 4:
            // An unknown account gives 1 here, like a wrong password; server_api 1 tells the two
            // apart.
            return {AccountAnswer(4, passwordRight ? 0 : 1, "", "", r.account)};
        case 5:
            return {AccountAnswer(5, m_registerCode, "", "", r.account)};
        default:
            return {};
    }
}

void AccountGameServer::Serve(GameServer& server) {
    // The handler keeps this pointer, so the object must outlive the server's use of it. Handle
    // has released the mutex by the time the replies are sent, each in its own frame.
    server.OnPublic(kSub, [this](GameServer::Connection& c, const GameServer::Packet& p) {
        for (const auto& reply : Handle(p.fields))
            c.Send(Frame(209, reply));
    });
}

engine::Bytes AccountGameServer::AccountAnswer(int32_t serverApi, int32_t code, std::string_view mobileUser,
                                               std::string_view mobilePassword, std::string_view account) {
    Fields f;
    f.I(10, 1).I(serverApi, 1).I(code, 2);
    Text(f, mobileUser);
    Text(f, mobilePassword);
    Text(f, account);
    return WithSub(f);
}

// Answer does not produce this message; a test sends or scripts it. On the wire the text comes
// before the account, the reverse of the parameters.
engine::Bytes AccountGameServer::RecheckAsk(std::string_view account, std::string_view text) {
    Fields f;
    f.I(11, 1);
    Text(f, text);
    Text(f, account);
    return WithSub(f);
}

engine::Bytes AccountGameServer::BindInfo(int32_t flag, std::string_view account, std::string_view nickname) {
    Fields f;
    f.I(14, 1).I(flag, 1);
    Text(f, account);
    Text(f, nickname);
    return WithSub(f);
}

engine::Bytes AccountGameServer::MailAnswer(std::string_view mail, std::string_view phone) {
    Fields f;
    f.I(19, 1);
    Text(f, mail);
    Text(f, phone);
    return WithSub(f);
}

}  // namespace testkit
