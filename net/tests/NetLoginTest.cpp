// The game server's login as the client speaks it: every client message on the wire, every server message
// to its callback and log line, the account message with its refusals, the password transformation, the
// device address, the gateway hop with its preamble, and no secret in any log line.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/Errors.h"
#include "net/IPHelper.h"
#include "net/tests/LoginFixture.h"

namespace {

using nettest::Hex;
using nettest::Interface;
using nettest::NetLogin;

// A loopback listener that keeps every byte each connection sends (the gateway's side of the hop).
class RawRecorder {
public:
    // Listens on loopback at a port the kernel picks. Failure at any step throws, so a constructed
    // recorder is already accepting and its port is valid.
    RawRecorder() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Value-initialised, so sin_port stays 0 and bind chooses a free port; getsockname below
        // then reads back which one.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_fd, 16) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("cannot listen on loopback");
        port = ntohs(a.sin_port);
        // Started last, once the listener is ready, because Serve polls m_fd from its first step.
        m_thread = std::thread([this] { Serve(); });
    }
    // Stops and joins the thread before closing the listener, so Serve never polls a closed
    // descriptor. The join can wait for one poll timeout, about 20 ms.
    ~RawRecorder() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    // Returns a copy taken under the lock, so the caller can read it while the thread goes on
    // recording. Entries stand in the order of acceptance, and a connection that has sent nothing
    // yet has an empty entry.
    std::vector<engine::Bytes> Connections() const {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    int port = 0;

private:
    // Runs on the recorder's thread. Slot 0 of fds is the listener and slot i is the connection
    // recorded in m_bytes[i - 1]; slots are only ever added, which keeps that mapping true.
    void Serve() {
        std::vector<pollfd> fds{{m_fd, POLLIN, 0}};
        while (!m_stop) {
            // The timeout bounds how long a set m_stop goes unnoticed when no traffic arrives.
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            // Counts down, so the listener comes last and a connection accepted in this round is
            // first read in the next one.
            for (size_t i = fds.size(); i-- > 0;) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                if (i == 0) {
                    int c = ::accept(m_fd, nullptr, nullptr);
                    if (c < 0) continue;
                    // The new slot and the new record are added together; one without the other
                    // would shift the bytes of later connections. Only m_bytes needs the lock,
                    // since fds belongs to this thread alone.
                    fds.push_back({c, POLLIN, 0});
                    std::lock_guard lock(m_mutex);
                    m_bytes.emplace_back();
                    continue;
                }
                uint8_t buf[256];
                const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                // Zero is the peer's orderly close and a negative value an error; both end the
                // reading of this connection, while its recorded bytes stay.
                if (n <= 0) {
                    fds[i].events = 0;  // closed: keep its slot so the indexes match the records
                    continue;
                }
                std::lock_guard lock(m_mutex);
                m_bytes[i - 1].insert(m_bytes[i - 1].end(), buf, buf + n);
            }
        }
        // Begins at 1 because the destructor closes the listener in slot 0.
        for (size_t i = 1; i < fds.size(); ++i)
            ::close(fds[i].fd);
    }

    int m_fd = -1;
    // Written by the test's thread and read by Serve, hence atomic.
    std::atomic<bool> m_stop{false};
    // Guards m_bytes; mutable so that the const Connections() can lock it.
    mutable std::mutex m_mutex;
    std::vector<engine::Bytes> m_bytes;
    std::thread m_thread;
};

