/*
 * Plays a scripted queue to the connected clients from a worker thread while a handler on the
 * server records what comes back. Begin starts the worker, Run steps through the messages, and
 * Heard books replies and cancels in the same report. m_mutex guards that report on both sides,
 * and m_wake cuts the pause between messages short when a cancel or a stop arrives. The server
 * must outlive the scenario, whose constructor and destructor both call it.
 */
#include "testkit/net/QueueScenario.h"

#include <algorithm>
#include <utility>

namespace testkit {

namespace {

constexpr uint8_t kQueueSub = 92;
constexpr int32_t kCancel = 1;
constexpr int32_t kPingReply = 2;

}  // namespace

engine::Bytes QueuePosition(int32_t iType, int32_t iPos, int32_t iSecond, std::string_view serverName) {
    return PublicFrame(kQueueSub, Fields().I(1, 1).I(iType, 1).I(iPos, 2).I(iSecond, 1).SL(serverName, 1));
}

engine::Bytes QueueLeft(int32_t iErr) {
    return PublicFrame(kQueueSub, Fields().I(2, 1).I(iErr, 1));
}

engine::Bytes QueuePing() {
    return PublicFrame(kQueueSub, Fields().I(4, 1));
}

QueueScenario::QueueScenario(GameServer& server) : m_server(server) {
    m_server.OnPublic(kQueueSub, [this](GameServer::Connection&, const GameServer::Packet& p) { Heard(p); });
}

QueueScenario::~QueueScenario() {
    // The worker and the handler both use this object, so the one is joined and the other taken
    // off before the members are destroyed.
    End();
    m_server.OnPublic(kQueueSub, nullptr);
}

void QueueScenario::Begin(const Episode& episode) {
    End();
    {
        std::lock_guard lock(m_mutex);
        m_report = Report{};
        // Set before the thread exists, so that GetReport straight after Begin does not take the
        // episode for finished.
        m_report.running = true;
    }
    m_thread = std::jthread([this, episode](std::stop_token stop) { Run(episode, std::move(stop)); });
}

void QueueScenario::End() {
    if (!m_thread.joinable()) return;
    if (m_thread.get_id() == std::this_thread::get_id()) return;
    m_thread.request_stop();
    m_wake.notify_all();
    m_thread.join();
}

QueueScenario::Report QueueScenario::GetReport() const {
    std::lock_guard lock(m_mutex);
    return m_report;
}

void QueueScenario::Run(Episode episode, std::stop_token stop) {
    // Sends one message unless the episode has ended (stopped or cancelled), then waits an interval.
    auto send = [&](const engine::Bytes& frame, auto&& count) {
        std::unique_lock lock(m_mutex);
        if (stop.stop_requested() || m_report.cancelled) return false;
        // Counted before the send and under the lock Heard takes, so that even a fast reply finds
        // its ping's entry in repliesPerPing. The wait below releases the lock.
        count();
        m_server.SendToAll(frame);
        m_wake.wait_for(lock, stop, episode.interval, [&] { return m_report.cancelled; });
        return !stop.stop_requested() && !m_report.cancelled;
    };
    bool going = true;
    for (int32_t pos = episode.startPos; going && pos >= 1; --pos) {
        // With the default episode the waits sent are 45, 30 and 15 seconds for places 3, 2 and 1.
        going = send(QueuePosition(episode.iType, pos, pos * episode.secondsPerPlace, episode.serverName),
                     [&] { ++m_report.positionsSent; });
        for (int i = 0; going && i < episode.pingsPerPosition; ++i)
            going = send(QueuePing(), [&] {
                ++m_report.pingsSent;
                m_report.repliesPerPing.push_back(0);
            });
    }
    if (going && episode.leaveErr >= 0) send(QueueLeft(episode.leaveErr), [&] { m_report.leaveSent = true; });
    std::lock_guard lock(m_mutex);
    m_report.running = false;
}

void QueueScenario::Heard(const GameServer::Packet& p) {
    knet::PacketReader r = p.AfterSub();
    const int32_t type = static_cast<int32_t>(r.UnpackInt(1));
    std::lock_guard lock(m_mutex);
    if (type == kPingReply) {
        // Replies come in order: each answers the oldest ping not answered yet; one more than the pings sent
        // is a duplicate, counted on the last ping.
        auto& per = m_report.repliesPerPing;
        // An entry of 0 is a ping still open: {1, 0, 0} becomes {1, 1, 0}, and a fourth reply to
        // {1, 1, 1} makes it {1, 1, 2}.
        auto open = std::find(per.begin(), per.end(), 0);
        if (open != per.end())
            ++*open;
        else if (!per.empty())
            ++per.back();
        else
            ++m_report.unsolicitedReplies;
    } else if (type == kCancel) {
        ++m_report.cancels;
        m_report.cancelled = true;
        m_wake.notify_all();
    }
}

}  // namespace testkit
