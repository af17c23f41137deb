/*
 * Checks whether a broker's TLS certificate would be trusted by making one TLS handshake.
 * connect_to resolves the host and tries each address in turn, with the socket attached to the
 * interruption so that a stop can cut a wait short. check_broker_certificate loads the CA store,
 * does the handshake without enforcing verification, and then reads the verification result itself
 * so it can give a reason. The outcome is a verdict (unreachable, untrusted or trusted) with its
 * reason.
 */
#include "tls_check.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "host_lookup.h"
#include "owned_fd.h"

namespace halvenmark {

namespace {

using verdict = tls_check::verdict;

// These deleters let unique_ptr free the OpenSSL objects on every return path.
struct ssl_context_free {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct ssl_free {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// A connected socket with the lookup and both directions bounded by `timeout`, or -1 and the
// reason. The socket is attached to `stop` while it waits.
int connect_to(const broker_address& broker, std::chrono::seconds timeout, interruption& stop,
               const address_resolver& resolve, std::string& reason) {
    const host_addresses addresses = look_up_host(broker.host, broker.port, timeout, stop, resolve);
    if (!addresses.list) {
        reason = addresses.error;
        return -1;
    }
    // The same number of seconds bounds each blocking send and receive on the socket.
    timeval limit{static_cast<time_t>(timeout.count()), 0};
    // "no address" stays the reason when no socket could be made; otherwise the last connect error
    // replaces it.
    reason = "no address";
    for (const addrinfo* a = addresses.list.get(); a != nullptr; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        // The socket is attached before connect so that an interruption can end a waiting connect.
        // On success it stays attached for the caller to detach.
        stop.attach(fd);
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return fd;
        reason = std::strerror(errno);
        stop.detach();
        ::close(fd);
        // After an interruption, the remaining addresses are not tried.
        if (stop.interrupted()) break;
    }
    return -1;
}

bool is_ip_address(const std::string& host) {
    unsigned char buffer[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

std::string openssl_error() {
    const unsigned long code = ERR_get_error();
    // An empty OpenSSL error queue still produces a reason.
    if (code == 0) return "the TLS handshake failed";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

}  // namespace

tls_check check_broker_certificate(const broker_address& broker, const std::string& ca_file,
                                   std::chrono::seconds timeout, interruption& stop,
                                   const address_resolver& resolve) {
    std::unique_ptr<SSL_CTX, ssl_context_free> context(SSL_CTX_new(TLS_client_method()));
    if (!context) return {verdict::unreachable, openssl_error()};
    const bool store_loaded =
        ca_file.empty() ? SSL_CTX_set_default_verify_paths(context.get()) == 1
                        : SSL_CTX_load_verify_locations(context.get(), ca_file.c_str(), nullptr) == 1;
    // A CA store that fails to load makes the verdict untrusted, not unreachable.
    if (!store_loaded) return {verdict::untrusted, "cannot load the CA certificates: " + openssl_error()};
    // The check is made here, by hand, so that its reason can be told.
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_NONE, nullptr);

    std::string reason;
    const owned_fd fd(connect_to(broker, timeout, stop, resolve, reason));
    if (fd.get() < 0) return {verdict::unreachable, reason};
    // Detached before the socket is closed, whichever way the check ends.
    const std::unique_ptr<interruption, void (*)(interruption*)> attached(
        &stop, [](interruption* s) { s->detach(); });
    std::unique_ptr<SSL, ssl_free> ssl(SSL_new(context.get()));
    if (!ssl) return {verdict::unreachable, openssl_error()};
    X509_VERIFY_PARAM* wanted = SSL_get0_param(ssl.get());
    // A literal IP address is matched against the certificate's IP entries and is not sent as a
    // server name. A host name goes into both the server name and the name check.
    if (is_ip_address(broker.host)) {
        X509_VERIFY_PARAM_set1_ip_asc(wanted, broker.host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl.get(), broker.host.c_str());
        X509_VERIFY_PARAM_set1_host(wanted, broker.host.c_str(), 0);
    }
    SSL_set_fd(ssl.get(), fd.get());
    // Clearing the queue makes openssl_error report this handshake's error, not an older one.
    ERR_clear_error();
    if (SSL_connect(ssl.get()) != 1) return {verdict::unreachable, openssl_error()};
    // With SSL_VERIFY_NONE the handshake completes despite a bad chain, and the verification
    // result is still recorded here.
    const long verified = SSL_get_verify_result(ssl.get());
    SSL_shutdown(ssl.get());
    // A missing peer certificate is checked before the verify result, which reads as OK when no
    // certificate was shown.
    if (SSL_get0_peer_certificate(ssl.get()) == nullptr)
        return {verdict::untrusted, "it shows no certificate"};
    if (verified != X509_V_OK) return {verdict::untrusted, X509_verify_cert_error_string(verified)};
    return {verdict::trusted, {}};
}

}  // namespace halvenmark