// Joins copies with nothing between them, so text for Hex brings its own space: Repeat("61 ", 53)
// gives 53 bytes of 'a'. Zero or fewer times gives an empty string.
std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Adds a written record of the login callbacks to the login fixture. Each call becomes one line of
// text in heard, so a single comparison checks which callbacks ran, their order and their
// arguments.
class LoginProtocol : public nettest::LoginFixture {
protected:
    // Every callback records what reaches it.
    void RecordLoginCallbacks() {
        // Copied into each callback below. The callbacks are static members of NetLogin and the
        // copy holds this fixture's address, so none may run after the fixture is gone.
        auto note = [this](std::string s) { heard.push_back(std::move(s)); };
        // An empty list gives just "roles", which still shows that the callback ran.
        NetLogin::OnGetBriefListCallback = [note](const std::vector<int32_t>& roles) {
            std::string s = "roles";
            for (int32_t id : roles)
                s += " " + std::to_string(id);
            note(s);
        };
        NetLogin::OnBriefInfoCallback = [note](int32_t id, const std::string& info) {
            note("summary " + std::to_string(id) + " " + info);
        };
        NetLogin::OnLoginSucceedCallback = [note](int32_t v) { note("succeeded " + std::to_string(v)); };
        NetLogin::OnLoginFailCallback = [note](int32_t v) { note("failed " + std::to_string(v)); };
        NetLogin::OnConnectedGameServerHandler = [note] { note("connected"); };
        // The arguments do not come in wire order: the switch message carries 5, the key, S2 and
        // then 7101, and is heard as "switch S2 7101 5 KEY...".
        NetLogin::OnLoginSkipCallback = [note](const std::string& s, int32_t b, int32_t a,
                                               const std::string& k) {
            note("switch " + s + " " + std::to_string(b) + " " + std::to_string(a) + " " + k);
        };
        NetLogin::OnQuickLoginSucceedCallback = [note](int32_t v) {
            note("quick accepted " + std::to_string(v));
        };
        NetLogin::OnQuickLoginFailCallback = [note] { note("quick refused"); };
        NetLogin::OnWithoutQuickLoginCallback = [note] { note("quick not needed"); };
    }
    std::vector<std::string> heard;
};

// The whole message for alice, abc, version 1. The leading 0x74 is 116, the bytes after the
// four-byte length, 120 in all. The account fills 53 bytes from byte 10, the password field 22
// from byte 63, the version is byte 85 and the IPv4 address starts at byte 98. The pieces join
// without a space, so Hex must read digits in pairs.
const char* const kAccountFrame =
    "74 00 00 00 D1 00 00 00 E0 02 61 6C 69 63 65 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 09"
    "10 05 89 C3 2D F4 0B 6D 69 F3 D7 82 1E F7 27 00 00 00 00 00 00 01 01 00 00 00 00 00 11 00 01 02"
    "00 00 C0 A8 01 07 02 0C 41 31 42 32 43 33 44 34 45 35 46 36 02 00 7B 7D";

// Calls each sender once on a live connection and compares the whole frame. Integers travel low
// byte first, so 101 is 65 00 00 00. The new role's name has a two-byte length that counts UTF-8
// bytes, 6 for two characters, while the switch key's 20 characters go without a length.
TEST_F(LoginProtocol, EveryClientMessageLeavesAsItsFrame) {
    ConnectDirect();
    struct Case {
        const char* name;
        std::function<void(NetLogin&)> send;
        std::string frame;
    };
    const Case kCases[] = {
        {"hello answer",
         [this](NetLogin& l) {
             // The token is read from pub when the answer is built, so it is set first. It travels
             // behind a one-byte length: "tok" is 03 74 6F 6B and the empty token a single 00.
             pub.token = "tok";
             l.C2SAnswerHello(0x12345678);
         },
         "0E 00 00 00 D1 00 00 00 E0 01 6C 52 DF AF 03 74 6F 6B"},
        {"hello answer, empty token",
         [this](NetLogin& l) {
             pub.token = "";
             l.C2SAnswerHello(0);
         },
         "0B 00 00 00 D1 00 00 00 E0 01 0B 64 2C 56 00"},
        {"account", [](NetLogin& l) { l.C2SLoginAccount("alice", "abc", 1); }, kAccountFrame},
        {"summary request", [](NetLogin& l) { l.C2SRequestPlayerInfo(101); },
         "0A 00 00 00 D1 00 00 00 E0 03 65 00 00 00"},
        {"new role", [](NetLogin& l) { l.C2SAccountAdd("小明"); },
         "0E 00 00 00 D1 00 00 00 E0 04 06 00 E5 B0 8F E6 98 8E"},
        {"role login", [](NetLogin& l) { l.C2SAccountLogin(101); },
         "0A 00 00 00 D1 00 00 00 E0 05 65 00 00 00"},
        {"switch login", [](NetLogin& l) { l.C2SSkipLogin(5, "KEY0123456789ABCDEF0"); },
         "1E 00 00 00 D1 00 00 00 E0 06 05 00 00 00 4B 45 59 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 "
         "30"},
        {"login quit", [](NetLogin& l) { l.C2SLoginQuit(); }, "06 00 00 00 D1 00 00 00 E0 07"},
        {"quit game without a key", [](NetLogin& l) { l.C2SQuitGame(); },
         "0A 00 00 00 D1 00 00 00 42 01 00 00 00 00"},
        {"quick login",
         [](NetLogin& l) {
             // QuickKey is static and outlasts this case, so the case stands last, after the quit
             // message that is expected to go without a key. 1234 is D2 04 00 00 on the wire,
             // ahead of the 77 passed in.
             NetLogin::QuickKey = 1234;
             l.C2SLoginQuick(77);
         },
         "0E 00 00 00 D1 00 00 00 42 02 D2 04 00 00 4D 00 00 00"},
    };
    // Rises by one per case, as each sender is expected to add one frame; the newest frame is then
    // the one to compare.
    size_t count = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        c.send(Login());
        ASSERT_TRUE(StepUntilSent(++count));
        EXPECT_EQ(Sent().back(), Hex(c.frame));
    }
}

