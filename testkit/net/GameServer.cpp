#include "testkit/net/GameServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>

#include "native/knet/FrameReader.h"
#include "native/knet/PacketWriter.h"
#include "native/knet/Wire.h"
#include "testkit/net/LoopbackListener.h"

namespace testkit {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kPublicCmd = 209;

}  // namespace

// ------------------------------------------------------------------------------------------------- frames

Fields& Fields::I(int32_t value, int32_t len) {
    return L(value, len);
}

Fields& Fields::L(int64_t value, int32_t len) {
    for (int32_t i = 0; i < len && i < 8; ++i)
        m_bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
    return *this;
}

Fields& Fields::S(std::string_view text, int32_t len) {
    for (int32_t i = 0; i < len; ++i)
        m_bytes.push_back(static_cast<size_t>(i) < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    return *this;
}

Fields& Fields::SL(std::string_view text, int32_t prefix) {
    I(static_cast<int32_t>(text.size()), prefix);
    return Raw(engine::AsBytes(text));
}

Fields& Fields::Raw(engine::ByteView bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

engine::Bytes Frame(int32_t cmd, engine::ByteView fields) {
    return knet::PacketWriter::Encode(cmd, fields);
}

engine::Bytes Frame(int32_t cmd, const Fields& fields) {
    return Frame(cmd, fields.Bytes());
}

engine::Bytes PublicFrame(uint8_t sub, const Fields& fields) {
    engine::Bytes body{sub};
    body.insert(body.end(), fields.Bytes().begin(), fields.Bytes().end());
    return Frame(kPublicCmd, body);
}

engine::Bytes ControlFrame(uint8_t type, uint32_t seq) {
    return Frame(knet::kControlCmd, Fields().I(type, 1).I(static_cast<int32_t>(seq), 4));
}

engine::Bytes Header(uint32_t len, int32_t cmd) {
    engine::Bytes h(knet::kHeaderBytes);
    knet::PutU32(h.data(), len);
    knet::PutU32(h.data() + knet::kLengthBytes, static_cast<uint32_t>(cmd));
    return h;
}

engine::Bytes Burst(int32_t cmd, size_t count, size_t size) {
    engine::Bytes out;
    out.reserve(count * (size + knet::kHeaderBytes));
    engine::Bytes fields(std::max<size_t>(size, 4), 0x5A);
    fields.resize(size);
    for (size_t i = 0; i < count; ++i) {
        engine::Bytes f = Frame(cmd, fields);
        if (size >= 4) knet::PutU32(f.data() + knet::kHeaderBytes, static_cast<uint32_t>(i));
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

// ------------------------------------------------------------------------------------------------- server

namespace {

struct Conn;

}  // namespace

struct GameServer::Impl {
    mutable std::mutex mutex;  // everything below up to the thread's own state
    Behaviour behaviour;
    AcceptHandler onAccept;
    std::map<int32_t, PacketHandler> onPacket;
    std::map<uint8_t, PacketHandler> onPublic;
    PacketHandler onAny;
    std::vector<Record> records;
    std::vector<Packet> received;
    size_t accepted = 0;
    size_t open = 0;
    std::vector<std::function<void()>> commands;
    std::atomic<uint64_t> bytesIn{0};

    // The thread's own.
    int listenFd = -1;
    int wakeFd = -1;
    std::atomic<bool> stop{false};
    std::thread thread;
    std::vector<std::unique_ptr<Conn>> conns;
    uint64_t nextId = 1;

    void Loop();
    void AcceptAll();
    void ReadFrom(Conn& c);
    void WriteTo(Conn& c);
    void Dispatch(Conn& c, Packet&& p);
    void Finish(Conn& c, const char* by, bool reset);
    void Note(Record r) {
        std::lock_guard lock(mutex);
        records.push_back(std::move(r));
    }
    void Post(std::function<void()> fn) {
        {
            std::lock_guard lock(mutex);
            commands.push_back(std::move(fn));
        }
        uint64_t one = 1;
        (void)!::write(wakeFd, &one, sizeof one);
    }
};

namespace {

struct Conn {
    GameServer::Impl* server;
    uint64_t id;
    int fd;
    GameServer::Behaviour behaviour;
    knet::FrameReader reader{static_cast<uint32_t>(knet::kMaxMaxPackSize)};
    struct Out {
        Clock::time_point due;
        engine::Bytes bytes;
        size_t at = 0;
    };
    std::deque<Out> out;
    bool closeWhenSent = false;
    bool dead = false;
};

Conn& Of(void* impl) {
    return *static_cast<Conn*>(impl);
}

}  // namespace

uint64_t GameServer::Connection::Id() const {
    return Of(m_impl).id;
}

void GameServer::Connection::Send(engine::ByteView bytes) {
    Conn& c = Of(m_impl);
    if (c.dead || bytes.empty()) return;
    c.out.push_back({Clock::now() + c.behaviour.replyDelay, engine::Bytes(bytes.begin(), bytes.end())});
    if (c.behaviour.echo != Echo::Raw) {
        Record r{Record::Kind::Sent, c.id, Clock::now()};
        r.bytes.assign(bytes.begin(), bytes.end());
        c.server->Note(std::move(r));
    }
    c.server->WriteTo(c);
}

void GameServer::Connection::Close() {
    Conn& c = Of(m_impl);
    if (c.dead) return;
    c.closeWhenSent = true;
    if (c.out.empty()) c.server->Finish(c, "server", false);
}

void GameServer::Connection::Reset() {
    Conn& c = Of(m_impl);
    if (!c.dead) c.server->Finish(c, "reset", true);
}

void GameServer::Connection::ReadNothing(bool on) {
    Of(m_impl).behaviour.readNothing = on;
}

GameServer::GameServer() : m_impl(std::make_unique<Impl>()) {}

GameServer::~GameServer() {
    Stop();
}

int GameServer::Start(int port) {
    Impl& s = *m_impl;
    if (s.thread.joinable()) return m_port;
    const LoopbackListener listener = LoopbackListener::Open(port, "the game server");
    s.listenFd = listener.fd;
    m_port = listener.port;
    s.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    s.stop = false;
    s.thread = std::thread([&s] { s.Loop(); });
    return m_port;
}

void GameServer::Stop() {
    Impl& s = *m_impl;
    if (!s.thread.joinable()) return;
    s.stop = true;
    uint64_t one = 1;
    (void)!::write(s.wakeFd, &one, sizeof one);
    s.thread.join();
    for (auto& c : s.conns)
        if (!c->dead) s.Finish(*c, "stopped", false);
    s.conns.clear();
    ::close(s.listenFd);
    ::close(s.wakeFd);
    s.listenFd = s.wakeFd = -1;
}

void GameServer::SetBehaviour(const Behaviour& behaviour) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->behaviour = behaviour;
}

void GameServer::OnAccept(AcceptHandler handler) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->onAccept = std::move(handler);
}

void GameServer::OnPacket(int32_t cmd, PacketHandler handler) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->onPacket[cmd] = std::move(handler);
}

void GameServer::OnPublic(uint8_t sub, PacketHandler handler) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->onPublic[sub] = std::move(handler);
}

