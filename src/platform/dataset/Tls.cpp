#include "platform/dataset/Tls.h"

#include <errmsg.h>
#include <mysql.h>

#include <array>
#include <utility>

#include "platform/Exception.h"
#include "platform/dataset/Names.h"

namespace platform::dataset {
namespace {

constexpr std::array<std::pair<std::string_view, TlsMode>, 5> kModes{{
    {"disabled", TlsMode::Disabled},
    {"preferred", TlsMode::Preferred},
    {"required", TlsMode::Required},
    {"verify_ca", TlsMode::VerifyCa},
    {"verify_identity", TlsMode::VerifyIdentity},
}};

// Plugins that prove the password without sending it. Left out always: mysql_clear_password
// and dialog, which send it as typed. Connector/C settles the list before it knows whether TLS
// will follow, so they stay out also when it does.
constexpr const char* kScramblePlugins = "mysql_native_password,client_ed25519";
// Plus the SHA-256 plugins, which send the password over TLS, or without TLS encrypted with a
// public key the server hands over unauthenticated (an attacker on the path can hand over its
// own). Allowed unless TLS is switched off, so that MySQL 8 accounts keep working; only
// VERIFY_IDENTITY guarantees TLS before the login.
constexpr const char* kAllowedPlugins =
    "mysql_native_password,client_ed25519,caching_sha2_password,sha256_password";

const char* AllowedPlugins(TlsMode mode) {
    return mode == TlsMode::Disabled ? kScramblePlugins : kAllowedPlugins;
}

// What Connector/C reports when the host-name check of a certificate fails.
constexpr std::string_view kHostCheckFailed = "Validation of SSL server certificate failed";

}  // namespace

TlsMode ParseTlsMode(std::string_view text, std::string_view key) {
    if (text.empty()) return TlsMode::Preferred;
    const std::string lower = AsciiLower(text);
    for (const auto& [name, mode] : kModes) {
        if (lower == name) return mode;
    }
    throw Exception("'" + std::string(text) + "' is not a valid " + std::string(key) +
                    " value (DISABLED, PREFERRED, REQUIRED, VERIFY_CA or VERIFY_IDENTITY)");
}

void CheckTlsSettings(const TlsSettings& settings, std::string_view modeKey,
                      std::string_view caKey) {
    const bool verifies =
        settings.mode == TlsMode::VerifyCa || settings.mode == TlsMode::VerifyIdentity;
    if (verifies && settings.ca.empty()) {
        const char* mode = settings.mode == TlsMode::VerifyCa ? "VERIFY_CA" : "VERIFY_IDENTITY";
        throw Exception(std::string(modeKey) + " " + mode + " needs " + std::string(caKey) +
                        ", the file of the CA certificates that sign the server's certificate");
    }
}

void ApplyTls(st_mysql* mysql, const TlsSettings& settings, std::string_view host) {
    if (IsLocalSocket(host)) return;
    mysql_optionsv(mysql, MARIADB_OPT_RESTRICTED_AUTH, AllowedPlugins(settings.mode));
    if (settings.mode == TlsMode::Disabled) return;
    // "Enforce" asks for TLS but still takes a server without it: Preferred. The stricter
    // modes are checked by TlsRefusal once the server has answered.
    my_bool on = 1;
    mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
    // With a CA, Connector/C checks the server's certificate chain whenever TLS is used.
    if (!settings.ca.empty()) mysql_optionsv(mysql, MYSQL_OPT_SSL_CA, settings.ca.c_str());
    if (!settings.cert.empty()) mysql_optionsv(mysql, MYSQL_OPT_SSL_CERT, settings.cert.c_str());
    if (!settings.key.empty()) mysql_optionsv(mysql, MYSQL_OPT_SSL_KEY, settings.key.c_str());
    // Checks the host name and refuses a server without TLS before anything of the login is
    // sent.
    if (settings.mode == TlsMode::VerifyIdentity)
        mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
}

std::string TlsRefusal(st_mysql* mysql, const TlsSettings& settings, std::string_view host) {
    if (IsLocalSocket(host) || settings.mode == TlsMode::Disabled ||
        settings.mode == TlsMode::Preferred)
        return {};
    if (mysql_get_ssl_cipher(mysql) != nullptr) return {};
    return "TLS/SSL error: SSL is required, but the server does not support it";
}

std::string ConnectFailure(st_mysql* mysql, const TlsSettings& settings, std::string_view host) {
    // Connector/C names the plugin from the wrong bytes of the packet: the words say it instead.
    if (mysql_errno(mysql) == CR_PLUGIN_NOT_ALLOWED) {
        return std::string(
                   "The server asked for an authentication plugin that is not allowed on "
                   "this connection (it could expose the password); allowed: ") +
               AllowedPlugins(settings.mode);
    }
    std::string message = mysql_error(mysql);
    if (settings.mode == TlsMode::VerifyIdentity && mysql_errno(mysql) == CR_SSL_CONNECTION_ERROR &&
        message.ends_with(kHostCheckFailed)) {
        message += " (host name mismatch: the certificate does not name " + std::string(host) + ")";
    }
    return message;
}

}  // namespace platform::dataset