// Checks single stretches of the account message instead of whole frames. Each expected run goes
// one byte past its field, so a field that is too long or too short shows in its neighbour.
TEST_F(LoginProtocol, TheAccountMessageCarriesThePasswordFieldTheAddressAndTheCutAccount) {
    ConnectDirect();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string acc, pass;
        int32_t ver;
        // The length prefix counts too: the account begins at 10, the password at 10 + 53 = 63 and
        // the address at 98.
        size_t offset;  // from the frame's start
        std::string bytes;
    };
    const Case kCases[] = {
        {"ver 2: the password's bytes unchanged", [] {}, "alice", "abc", 2, 63,
         "61 62 63 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02"},
        {"ver 2: a long password cut at 22 bytes", [] {}, "alice", "0123456789abcdefghijklmnop", 2, 63,
         "30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66 67 68 69 6A 6B 6C 02"},
        {"ver 1: the empty password", [] {}, "alice", "", 1, 63,
         "4d d1 c8 9d f8 00 2b 40 9e 08 90 89 ce 8f 24 e7 00 00 00 00 00 00 01"},
        {"no qualifying IPv4 address: 0.0.0.0",
         [] {
             // Still in force for the next case, which is unharmed: its compared bytes are 10 to
             // 63, well before the address.
             engine::net::OverrideInterfaces(std::vector{Interface("lo", {"127.0.0.1", "::1"})});
         },
         "alice", "abc", 1, 98, "00 00 00 00 02"},
        {"an account longer than its field is cut", [] {}, std::string(60, 'a'), "abc", 1, 10,
         Repeat("61 ", 53) + "09"},
    };
    size_t count = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        Login().C2SLoginAccount(c.acc, c.pass, c.ver);
        ASSERT_TRUE(StepUntilSent(++count));
        const engine::Bytes frame = Sent().back();
        const engine::Bytes want = Hex(c.bytes);
        // Stops the test on a short frame, since the iterators below would otherwise run past its
        // end.
        ASSERT_GE(frame.size(), c.offset + want.size());
        EXPECT_EQ(engine::Bytes(frame.begin() + c.offset, frame.begin() + c.offset + want.size()), want);
    }
    EXPECT_EQ(Login().Account, std::string(60, 'a'));  // stored whole for the resend
}

TEST_F(LoginProtocol, AnAccountMessageThatCannotBeBuiltIsRefusedWholeAndTheNextOneIsSound) {
    ConnectDirect();
    struct Case {
        const char* name;
        // A pointer to member lets one loop spoil a different field of pub in each case.
        std::string nettest::LoginPub::*field;
        std::string value;
    };
    const Case kCases[] = {
        {"two parts", &nettest::LoginPub::script, "1.0"},
        {"not decimal", &nettest::LoginPub::patch, "0.0.x"},
        {"a part wider than its byte", &nettest::LoginPub::app, "256.0.0"},
        {"c wider than its two bytes", &nettest::LoginPub::patch, "0.0.65536"},
        {"negative", &nettest::LoginPub::script, "1.-1.0"},
        {"empty", &nettest::LoginPub::app, ""},
        {"an identifier longer than 255 bytes", &nettest::LoginPub::uid, std::string(256, 'u')},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Only one field is bad at a time and it is restored afterwards, so each refusal is due to
        // that field and the last login finds pub as it was.
        std::string saved = pub.*c.field;
        pub.*c.field = c.value;
        EXPECT_THROW(Login().C2SLoginAccount("alice", "abc", 1), engine::ArgumentError);
        pub.*c.field = saved;
    }
    EXPECT_EQ(Login().Account, "alice");  // stored before the refusal, as every login is
    Login().C2SLoginAccount("alice", "abc", 1);
    ASSERT_TRUE(StepUntilSent(1));
    // Gives a stray frame from a refused attempt time to arrive before the count is checked.
    Frames(4);
    ASSERT_EQ(Sent().size(), 1u) << "a refused message left nothing behind";
    EXPECT_EQ(Sent()[0], Hex(kAccountFrame));
    EXPECT_EQ(Login().Account, "alice");
}

