// The soak: the built service runs against two MariaDB servers of the soak's own while online
// orders and sign-ups keep arriving, and faults hit it at random: the service killed (SIGKILL) or
// stopped, each server killed (SIGKILL) or stopped and started again, the connections of each
// server cut. When the time is up the faults stop, the backlog drains through clean cycles, and
// the invariants between the two databases are checked. Exit status 1 when any is broken.
// With "edicoes" the ERP's staff also edit fees, neighbourhoods, products, prices, photos,
// customers' states and items' statuses all along (some twice within milliseconds), the site
// edits accounts, and a few rows of each kind are poison that the online side refuses; the
// checks then add that no row marked sent differs online and nothing pending is left unreported.
// With "backlog" the site already holds 5,000 pending orders when the service first starts.
//
//   monitor_soak [seconds [seed [edicoes] [backlog]]]     (scripts/soak.sh builds and runs it)

#include <mysql.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/Invariantes.h"
#include "support/Modulo.h"
#include "support/Processo.h"
#include "support/Servers.h"

namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

constexpr int kClientesIniciais = 5;
constexpr int kPedidosAcumulados = 5000;
constexpr int kItensPorPedidoAcumulado = 3;
constexpr int kErroChaveDuplicada = 1062;  // ER_DUP_ENTRY

const Relogio::time_point kInicio = Relogio::now();

void Nota(const std::string& texto) {
    const std::chrono::duration<double> desde = Relogio::now() - kInicio;
    std::printf("[%7.1f s] %s\n", desde.count(), texto.c_str());
    std::fflush(stdout);
}

// A client connection that outlives its server: a failed statement drops it and the next one
// connects anew, as the website's own writer would.
class Cliente {
  public:
    explicit Cliente(teste::Ajustes ajustes) : ajustes_(std::move(ajustes)) {}
    ~Cliente() { Fecha(); }
    Cliente(const Cliente&) = delete;
    Cliente& operator=(const Cliente&) = delete;

    // Runs `sql`; false (with the server's error number) when it or the connection failed.
    bool Executa(const std::string& sql, unsigned* erro = nullptr) {
        if (!m_ && !Conecta()) {
            if (erro) *erro = 0;
            return false;
        }
        if (mysql_real_query(m_, sql.data(), sql.size()) == 0) {
            if (MYSQL_RES* r = mysql_store_result(m_)) mysql_free_result(r);
            return true;
        }
        if (erro) *erro = mysql_errno(m_);
        Fecha();  // whatever the transaction held is rolled back by the server
        return false;
    }

    // The first column of every row of `sql`; empty when it failed.
    std::vector<std::string> Coluna(const std::string& sql) {
        std::vector<std::string> valores;
        if ((!m_ && !Conecta()) || mysql_real_query(m_, sql.data(), sql.size()) != 0) {
            Fecha();
            return valores;
        }
        if (MYSQL_RES* r = mysql_store_result(m_)) {
            while (MYSQL_ROW row = mysql_fetch_row(r)) valores.push_back(row[0] ? row[0] : "");
            mysql_free_result(r);
        }
        return valores;
    }

    unsigned long Id() { return m_ ? mysql_thread_id(m_) : 0; }

