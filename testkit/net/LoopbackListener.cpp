/*
 * Turns a port number into a bound, listening TCP socket in one call. The address structure passes
 * the wanted port to bind and then brings back the one the system gave.
 */
#include "testkit/net/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/Errors.h"

namespace testkit {

LoopbackListener LoopbackListener::Open(int port, std::string_view who) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
        // The reason is copied before close, which may overwrite errno.
        const std::string why = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        throw engine::IoError(std::string(who) + " cannot listen on 127.0.0.1:" + std::to_string(port) +
                              ": " + why);
    }
    // With port 0 the system picks the port at bind, so the number to report has to be read back
    // from the socket.
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return {fd, ntohs(a.sin_port)};
}

}  // namespace testkit
