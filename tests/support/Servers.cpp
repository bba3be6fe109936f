#include "support/Servers.h"

#include <mysql.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/dataset/Query.h"

namespace teste {
namespace {

// Every server and database here uses this one account, which Ajustes also hands to the module.
constexpr const char* kUsuario = "monitor";
constexpr const char* kSenha = "monitor";

bool Responde(const Servidor& s) {
    MYSQL* m = mysql_init(nullptr);
    // A 2-second connect timeout keeps the probe of a stopped server short.
    unsigned int timeout = 2;
    mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // No database is named, so the probe checks only that the server answers and the account can
    // log in.
    bool ok = mysql_real_connect(m, "127.0.0.1", kUsuario, kSenha, nullptr, s.porta, nullptr, 0);
    mysql_close(m);
    return ok;
}

Servidor Garante(const std::string& nome, int porta) {
    Servidor s{nome, porta};
    // The server is started only when the probe fails; a failing script throws from Shell.
    if (!Responde(s))
        Shell(RaizDoProjeto() + "/scripts/mariadb.sh start " + nome + " " + std::to_string(porta));
    return s;
}

std::string NomeUnico() {
    static std::atomic<int> contador{0};
    std::random_device rd;
    std::ostringstream out;
    // The pid, a per-process counter and a random suffix keep names apart across tests and
    // parallel runs, e.g. t_4321_0_<random>.
    out << "t_" << getpid() << "_" << contador++ << "_" << (rd() % 100000);
    return out.str();
}

}  // namespace

std::string RaizDoProjeto() { return MONITOR_SOURCE_DIR; }

void Shell(const std::string& comando) {
    // The command runs through the shell, unquoted, and any nonzero status throws.
    if (std::system(comando.c_str()) != 0) throw std::runtime_error("command failed: " + comando);
}

int PortaDeTeste(int porta) {
    const char* deslocamento = std::getenv("MONITOR_TEST_PORT_OFFSET");
    // atoi gives 0 for text that is not a number, leaving the port as is; an offset of 100 turns
    // 33061 into 33161.
    return porta + (deslocamento ? std::atoi(deslocamento) : 0);
}

// Each call probes again, so a shared server that went down is started on next use.
Servidor ServidorLocal() { return Garante("local", PortaDeTeste(33061)); }
Servidor ServidorOnline() { return Garante("online", PortaDeTeste(33062)); }

ServidorPrivado::ServidorPrivado(std::string nome, int porta, std::string certificado)
    : servidor_{std::move(nome), PortaDeTeste(porta)}, certificado_(std::move(certificado)) {
    Inicia();
}

ServidorPrivado::~ServidorPrivado() {
    try {
        // A destructor must not throw, so a failing stop is swallowed and the server may stay up.
        Para();
    } catch (...) {
    }
}

void ServidorPrivado::Inicia() {
    // With an empty certificado the command ends in a space the shell drops, so the script gets
    // just the name and port.
    Shell(RaizDoProjeto() + "/scripts/mariadb.sh start " + servidor_.nome + " " +
          std::to_string(servidor_.porta) + " " + certificado_);
}

std::string PastaCertificados() {
    // The script runs on every call; its output is discarded, but a failure still throws.
    Shell(RaizDoProjeto() + "/scripts/tls-certs.sh >/dev/null");
    return RaizDoProjeto() + "/.run/tls";
}

void ServidorPrivado::Para() {
    Shell(RaizDoProjeto() + "/scripts/mariadb.sh stop " + servidor_.nome);
}

BancoTeste::BancoTeste(const Servidor& servidor, const std::string& ddl)
    : servidor_(servidor), nome_(NomeUnico()) {
    // The connection opens without a database, so the new database is created first and then
    // selected with USE.
    Conecta();
    Executa("CREATE DATABASE `" + nome_ + "`");
    Executa("USE `" + nome_ + "`");
    if (!ddl.empty()) Carrega(ddl);
}

BancoTeste::~BancoTeste() {
    try {
        // A missing handle, or one whose ping fails after a server restart, is closed and reopened
        // when the server answers, so the drop can still run; when it does not answer, the
        // database is left on that server.
        if (!mysql_ || mysql_ping(static_cast<MYSQL*>(mysql_)) != 0) {
            if (mysql_) mysql_close(static_cast<MYSQL*>(mysql_));
            mysql_ = nullptr;
            if (Responde(servidor_)) Conecta();
        }
        if (mysql_) Executa("DROP DATABASE IF EXISTS `" + nome_ + "`");
    } catch (...) {
    }
    if (mysql_) mysql_close(static_cast<MYSQL*>(mysql_));
}

void BancoTeste::Conecta() {
    MYSQL* m = mysql_init(nullptr);
    // utf8mb4 lets the client send and read four-byte characters as the tables store them.
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(m, "127.0.0.1", kUsuario, kSenha, nullptr, servidor_.porta, nullptr,
                            CLIENT_MULTI_STATEMENTS)) {
        std::string erro = mysql_error(m);
        mysql_close(m);
        throw std::runtime_error("test connection: " + erro);
    }
    mysql_ = m;
}