  private:
    bool Conecta() {
        m_ = mysql_init(nullptr);
        unsigned int timeout = 5;
        mysql_optionsv(m_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
        mysql_optionsv(m_, MYSQL_OPT_READ_TIMEOUT, &timeout);
        mysql_optionsv(m_, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
        mysql_optionsv(m_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        if (mysql_real_connect(m_, ajustes_.hostName.c_str(), ajustes_.user.c_str(),
                               ajustes_.password.c_str(), ajustes_.database.c_str(), ajustes_.port,
                               nullptr, 0))
            return true;
        Fecha();
        return false;
    }
    void Fecha() {
        if (m_) mysql_close(m_);
        m_ = nullptr;
    }

    teste::Ajustes ajustes_;
    MYSQL* m_ = nullptr;
};

std::string Dinheiro(int centavos) {
    char texto[32];
    std::snprintf(texto, sizeof texto, "%s%d.%02d", centavos < 0 ? "-" : "",
                  std::abs(centavos) / 100, std::abs(centavos) % 100);
    return texto;
}

std::string Junta(const std::vector<std::string>& valores) {
    std::string texto;
    for (const auto& v : valores) texto += (texto.empty() ? "" : ", ") + v;
    return texto;
}

// What the website does: orders of one to six items, each written in one transaction with its
// delivery address and payment rows, and sign-ups. Codes are chosen here, so that a transaction
// whose commit reply was lost is recognised on its retry by the duplicate key.
class Loja {
  public:
    // Orders and items are numbered after the `pedidosAntes` orders of `itensAntes` items already
    // on the site.
    Loja(teste::Ajustes online, unsigned semente, int pedidosAntes, int itensAntes)
        : conexao_(std::move(online)), sorte_(semente), pedido_(pedidosAntes), item_(itensAntes) {
        for (int c = 1; c <= kClientesIniciais; ++c) clientes_.push_back(c);
    }

    void Roda(const std::atomic<bool>& parar) {
        auto proximoCadastro = Relogio::now();
        while (!parar) {
            if (Relogio::now() >= proximoCadastro) {
                while (!parar && !Cadastra()) std::this_thread::sleep_for(200ms);
                proximoCadastro = Relogio::now() + std::chrono::milliseconds(Entre(800, 2500));
            }
            // Now and then a rush: several orders at once make a longer import to hit.
            for (int n = Chance(10) ? Entre(3, 12) : 1; n > 0 && !parar; --n)
                while (!parar && !Pede()) std::this_thread::sleep_for(200ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(Entre(60, 500)));
        }
    }

    // One more order after everything else; its one item's code.
    int PedidoFinal() {
        while (!Pede(1)) std::this_thread::sleep_for(200ms);
        return item_;
    }

    std::atomic<int> pedidos{0}, itens{0}, pagamentosDuplos{0}, comTroco{0}, cadastros{0},
        repeticoes{0};

  private:
    int Entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(sorte_); }
    bool Chance(int porCento) { return Entre(1, 100) <= porCento; }

    // Writes the next order; false when the online server did not take it (tried again later).
    bool Pede(int quantos = 0) {
        if (!rascunho_.empty()) return Grava(rascunho_, true);
        const int pedido = pedido_ + 1;
        const int cliente = clientes_[Entre(0, static_cast<int>(clientes_.size()) - 1)];
        if (quantos == 0) quantos = Entre(1, 6);
        const bool buscar = Chance(20);
        const int taxa = buscar ? 0 : 500 + 250 * Entre(0, 4);
        const int forma = Entre(1, 3);
        std::vector<int> totais;
        int soma = 0;
        for (int i = 0; i < quantos; ++i) {
            totais.push_back(Entre(1, 3) * Entre(500, 6000));
            soma += totais.back();
        }
        // Change-for amounts: on the last item (mostly enough, sometimes short), on an earlier
        // item only (which settles as none), or negative (none either).
        std::vector<int> trocos(quantos, 0);
        const int modo = Entre(1, 100);
        if (modo <= 35)
            trocos.back() = Chance(85) ? (soma + taxa + 4999) / 5000 * 5000 : 2000;
        else if (modo <= 45 && quantos > 1)
            trocos.front() = 10000;
        else if (modo <= 50)
            trocos.back() = -100;
        const bool troco = trocos.back() > 0;

        std::vector<std::string> sql;
        sql.push_back(
            "insert into enderecos (codigo, rua, numero, cep, complemento, cidade, "
            "bairro) values (" +
            std::to_string(pedido) + ", 'Rua São João " + std::to_string(pedido) + "', '" +
            std::to_string(Entre(1, 999)) + "', '01000-000', 'Próximo à praça', " +
            std::to_string(Entre(1, 9)) + ", " + std::to_string(Entre(1, 30)) + ")");
        std::vector<std::string> linhas, pagamentos;
        int item = item_, duplos = 0;
        for (int i = 0; i < quantos; ++i) {
            ++item;
            // The fee of the last item counts: earlier ones sometimes carry another.
            const int taxaDoItem = i + 1 < quantos && Chance(20) ? taxa + 300 : taxa;
            linhas.push_back("(" + std::to_string(item) + ", " + std::to_string(pedido) + ", " +
                             std::to_string(cliente) + ", " + std::to_string(pedido) + ", " +
                             std::to_string(Entre(1, 20)) + ", 'Pizza n\\'º " +
                             std::to_string(i + 1) + "', 1, " + Dinheiro(totais[i]) + ", " +
                             Dinheiro(totais[i]) + ", curdate(), '19:30:00', 'sem cebola', " +
                             std::to_string(forma) + ", " + Dinheiro(trocos[i]) + ", " +
                             Dinheiro(taxaDoItem) + ", '" + (buscar ? "S" : "N") + "', 'N')");
            const int vezes = Chance(15) ? 2 : 1;  // paid in two parts: listed twice
            duplos += vezes - 1;
            for (int p = 0; p < vezes; ++p)
                pagamentos.push_back("(" + std::to_string(item) + ", 'pg-" + std::to_string(item) +
                                     "-" + std::to_string(p) + "')");
        }
        sql.push_back(
            "insert into items_atendimento (codigo, cod, usuario, endereco, produto, "
            "nomeproduto, quantidade, valor, total, data, hora_pedido, obs, forma_pagto, "
            "troco, taxaentrega, vembuscar, sincronizado) values " +
            Junta(linhas));
        sql.push_back("insert into pagamento (pedido, id_pagamento) values " + Junta(pagamentos));
        rascunho_ = sql;
        pendente_ = {pedido, item, quantos, duplos, troco};
        return Grava(rascunho_, true);
    }

    bool Cadastra() {
        if (!rascunhoCadastro_.empty()) return Grava(rascunhoCadastro_, false);
        static const char* nomes[] = {"João da Silva", "Maria Conceição", "Pão d'Água",
                                      "José \"Zé\" Araújo", "Ana Lúcia Piñón"};
        const int codigo = 1000 + cadastro_ + 1;
        char cpf[16];
        std::snprintf(cpf, sizeof cpf, "%011d", 300000000 + codigo * 7);
        std::string nome = nomes[Entre(0, 4)];
        std::string escapado;
        for (char c : nome)
            escapado += (c == '\'' || c == '\\') ? std::string("\\") + c : std::string(1, c);
        rascunhoCadastro_ = {
            "insert into usuario (codigo, nome, cpf, telefone, email, data, nascimento, token, "
            "sincronizado) values (" +
            std::to_string(codigo) + ", '" + escapado + " " + std::to_string(codigo) + "', '" +
            cpf + "', '(11) 9" + std::to_string(1000000 + codigo) + "', 'c" +
            std::to_string(codigo) + "@example.com', curdate(), " +
            (Chance(70) ? "'1990-05-10'" : "null") + ", 'tk" + std::to_string(codigo) + "', 'N')"};
        return Grava(rascunhoCadastro_, false);
    }

    // One transaction; a duplicate key on its first row means an earlier try committed.
    bool Grava(std::vector<std::string>& sql, bool pedido) {
        unsigned erro = 0;
        bool feito = conexao_.Executa("start transaction", &erro);
        for (std::size_t i = 0; feito && i < sql.size(); ++i) {
            feito = conexao_.Executa(sql[i], &erro);
            if (!feito && i == 0 && erro == kErroChaveDuplicada) {
                conexao_.Executa("rollback");
                ++repeticoes;
                feito = true;
                break;
            }
            if (i + 1 == sql.size()) feito = feito && conexao_.Executa("commit", &erro);
        }
        if (!feito) return false;
        sql.clear();
        if (pedido) {
            pedido_ = pendente_.pedido;
            item_ = pendente_.item;
            ++pedidos;
            itens += pendente_.itens;
            pagamentosDuplos += pendente_.duplos;
            comTroco += pendente_.troco;
        } else {
            ++cadastro_;
            ++cadastros;
            clientes_.push_back(1000 + cadastro_);
        }
        return true;
    }

    struct Pendente {
        int pedido = 0, item = 0, itens = 0, duplos = 0;
        bool troco = false;
    };

    Cliente conexao_;
    std::mt19937 sorte_;
    std::vector<int> clientes_;  // online customer codes orders may name
    int pedido_, item_, cadastro_ = 0;
    std::vector<std::string> rascunho_, rascunhoCadastro_;  // not yet committed
    Pendente pendente_;
};

// The ERP's staff and the site's customers editing rows while the service pushes them. Codes 1 to
// kEditaveis of each kind are good rows; the poison rows (codes 91, 92; customer 5; two items
// chosen at the drain) are never edited.
constexpr int kEditaveis = 12;

class Equipe {
  public:
    Equipe(teste::Ajustes local, teste::Ajustes online, unsigned semente)
        : local_(std::move(local)), online_(std::move(online)), sorte_(semente + 7) {}

    // The catalogue, the poison rows and the online rules that refuse them.
    static void Prepara(teste::BancoTeste& local, teste::BancoTeste& online) {
        std::string quadrantes, bairros, produtos, itens, fotos;
        for (int c = 1; c <= 4; ++c)
            quadrantes += (c > 1 ? ", (" : "(") + std::to_string(c) + ", " + std::to_string(3 + c) +
                          ".5, 'N')";
        for (int c = 1; c <= kEditaveis; ++c) {
            const std::string n = std::to_string(c);
            const std::string sep = c > 1 ? ", " : "";
            bairros +=
                sep + "(" + n + ", 'Bairro " + n + "', " + std::to_string(1 + c % 4) + ", 'N')";
            produtos += sep + "(" + n + ", 'Produto " + n + "', 0, 5, 'N')";
            itens += sep + "(100, " + n + ", " + n + ".25, 'N')";
            fotos += sep + "(" + n + ", 'foto-" + n + ".jpg', 'N')";
        }
        local.Executa("insert into quadrante (codigo, taxa, sincronizado) values " + quadrantes +
                      ", (9, 1, 'N')");
        local.Executa("insert into bairro (codigo, nome, quadrante, sincronizado) values " +
                      bairros + ", (91, 'VENENO 91', 9, 'N'), (92, 'VENENO 92', 9, 'N')");
        local.Executa(
            "insert into tabela_preco (codigo, marca, modelo, ativa) values (100, 0, 5, 'S')");
        local.Executa("insert into produto (codigo, nome, marca, modelo, sincronizado) values " +
                      produtos + ", (91, 'VENENO 91', 0, 5, 'N'), (92, 'VENENO 92', 0, 5, 'N')");
        local.Executa("insert into items_tabela (tabela, produto, valor, sincronizado) values " +
                      itens + ", (100, 91, 1, 'N'), (100, 92, 2, 'N')");
        local.Executa("insert into fotos (codigo, url, sincronizado) values " + fotos +
                      ", (91, 'veneno-91.jpg', 'N'), (92, 'veneno-92.jpg', 'N')");
        local.Executa("update cliente set ativo = 'X', sincronizado = 'N' where codigo = 5");
        online.Executa(
            "alter table taxa_entrega add constraint veneno_bairro check (nome not like 'VENENO%');"
            "alter table produtos add constraint veneno_produto check (nome not like 'VENENO%');"
            "alter table fotos add constraint veneno_foto check (url not like 'veneno%');"
            "alter table usuario add constraint veneno_ativo check (ativo <> 'X');"
            "alter table items_atendimento add constraint veneno_status check (status <> 'X')");
    }

    static teste::Venenos Venenos() {
        return {{"BAIRRO", {"91", "92"}},
                {"PRODUTO", {"91", "92"}},
                {"FOTO", {"91", "92"}},
                {"STATUS CLIENTE", {"5"}}};
    }

    void Roda(const std::atomic<bool>& parar) {
        while (!parar) {
            const int tipo = Entre(0, 7);
            const int vezes = Entre(1, 100) <= 25 ? 2 : 1;  // edited again at once
            const int linha = Entre(1, kEditaveis);
            for (int v = 0; v < vezes && !parar; ++v) Edita(tipo, linha);
            std::this_thread::sleep_for(std::chrono::milliseconds(Entre(20, 250)));
        }
    }

    std::atomic<int> edicoes{0}, repetidas{0};

  private:
    int Entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(sorte_); }

    // A name in one of several spellings: case-only changes and accents count as edits.
    std::string Nome(const std::string& base, int linha) {
        static const char* formas[] = {"%s %d", "%s %d", "%s São %d", "%s %d B"};
        char texto[64];
        std::snprintf(texto, sizeof texto, formas[Entre(0, 3)], base.c_str(), linha);
        std::string nome = texto;
        if (Entre(0, 2) == 0)
            for (char& c : nome) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return nome;
    }

    std::string Preco() {
        return Entre(1, 10) == 1 ? "null" : std::to_string(Entre(100, 9000) / 100.0);
    }

    void Edita(int tipo, int linha) {
        const std::string n = std::to_string(linha);
        bool feito = false;
        switch (tipo) {
            case 0:
                feito = local_.Executa(
                    "update quadrante set taxa = " + Preco() +
                    ", sincronizado = 'N' where codigo = " + std::to_string(1 + linha % 4));
                break;
            case 1:
                feito = local_.Executa("update bairro set nome = '" + Nome("Bairro", linha) +
                                       "', quadrante = " + std::to_string(Entre(1, 4)) +
                                       ", sincronizado = 'N' where codigo = " + n);
                break;
            case 2:
                feito = local_.Executa("update produto set nome = '" + Nome("Produto", linha) +
                                       "', sincronizado = 'N' where codigo = " + n);
                break;
            case 3:
                feito =
                    local_.Executa("update items_tabela set valor = " + Preco() +
                                   ", sincronizado = 'N' where tabela = 100 and produto = " + n);
                break;
            case 4:
                feito = local_.Executa("update fotos set url = 'foto-" + n + "-" +
                                       std::to_string(Entre(1, 999)) +
                                       ".jpg', sincronizado = 'N' where codigo = " + n);
                break;
            case 5: {
                static const char* estados[] = {"S", "N", "s", "n"};
                feito = local_.Executa(
                    "update cliente set ativo = '" + std::string(estados[Entre(0, 3)]) +
                    "', sincronizado = 'N' where codigo = " + std::to_string(1 + linha % 4));
                break;
            }
            case 6: {
                static const char* estados[] = {"E", "P", "F", "e"};
                if (item_.empty() || Entre(0, 1)) {
                    auto v = local_.Coluna(
                        "select codigo from items_atendimento where id_integracao > 0 and "
                        "coalesce(status, '') <> 'X' order by rand() limit 1");
                    if (v.empty()) return;
                    item_ = v[0];
                }
                feito = local_.Executa("update items_atendimento set status = '" +
                                       std::string(estados[Entre(0, 3)]) +
                                       "', status_integracao = 'A' where codigo = " + item_);
                break;
            }
            case 7:  // the site: an account edited, pending again
                feito = online_.Executa(
                    "update usuario set nome = '" + Nome("Cliente", linha) +
                    "', sincronizado = 'N' where codigo = " + std::to_string(1 + linha % 5));
                break;
        }
        if (feito) ++edicoes;
    }

    Cliente local_, online_;
    std::mt19937 sorte_;
    std::string item_;
};

// A server of the soak's own, which it kills, stops and starts again.
class Servidor {
  public:
    Servidor(const std::string& nome, int porta) : privado_(nome, porta), nome_(nome) {}
    const teste::Servidor& servidor() const { return privado_.servidor(); }

