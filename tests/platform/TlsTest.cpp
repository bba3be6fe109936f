// TLS and the login against real MariaDB servers started with and without TLS by the project's
// scripts (a throwaway CA and certificates from scripts/tls-certs.sh), and a fake server that
// asks for the password in clear text.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <mysql.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/Exception.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Query.h"
#include "platform/dataset/Tls.h"
#include "support/Servers.h"

using platform::dataset::Connection;
using platform::dataset::ConnectionSettings;
using platform::dataset::TlsMode;
using platform::dataset::TlsSettings;

namespace {

bool Contem(const std::string& texto, const std::string& parte) {
    return texto.find(parte) != std::string::npos;
}

// What a connection with `ajustes` comes to: "tls" (connected, and the server reports a cipher
// for the session), "plain" (connected without one) or the connect's error message.
std::string Resultado(const ConnectionSettings& ajustes) {
    Connection con;
    con.SetSettings(ajustes);
    try {
        con.Connect();
    } catch (const platform::Exception& erro) {
        return erro.what();
    }
    platform::dataset::Query q(con);
    q.SetText("SHOW SESSION STATUS LIKE 'Ssl_cipher'");
    q.Open();
    return q.FieldByIndex(1).AsString().empty() ? "plain" : "tls";
}

ConnectionSettings Ajustes(const teste::Servidor& servidor, TlsSettings tls,
                           const std::string& usuario = "monitor") {
    return {"127.0.0.1", "information_schema", servidor.porta, usuario, "monitor", std::move(tls)};
}

TEST(TlsTest, ModesAreReadInAnyCaseAndAnUnknownOneNamesItsKey) {
    struct Caso {
        const char* texto;
        TlsMode modo;
    } casos[] = {
        {"", TlsMode::Preferred},          {"DISABLED", TlsMode::Disabled},
        {"preferred", TlsMode::Preferred}, {"Required", TlsMode::Required},
        {"verify_ca", TlsMode::VerifyCa},  {"VERIFY_Identity", TlsMode::VerifyIdentity},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(platform::dataset::ParseTlsMode(caso.texto, "SSL_MODE"), caso.modo) << caso.texto;
    }
    for (const char* ruim : {"VERIFY", "true", " required", "verify-ca"}) {
        try {
            platform::dataset::ParseTlsMode(ruim, "SSL_MODE_I");
            ADD_FAILURE() << ruim;
        } catch (const platform::Exception& erro) {
            EXPECT_EQ(erro.what(), "'" + std::string(ruim) +
                                       "' is not a valid SSL_MODE_I value (DISABLED, PREFERRED, "
                                       "REQUIRED, VERIFY_CA or VERIFY_IDENTITY)");
        }
    }
}

// Each mode against a server with TLS whose certificate names 127.0.0.1, one whose certificate
// names another host, and one without TLS; with the right CA and with a CA that signed nothing
// of theirs.
TEST(TlsTest, EachModeAgainstServersWithAndWithoutTls) {
    teste::ServidorPrivado comTls("tls-modos", 33151, "server");
    teste::ServidorPrivado outroNome("tls-outro-nome", 33152, "elsewhere");
    const teste::Servidor semTls = teste::ServidorOnline();
    const std::string pasta = teste::PastaCertificados();
    const std::string ca = pasta + "/ca.pem", outraCa = pasta + "/other-ca.pem";

    constexpr const char* kSemTlsNoServidor = "SSL is required, but the server does not support it";
    constexpr const char* kNomeErrado = "host name mismatch";
    constexpr const char* kNaoConfiavel = "TLS/SSL error: self-signed certificate";
    struct Caso {
        const char* nome;
        TlsMode modo;
        std::string ca;
        const teste::Servidor& servidor;
        std::string esperado;
    } casos[] = {
        {"disabled, TLS offered", TlsMode::Disabled, "", comTls.servidor(), "plain"},
        {"disabled, no TLS", TlsMode::Disabled, "", semTls, "plain"},
        {"preferred, TLS offered", TlsMode::Preferred, "", comTls.servidor(), "tls"},
        {"preferred, no TLS", TlsMode::Preferred, "", semTls, "plain"},
        {"preferred, wrong CA", TlsMode::Preferred, outraCa, comTls.servidor(), kNaoConfiavel},
        {"required, TLS offered", TlsMode::Required, "", comTls.servidor(), "tls"},
        {"required, other host's certificate", TlsMode::Required, "", outroNome.servidor(), "tls"},
        {"required, no TLS", TlsMode::Required, "", semTls, kSemTlsNoServidor},
        {"verify_ca", TlsMode::VerifyCa, ca, comTls.servidor(), "tls"},
        {"verify_ca, other host's certificate", TlsMode::VerifyCa, ca, outroNome.servidor(), "tls"},
        {"verify_ca, wrong CA", TlsMode::VerifyCa, outraCa, comTls.servidor(), kNaoConfiavel},
        {"verify_ca, no TLS", TlsMode::VerifyCa, ca, semTls, kSemTlsNoServidor},
        {"verify_identity", TlsMode::VerifyIdentity, ca, comTls.servidor(), "tls"},
        {"verify_identity, other host's certificate", TlsMode::VerifyIdentity, ca,
         outroNome.servidor(), kNomeErrado},
        {"verify_identity, wrong CA", TlsMode::VerifyIdentity, outraCa, comTls.servidor(),
         kNaoConfiavel},
        {"verify_identity, no TLS", TlsMode::VerifyIdentity, ca, semTls, kSemTlsNoServidor},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TlsSettings tls;
        tls.mode = caso.modo;
        tls.ca = caso.ca;
        const std::string resultado = Resultado(Ajustes(caso.servidor, tls));
        EXPECT_TRUE(Contem(resultado, caso.esperado)) << resultado;
    }
    // The host-name mismatch says which host the certificate does not name.
    TlsSettings identidade{TlsMode::VerifyIdentity, ca, "", ""};
    EXPECT_EQ(Resultado(Ajustes(outroNome.servidor(), identidade)),
              "TLS/SSL error: Validation of SSL server certificate failed (host name mismatch: "
              "the certificate does not name 127.0.0.1)");
}

TEST(TlsTest, UsersThatRequireTlsOrACertificateConnectWhenTheModeGivesIt) {
    teste::ServidorPrivado servidor("tls-usuarios", 33153, "server");
    teste::BancoTeste banco(servidor.servidor(), "");
    banco.Executa(
        "CREATE OR REPLACE USER 'seguro'@'127.0.0.1' IDENTIFIED BY 'monitor' REQUIRE SSL");
    banco.Executa(
        "CREATE OR REPLACE USER 'comcertificado'@'127.0.0.1' IDENTIFIED BY 'monitor' "
        "REQUIRE SUBJECT '/CN=monitor'");
    const std::string pasta = teste::PastaCertificados();
    const TlsSettings semCertificado{TlsMode::Required, "", "", ""};
    const TlsSettings certificado{TlsMode::VerifyIdentity, pasta + "/ca.pem", pasta + "/client.pem",
                                  pasta + "/client.key"};
    struct Caso {
        const char* usuario;
        TlsSettings tls;
        std::string esperado;
    } casos[] = {
        {"seguro", {TlsMode::Disabled, "", "", ""}, "Access denied for user 'seguro'"},
        {"seguro", {}, "tls"},  // the default
        {"comcertificado", semCertificado, "Access denied for user 'comcertificado'"},
        {"comcertificado", certificado, "tls"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.usuario);
        const std::string resultado =
            Resultado(Ajustes(servidor.servidor(), caso.tls, caso.usuario));
        EXPECT_TRUE(Contem(resultado, caso.esperado)) << resultado;
    }
}

// A server speaking the first steps of the MySQL protocol on a port the kernel picks: it greets
// with mysql_native_password, and answers the login with a switch to `plugin`. Everything the
// client sends is kept.
class ServidorFalso {
  public:
    explicit ServidorFalso(std::string plugin) : plugin_(std::move(plugin)) {
        escuta_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        if (bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 ||
            listen(escuta_, 1) != 0 ||
            getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
            throw std::runtime_error("fake server: cannot listen");
        porta_ = ntohs(endereco.sin_port);
        linha_ = std::thread([this] { Atende(); });
    }
    ~ServidorFalso() {
        shutdown(escuta_, SHUT_RDWR);
        if (linha_.joinable()) linha_.join();
        close(escuta_);
    }
    int Porta() const { return porta_; }
    // REQUIRES: the client's connect has returned. Both wait for the server's thread to end.
    std::string Recebido() {
        if (linha_.joinable()) linha_.join();
        return recebido_;
    }
    bool PediuTroca() {
        if (linha_.joinable()) linha_.join();
        return trocou_;
    }

  private:
    static std::string Pacote(unsigned char sequencia, const std::string& corpo) {
        std::string pacote(4, '\0');
        pacote[0] = static_cast<char>(corpo.size() & 0xff);
        pacote[1] = static_cast<char>((corpo.size() >> 8) & 0xff);
        pacote[2] = static_cast<char>((corpo.size() >> 16) & 0xff);
        pacote[3] = static_cast<char>(sequencia);
        return pacote + corpo;
    }
    static std::string Saudacao() {
        const std::string sal(20, 'x');
        // CLIENT_LONG_PASSWORD | CONNECT_WITH_DB | PROTOCOL_41 | TRANSACTIONS |
        // SECURE_CONNECTION | PLUGIN_AUTH; no CLIENT_SSL, so no client tries TLS.
        const unsigned int capacidades = 0x1 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x80000;
        std::string corpo;
        corpo += '\x0a';
        corpo += std::string("5.7.99-fake") + '\0';
        corpo += std::string("\x01\x00\x00\x00", 4);  // connection id
        corpo += sal.substr(0, 8) + '\0';
        corpo += static_cast<char>(capacidades & 0xff);
        corpo += static_cast<char>((capacidades >> 8) & 0xff);
        corpo += '\x21';                      // utf8_general_ci
        corpo += std::string("\x02\x00", 2);  // autocommit
        corpo += static_cast<char>((capacidades >> 16) & 0xff);
        corpo += static_cast<char>((capacidades >> 24) & 0xff);
        corpo += static_cast<char>(21);  // length of the salt with its NUL
        corpo += std::string(10, '\0');
        corpo += sal.substr(8) + '\0';
        corpo += std::string("mysql_native_password") + '\0';
        return corpo;
    }
    // Reads one packet of the client, or what arrives before it closes or falls silent.
    void LePacote(int cliente) {
        const std::size_t inicio = recebido_.size();
        char bloco[4096];
        for (;;) {
            const std::size_t tem = recebido_.size() - inicio;
            if (tem >= 4) {
                const auto* h = reinterpret_cast<const unsigned char*>(recebido_.data() + inicio);
                if (tem >= 4u + (h[0] | h[1] << 8u | h[2] << 16u)) return;
            }
            pollfd espera{cliente, POLLIN, 0};
            if (poll(&espera, 1, 3000) <= 0) return;
            ssize_t n = read(cliente, bloco, sizeof bloco);
            if (n <= 0) return;
            recebido_.append(bloco, static_cast<size_t>(n));
        }
    }
    void Atende() {
        int cliente = accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente < 0) return;
        const std::string saudacao = Pacote(0, Saudacao());
        if (write(cliente, saudacao.data(), saudacao.size()) > 0) {
            LePacote(cliente);  // the login, with the scrambled password
            trocou_ = true;
            // AuthSwitchRequest: 0xFE, the plugin's name, its data.
            const std::string troca =
                Pacote(2, '\xfe' + plugin_ + '\0' + std::string(20, 'y') + '\0');
            if (write(cliente, troca.data(), troca.size()) > 0) LePacote(cliente);
        }
        close(cliente);
    }

