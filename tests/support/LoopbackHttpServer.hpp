/*
 * Runs a scripted HTTP server on a thread of its own, so handlers run there and not on the test's
 * thread. The constructor opens the listener and starts the loop, which accepts a connection,
 * parses its request, records it, calls the handler and closes the socket. The two threads share
 * the recorded requests, guarded by a mutex, and an atomic stop flag. Waiting is done in short
 * slices so that the flag is noticed and the destructor can join the thread.
 */
#pragma once

#include "support/LoopbackListener.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testing_support {

// A real HTTP server on 127.0.0.1 for tests, scripted per request: each connection's request is read
// and recorded, then the handler writes whatever bytes it likes (a proper reply, a stall, a body cut
// short, a reset, something that is not HTTP). Connections are served one at a time and closed after
// the handler returns. The server stops when destroyed or, at the latest, after its lifetime.
class LoopbackHttpServer {
  public:
    struct Request {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;

        // The lookup is exact, so ask in lower case: "content-type", not "Content-Type". A missing
        // header and an empty one both give an empty string.
        std::string header(const std::string& name) const
        {
            auto found = headers.find(name);
            return found == headers.end() ? std::string() : found->second;
        }
    };

    // Borrows the socket and the server's stop flag for the length of one handler call. The
    // serving loop closes the socket afterwards, so a handler must not keep a reference to this
    // object.
    class Connection {
      public:
        Connection(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}

        // Writes all bytes (a closed peer ends the writing quietly).
        void send(std::string_view bytes)
        {
            while (!bytes.empty() && !stopping_.load()) {
                // The socket may take only part of the bytes, hence the loop. Without
                // MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and by default end
                // the whole test process.
                const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                if (sent <= 0) {
                    return;
                }
                bytes.remove_prefix(static_cast<std::size_t>(sent));
            }
        }
        // Waits, ending early when the server stops or the client went away; true when the client went away.
        bool pause(std::chrono::milliseconds duration)
        {
            const auto end = std::chrono::steady_clock::now() + duration;
            while (std::chrono::steady_clock::now() < end && !stopping_.load()) {
                // Polls in slices of 20 ms so that a stop is seen long before a long pause is
                // over. POLLRDHUP also reports a client that has only closed its sending side, and
                // that counts as gone here.
                pollfd watched{fd_, POLLIN | POLLRDHUP, 0};
                if (::poll(&watched, 1, 20) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
                    return true;
                }
            }
            // False covers both a pause that ran its full time and one cut short by the server
            // stopping.
            return false;
        }
        // Sends `bytes` a piece at a time with a pause between pieces.
        void dribble(std::string_view bytes, std::size_t piece, std::chrono::milliseconds gap)
        {
            while (!bytes.empty() && !stopping_.load()) {
                send(bytes.substr(0, piece));
                // substr clamps to what is left but remove_prefix does not, hence the min. Ten
                // bytes in pieces of 4 go out as 4, 4 and 2, with a pause after the last piece
                // too. A piece must be at least 1 for the loop to advance.
                bytes.remove_prefix(std::min(piece, bytes.size()));
                pause(gap);
            }
        }
        // Ends the connection with a reset instead of an orderly close.
        void reset()
        {
            // Lingering for zero seconds makes close() drop unsent data and send a reset. Nothing
            // happens on the wire until the serving loop closes the socket.
            linger hard{1, 0};
            ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
            // Tells the serving loop to skip its orderly shutdown, which would end the stream
            // normally before the reset.
            reset_ = true;
        }
        bool wasReset() const { return reset_; }

      private:
        int fd_;
        const std::atomic<bool>& stopping_;
        bool reset_ = false;
    };

    using Handler = std::function<void(const Request&, Connection&)>;

    explicit LoopbackHttpServer(Handler handler, std::chrono::seconds lifetime = std::chrono::seconds(60))
        : handler_(std::move(handler)), deadline_(std::chrono::steady_clock::now() + lifetime)
    {
        const auto listener = LoopbackListener::open(16);
        listener_ = listener.descriptor;
        port_ = listener.port;
        // Started last, because the loop uses the listener at once.
        thread_ = std::thread([this] { serve(); });
    }