    void Mata() {
        const std::filesystem::path arquivo =
            teste::RaizDoProjeto() + "/.run/mariadb/" + nome_ + "/mariadbd.pid";
        std::ifstream in(arquivo);
        pid_t pid = 0;
        if (!(in >> pid) || pid <= 0) return;
        kill(pid, SIGKILL);
        // Dead once gone or a zombie; the pid file goes too, so the start script starts anew
        // instead of taking the zombie for a running server.
        teste::Aguarda([&] { return Morto(pid); }, 30s);
        std::filesystem::remove(arquivo);
    }
    void Para() { privado_.Para(); }
    void Inicia() { privado_.Inicia(); }

  private:
    static bool Morto(pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pidTexto, nome, estado;
        return !(stat >> pidTexto >> nome >> estado) || estado == "Z";
    }

    teste::ServidorPrivado privado_;
    std::string nome_;
};

// Cuts every connection to `banco` but the caller's own.
void CortaConexoes(const teste::Ajustes& banco) {
    Cliente admin(banco);
    for (const auto& id :
         admin.Coluna("select id from information_schema.processlist where db = '" +
                      banco.database + "' and id <> connection_id()"))
        admin.Executa("kill connection " + id);
}

enum Falha {
    kMataServico,
    kParaServico,
    kMataLocal,
    kParaLocal,
    kCortaLocal,
    kMataOnline,
    kParaOnline,
    kCortaOnline,
    kMataServicoEServidor,
    kFalhas
};
const char* const kNomesDasFalhas[kFalhas] = {
    "service killed (SIGKILL)", "service stopped (SIGTERM)", "local server killed (SIGKILL)",
    "local server stopped",     "local connections cut",     "online server killed (SIGKILL)",
    "online server stopped",    "online connections cut",    "service and a server killed"};
const int kPesos[kFalhas] = {5, 1, 2, 2, 2, 2, 2, 2, 1};

int Conta(const teste::Ajustes& banco, const std::string& sql) {
    Cliente c(banco);
    auto valores = c.Coluna(sql);
    return valores.empty() ? -1 : std::atoi(valores[0].c_str());
}

// Waits (at most `limite`) until the service stores a new local item, so that the fault that
// follows lands inside an import rather than in the idle time between cycles.
void DuranteImportacao(const teste::Ajustes& local, std::chrono::milliseconds limite) {
    Cliente c(local);
    const std::string sql = "select max(codigo) from items_atendimento";
    auto ultimo = [&] {
        auto v = c.Coluna(sql);
        return v.empty() ? std::string("?") : v[0];
    };
    const std::string antes = ultimo();
    const auto ate = Relogio::now() + limite;
    while (Relogio::now() < ate && ultimo() == antes) std::this_thread::sleep_for(2ms);
}

// The orders a site took while the service was away: `pedidos` orders of three items, with their
// addresses and payments, every one pending, written in multi-row inserts. The last item carries
// the change-for amount on every other order; a third of the orders are fetched by the customer.
void Acumula(teste::BancoTeste& online, int pedidos) {
    constexpr int kLinhas = 1000;
    std::vector<std::string> enderecos, itens, pagamentos;
    auto grava = [&](bool fim) {
        if (!fim && itens.size() < kLinhas) return;
        if (!enderecos.empty())
            online.Executa(
                "insert into enderecos (codigo, rua, numero, cep, complemento, cidade, bairro) "
                "values " +
                Junta(enderecos));
        if (!itens.empty())
            online.Executa(
                "insert into items_atendimento (codigo, cod, usuario, endereco, produto, "
                "nomeproduto, quantidade, valor, total, data, hora_pedido, obs, forma_pagto, "
                "troco, taxaentrega, vembuscar, sincronizado) values " +
                Junta(itens));
        if (!pagamentos.empty())
            online.Executa("insert into pagamento (pedido, id_pagamento) values " +
                           Junta(pagamentos));
        enderecos.clear();
        itens.clear();
        pagamentos.clear();
    };
    for (int pedido = 1; pedido <= pedidos; ++pedido) {
        const std::string p = std::to_string(pedido);
        const bool buscar = pedido % 3 == 0;
        enderecos.push_back("(" + p + ", 'Rua São João " + p + "', '" + p +
                            "', '01000-000', 'Próximo à praça', 1, " +
                            std::to_string(1 + pedido % 30) + ")");
        for (int i = 1; i <= kItensPorPedidoAcumulado; ++i) {
            const int item = (pedido - 1) * kItensPorPedidoAcumulado + i;
            const bool ultimo = i == kItensPorPedidoAcumulado;
            const std::string total = Dinheiro(1000 * i + pedido % 500);
            itens.push_back("(" + std::to_string(item) + ", " + p + ", " +
                            std::to_string(1 + pedido % kClientesIniciais) + ", " + p + ", " +
                            std::to_string(1 + item % 20) + ", 'Pizza n\\'º " +
                            std::to_string(i) + "', 1, " + total + ", " + total +
                            ", curdate(), '19:30:00', 'sem cebola', 1, " +
                            (ultimo && pedido % 2 ? "100.00" : "0") + ", " +
                            (buscar ? "0" : "7.50") + ", '" + (buscar ? "S" : "N") + "', 'N')");
            pagamentos.push_back("(" + std::to_string(item) + ", 'pg-" + std::to_string(item) +
                                 "-0')");
        }
        grava(false);
    }
    grava(true);
}

// One soak run: the two servers and databases, the service, the shop and what happened.
class Ensaio {
  public:
    Ensaio(unsigned semente, bool edicoes, bool acumulo)
        : semente_(semente),
          edicoes_(edicoes),
          acumulados_(acumulo ? kPedidosAcumulados : 0),
          sorte_(semente + 1),
          servidorLocal_("soak-local", 33171),
          servidorOnline_("soak-online", 33172),
          local_(std::make_unique<teste::BancoTeste>(servidorLocal_.servidor(), "local.sql")),
          online_(std::make_unique<teste::BancoTeste>(servidorOnline_.servidor(), "online.sql")),
          ajustesLocal_(local_->Ajustes()),
          ajustesOnline_(online_->Ajustes()),
          loja_(ajustesOnline_, semente, acumulados_, acumulados_ * kItensPorPedidoAcumulado) {
        local_->Executa(
            "insert into parametros (codigo, empresa, tipoatendimento) values (1, 1, 2)");
        local_->Executa(
            "insert into parametros_producao (empresa, balcao_naoimprime) values (1, 3)");
        local_->Executa(
            "insert into prodatendbalcao (produto, balcao) values (1, 3), (2, 4), (3, 3)");
        for (int c = 1; c <= kClientesIniciais; ++c) {
            const std::string n = std::to_string(c);
            local_->Executa(
                "insert into cliente (codigo, opcao, id_internet, razao, sincronizado) "
                "values (" +
                n + ", 'CLIENTE', " + n + ", 'CLIENTE " + n + "', '1')");
            online_->Executa("insert into usuario (codigo, nome, sincronizado, cod) values (" + n +
                             ", 'Cliente " + n + "', 'S', " + n + ")");
        }
        if (edicoes_) Equipe::Prepara(*local_, *online_);
        if (acumulados_ > 0) Acumula(*online_, acumulados_);
        auto chaves = teste::ChavesPara(*local_, *online_);
        chaves["TEMPOPEDIDOCOZIMAR"] = "200";
        chaves["EMPRESA"] = "1";
        chaves["SETOR"] = "2";
        chaves["USUARIO_IMPORTACAO"] = "3";
        servico_.EscreveIni(chaves);
    }