void GameServer::OnAnyPacket(PacketHandler handler) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->onAny = std::move(handler);
}

void GameServer::SendToAll(engine::ByteView bytes) {
    Impl* s = m_impl.get();
    s->Post([s, copy = engine::Bytes(bytes.begin(), bytes.end())] {
        for (auto& c : s->conns)
            if (!c->dead) Connection(c.get()).Send(copy);
    });
}

void GameServer::CloseAll() {
    Impl* s = m_impl.get();
    s->Post([s] {
        for (auto& c : s->conns)
            if (!c->dead) Connection(c.get()).Close();
    });
}

void GameServer::ResetAll() {
    Impl* s = m_impl.get();
    s->Post([s] {
        for (auto& c : s->conns)
            if (!c->dead) Connection(c.get()).Reset();
    });
}

std::vector<GameServer::Record> GameServer::Records() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->records;
}

std::vector<GameServer::Packet> GameServer::Received() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->received;
}

size_t GameServer::AcceptedCount() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->accepted;
}

size_t GameServer::OpenCount() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->open;
}

uint64_t GameServer::BytesReceived() const {
    return m_impl->bytesIn.load();
}

// ---------------------------------------------------------------------------------------- the server thread

void GameServer::Impl::Loop() {
    std::vector<pollfd> fds;
    while (!stop) {
        std::vector<std::function<void()>> run;
        {
            std::lock_guard lock(mutex);
            run.swap(commands);
        }
        // A client that saw its connection made before the test posted a command is in the accept queue:
        // taking it first lets the command reach it.
        if (!run.empty()) AcceptAll();
        for (auto& fn : run)
            fn();

        const Clock::time_point now = Clock::now();
        int timeout = 100;
        fds.clear();
        fds.push_back({wakeFd, POLLIN, 0});
        fds.push_back({listenFd, POLLIN, 0});
        for (auto& c : conns) {
            short events = c->behaviour.readNothing ? 0 : POLLIN;
            if (!c->out.empty()) {
                if (c->out.front().due <= now)
                    events |= POLLOUT;
                else
                    timeout = std::min<int>(
                        timeout, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      c->out.front().due - now)
                                                      .count()) +
                                     1);
            }
            // A connection that reads nothing and has nothing to send is left out, or its hang-up would
            // wake the loop over and over.
            fds.push_back({events ? c->fd : -1, events, 0});
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        if (fds[0].revents) {
            uint64_t n;
            while (::read(wakeFd, &n, sizeof n) > 0) {
            }
        }
        if (fds[1].revents & POLLIN) AcceptAll();
        for (size_t i = 2; i < fds.size(); ++i) {
            Conn& c = *conns[i - 2];
            if (c.dead) continue;
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) ReadFrom(c);
            if (!c.dead) WriteTo(c);
        }
        conns.erase(std::remove_if(conns.begin(), conns.end(), [](const auto& c) { return c->dead; }),
                    conns.end());
    }
}

