/*
 * Answers a client's login and quick reconnect out of one shared Impl, which the handlers given to
 * the GameServer hold by shared_ptr. Accepting a connection stores its seed under the connection
 * id, and the hello answer is judged against that seed. A passed hello then opens the other login
 * messages and the quick login. A role login arms the quick key that a later quick login must
 * present. One mutex guards what changes after construction, since handlers write it on the
 * server's thread while tests take copies from theirs.
 */
#include "testkit/net/LoginScenario.h"

#include <algorithm>
#include <cstring>

#include "engine/crypto/Crypto.h"
#include "net/PseudoRandom.h"

namespace testkit {

namespace {

// 224 travels in both directions, while 66 is only received here and 72 only sent.
constexpr uint8_t kLogin = 224, kQuickKey = 72, kQuickLogin = 66;

// Server to client, sub id 224.
enum ServerType : int32_t {
    kHello = 1,
    kExtra = 2,
    kRoleList = 3,
    kSummary = 4,
    kSuccess = 5,
    kSwitch = 6,
    kError = 7
};
// Client to server, sub id 224.
enum ClientType : int32_t {
    kAnswerHello = 1,
    kAccount = 2,
    kSummaryRequest = 3,
    kAddRole = 4,
    kRoleLogin = 5,
    kSkipLogin = 6,
    kLoginQuit = 7
};

constexpr int32_t kExpiredConnection = 24, kLoginFailed = 5, kWrongPassword = 1, kVersionMismatch = 9,
                  kRoleDataWrong = 28;

std::string Text(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// n bytes (none for n <= 0, unlike the reader's "0 takes the rest").
std::span<const uint8_t> Take(knet::PacketReader& r, int32_t n) {
    return n > 0 ? r.UnpackBinary(n) : std::span<const uint8_t>();
}

// Separate declarations fix the read order, which operands inside one + expression would not
// guarantee. One byte 1, one byte 2 and a two-byte 3 give "1.2.3".
std::string Version(knet::PacketReader& r) {
    const int32_t a = r.UnpackInt(1), b = r.UnpackInt(1), c = r.UnpackInt(2);
    return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c);
}

// The 16 bytes the client sends for a password with ver 1: the MD5 digest, each byte's halves swapped.
engine::Bytes Transformed(std::string_view password) {
    // For example, digest byte 0x3A becomes 0xA3: the left shift gives 0x3A0, the right shift
    // 0x03, and the cast keeps the low eight bits.
    const engine::crypto::Md5Digest d = engine::crypto::Md5(engine::AsBytes(password));
    engine::Bytes out;
    for (uint8_t b : d)
        out.push_back(static_cast<uint8_t>((b << 4) | (b >> 4)));
    return out;
}

// The constructor and OnAccount both hash through here, because the two digests compare equal only
// with the same salt placed first.
engine::crypto::Sha256Digest Salted(engine::ByteView salt, engine::ByteView secret) {
    engine::Bytes joined(salt.begin(), salt.end());
    joined.insert(joined.end(), secret.begin(), secret.end());
    return engine::crypto::Sha256(joined);
}

}  // namespace

// settings, salt and passwordHash are written only by the constructor and read without the lock;
// the members below the mutex need it. The mutex is not recursive, so code holding it must not
// call TokenIssued, SendError, SendRoleList or HelloPassed, which lock it themselves.
struct LoginScenario::Impl {
    Settings settings;
    engine::Bytes salt;
    engine::crypto::Sha256Digest passwordHash{};  // of salt + the 16 transformed bytes

    mutable std::mutex mutex;
    std::set<std::string> tokens;
    struct Peer {
        int32_t seed = 0;
        bool helloPassed = false;
    };
    std::map<uint64_t, Peer> peers;
    std::vector<Role> roles;
    // 0 means that no key is valid. The key belongs to the scenario and not to a Peer, so a key
    // issued on one connection can be presented on the next.
    int32_t currentKey = 0;
    std::vector<HelloAnswer> answers;
    std::vector<AccountLogin> accounts;
    std::vector<QuickMessage> quick;
    std::vector<int32_t> summaryRequests, roleLogins, errors;
    std::vector<std::string> created;

    // A tokenIssued callback replaces the token set altogether and runs without the mutex. Tokens
    // are not used up, so the same one can pass several hellos.
    bool TokenIssued(std::string_view token) {
        if (settings.tokenIssued) return settings.tokenIssued(token);
        std::lock_guard lock(mutex);
        return tokens.count(std::string(token)) > 0;
    }