    // The shop closes on every way out; a run with broken invariants keeps its databases.
    ~Ensaio() {
        FechaLoja();
        if (quebrado_) {
            (void)local_.release();
            (void)online_.release();
        }
    }

    // Faults at random for `segundos` while the shop writes orders and sign-ups.
    void Falhas(int segundos) {
        Supervisiona();
        escritor_ = std::thread([this] { loja_.Roda(fechada_); });
        if (edicoes_) editor_ = std::thread([this] { equipe_.Roda(fechada_); });
        std::discrete_distribution<int> qual(std::begin(kPesos), std::end(kPesos));
        const auto fim = Relogio::now() + std::chrono::seconds(segundos);
        while (Relogio::now() < fim) {
            Espera(std::chrono::milliseconds(Entre(1000, 5000)));
            if (Relogio::now() < fim) Aplica(static_cast<Falha>(qual(sorte_)));
        }
    }

    // No more faults: both servers up, the shop closed, the backlog drained, and two last orders
    // stored and settled one after the other, so whole cycles ran after the last fault. Then the
    // service is stopped.
    void Drena() {
        Nota("faults over; draining the backlog");
        servidorLocal_.Inicia();
        servidorOnline_.Inicia();
        FechaLoja();
        if (edicoes_) {
            // Two imported items whose status the online side refuses, sent from now on.
            Cliente local(ajustesLocal_);
            venenos_ = Equipe::Venenos();
            for (const auto& item : local.Coluna("select codigo from items_atendimento where "
                                                 "id_integracao > 0 order by codigo limit 2")) {
                if (local.Executa("update items_atendimento set status = 'X', "
                                  "status_integracao = 'A' where codigo = " +
                                  item))
                    venenos_["STATUS ITEM"].insert(item);
            }
        }
        drenado_ = teste::Aguarda(
            [&] {
                Supervisiona();
                return Conta(ajustesOnline_,
                             "select (select count(*) from items_atendimento where "
                             "sincronizado <> 'S') + (select count(*) from usuario where "
                             "sincronizado <> 'S')") == 0;
            },
            180s);
        finais_ = drenado_;
        for (int i = 0; i < 2 && finais_; ++i) {
            const std::string item = std::to_string(loja_.PedidoFinal());
            finais_ = teste::Aguarda(
                [&] {
                    Supervisiona();
                    return Conta(ajustesLocal_,
                                 "select count(*) from items_atendimento where receber is not "
                                 "null and id_integracao = " +
                                     item) == 1;
                },
                60s);
        }
        servico_.Sinal(SIGTERM);  // the cycle in progress completes first
        servico_.EsperaFim(120s);
    }