void GameServer::Impl::AcceptAll() {
    for (;;) {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto c = std::make_unique<Conn>();
        c->server = this;
        c->id = nextId++;
        c->fd = fd;
        AcceptHandler handler;
        {
            std::lock_guard lock(mutex);
            c->behaviour = behaviour;
            handler = onAccept;
            ++accepted;
            ++open;
            records.push_back({Record::Kind::Accepted, c->id, Clock::now()});
        }
        Conn& ref = *c;
        conns.push_back(std::move(c));
        if (handler) {
            Connection view(&ref);
            handler(view);
        }
    }
}

void GameServer::Impl::ReadFrom(Conn& c) {
    uint8_t buf[65536];
    while (!c.dead && !c.behaviour.readNothing) {
        ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            Finish(c, "client", false);
            return;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytesIn += static_cast<uint64_t>(n);
        if (c.behaviour.echo == GameServer::Echo::Raw) {
            Connection(&c).Send(engine::ByteView(buf, static_cast<size_t>(n)));
            continue;
        }
        c.reader.Feed(buf, static_cast<size_t>(n));
        knet::Frame f;
        knet::Scan s;
        while (!c.dead && (s = c.reader.Next(f)) == knet::Scan::Frame)
            Dispatch(c, Packet{c.id, f.cmd, engine::Bytes(f.fields, f.fields + f.size)});
        if (!c.dead && c.reader.Failed()) {
            Finish(c, "bad frame", false);
            return;
        }
    }
}

void GameServer::Impl::Dispatch(Conn& c, Packet&& p) {
    PacketHandler handler;
    {
        std::lock_guard lock(mutex);
        Record r{Record::Kind::Received, c.id, Clock::now(), p.cmd};
        r.bytes = p.fields;
        records.push_back(std::move(r));
        received.push_back(p);
        if (p.cmd == kPublicCmd && p.Sub() >= 0) {
            auto it = onPublic.find(static_cast<uint8_t>(p.Sub()));
            if (it != onPublic.end()) handler = it->second;
        }
        if (!handler) {
            auto it = onPacket.find(p.cmd);
            if (it != onPacket.end()) handler = it->second;
        }
        if (!handler && p.cmd != knet::kControlCmd) handler = onAny;
    }
    Connection view(&c);
    if (handler) {
        handler(view, p);
    } else if (p.cmd == knet::kControlCmd) {
        if (c.behaviour.answerPings && p.fields.size() >= 5 &&
            p.fields[0] == static_cast<uint8_t>(knet::Control::Ping))
            view.Send(
                ControlFrame(static_cast<uint8_t>(knet::Control::Pong), knet::GetU32(p.fields.data() + 1)));
    } else if (c.behaviour.echo == GameServer::Echo::Frames) {
        view.Send(Frame(p.cmd, p.fields));
    }
}

void GameServer::Impl::WriteTo(Conn& c) {
    const Clock::time_point now = Clock::now();
    while (!c.dead && !c.out.empty() && c.out.front().due <= now) {
        Conn::Out& o = c.out.front();
        const size_t left = o.bytes.size() - o.at;
        ssize_t n = ::send(c.fd, o.bytes.data() + o.at, c.behaviour.oneByteAtATime ? 1 : left,
                           MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            Finish(c, "client", false);
            return;
        }
        o.at += static_cast<size_t>(n);
        if (o.at == o.bytes.size()) c.out.pop_front();
        if (c.behaviour.oneByteAtATime) return;  // one write a turn, so the bytes leave apart
    }
    if (!c.dead && c.out.empty() && c.closeWhenSent) Finish(c, "server", false);
}

void GameServer::Impl::Finish(Conn& c, const char* by, bool reset) {
    if (c.dead) return;
    c.dead = true;
    if (reset) {
        linger l{1, 0};
        ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    } else if (std::strcmp(by, "client") != 0) {
        // Unread input would make the close a reset, which could take the last frames with it.
        ::shutdown(c.fd, SHUT_WR);
        uint8_t sink[4096];
        while (::recv(c.fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
    }
    ::close(c.fd);
    c.out.clear();
    std::lock_guard lock(mutex);
    --open;
    Record r{Record::Kind::Closed, c.id, Clock::now()};
    r.closedBy = by;
    records.push_back(std::move(r));
}

}  // namespace testkit