// Sends each server frame over one connection and checks the callbacks and the log line it causes.
// The order of the cases matters: the quick key message stores 1234 in the static QuickKey, and
// the later cases leave it at 0.
TEST_F(LoginProtocol, ServerMessagesReachTheirCallbacksAndLogLines) {
    RecordLoginCallbacks();
    ConnectDirect();
    struct Case {
        const char* name;
        std::string frame;
        std::vector<std::string> heard;
        std::string logged;  // "" for none expected
    };
    const Case kCases[] = {
        {"extra with 3 trailing bytes",
         "0F 00 00 00 D1 00 00 00 E0 02 00 00 00 00 03 00 78 79 7A",
         {"connected"},
         ""},
        {"role list of three",
         "15 00 00 00 D1 00 00 00 E0 03 03 65 00 00 00 66 00 00 00 67 00 00 00 00 00",
         {"roles 101 102 103"},
         "<color=white>player id: 103</color>"},
        {"role list of none", "09 00 00 00 D1 00 00 00 E0 03 00 00 00", {"roles"}, "得到一份角色列表"},
        {"summary",
         "14 00 00 00 D1 00 00 00 E0 04 65 00 00 00 08 00 7B 22 6C 76 22 3A 37 7D",
         {"summary 101 {\"lv\":7}"},
         "<color=yellow>player id: 101, info: {\"lv\":7}</color>"},
        {"success",
         "0A 00 00 00 D1 00 00 00 E0 05 65 00 00 00",
         {"succeeded 101"},
         "<color=cyan>登陆成功</color>"},
        {"switch",
         "29 00 00 00 D1 00 00 00 E0 06 05 00 00 00 4B 45 59 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 "
         "30"
         " 02 53 32 BD 1B 00 00 00 00 00 00",
         {"switch S2 7101 5 KEY0123456789ABCDEF0"},
         "<color=cyan>登录切服</color>"},
        {"error 41",
         "08 00 00 00 D1 00 00 00 E0 07 29 00",
         {"failed 41"},
         "<color=cyan>登陆错误：41</color>"},
        {"error 0: no prompt, the callback still",
         "08 00 00 00 D1 00 00 00 E0 07 00 00",
         {"failed 0"},
         "<color=cyan>登陆错误：0</color>"},
        {"an unknown type", "06 00 00 00 D1 00 00 00 E0 09", {}, ""},
        {"quick key",
         "0B 00 00 00 D1 00 00 00 48 01 D2 04 00 00 02",
         {},
         "<color=yellow>quick key: ****, type: 2</color>"},
        {"quick reconnect accepted",
         "07 00 00 00 D1 00 00 00 48 02 03",
         {"quick accepted 3"},
         "<color=yellow>logout type: 3</color>"},
        {"quick reconnect refused",
         "06 00 00 00 D1 00 00 00 48 03",
         {"quick refused"},
         "<color=yellow>瞬连失败</color>"},
        {"no quick reconnect needed",
         "06 00 00 00 D1 00 00 00 48 04",
         {"quick not needed"},
         "<color=yellow>无需瞬连</color>"},
        {"an unknown quick type", "06 00 00 00 D1 00 00 00 48 09", {}, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Both records are emptied before sending, so what is found afterwards comes from this
        // case's frame alone.
        heard.clear();
        log.Clear();
        server.SendToAll(Hex(c.frame));
        // With no callback to wait for, the general receive line in the log marks the arrival. The
        // result of this wait is not checked, so a missing line only costs the two seconds.
        if (c.heard.empty())
            StepUntil([&] { return log.Contains("GS2C："); }, 2);
        else
            ASSERT_TRUE(StepUntil([&] { return heard.size() >= c.heard.size(); }));
        // The wait above ends at the expected number of callbacks; two more frames let a surplus
        // one appear and fail the comparison.
        Frames(2);
        EXPECT_EQ(heard, c.heard);
        if (!std::string(c.logged).empty()) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        // The key has to be stored in full yet stay out of the log, where asterisks stand in its
        // place.
        if (std::string(c.name) == "quick key") {
            EXPECT_EQ(NetLogin::QuickKey, 1234);
            ExpectNoLineHolds({"1234"});
        }
    }
    EXPECT_EQ(NetLogin::QuickKey, 0) << "an accepted quick reconnect uses the key up";
    // The role list of three asked for each summary in list order, after its callback.
    std::vector<engine::Bytes> requests;
    for (const engine::Bytes& f : Sent())
        requests.push_back(f);
    // One request for each of the three roles, so the empty list and the other messages sent
    // nothing back.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], Hex("0A 00 00 00 D1 00 00 00 E0 03 65 00 00 00"));
    EXPECT_EQ(requests[2], Hex("0A 00 00 00 D1 00 00 00 E0 03 67 00 00 00"));
}

// The hello carries 78 56 34 12, which is 0x12345678 low byte first, so its answer equals the one
// C2SAnswerHello gives for that number when called directly.
TEST_F(LoginProtocol, AHelloIsAnsweredAtOnceAndQuickLoginResendsTheStoredAccountOnEveryConnection) {
    ConnectDirect();
    server.SendToAll(Hex("0A 00 00 00 D1 00 00 00 E0 01 78 56 34 12"));
    ASSERT_TRUE(StepUntilSent(1));
    EXPECT_EQ(Sent()[0], Hex("0E 00 00 00 D1 00 00 00 E0 01 6C 52 DF AF 03 74 6F 6B"));

    // Quick login on before any account login: the answer alone.
    Login().SetQuickLogin(true);
    server.SendToAll(Hex("0A 00 00 00 D1 00 00 00 E0 01 00 00 00 00"));
    ASSERT_TRUE(StepUntilSent(2));
    // Time for an unwanted account message to show up; with no account stored there is nothing to
    // resend.
    Frames(4);
    EXPECT_EQ(Sent().size(), 2u);

    // The fourth argument is part of what must be stored, because the resent frames are compared
    // whole with this one.
    Login().C2SLoginAccount("alice", "abc", 1, "{\"r\":1}");
    ASSERT_TRUE(StepUntilSent(3));
    const engine::Bytes first = Sent()[2];
    // Two rounds, to show that the resend happens on each new connection and is not used up by the
    // first.
    for (int connection = 0; connection < 2; ++connection) {
        SCOPED_TRACE(connection);
        manager->Init();  // a new set-up and connection, as after a drop
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&pub);
        ConnectDirect();
        // Indexes are taken from here on, whatever the earlier connections have sent. The answer
        // must come first and the stored account right after it.
        const size_t before = server.Received().size();
        server.SendToAll(Hex("0A 00 00 00 D1 00 00 00 E0 01 01 00 00 00"));
        ASSERT_TRUE(StepUntilSent(before + 2));
        EXPECT_EQ(Sent()[before], Hex("0E 00 00 00 D1 00 00 00 E0 01 82 63 E1 DA 03 74 6F 6B"));
        EXPECT_EQ(Sent()[before + 1], first);
    }
}

