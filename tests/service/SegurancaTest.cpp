// The TLS keys of MONITOR.INI at start: each connection takes its own, the default encrypts
// where the server offers TLS, and keys that cannot work fail the start naming the key.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/Exception.h"
#include "platform/dataset/Query.h"
#include "support/Modulo.h"

namespace {

using Chaves = std::map<std::string, std::string>;

// The cipher the server reports for the session of `conexao`; empty for plain TCP.
std::string Cifra(platform::dataset::Connection& conexao) {
    // SHOW SESSION STATUS yields the variable's name in column 0 and its value in column 1, hence
    // index 1.
    platform::dataset::Query q(conexao);
    q.SetText("SHOW SESSION STATUS LIKE 'Ssl_cipher'");
    q.Open();
    return q.FieldByIndex(1).AsString();
}

// Every key set here is refused before any connection: the exception must carry the exact message,
// nothing may be logged and the timer must stay off. Keys and values are accepted in any case but
// named upper-case in the message, as the second case shows.
TEST(SegurancaTest, TlsKeysThatCannotWorkFailTheStartNamingTheKey) {
    struct Caso {
        Chaves chaves;
        std::string mensagem;
    } casos[] = {
        {{{"SSL_MODE", "on"}},
         "'on' is not a valid SSL_MODE value (DISABLED, PREFERRED, REQUIRED, VERIFY_CA or "
         "VERIFY_IDENTITY)"},
        {{{"ssl_mode_i", "Verify_CA"}},
         "SSL_MODE_I VERIFY_CA needs SSL_CA_I, the file of the CA certificates that sign the "
         "server's certificate"},
        // The other connection's CA does not count.
        {{{"SSL_MODE", "VERIFY_IDENTITY"}, {"SSL_CA_I", "/etc/ssl/certs/ca-certificates.crt"}},
         "SSL_MODE VERIFY_IDENTITY needs SSL_CA, the file of the CA certificates that sign the "
         "server's certificate"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.mensagem);
        teste::ModuloTeste m(caso.chaves, false);
        try {
            m.modulo->inicializavariaveis();
            // Reached only when the start returned instead of throwing, which fails the case.
            ADD_FAILURE() << "started";
        } catch (const platform::Exception& erro) {
            EXPECT_EQ(erro.what(), caso.mensagem);
        }
        EXPECT_TRUE(m.Log().empty());
        EXPECT_FALSE(m.modulo->Timer.Enabled());
    }
}

// Both connections point at one private server; each case gives its own keys and checks whether
// the start succeeds, then the cipher of each session and the operator's report line for each
// link.
TEST(SegurancaTest, EachConnectionTakesItsOwnTlsKeysAndTheDefaultEncrypts) {
    teste::ServidorPrivado servidor("tls-modulo", 33155, "server");
    const std::string pasta = teste::PastaCertificados();
    {
        // A user that only a client certificate from the test CA lets in.
        teste::BancoTeste admin(servidor.servidor(), "");
        // REQUIRE SUBJECT makes the server refuse this user unless it presents a certificate with
        // that subject, so the last two cases differ only by the TLS keys they give.
        admin.Executa(
            "CREATE OR REPLACE USER 'comcertificado'@'127.0.0.1' IDENTIFIED BY 'monitor' "
            "REQUIRE SUBJECT '/CN=monitor'");
        admin.Executa("GRANT ALL PRIVILEGES ON *.* TO 'comcertificado'@'127.0.0.1'");
    }
    struct Caso {
        const char* nome;
        Chaves chaves;
        bool inicia;
        bool localCifrado, onlineCifrado;
    } casos[] = {
        {"no TLS keys", {}, true, true, true},
        {"local disabled", {{"SSL_MODE_I", "disabled"}}, true, false, true},
        {"online verified",
         {{"SSL_MODE", "verify_identity"}, {"SSL_CA", pasta + "/ca.pem"}},
         true,
         true,
         true},
        {"online CA that signed nothing of the server's",
         {{"SSL_MODE", "VERIFY_CA"}, {"SSL_CA", pasta + "/other-ca.pem"}},
         false,
         false,
         false},
        {"local client certificate",
         {{"USUARIO_I", "comcertificado"},
          {"SSL_MODE_I", "REQUIRED"},
          {"SSL_CERT_I", pasta + "/client.pem"},
          {"SSL_KEY_I", pasta + "/client.key"}},
         true,
         true,
         true},
        {"local user without its certificate",
         {{"USUARIO_I", "comcertificado"}},
         false,
         false,
         false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        teste::ModuloTeste m(servidor.servidor(), servidor.servidor(), caso.chaves, false);
        // ASSERT_EQ returns from the whole test on a mismatch, so the cases after a wrong start
        // are not run.
        ASSERT_EQ(m.modulo->inicializavariaveis(), caso.inicia);
        // A refused start leaves no session to inspect.
        if (!caso.inicia) continue;
        EXPECT_EQ(!Cifra(m.modulo->con).empty(), caso.localCifrado);
        EXPECT_EQ(!Cifra(m.modulo->con_externo).empty(), caso.onlineCifrado);

        // The operator's check reports each link as it really is.
        std::ostringstream relatorio;
        m.modulo->Verifica(relatorio, false);
        std::istringstream linhas(relatorio.str());
        for (std::string linha; std::getline(linhas, linha);) {
            // find == 0 means the line starts with the label, so a mention elsewhere in the report
            // does not match.
            if (linha.find("  local database ") == 0) {
                // A link counts as encrypted when its report line contains ", encrypted ("; a
                // plain link's line must lack it.
                EXPECT_EQ(linha.find(", encrypted (") != std::string::npos, caso.localCifrado)
                    << linha;
            }
            if (linha.find("  online database ") == 0) {
                EXPECT_EQ(linha.find(", encrypted (") != std::string::npos, caso.onlineCifrado)
                    << linha;
            }
        }
    }
}

}  // namespace
