/*
 * Opens an IPv4 TCP socket for test servers and hands back its descriptor together with the port
 * it got. The struct has no destructor, so copies share one descriptor and whoever takes the
 * result must close it.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

// A listening TCP socket on 127.0.0.1 at a port the system picks: test servers never reach past loopback.
struct LoopbackListener {
    int descriptor = -1;
    int port = 0;

    static LoopbackListener open(int backlog)
    {
        LoopbackListener listener;
        listener.descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener.descriptor < 0) {
            throw std::runtime_error("socket failed");
        }
        int yes = 1;
        ::setsockopt(listener.descriptor, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(listener.descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener.descriptor, backlog) != 0) {
            ::close(listener.descriptor);
            throw std::runtime_error("bind/listen failed");
        }
        // Binding to port 0 leaves the choice to the kernel, so the number is known only now.
        // getsockname overwrites address with the bound one, whose port is in network byte order.
        socklen_t length = sizeof(address);
        ::getsockname(listener.descriptor, reinterpret_cast<sockaddr*>(&address), &length);
        listener.port = ntohs(address.sin_port);
        return listener;
    }
};

} // namespace testing_support
