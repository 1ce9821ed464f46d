/*
 * Runs a TLS session through a TcpClient by giving OpenSSL a custom BIO whose callbacks use the
 * client's Send and Receive. Start builds a context and a session, sets which host the certificate
 * must name and performs the handshake; state_ is filled only after that succeeds, so a failed
 * start leaves no session behind. Send, Receive and Description work on state_, and Close frees
 * it. Socket errors cross the library in errno: the callbacks set it, and Send and Receive clear
 * it beforehand and read it afterwards.
 */
#include "platform/tls_client.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace platform {

namespace {

// ---- a BIO that carries the TLS records through the TcpClient ----

int BioWrite(BIO* bio, const char* data, int length) {
    BIO_clear_retry_flags(bio);
    auto* tcp = static_cast<TcpClient*>(BIO_get_data(bio));
    // Send gives 0 only once the whole block is out, so success can report the full length.
    const int error = tcp->Send(std::string_view(data, static_cast<std::size_t>(length)));
    if (error != 0) {
        errno = error;
        return -1;
    }
    return length;
}

int BioRead(BIO* bio, char* data, int length) {
    BIO_clear_retry_flags(bio);
    auto* tcp = static_cast<TcpClient*>(BIO_get_data(bio));
    const TcpReceived received = tcp->Receive(static_cast<std::size_t>(length));
    if (received.error != 0) {
        errno = received.error;
        return -1;
    }
    std::memcpy(data, received.bytes.data(), received.bytes.size());
    return static_cast<int>(received.bytes.size());  // 0: the peer closed or the client was shut down
}

// OpenSSL flushes the BIO during the handshake and takes a result of 0 or less as failure. Nothing
// is buffered here, so a flush just succeeds.
long BioControl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

int BioCreate(BIO* bio) {
    BIO_set_init(bio, 1);
    return 1;
}

// The TcpClient behind the BIO is borrowed, so there is nothing to free.
int BioDestroy(BIO*) { return 1; }

BIO_METHOD* TcpClientBioMethod() {
    // Built at the first use and kept until the process ends; C++ runs this initialiser once even
    // when threads race for it.
    static BIO_METHOD* const method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "tcp client");
        BIO_meth_set_write(m, BioWrite);
        BIO_meth_set_read(m, BioRead);
        BIO_meth_set_ctrl(m, BioControl);
        BIO_meth_set_create(m, BioCreate);
        BIO_meth_set_destroy(m, BioDestroy);
        return m;
    }();
    return method;
}

// The library's newest queued reason, or the fallback.
std::string LibraryReason(const char* fallback) {
    // Takes the earliest error queued on this thread; the rest are then dropped, so that they are
    // not reported for a later call.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return fallback;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// The address form of the host when it is one, as the certificate's IP entries are compared with it.
// Zero-padded dotted groups ("010.000.000.001", as the setup records store addresses) are decimal.
std::optional<std::string> AddressText(std::string_view host) {
    const std::string text(host);
    unsigned char buffer[sizeof(in6_addr)];
    if (::inet_pton(AF_INET6, text.c_str(), buffer) == 1) return text;
    int groups[4];
    int count = 0;
    std::size_t i = 0;
    while (count < 4) {
        int value = 0;
        int digits = 0;
        while (i < host.size() && host[i] >= '0' && host[i] <= '9' && digits < 3) {
            value = value * 10 + (host[i++] - '0');
            ++digits;
        }
        if (digits == 0 || value > 255) return std::nullopt;
        groups[count++] = value;
        if (count < 4 && (i >= host.size() || host[i++] != '.')) return std::nullopt;
    }
    if (i != host.size()) return std::nullopt;
    return std::to_string(groups[0]) + "." + std::to_string(groups[1]) + "." + std::to_string(groups[2]) + "." +
           std::to_string(groups[3]);
}

}  // namespace

// Owns the library objects together, so an early return from Start frees whatever exists by then;
// both free functions accept null.
struct TlsClient::State {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    bool up = false;

    ~State() {
        SSL_free(ssl);  // frees the BIO with it
        SSL_CTX_free(context);
    }
};

TlsClient::TlsClient(TcpClient& tcp) : tcp_(tcp) {}

TlsClient::~TlsClient() { Close(); }