    // Checks the invariants and prints the summary; true when all is well.
    bool Resumo() {
        auto quebras = teste::InvariantesDePedidos(ajustesLocal_, ajustesOnline_);
        for (const auto& q : teste::InvariantesDeClientes(ajustesLocal_, ajustesOnline_))
            quebras.push_back(q);
        if (edicoes_)
            for (const auto& q :
                 teste::InvariantesDeEdicoes(ajustesLocal_, ajustesOnline_, venenos_))
                quebras.push_back(q);
        std::map<std::string, int> porTipo;
        for (const auto& q : quebras) ++porTipo[teste::TipoDeInvariante(q)];
        int totalDeFalhas = 0;
        for (const auto& [falha, n] : falhas_) totalDeFalhas += n;

        std::printf("\n== soak summary (seed %u) ==\n", semente_);
        std::printf(
            "online orders:     %d (%d items, %d with a change-for amount, %d payment rows "
            "repeating an item, %d writes retried after a lost commit reply)\n",
            loja_.pedidos.load(), loja_.itens.load(), loja_.comTroco.load(),
            loja_.pagamentosDuplos.load(), loja_.repeticoes.load());
        if (acumulados_ > 0)
            std::printf("backlog:           %d orders (%d items) pending at the first start\n",
                        acumulados_, acumulados_ * kItensPorPedidoAcumulado);
        std::printf("online sign-ups:   %d\n", loja_.cadastros.load());
        if (edicoes_) {
            std::printf("staff edits:       %d\n", equipe_.edicoes.load());
            std::printf("held-row lines:   ");
            for (const auto& [tipo, n] : teste::LinhasRetidas(ajustesLocal_))
                std::printf(" %s %d;", tipo.c_str(), n);
            std::printf("\n");
        }
        std::printf("local orders:      %d numbers used by %d items; %d numbers handed out\n",
                    Conta(ajustesLocal_, "select count(distinct cod) from items_atendimento"),
                    Conta(ajustesLocal_, "select count(*) from items_atendimento"),
                    Conta(ajustesLocal_, "select count(*) from numero_nota"));
        std::printf("faults:            %d (%d struck as soon as an import stored an item)\n",
                    totalDeFalhas, miradas_);
        for (const auto& [falha, n] : falhas_)
            std::printf("  %-32s %d\n", kNomesDasFalhas[falha], n);
        std::printf("service starts:    %d (%d refused while a server was down)\n", partidas_,
                    partidasRecusadas_);
        if (paradasPerdidas_ > 0)
            std::printf("stops not answered within 30 s: %d\n", paradasPerdidas_);
        std::printf(
            "phase errors logged: %d\n",
            Conta(ajustesLocal_, "select count(*) from log_monitor where descricao like '%erro%'"));
        if (!drenado_) std::printf("the backlog did not drain within 180 s\n");
        if (drenado_ && !finais_) std::printf("the two last orders were not settled within 60 s\n");
        std::printf("invariants broken: %zu\n", quebras.size());
        for (const auto& [tipo, n] : porTipo) std::printf("  %-32s %d\n", tipo.c_str(), n);
        for (std::size_t i = 0; i < quebras.size() && i < 40; ++i)
            std::printf("    %s\n", quebras[i].c_str());
        if (quebras.size() > 40) std::printf("    ... and %zu more\n", quebras.size() - 40);

        quebrado_ = !quebras.empty() || !drenado_ || !finais_ || paradasPerdidas_ > 0;
        if (quebrado_)  // the servers' data stays under .run/mariadb/soak-*
            std::printf("databases kept: local %s on port %d, online %s on port %d\n",
                        local_->Nome().c_str(), ajustesLocal_.port, online_->Nome().c_str(),
                        ajustesOnline_.port);
        return !quebrado_;
    }