// With the net instance removed, each sender must throw InvalidOperation with the same text. The
// try block replaces EXPECT_THROW because the message is checked as well.
TEST_F(LoginProtocol, SendersWithoutAConnectionFailAndSendNothing) {
    KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(nullptr);
    const std::function<void(NetLogin&)> kSenders[] = {
        [](NetLogin& l) { l.C2SAnswerHello(1); },
        [](NetLogin& l) { l.C2SLoginAccount("alice", "abc", 1); },
        [](NetLogin& l) { l.C2SRequestPlayerInfo(1); },
        [](NetLogin& l) { l.C2SAccountAdd("x"); },
        [](NetLogin& l) { l.C2SAccountLogin(1); },
        [](NetLogin& l) { l.C2SSkipLogin(1, "k"); },
        [](NetLogin& l) { l.C2SLoginQuit(); },
        [](NetLogin& l) { l.C2SQuitGame(); },
        [](NetLogin& l) {
            // Needs a key other than 0: without one C2SLoginQuick returns silently, as the end of
            // this test shows, and would never reach the connection check.
            NetLogin::QuickKey = 5;
            l.C2SLoginQuick(1);
        },
        [](NetLogin& l) { l.Connect("127.0.0.1", 1, "", 0); },
        [](NetLogin& l) { l.DelayConnect("", 0, "1.2.3.4", 8000); },
    };
    for (const auto& send : kSenders) {
        try {
            send(Login());
            ADD_FAILURE() << "no error";
        } catch (const engine::InvalidOperation& e) {
            EXPECT_STREQ(e.what(), "no game connection");
        }
    }
    // Clears the static key set above, both for the silent case below and for later tests.
    NetLogin::QuickKey = 0;
    Login().C2SLoginQuick(1);  // no key: nothing, silently, even without a connection
}

