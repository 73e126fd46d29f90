#pragma once
// testkit::QueueScenario: the login queue of a full game server, played on a testkit::GameServer. An episode
// sends, to every open connection, the queue positions from `startPos` down to 1 (each with its expected wait
// and the server's name), `pingsPerPosition` pings after each position, one interval apart, and at the end
// the leave notice with `leaveErr` (a place has freed). The client's messages on sub id 92 are recorded:
// every ping reply against the oldest ping not answered yet, a reply beyond the pings sent against the last
// one (a ping must be answered exactly once; a client that answers twice shows a count of 2), and every
// cancel, which ends the episode at once.
//
//   testkit::GameServer server;
//   testkit::QueueScenario queue(server);     // takes the server's sub id 92
//   int port = server.Start();
//   ... log in, then:
//   queue.Begin({.startPos = 3});            // any thread, also from a handler of the server
//   ... queue.GetReport().repliesPerPing == {1, 1, 1}
//
// A ping storm is many pings per position with a short interval. Frames of the queue for tests that script
// the server themselves: QueuePosition, QueueLeft, QueuePing. The episode runs on a thread of its own;
// Begin while one runs ends it first. The destructor ends it and joins.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Bytes.h"
#include "testkit/net/GameServer.h"

namespace testkit {

// 209, 92, type 1: iType 1 byte, iPos 2, iSecond 1, the name's byte count 1, then the name.
engine::Bytes QueuePosition(int32_t iType, int32_t iPos, int32_t iSecond, std::string_view serverName);
// 209, 92, type 2 with iErr (1 byte).
engine::Bytes QueueLeft(int32_t iErr);
// 209, 92, type 4.
engine::Bytes QueuePing();

class QueueScenario {
public:
    struct Episode {
        int32_t startPos = 3;          // positions startPos, startPos - 1, ..., 1
        int32_t secondsPerPlace = 15;  // iSecond = the position times this
        int32_t iType = 1;
        std::string serverName = "S1";
        int pingsPerPosition = 1;
        std::chrono::milliseconds interval{20};  // between two messages
        int32_t leaveErr = 0;                    // the leave notice's iErr; -1: no leave notice
    };
    struct Report {
        int positionsSent = 0;
        int pingsSent = 0;
        bool leaveSent = false;
        bool cancelled = false;  // the client cancelled (the episode ended there)
        bool running = false;
        std::vector<int> repliesPerPing;  // one entry a ping sent: the replies counted against it
        int unsolicitedReplies = 0;       // replies before any ping
        int cancels = 0;
    };

    explicit QueueScenario(GameServer& server);
    ~QueueScenario();
    QueueScenario(const QueueScenario&) = delete;
    QueueScenario& operator=(const QueueScenario&) = delete;

    void Begin(const Episode& episode);
    void Begin() { Begin(Episode{}); }
    void End();
    Report GetReport() const;

private:
    void Run(Episode episode, std::stop_token stop);
    void Heard(const GameServer::Packet& p);

    GameServer& m_server;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    Report m_report;
    std::jthread m_thread;
};

}  // namespace testkit
