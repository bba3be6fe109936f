#pragma once
// TLS and the login of a connection, through Connector/C's own options: how much the client
// insists on encryption, which certificates it trusts and shows, and which authentication
// plugins it lets a server pick.

#include <string>
#include <string_view>

struct st_mysql;

namespace platform::dataset {

// The modes of the MariaDB and MySQL command-line clients' --ssl-mode.
enum class TlsMode {
    Disabled,        // plain TCP, even when the server offers TLS
    Preferred,       // TLS when the server offers it, plain TCP otherwise
    Required,        // TLS or no connection
    VerifyCa,        // and the server's certificate signed by a CA of `ca`
    VerifyIdentity,  // and naming the host connected to
};

struct TlsSettings {
    TlsMode mode = TlsMode::Preferred;
    std::string ca;    // PEM file of trusted CA certificates; empty: none
    std::string cert;  // PEM file of the client's certificate, for servers that ask for one
    std::string key;   // PEM file of its private key
};

// The mode written `text` (any case); empty gives Preferred. Anything else throws
// "'<text>' is not a valid <key> value (...)", naming the setting the text came from.
TlsMode ParseTlsMode(std::string_view text, std::string_view key);

// Throws unless `settings` can work: a verifying mode needs a CA. `caKey` names the setting
// that gives the CA, `modeKey` the one that gives the mode.
void CheckTlsSettings(const TlsSettings& settings, std::string_view modeKey,
                      std::string_view caKey);

// True when Connector/C reaches `host` without TCP: on Linux over the local server's unix
// socket (empty, or "localhost"), on Windows over its named pipe ("."; there an empty host and
// "localhost" are TCP to the loopback). Nothing crosses a network, and TLS is neither asked for
// nor possible.
bool IsLocalSocket(std::string_view host);

// REQUIRES: `mysql` initialized and not yet connected.
// Sets the TLS options of `settings` for a TCP connection to `host`, and lets the server pick only
// authentication plugins that never send the password as it is. A unix socket gets neither.
void ApplyTls(st_mysql* mysql, const TlsSettings& settings, std::string_view host);

// REQUIRES: `mysql` connected after ApplyTls with the same arguments.
// Why the connection must not be used: the mode requires TLS and the server has none, which
// Connector/C lets pass below VerifyIdentity. Empty when it may be used.
std::string TlsRefusal(st_mysql* mysql, const TlsSettings& settings, std::string_view host);

// The client library's message for a failed connect of `mysql`, with the reason spelled out
// where the library's own words hide it (a certificate that does not name the host, a plugin
// refused).
std::string ConnectFailure(st_mysql* mysql, const TlsSettings& settings, std::string_view host);

}  // namespace platform::dataset