  private:
    int Entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(sorte_); }

    // What the service manager does: start the service, and start it again after it ended (half
    // a second apart, where the unit waits 30 s, so that the soak sees many starts).
    void Supervisiona() {
        // Its notify socket is read as systemd reads it: a full queue (ten datagrams) would
        // block the service in its next state report.
        servico_.Mensagens();
        if (servico_.Vivo() || Relogio::now() - ultimaPartida_ < 500ms) return;
        if (partidas_ > 0 && servico_.EsperaFim(0ms) == 1) ++partidasRecusadas_;
        servico_.Inicia();
        ++partidas_;
        ultimaPartida_ = Relogio::now();
    }

    void Espera(std::chrono::milliseconds tempo) {
        const auto ate = Relogio::now() + tempo;
        while (Relogio::now() < ate) {
            Supervisiona();
            std::this_thread::sleep_for(50ms);
        }
    }

    void Aplica(Falha falha) {
        ++falhas_[falha];
        const auto fora = std::chrono::milliseconds(Entre(0, 2500));
        const bool mirada = falha != kParaServico && Entre(0, 1) == 1;
        if (mirada) {
            DuranteImportacao(ajustesLocal_, 3s);
            ++miradas_;
        }
        Nota(std::string(kNomesDasFalhas[falha]) + (mirada ? " during an import" : "") + " (" +
             std::to_string(loja_.pedidos) + " orders so far)");
        switch (falha) {
            case kMataServico:
                servico_.Sinal(SIGKILL);
                servico_.EsperaFim();
                std::this_thread::sleep_for(fora / 3);
                break;
            case kParaServico:
                servico_.Sinal(SIGTERM);
                if (!servico_.EsperaFim(30s)) {
                    Nota("the service did not stop within 30 s: killed");
                    ++paradasPerdidas_;
                }
                break;
            case kMataLocal:
            case kMataOnline: {
                Servidor& s = falha == kMataLocal ? servidorLocal_ : servidorOnline_;
                s.Mata();
                Espera(fora);
                s.Inicia();
                break;
            }
            case kParaLocal:
            case kParaOnline: {
                Servidor& s = falha == kParaLocal ? servidorLocal_ : servidorOnline_;
                s.Para();
                Espera(fora);
                s.Inicia();
                break;
            }
            case kMataServicoEServidor: {
                // The power fails on a machine running both: the service then starts again while
                // its server is still down, and its start is refused until the server is up.
                Servidor& s = Entre(0, 1) ? servidorLocal_ : servidorOnline_;
                servico_.Sinal(SIGKILL);
                s.Mata();
                Espera(std::max(fora, std::chrono::milliseconds(1000)));
                s.Inicia();
                break;
            }
            case kCortaLocal:
                CortaConexoes(ajustesLocal_);
                break;
            case kCortaOnline:
                CortaConexoes(ajustesOnline_);
                break;
            case kFalhas:
                break;
        }
        Supervisiona();
    }

