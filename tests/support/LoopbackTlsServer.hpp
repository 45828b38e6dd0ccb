/*
 * Runs a small HTTPS responder on its own thread, one connection at a time. The constructor builds
 * key, certificate and context, opens the listener and only then starts serve(), which loops until
 * the destructor raises stopping_. The test thread and the server thread share two atomics: the
 * stop flag and the count of completed handshakes.
 */
#pragma once

#include "support/LoopbackListener.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <memory>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

// A TLS server on 127.0.0.1 with a certificate it signed itself, made fresh for each run: a client that
// checks certificates must refuse it. Each connection gets a handshake attempt and, should a client
// accept anyway, a small JSON reply. Stops when destroyed.
class LoopbackTlsServer {
  public:
    LoopbackTlsServer()
    {
        context_.reset(SSL_CTX_new(TLS_server_method()));
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* certificate = X509_new();
        if (!context_ || key == nullptr || certificate == nullptr) {
            throw std::runtime_error("TLS set-up failed");
        }
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        // Valid from one hour ago to one hour ahead, so a clock that is slightly off does not make
        // the dates the reason for a refusal.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer equals subject, which makes the certificate self-issued. Both names and the
        // public key must be set before X509_sign, since the signature covers them.
        X509_set_issuer_name(certificate, name);
        X509_sign(certificate, key, EVP_sha256());
        SSL_CTX_use_certificate(context_.get(), certificate);
        SSL_CTX_use_PrivateKey(context_.get(), key);
        // The context took its own references to both objects, so these calls drop only the local
        // ones.
        X509_free(certificate);
        EVP_PKEY_free(key);

        const auto listener = LoopbackListener::open(4);
        listener_ = listener.descriptor;
        port_ = listener.port;
        // Started last, because serve() reads context_ and listener_ without a lock as soon as it
        // runs.
        thread_ = std::thread([this] { serve(); });
    }
    LoopbackTlsServer(const LoopbackTlsServer&) = delete;
    LoopbackTlsServer& operator=(const LoopbackTlsServer&) = delete;
    ~LoopbackTlsServer()
    {
        // The flag must be set before the join, or serve() would never leave its loop. The
        // descriptor is closed after the join, so the thread cannot poll or accept on a number
        // that has been reused.
        stopping_ = true;
        thread_.join();
        ::close(listener_);
    }

    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_); }
    int handshakes() const { return handshakes_.load(); }

  private:
    struct ContextFree {
        void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
    };

    void serve()
    {
        while (!stopping_.load()) {
            pollfd watched{listener_, POLLIN, 0};
            // The 50 ms limit bounds how long an idle server takes to notice stopping_; a timeout
            // or an error goes back to the loop test.
            if (::poll(&watched, 1, 50) <= 0) {
                continue;
            }
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            // A client that connects and stays silent would otherwise hold this single thread, and
            // with it the destructor's join; each blocking receive gives up after two seconds.
            timeval timeout{2, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
            SSL* ssl = SSL_new(context_.get());
            SSL_set_fd(ssl, fd);
            // A client that rejects the certificate breaks off here, so handshakes_ counts only
            // clients that accepted it.
            if (SSL_accept(ssl) == 1) {
                ++handshakes_;
                const std::string reply =
                    "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: 13\r\n"
                    "Connection: close\r\n\r\n{\"id\":\"tls1\"}";
                char buffer[4096];
                SSL_read(ssl, buffer, sizeof(buffer));
                SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            ::close(fd);
        }
    }

    std::unique_ptr<SSL_CTX, ContextFree> context_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> handshakes_{0};
    std::thread thread_;
};

} // namespace testing_support