    // The code is recorded before it is sent, so a test whose client has seen the error also finds
    // it in ErrorsSent.
    void SendError(GameServer::Connection& c, int32_t code) {
        {
            std::lock_guard lock(mutex);
            errors.push_back(code);
        }
        c.Send(PublicFrame(kLogin, Fields().I(kError, 1).I(code, 2)));
    }

    // After the sub id come the type, a one-byte count, four bytes per role and a two-byte zero:
    // two roles make 1 + 1 + 8 + 2 = 12 bytes. The lock is held to the end, so callers must have
    // released it.
    void SendRoleList(GameServer::Connection& c) {
        Fields f;
        std::lock_guard lock(mutex);
        f.I(kRoleList, 1).I(static_cast<int32_t>(roles.size()), 1);
        for (const Role& role : roles)
            f.I(role.id, 4);
        f.I(0, 2);
        c.Send(PublicFrame(kLogin, f));
    }

    void OnAccept(GameServer::Connection& c) {
        int32_t seed = 0;
        if (settings.seed) {
            seed = *settings.seed;
        } else {
            // All 32 bits are random, so the seed may be negative or zero.
            engine::Bytes random = engine::crypto::RandomBytes(4);
            std::memcpy(&seed, random.data(), 4);
        }
        {
            std::lock_guard lock(mutex);
            // Stored before the hello goes out, because OnAnswerHello looks the seed up by
            // connection id.
            peers[c.Id()] = Peer{seed, false};
        }
        c.Send(PublicFrame(kLogin, Fields().I(kHello, 1).I(seed, 4)));
    }

    // An unknown connection counts as not passed, and find avoids adding an entry for it.
    bool HelloPassed(uint64_t id) {
        std::lock_guard lock(mutex);
        auto it = peers.find(id);
        return it != peers.end() && it->second.helloPassed;
    }

    // Only the hello answer is handled before the hello has passed; another type gets error 24.
    // Close lets queued bytes leave first, so the client still receives that error.
    void OnLogin(GameServer::Connection& c, const GameServer::Packet& p) {
        knet::PacketReader r = p.AfterSub();
        const int32_t type = r.UnpackInt(1);
        if (type == kAnswerHello) {
            OnAnswerHello(c, r);
        } else if (!HelloPassed(c.Id())) {
            SendError(c, kExpiredConnection);
            c.Close();
        } else if (type == kAccount) {
            OnAccount(c, r);
        } else if (type == kSummaryRequest) {
            const int32_t id = r.UnpackInt(4);
            // The role is copied under the lock so that the reply, or SendError with its own lock,
            // comes after the release. The request is recorded even when the id is unknown.
            std::optional<Role> role;
            {
                std::lock_guard lock(mutex);
                summaryRequests.push_back(id);
                for (const Role& each : roles)
                    if (each.id == id) role = each;
            }
            if (!role) return SendError(c, kRoleDataWrong);
            c.Send(PublicFrame(kLogin, Fields()
                                           .I(kSummary, 1)
                                           .I(role->id, 4)
                                           .I(static_cast<int32_t>(role->summary.size()), 2)
                                           .Raw(engine::AsBytes(role->summary))));
        } else if (type == kAddRole) {
            const std::string name = Text(Take(r, r.UnpackInt(2)));
            {
                std::lock_guard lock(mutex);
                created.push_back(name);
                // The new id is one above the highest, counting from at least 100: no roles give
                // 101, ids 5 and 200 give 201.
                int32_t id = 100;
                for (const Role& each : roles)
                    id = std::max(id, each.id);
                roles.push_back({id + 1, "{\"name\":\"" + name + "\"}"});
            }
            SendRoleList(c);
        } else if (type == kRoleLogin) {
            const int32_t id = r.UnpackInt(4);
            bool known = false;
            {
                std::lock_guard lock(mutex);
                roleLogins.push_back(id);
                for (const Role& each : roles)
                    known = known || each.id == id;
                // Armed before the success message is queued, so the key is valid by the time the
                // client learns it. An unknown role leaves the earlier key as it was.
                if (known) currentKey = settings.quickKey;
            }
            if (!known) return SendError(c, kRoleDataWrong);
            c.Send(PublicFrame(kLogin, Fields().I(kSuccess, 1).I(id, 4)));
            c.Send(
                PublicFrame(kQuickKey, Fields().I(1, 1).I(settings.quickKey, 4).I(settings.quickKeyType, 1)));
        }
        // kSkipLogin and kLoginQuit are kept in the server's packet records only.
    }

