#pragma once
// The listening socket of testkit's servers on the game connection's side (the game server, the access
// gateway): TCP on 127.0.0.1 only, non-blocking, with SO_REUSEADDR so a test may take a port again at once.
#include <string_view>

namespace testkit {

struct LoopbackListener {
    int fd = -1;
    int port = 0;  // the port bound

    // Listens at `port` (0: a free one). An engine::IoError naming `who` and the system's reason when it
    // cannot.
    static LoopbackListener Open(int port, std::string_view who);
};

}  // namespace testkit