// The halves are those of each byte, not of the digest: the two hex digits change places while the
// bytes keep their order. For "abc" the digest starts 90 01 50 98 and the field 09 10 05 89. Six
// zero bytes then fill the 16 up to 22.
TEST_F(LoginProtocol, ThePasswordTransformationSwapsTheDigestsHalvesAndPadsToTwentyTwoBytes) {
    struct Case {
        const char* password;
        const char* md5;
        const char* field;
    };
    const Case kCases[] = {
        {"abc", "900150983cd24fb0d6963f7d28e17f72",
         "09 10 05 89 c3 2d f4 0b 6d 69 f3 d7 82 1e f7 27 00 00 00 00 00 00"},
        {"", "d41d8cd98f00b204e9800998ecf8427e",
         "4d d1 c8 9d f8 00 2b 40 9e 08 90 89 ce 8f 24 e7 00 00 00 00 00 00"},
        {"secret", "5eb65d433a752f20d1da4eb86c784c8a",
         "e5 eb 22 49 ce 0d 0e 0f e8 ba 67 09 2d 6a ee 96 00 00 00 00 00 00"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(NetLogin::GetMD5Hash(engine::AsBytes(c.password)), c.md5);
        EXPECT_EQ(NetLogin::CompressMD5Pwd(engine::AsBytes(c.password)), Hex(c.field));
    }
}

TEST_F(LoginProtocol, TheDeviceAddressIsTheLastQualifyingOneOfAllInterfaces) {
    using engine::net::NetworkInterface;
    using KVPublic::IPHelper;
    struct Case {
        const char* name;
        std::vector<NetworkInterface> interfaces;
        std::string ipv4, ipv6;
    };
    const Case kCases[] = {
        {"two interfaces",
         {Interface("eth0", {"10.0.0.5"}), Interface("eth1", {"192.168.1.7"})},
         "192.168.1.7",
         ""},
        {"loopback skipped, order within an interface",
         {Interface("lo", {"127.0.0.1", "::1"}), Interface("eth0", {"10.0.0.9", "fe80::2", "10.0.0.5"})},
         "10.0.0.5",
         "fe80::2"},
        {"none", {Interface("lo", {"127.0.0.1"})}, "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        engine::net::OverrideInterfaces(c.interfaces);
        EXPECT_EQ(IPHelper::GetIPAddress(IPHelper::ADDRESSFAM::IPv4), c.ipv4);
        // Set before the IPv6 question so that the result does not depend on the machine running
        // the test.
        engine::net::OverrideSupportsIPv6(true);
        EXPECT_EQ(IPHelper::GetIPAddress(IPHelper::ADDRESSFAM::IPv6), c.ipv6);
    }
    engine::net::OverrideSupportsIPv6(false);
    // Without IPv6 support the result is nullopt, whereas support with no matching address gives
    // an empty string, as in the first case above.
    EXPECT_EQ(IPHelper::GetIPAddress(IPHelper::ADDRESSFAM::IPv6), std::nullopt);
    engine::net::OverrideSupportsIPv6(std::nullopt);
}

// The preamble is the goal's four address bytes and then the port, low byte first: 8000 is 0x1F40,
// sent as 40 1F 00 00. The recorder numbers connections as accepted, so the three hops and the one
// without a goal are entries 0 to 3.
TEST_F(LoginProtocol, TheHopSendsThePreambleOneSecondLaterOnlyOnTheConnectionItWasStartedFor) {
    RawRecorder gateway;
    Login().Connect("127.0.0.1", gateway.port, "1.2.3.4", 8000);
    EXPECT_TRUE(log.Contains("连接中"));
    // Also makes the indexing below valid, since the entry exists only once the connection is
    // accepted.
    ASSERT_TRUE(StepUntil([&] { return gateway.Connections().size() == 1; }));
    Frames(16);  // a quarter of a second
    EXPECT_TRUE(gateway.Connections()[0].empty()) << "the preamble waits its second";
    ASSERT_TRUE(StepUntil([&] { return !gateway.Connections()[0].empty(); }));
    EXPECT_EQ(gateway.Connections()[0], Hex("01 02 03 04 40 1F 00 00"));

    // A new set-up and Connect within the second: the first hop's timer sends nothing anywhere.
    manager->Init();
    Login().Connect("127.0.0.1", gateway.port, "10.9.8.7", 7000);
    // A quarter of a second, so the second hop is dropped while its timer still has most of its
    // second to run.
    Frames(16);
    manager->Init();
    Login().Connect("127.0.0.1", gateway.port, "127.0.0.1", 7101);
    ASSERT_TRUE(
        StepUntil([&] { return gateway.Connections().size() == 3 && !gateway.Connections()[2].empty(); }));
    // 80 steps of 1/64 are 1.25 seconds, enough for a leftover timer to fire and be noticed.
    Frames(80);  // past the first timer's second
    const std::vector<engine::Bytes> all = gateway.Connections();
    EXPECT_EQ(all[1], engine::Bytes{}) << "the abandoned connection got no preamble";
    EXPECT_EQ(all[2], Hex("7F 00 00 01 BD 1B 00 00"));

    // An empty goal: the connection, no preamble.
    manager->Init();
    Login().Connect("127.0.0.1", gateway.port, "", 0);
    ASSERT_TRUE(StepUntil([&] { return gateway.Connections().size() == 4; }));
    // One and a half seconds, longer than a preamble would wait.
    Frames(96);
    EXPECT_TRUE(gateway.Connections()[3].empty());
}

// The connection itself opens while the clock stands still; only the timer for the preamble is
// held back.
TEST_F(LoginProtocol, TheHopWaitsOnScaledTimeSoAStoppedClockHoldsThePreamble) {
    RawRecorder gateway;
    player->TimeScale(0);
    Login().Connect("127.0.0.1", gateway.port, "1.2.3.4", 8000);
    ASSERT_TRUE(StepUntil([&] { return gateway.Connections().size() == 1; }));
    // Two seconds' worth of frames, twice the normal wait, none of which count at time scale 0.
    Frames(128);
    EXPECT_TRUE(gateway.Connections()[0].empty());
    player->TimeScale(1);
    ASSERT_TRUE(StepUntil([&] { return !gateway.Connections()[0].empty(); }));
}

// Either port just outside 0 to 65535 is refused, as are an IPv6 address, a host name, a part with
// a leading zero and an address of three parts. The gateway's own address is good each time, so
// only the goal can cause the refusal.
TEST_F(LoginProtocol, ABadGoalIsRefusedBeforeAnythingOpens) {
    RawRecorder gateway;
    struct Case {
        const char* ip;
        int32_t port;
    };
    const Case kCases[] = {{"1.2.3.4", 65536}, {"1.2.3.4", -1},  {"::1", 8000},
                           {"gateway", 8000},  {"01.2.3.4", 80}, {"1.2.3", 80}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.ip);
        EXPECT_THROW(Login().Connect("127.0.0.1", gateway.port, c.ip, c.port), engine::ArgumentError);
        // DelayConnect checks the goal at the call itself, not when its delay has passed.
        EXPECT_THROW(Login().DelayConnect("", 0, c.ip, c.port), engine::ArgumentError);
    }
    Frames(8);
    EXPECT_TRUE(gateway.Connections().empty());
    // The lowest and highest goals are both accepted. Port 65535 fills two bytes as FF FF and the
    // last two bytes stay 0.
    EXPECT_EQ(NetLogin::GoalAddressPreamble("0.0.0.0", 0), (std::array<uint8_t, 8>{}));
    EXPECT_EQ(NetLogin::GoalAddressPreamble("255.255.255.255", 65535),
              (std::array<uint8_t, 8>{255, 255, 255, 255, 0xFF, 0xFF, 0, 0}));
}

}  // namespace