    std::string plugin_;
    int escuta_ = -1;
    int porta_ = 0;
    std::thread linha_;
    std::string recebido_;
    bool trocou_ = false;
};

constexpr const char* kSenha = "Segredo-Da-Loja-42";

TEST(TlsTest, FakeServerGetsThePasswordFromAClientThatAllowsEveryPlugin) {
    // The fake server is good enough to catch the fault: an unrestricted client sends it.
    ServidorFalso servidor("mysql_clear_password");
    MYSQL* mysql = mysql_init(nullptr);
    EXPECT_EQ(mysql_real_connect(mysql, "127.0.0.1", "monitor", kSenha, nullptr,
                                 static_cast<unsigned>(servidor.Porta()), nullptr, 0),
              nullptr);
    mysql_close(mysql);
    EXPECT_TRUE(servidor.PediuTroca());
    EXPECT_TRUE(Contem(servidor.Recebido(), kSenha));
}

TEST(TlsTest, ASwitchToAPluginThatCouldExposeThePasswordIsRefused) {
    struct Caso {
        const char* plugin;
        TlsMode modo;
    } casos[] = {
        {"mysql_clear_password", TlsMode::Preferred},
        {"mysql_clear_password", TlsMode::Disabled},
        {"mysql_clear_password", TlsMode::Required},
        {"dialog", TlsMode::Preferred},
        // Without TLS these would encrypt the password with a key the server hands over.
        {"sha256_password", TlsMode::Disabled},
        {"caching_sha2_password", TlsMode::Disabled},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.plugin);
        ServidorFalso servidor(caso.plugin);
        TlsSettings tls;
        tls.mode = caso.modo;
        Connection con;
        con.SetSettings({"127.0.0.1", "", servidor.Porta(), "monitor", kSenha, tls});
        try {
            con.Connect();
            ADD_FAILURE() << "connected";
        } catch (const platform::Exception& erro) {
            EXPECT_TRUE(Contem(erro.what(), "could expose the password")) << erro.what();
        }
        EXPECT_TRUE(servidor.PediuTroca());
        const std::string recebido = servidor.Recebido();
        EXPECT_TRUE(Contem(recebido, "monitor"));  // the login did arrive
        EXPECT_FALSE(Contem(recebido, kSenha));
    }
}

}  // namespace