    // Uses two lock scopes because TokenIssued may lock the mutex in between. Each answer is
    // judged afresh against the same stored seed, so a wrong answer after a good one withdraws
    // helloPassed.
    void OnAnswerHello(GameServer::Connection& c, knet::PacketReader& r) {
        const int32_t answer = r.UnpackInt(4);
        const std::string token = Text(Take(r, r.UnpackInt(1)));
        HelloAnswer record{c.Id(), 0, answer, false};
        {
            std::lock_guard lock(mutex);
            record.seed = peers[c.Id()].seed;
        }
        // The token is looked up only when the number is right, so a tokenIssued callback does not
        // see tokens that came with a wrong answer.
        record.accepted = answer == KVPublic::PseudoRandom::HelloAnswer(record.seed) && TokenIssued(token);
        {
            std::lock_guard lock(mutex);
            answers.push_back(record);
            peers[c.Id()].helloPassed = record.accepted;
        }
        if (!record.accepted) {
            SendError(c, kExpiredConnection);
            c.Close();
            return;
        }
        // extraTrailing must not be negative, since the cast would turn it into a huge size. A
        // value of 3 sends the length 3 and then "xxx".
        const engine::Bytes trailing(static_cast<size_t>(settings.extraTrailing), 'x');
        c.Send(PublicFrame(kLogin, Fields().I(kExtra, 1).I(0, 4).I(settings.extraTrailing, 2).Raw(trailing)));
    }

    // Reads the fields strictly in wire order, records the login, then judges it; the first
    // failing check picks the one error sent.
    void OnAccount(GameServer::Connection& c, knet::PacketReader& r) {
        AccountLogin a;
        a.connection = c.Id();
        a.account = Text(r.UnpackBinary(53));
        // Cuts at the first NUL: "alice" in its 53 bytes loses the 48 after it.
        a.account.erase(std::find(a.account.begin(), a.account.end(), '\0'), a.account.end());
        std::span<const uint8_t> field = r.UnpackBinary(22);
        a.passwordField.assign(field.begin(), field.end());
        a.ver = r.UnpackInt(1);
        a.scriptVersion = Version(r);
        a.patchVersion = Version(r);
        a.appVersion = Version(r);
        const int32_t b0 = r.UnpackInt(1), b1 = r.UnpackInt(1), b2 = r.UnpackInt(1), b3 = r.UnpackInt(1);
        a.address = std::to_string(b0) + "." + std::to_string(b1) + "." + std::to_string(b2) + "." +
                    std::to_string(b3);
        a.platform = r.UnpackInt(1);
        a.identifier = Text(Take(r, r.UnpackInt(1)));
        a.result = Text(Take(r, r.UnpackInt(2)));
        // The field is 16 transformed bytes and 6 zero bytes. The size check keeps the 16-byte
        // view inside a field that came out short, and a nonzero byte in the tail fails the match.
        if (a.passwordField.size() == 22) {
            const engine::ByteView sent(a.passwordField.data(), 16);
            a.passwordMatched = Salted(salt, sent) == passwordHash &&
                                std::all_of(a.passwordField.begin() + 16, a.passwordField.end(),
                                            [](uint8_t b) { return b == 0; });
        }
        {
            std::lock_guard lock(mutex);
            // Recorded before the checks, so refused logins appear in Accounts too.
            accounts.push_back(a);
        }
        const Settings& s = settings;
        // When another ver is allowed, the account and password comparisons below are skipped,
        // though passwordMatched is still recorded.
        if (a.ver != 1 && !s.allowPlainPassword) return SendError(c, kLoginFailed);
        if (a.ver == 1 && (!a.passwordMatched || a.account != s.account)) return SendError(c, kWrongPassword);
        auto differs = [](const std::string& want, const std::string& got) {
            return !want.empty() && want != got;
        };
        // Versions are compared as text, so a wanted version must be written as Version builds it:
        // "1.02.3" would not equal "1.2.3".
        if (differs(s.scriptVersion, a.scriptVersion) || differs(s.patchVersion, a.patchVersion) ||
            differs(s.appVersion, a.appVersion))
            return SendError(c, kVersionMismatch);
        // 0 counts as an error code here, and an error wins over switchTo when both are set.
        if (s.errorAfterAccount >= 0) return SendError(c, s.errorAfterAccount);
        if (s.switchTo) {
            const Switch& w = *s.switchTo;
            c.Send(PublicFrame(kLogin, Fields()
                                           .I(kSwitch, 1)
                                           .I(w.index, 4)
                                           .S(w.key, 20)
                                           .I(static_cast<int32_t>(w.server.size()), 1)
                                           .Raw(engine::AsBytes(w.server))
                                           .I(w.port, 4)
                                           .I(0, 4)));
            return;
        }
        SendRoleList(c);
    }