void BancoTeste::Reconecta() {
    if (mysql_) mysql_close(static_cast<MYSQL*>(mysql_));
    mysql_ = nullptr;
    // Executa finds the null handle, connects again and selects the database before running this
    // USE.
    Executa("USE `" + nome_ + "`");
}

platform::dataset::ConnectionSettings BancoTeste::Ajustes() const {
    return {"127.0.0.1", nome_, servidor_.porta, kUsuario, kSenha, {}};
}

void BancoTeste::Executa(const std::string& sql) {
    if (!mysql_) {
        Conecta();
        // A fresh session has no default database, so it is selected first; the nested call finds
        // a connection and does not recurse again.
        Executa("USE `" + nome_ + "`");
    }
    MYSQL* m = static_cast<MYSQL*>(mysql_);
    if (mysql_real_query(m, sql.data(), sql.size()) != 0)
        throw std::runtime_error("test sql: " + std::string(mysql_error(m)) + " in: " + sql);
    // Each result must be stored and freed before the next one; an error in a later statement
    // shows up through mysql_errno here rather than from mysql_real_query.
    do {
        if (MYSQL_RES* r = mysql_store_result(m)) mysql_free_result(r);
        if (mysql_errno(m) != 0)
            throw std::runtime_error("test sql: " + std::string(mysql_error(m)) + " in: " + sql);
    } while (mysql_next_result(m) == 0);
}

std::vector<Linha> BancoTeste::Consulta(const std::string& sql) {
    MYSQL* m = static_cast<MYSQL*>(mysql_);
    if (mysql_real_query(m, sql.data(), sql.size()) != 0)
        throw std::runtime_error("test sql: " + std::string(mysql_error(m)) + " in: " + sql);
    MYSQL_RES* r = mysql_store_result(m);
    std::vector<Linha> linhas;
    // A statement with no result set, such as an UPDATE, gives an empty vector.
    if (!r) return linhas;
    unsigned int n = mysql_num_fields(r);
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        unsigned long* tamanhos = mysql_fetch_lengths(r);
        Linha linha(n);
        for (unsigned int i = 0; i < n; ++i) {
            // The lengths keep values with NUL bytes whole; a NULL column stays nullopt, unlike an
            // empty string.
            if (row[i]) linha[i] = std::string(row[i], tamanhos[i]);
        }
        linhas.push_back(std::move(linha));
    }
    mysql_free_result(r);
    return linhas;
}

std::optional<std::string> BancoTeste::Valor(const std::string& sql) {
    auto linhas = Consulta(sql);
    // No row or no column gives nullopt, and a NULL value arrives as an empty optional.
    if (linhas.empty() || linhas[0].empty()) return std::nullopt;
    return linhas[0][0];
}

std::vector<std::string> BancoTeste::Linhas(const std::string& sql) {
    std::vector<std::string> linhas;
    for (const auto& linha : Consulta(sql)) {
        std::string texto;
        for (std::size_t i = 0; i < linha.size(); ++i)
            texto += (i ? "|" : "") + linha[i].value_or("NULL");
        linhas.push_back(texto);
    }
    return linhas;
}

void BancoTeste::Carrega(const std::string& arquivo) {
    // The path starts at the source tree, so the working directory does not matter.
    std::ifstream in(RaizDoProjeto() + "/sql/" + arquivo);
    if (!in) throw std::runtime_error("cannot read sql/" + arquivo);
    std::stringstream conteudo;
    conteudo << in.rdbuf();
    Executa(conteudo.str());
}

uint64_t PerguntasDaSessao(platform::dataset::Connection& conexao) {
    platform::dataset::Query q(conexao);
    q.SetText("SHOW SESSION STATUS LIKE 'Questions'");
    q.Open();
    // Column 1 of SHOW STATUS holds the value and column 0 the name; this SHOW counts itself, so
    // two reads in a row differ by one.
    return static_cast<uint64_t>(q.FieldByIndex(1).AsInteger());
}

}  // namespace teste
