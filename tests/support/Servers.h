#pragma once
// The MariaDB servers the tests run against, started by scripts/mariadb.sh on loopback, and
// throwaway databases created on them from the project's DDL.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dataset/Connection.h"

namespace teste {

struct Servidor {
    std::string nome;
    int porta;
};

// A test server's port: `porta` moved by MONITOR_TEST_PORT_OFFSET when set, so that several
// checkouts can run their suites side by side.
int PortaDeTeste(int porta);

// The two shared servers: one for the local ERP databases, one for the online databases.
// Started on first use when not running. Tests never stop them.
Servidor ServidorLocal();
Servidor ServidorOnline();

// A server of the test's own, which it may stop and start; stopped when destroyed. With
// `certificado` (a name that scripts/tls-certs.sh makes: "server", "elsewhere") it offers TLS
// with that certificate, signed by the test CA.
class ServidorPrivado {
  public:
    ServidorPrivado(std::string nome, int porta, std::string certificado = "");
    ~ServidorPrivado();
    void Inicia();
    void Para();
    const Servidor& servidor() const { return servidor_; }

  private:
    Servidor servidor_;
    std::string certificado_;
};

// The folder of the test certificates (made by scripts/tls-certs.sh on first use).
std::string PastaCertificados();

using Linha = std::vector<std::optional<std::string>>;

// A database of its own for one test, created from a file of sql/ ("local.sql", "online.sql"
// or none), dropped when destroyed. Queries go through a separate utf8mb4 client connection, so
// the tests see what the databases really hold.
class BancoTeste {
  public:
    BancoTeste(const Servidor& servidor, const std::string& ddl);
    ~BancoTeste();
    BancoTeste(const BancoTeste&) = delete;
    BancoTeste& operator=(const BancoTeste&) = delete;

    const std::string& Nome() const { return nome_; }
    const Servidor& servidor() const { return servidor_; }
    platform::dataset::ConnectionSettings Ajustes() const;

    void Executa(const std::string& sql);
    std::vector<Linha> Consulta(const std::string& sql);
    // The first column of the first row; nullopt for NULL or no row.
    std::optional<std::string> Valor(const std::string& sql);
    // Every row of `sql` with its columns joined by '|'; NULL reads "NULL".
    std::vector<std::string> Linhas(const std::string& sql);
    // Loads a file of sql/ (several statements).
    void Carrega(const std::string& arquivo);
    // Opens the test's own connection again, after its server was restarted.
    void Reconecta();

  private:
    void Conecta();
    Servidor servidor_;
    std::string nome_;
    void* mysql_ = nullptr;
};

// The number of statements the server has received on `conexao`, read through that same
// connection (the read itself counts one).
uint64_t PerguntasDaSessao(platform::dataset::Connection& conexao);

std::string RaizDoProjeto();
void Shell(const std::string& comando);

}  // namespace teste