    // The thread holds a pointer to this object, so it must stay where it was built.
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    ~LoopbackHttpServer()
    {
        // The order matters: raise the flag, wait for the loop, then close the listener. Closed
        // earlier, the descriptor could still be polled by the loop. The join also waits for a
        // handler that is still running.
        stopping_ = true;
        thread_.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Returns a copy taken under the lock, so a test can look while the server is still serving.
    std::vector<Request> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // A complete reply with a declared length.
    static std::string reply(int status, std::string_view contentType, std::string_view body,
                             std::string_view extraHeaders = {})
    {
        std::string out = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
        if (!contentType.empty()) {
            out += "Content-Type: " + std::string(contentType) + "\r\n";
        }
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        // Extra headers are pasted in as they are, so each one must end with its own "\r\n" or it
        // runs into the Connection line.
        out += std::string(extraHeaders);
        out += "Connection: close\r\n\r\n";
        out += std::string(body);
        return out;
    }
    static std::string json(int status, std::string_view body)
    {
        return reply(status, "application/json", body);
    }
    // The head of a reply without a length; the body ends when the connection closes.
    static std::string headWithoutLength(int status, std::string_view contentType)
    {
        return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: " + std::string(contentType) +
               "\r\nConnection: close\r\n\r\n";
    }

  private:
    void serve()
    {
        // The lifetime is checked between connections only; it does not interrupt a handler at
        // work.
        while (!stopping_.load() && std::chrono::steady_clock::now() < deadline_) {
            pollfd watched{listener_, POLLIN, 0};
            if (::poll(&watched, 1, 50) <= 0) {
                continue;
            }
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            Request request;
            // A request that cannot be read is neither recorded nor answered; its connection is
            // just closed.
            if (readRequest(fd, request)) {
                {
                    // Recorded before the handler runs, so a client that has its reply can count
                    // on finding the request in the list.
                    std::lock_guard lock(mutex_);
                    requests_.push_back(request);
                }
                Connection connection(fd, stopping_);
                handler_(request, connection);
                // Closing a socket with unread input can send a reset that costs the client the
                // end of its reply. So only the sending side is ended first, and what still
                // arrives is read away.
                if (!connection.wasReset()) {
                    ::shutdown(fd, SHUT_WR);
                    drain(fd);
                }
            }
            ::close(fd);
        }
    }

    // Reads what the client still sends until it closes, briefly, so the close is orderly.
    static void drain(int fd)
    {
        char buffer[4096];
        // At most ten reads, and the first 20 ms of silence ends it, so a client that never closes
        // holds up the loop for about 200 ms at worst.
        for (int i = 0; i < 10; ++i) {
            pollfd watched{fd, POLLIN, 0};
            if (::poll(&watched, 1, 20) <= 0 || ::recv(fd, buffer, sizeof(buffer), 0) <= 0) {
                return;
            }
        }
    }

    bool readRequest(int fd, Request& request)
    {
        std::string data;
        std::size_t headEnd = std::string::npos;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // True means "look again", not "data came": a quiet 50 ms slice returns true with nothing
        // added. False ends the request, after five seconds, beyond 1 MiB, on a stop, or when the
        // peer closed or failed.
        auto readMore = [&]() {
            if (std::chrono::steady_clock::now() > giveUp || data.size() > (1u << 20) || stopping_.load()) {
                return false;
            }
            pollfd watched{fd, POLLIN, 0};
            if (::poll(&watched, 1, 50) <= 0) {
                return true;
            }
            char buffer[8192];
            const ssize_t received = ::recv(fd, buffer, sizeof(buffer), 0);
            if (received <= 0) {
                return false;
            }
            data.append(buffer, static_cast<std::size_t>(received));
            return true;
        };
        // Searches the whole buffer each time, so a blank line split between two reads is still
        // found.
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            if (!readMore()) {
                return false;
            }
        }
        // These views point into data, which may move when the body is appended below. All that is
        // kept from the head is copied into strings before that.
        std::string_view head(data.data(), headEnd);
        const std::size_t lineEnd = head.find("\r\n");
        std::string_view line = head.substr(0, lineEnd);
        const std::size_t firstSpace = line.find(' ');
        // With no first space, npos + 1 wraps to 0 and this search fails too, which the check
        // below catches. For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 -
        // 3 - 1 = 2 characters from 4.
        const std::size_t secondSpace = line.find(' ', firstSpace + 1);
        if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos) {
            return false;
        }
        request.method = std::string(line.substr(0, firstSpace));
        request.target = std::string(line.substr(firstSpace + 1, secondSpace - firstSpace - 1));
        std::size_t position = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
        while (position < head.size()) {
            std::size_t next = head.find("\r\n", position);
            if (next == std::string_view::npos) {
                next = head.size();
            }
            std::string_view field = head.substr(position, next - position);
            const std::size_t colon = field.find(':');
            if (colon != std::string_view::npos) {
                std::string name(field.substr(0, colon));
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                std::string_view value = field.substr(colon + 1);
                while (!value.empty() && value.front() == ' ') {
                    value.remove_prefix(1);
                }
                // A header sent twice keeps its last value.
                request.headers[name] = std::string(value);
            }
            // After the last line this passes the end of the head, which ends the loop.
            position = next + 2;
        }
        // Without a Content-Length the request is taken to have no body.
        const std::size_t length =
            request.headers.contains("content-length")
                ? static_cast<std::size_t>(std::stoul(request.headers["content-length"]))
                : 0;
        // The 4 is the blank line's "\r\n\r\n": with a head of 50 bytes and a length of 10,
        // reading goes on until 64 bytes are in. Part of the body may have come with the head
        // already.
        while (data.size() < headEnd + 4 + length) {
            if (!readMore()) {
                return false;
            }
        }
        request.body = data.substr(headEnd + 4, length);
        return true;
    }

    Handler handler_;
    std::chrono::steady_clock::time_point deadline_;
    int listener_ = -1;
    int port_ = 0;
    // Set by the destroying thread and read by the serving one, hence atomic.
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};

} // namespace testing_support