TlsStartResult TlsClient::Start(std::string_view host, const TlsOptions& options) {
    Close();
    ERR_clear_error();
    auto state = std::make_unique<State>();
    state->context = SSL_CTX_new(TLS_client_method());
    if (state->context == nullptr) return {TlsFailure::kSetup, LibraryReason("no TLS context")};
    SSL_CTX_set_min_proto_version(state->context, TLS1_2_VERSION);
    SSL_CTX_set_verify(state->context, SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_set_default_verify_paths(state->context) != 1) {
        return {TlsFailure::kSetup, LibraryReason("no system trust store")};
    }
    if (!options.extraCaFile.empty() &&
        SSL_CTX_load_verify_locations(state->context, options.extraCaFile.c_str(), nullptr) != 1) {
        return {TlsFailure::kSetup, "CA file \"" + options.extraCaFile + "\" not readable: " + LibraryReason("")};
    }

    state->ssl = SSL_new(state->context);
    BIO* bio = BIO_new(TcpClientBioMethod());
    if (state->ssl == nullptr || bio == nullptr) {
        // The BIO is not attached to the session yet, so freeing the state would not free it.
        BIO_free(bio);
        return {TlsFailure::kSetup, LibraryReason("no TLS session")};
    }
    BIO_set_data(bio, &tcp_);
    // The session takes over the BIO. Passing the same one for reading and writing hands over a
    // single reference, so it is freed once.
    SSL_set_bio(state->ssl, bio, bio);

    const std::string name(host);
    // An address is matched against the certificate's IP entries and sends no server name, since
    // that extension carries DNS names only. A DNS name is sent to the server and matched against
    // the certificate, where a wildcard has to stand for a whole label.
    if (const std::optional<std::string> address = AddressText(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(state->ssl), address->c_str());
    } else {
        SSL_set_tlsext_host_name(state->ssl, name.c_str());
        SSL_set_hostflags(state->ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        SSL_set1_host(state->ssl, name.c_str());
    }

    if (SSL_connect(state->ssl) != 1) {
        const long verify = SSL_get_verify_result(state->ssl);
        if (verify != X509_V_OK) {
            ERR_clear_error();
            return {TlsFailure::kCertificate, X509_verify_cert_error_string(verify)};
        }
        return {TlsFailure::kHandshake, LibraryReason("connection closed during the TLS handshake")};
    }
    state->up = true;
    state_ = std::move(state);
    return {};
}

int TlsClient::Send(std::string_view bytes) {
    if (!state_) return ENOTCONN;
    while (!bytes.empty()) {
        ERR_clear_error();
        // Cleared so that a value left by an earlier call is not taken for a socket error; a
        // failure that leaves it at 0 is reported as EPIPE.
        errno = 0;
        const int written = SSL_write(state_->ssl, bytes.data(), static_cast<int>(bytes.size()));
        if (written <= 0) {
            const int error = errno;
            ERR_clear_error();
            return error != 0 ? error : EPIPE;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

TcpReceived TlsClient::Receive(std::size_t maxBytes) {
    TcpReceived result;
    if (!state_) {
        result.error = ENOTCONN;
        return result;
    }
    result.bytes.resize(maxBytes);
    ERR_clear_error();
    errno = 0;
    const int got = SSL_read(state_->ssl, result.bytes.data(), static_cast<int>(maxBytes));
    if (got > 0) {
        result.bytes.resize(static_cast<std::size_t>(got));
        return result;
    }
    // Has to come before ERR_clear_error, because SSL_get_error looks at the error queue.
    const int reason = SSL_get_error(state_->ssl, got);
    const int error = errno;
    ERR_clear_error();
    result.bytes.clear();
    // A close notice, or the connection simply ending, reads as the peer having closed.
    if (reason != SSL_ERROR_ZERO_RETURN && error != 0) result.error = error;
    return result;
}

std::string TlsClient::Description() const {
    if (!state_) return {};
    return std::string(SSL_get_version(state_->ssl)) + " " + SSL_get_cipher_name(state_->ssl);
}

void TlsClient::Close() {
    if (!state_) return;
    // After a shutdown the socket can no longer send, so the close notice is skipped. SSL_shutdown
    // is called once, which does not wait for the peer's own notice.
    if (state_->up && !tcp_.WasShutDown()) {
        ERR_clear_error();
        SSL_shutdown(state_->ssl);
        ERR_clear_error();
    }
    state_.reset();
}

}  // namespace platform