    void OnQuick(GameServer::Connection& c, const GameServer::Packet& p) {
        knet::PacketReader r = p.AfterSub();
        // Braces evaluate their initializers from left to right, so the type is read before the
        // key.
        QuickMessage m{c.Id(), r.UnpackInt(1), r.UnpackInt(4), 0};
        if (m.type == 2) m.playerId = r.UnpackInt(4);
        int32_t key = 0;
        {
            std::lock_guard lock(mutex);
            quick.push_back(m);
            key = currentKey;
        }
        // Type 1 ends here, recorded without an answer and without the hello check.
        if (m.type != 2) return;
        if (!HelloPassed(c.Id())) {
            SendError(c, kExpiredConnection);
            c.Close();
            return;
        }
        int32_t answer = 3;  // refused
        // The test for 0 keeps a client that sends 0 from matching the "no key" state. With key
        // 1234 under Quick::Accept, the first login gets 2; a repeat finds currentKey 0 and gets
        // 3.
        if (m.key != 0 && m.key == key)
            answer = settings.quick == Quick::Accept ? 2 : settings.quick == Quick::Refuse ? 3 : 4;
        Fields f;
        f.I(answer, 1);
        if (answer == 2) {
            f.I(settings.logoutType, 1);
            std::lock_guard lock(mutex);
            // Only an accepted login spends the key; after answers 3 and 4 it stays valid until a
            // role login sets it again.
            currentKey = 0;
        }
        c.Send(PublicFrame(kQuickKey, f));
    }
};

LoginScenario::LoginScenario(GameServer& server, Settings settings)
    : m_server(server), m_impl(std::make_shared<Impl>()) {
    m_impl->settings = std::move(settings);
    // A working copy, since kAddRole appends to it while settings stays unchanged.
    m_impl->roles = m_impl->settings.roles;
    m_impl->salt = engine::crypto::RandomBytes(16);
    const engine::Bytes sent = Transformed(m_impl->settings.password);
    m_impl->passwordHash = Salted(m_impl->salt, sent);
    m_impl->settings.password.assign(m_impl->settings.password.size(), '\0');  // not kept in clear
    m_impl->settings.password.clear();
}

LoginScenario::~LoginScenario() = default;

// Connections accepted before this call have no seed stored, so install before clients connect.
void LoginScenario::Install() {
    std::shared_ptr<Impl> impl = m_impl;
    m_server.OnAccept([impl](GameServer::Connection& c) { impl->OnAccept(c); });
    m_server.OnPublic(
        kLogin, [impl](GameServer::Connection& c, const GameServer::Packet& p) { impl->OnLogin(c, p); });
    m_server.OnPublic(
        kQuickLogin, [impl](GameServer::Connection& c, const GameServer::Packet& p) { impl->OnQuick(c, p); });
}

void LoginScenario::AcceptToken(std::string token) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->tokens.insert(std::move(token));
}

namespace {
// The returned copy is complete before the lock is released, so callers can walk it while handlers
// keep appending.
template <class T>
std::vector<T> Copy(std::mutex& mutex, const std::vector<T>& records) {
    std::lock_guard lock(mutex);
    return records;
}
}  // namespace

std::vector<LoginScenario::HelloAnswer> LoginScenario::HelloAnswers() const {
    return Copy(m_impl->mutex, m_impl->answers);
}
std::vector<LoginScenario::AccountLogin> LoginScenario::Accounts() const {
    return Copy(m_impl->mutex, m_impl->accounts);
}
std::vector<LoginScenario::QuickMessage> LoginScenario::QuickMessages() const {
    return Copy(m_impl->mutex, m_impl->quick);
}
std::vector<int32_t> LoginScenario::SummaryRequests() const {
    return Copy(m_impl->mutex, m_impl->summaryRequests);
}
std::vector<int32_t> LoginScenario::RoleLogins() const {
    return Copy(m_impl->mutex, m_impl->roleLogins);
}
std::vector<std::string> LoginScenario::CreatedRoles() const {
    return Copy(m_impl->mutex, m_impl->created);
}
std::vector<int32_t> LoginScenario::ErrorsSent() const {
    return Copy(m_impl->mutex, m_impl->errors);
}

}  // namespace testkit