    void FechaLoja() {
        fechada_ = true;
        if (escritor_.joinable()) escritor_.join();
        if (editor_.joinable()) editor_.join();
    }

    const unsigned semente_;
    const bool edicoes_;
    const int acumulados_;  // orders pending before the first start
    std::mt19937 sorte_;
    Servidor servidorLocal_, servidorOnline_;
    std::unique_ptr<teste::BancoTeste> local_, online_;  // dropped unless the run failed
    const teste::Ajustes ajustesLocal_, ajustesOnline_;
    teste::Processo servico_{"monitor_soak"};
    Loja loja_;
    std::atomic<bool> fechada_{false};
    std::thread escritor_;  // runs loja_
    Equipe equipe_{ajustesLocal_, ajustesOnline_, semente_};
    std::thread editor_;  // runs equipe_ in the staff-edits mode
    teste::Venenos venenos_;

    std::map<int, int> falhas_;  // by kind
    int miradas_ = 0, paradasPerdidas_ = 0, partidas_ = 0, partidasRecusadas_ = 0;
    Relogio::time_point ultimaPartida_ = Relogio::now() - 1h;
    bool drenado_ = false, finais_ = false, quebrado_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const int segundos = argc > 1 ? std::atoi(argv[1]) : 90;
    const unsigned semente = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10))
                                      : std::random_device{}();
    bool edicoes = false, acumulo = false;
    for (int i = 3; i < argc; ++i) {
        edicoes = edicoes || std::string(argv[i]) == "edicoes";
        acumulo = acumulo || std::string(argv[i]) == "backlog";
    }
    std::printf("soak: %d s of faults, seed %u%s%s\n", segundos, semente,
                edicoes ? ", staff edits" : "", acumulo ? ", a backlog at the first start" : "");
    bool bom = false;
    try {
        Ensaio ensaio(semente, edicoes, acumulo);
        ensaio.Falhas(segundos);
        ensaio.Drena();
        bom = ensaio.Resumo();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak: %s\n", e.what());
        return 2;
    }
    std::printf("%s\n", bom ? "SOAK PASSED" : "SOAK FAILED");
    return bom ? 0 : 1;
}
