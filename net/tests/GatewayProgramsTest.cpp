// The gateway and tokenservice programs as ./dev run uses them: free loopback ports written to files, the
// token service listing the gateway's access point and its echo point, a connection relayed to the one goal
// allowed, a clean stop on a signal, and logs that hold no token.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "engine/text/Json.h"
#include "native/kgw/kgw.h"
#include "net/tests/LoopbackClient.h"
#include "testkit/BackgroundProgram.h"
#include "testkit/TempFolder.h"
#include "testkit/framework/FrameworkFixture.h"
#include "testkit/net/AccessGateway.h"
#include "testkit/net/GameServer.h"

namespace {

using namespace std::chrono_literals;

// A server program, its output in a file; stopped at the end if it still runs.
class Program : public testkit::BackgroundProgram {
public:
    Program(const std::string& name, std::vector<std::string> args, std::string errFile)
        : BackgroundProgram(WithTool(name, std::move(args)), std::move(errFile)) {}
    std::string Err() const { return Output(); }

private:
    static std::vector<std::string> WithTool(const std::string& name, std::vector<std::string> args) {
        args.insert(args.begin(), fwtest::Tool(name));
        return args;
    }
};

int PortIn(const std::string& file) {
    for (int i = 0; i < 500 && !engine::files::FileExists(file); ++i)
        std::this_thread::sleep_for(10ms);
    return engine::files::FileExists(file) ? std::stoi(engine::files::ReadAllText(file)) : 0;
}

// One exchange on a fresh loopback connection: `send`, then as many bytes back (fewer when it ends).
std::string Exchange(int port, const std::string& send, size_t back) {
    nettest::Client client(port);
    client.Send(send);
    return client.Read(back);
}

struct TokenAnswer {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    int32_t type = 0;
    std::string data;
    static void On(int32_t type, int32_t, const char* data, intptr_t user) {
        auto* self = reinterpret_cast<TokenAnswer*>(user);
        std::lock_guard guard(self->lock);
        self->type = type;
        self->data = data ? data : "";
        self->done = true;
        self->changed.notify_all();
    }
};

TEST(GatewayPrograms, ServeTheSampleAsDevRunStartsThem) {
    testkit::TempFolder dir;
    testkit::GameServer game;
    testkit::GameServer::Behaviour raw;
    raw.echo = testkit::GameServer::Echo::Raw;
    game.SetBehaviour(raw);
    const int gamePort = game.Start();
    const std::string goal = "127.0.0.1:" + std::to_string(gamePort);

    Program gateway(
        "gateway",
        {"--allow", goal, "--port-file", dir / "gateway-port", "--echo-port-file", dir / "echo-port"},
        dir / "gateway.err");
    const int gatewayPort = PortIn(dir / "gateway-port"), echoPort = PortIn(dir / "echo-port");
    ASSERT_GT(gatewayPort, 0);
    ASSERT_GT(echoPort, 0);
    const std::string entry =
        "127.0.0.1," + std::to_string(gatewayPort) + ",0,0;127.0.0.1," + std::to_string(echoPort);
    Program tokens("tokenservice",
                   {"--entry", entry, "--entry", "127.0.0.1," + std::to_string(gamePort) + ",0,1",
                    "--port-file", dir / "token-port"},
                   dir / "token.err");
    const int tokenPort = PortIn(dir / "token-port");
    ASSERT_GT(tokenPort, 0);

    // Our library asks the service as the host does.
    engine::files::WriteAllText(
        dir / "kgw.ini", "[token]\nurl=http://127.0.0.1:" + std::to_string(tokenPort) + "/kgw/token\n");
    const std::string param =
        R"({"proid":7,"bsid":8,"port":9,"cid":"c","conf":")" + (dir / "kgw.ini") + R"("})";
    TokenAnswer answer;
    ASSERT_EQ(AccessRequest(param.c_str(), &TokenAnswer::On, reinterpret_cast<intptr_t>(&answer)), 1);
    {
        std::unique_lock guard(answer.lock);
        ASSERT_TRUE(answer.changed.wait_for(guard, 10s, [&] { return answer.done; }));
    }
    AccessDestroy();
    ASSERT_EQ(answer.type, 2) << answer.data;
    const engine::Json body = engine::json::Parse(answer.data);
    EXPECT_EQ(engine::json::Dump(body.at("servers")),
              R"([{"s":[{"normal":["127.0.0.1",")" + std::to_string(gatewayPort) +
                  R"(","0","0"],"echo":["127.0.0.1",")" + std::to_string(echoPort) +
                  R"("]},{"normal":["127.0.0.1",")" + std::to_string(gamePort) + R"(","0","1"]}]}])");
    const std::string token = body.at("token").get<std::string>();

    // The gateway's access point relays to the game server; its echo point answers.
    const auto preamble = testkit::ParseGoal(goal)->Encode();
    EXPECT_EQ(Exchange(gatewayPort, std::string(preamble.begin(), preamble.end()) + "hello", 5), "hello");
    EXPECT_EQ(Exchange(echoPort, "sixteen bytes...", 16), "sixteen bytes...");
    for (int i = 0; i < 500 && game.OpenCount() > 0; ++i)
        std::this_thread::sleep_for(10ms);

    EXPECT_EQ(gateway.Stop(), 0);
    EXPECT_EQ(tokens.Stop(), 0);
    EXPECT_NE(gateway.Err().find("gateway: connection 1 to " + goal +
                                 " relayed, 5 bytes up, 5 down, closed by client\n"),
              std::string::npos)
        << gateway.Err();
    EXPECT_NE(tokens.Err().find("tokenservice: POST /kgw/token 200\n"), std::string::npos) << tokens.Err();
    EXPECT_EQ(tokens.Err().find(token), std::string::npos) << "the token reaches no log line";
}

TEST(GatewayPrograms, WrongUse) {
    struct Case {
        const char* program;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"gateway", {}},  // no goal: it would relay to nothing, or to anything
        {"gateway", {"--allow", "localhost:7101"}},
        {"gateway", {"--allow", "127.0.0.1:0"}},
        {"tokenservice", {"--entry", "127.0.0.1,7101,7102"}},
        {"tokenservice", {"--entry", "127.0.0.1,7101,7102,2"}},
        {"tokenservice", {"--entry", "127.0.0.1,7101,7102,1;127.0.0.1"}},
    };
    testkit::TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + (c.args.empty() ? std::string() : " " + c.args.back()));
        Program p(c.program, c.args, dir / "err");
        EXPECT_EQ(p.Stop(false), 2);
        EXPECT_NE(p.Err().find(std::string(c.program) + ": "), std::string::npos) << p.Err();
    }
}

}  // namespace
