// The order import under a backlog: 1,000 online orders of three items each (customers linked,
// delivery addresses present) imported through whole service cycles. Prints items per second,
// statements per item on each server, the round trip of SELECT 1 on the module's connections,
// the import's time against statements x round trip, and the process's peak memory.

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/dataset/Query.h"
#include "support/Modulo.h"

namespace {

constexpr int kPedidos = 1000;
constexpr int kItensPorPedido = 3;
constexpr int kItens = kPedidos * kItensPorPedido;
constexpr int kRodadasDeIda = 2000;

using Relogio = std::chrono::steady_clock;

// Runs `linhas` rows as multi-row inserts of 500 rows each.
template <typename Linha>
void Insere(teste::BancoTeste& banco, const std::string& cabecalho, int linhas, Linha linha) {
    std::string sql;
    for (int i = 1; i <= linhas; ++i) {
        sql += (sql.empty() ? cabecalho + " values " : ", ") + linha(i);
        if (i % 500 == 0 || i == linhas) {
            banco.Executa(sql);
            sql.clear();
        }
    }
}

void Semeia(teste::ModuloTeste& m) {
    m.local.Executa("insert into parametros (codigo, empresa, tipoatendimento) values (1, 1, 2)");
    m.local.Executa("insert into parametros_producao (empresa, balcao_naoimprime) values (1, 3)");
    Insere(m.local, "insert into prodatendbalcao (produto, balcao)", 10,
           [](int p) { return "(" + std::to_string(p) + ", " + (p % 2 ? "3" : "4") + ")"; });
    Insere(m.local,
           "insert into cliente (codigo, opcao, id_internet, razao, endereco, numero, cep, "
           "bairro, cidade, sincronizado)",
           kPedidos, [](int c) {
               const std::string n = std::to_string(c);
               return "(" + n + ", 'CLIENTE', " + n + ", 'CLIENTE " + n +
                      "', 'RUA ANTIGA', '0', '00000-000', 1, 1, '1')";
           });
    // Customers already imported: the cycle's customer import has nothing to do.
    Insere(m.online, "insert into usuario (codigo, nome, sincronizado, cod)", kPedidos, [](int c) {
        const std::string n = std::to_string(c);
        return "(" + n + ", 'Cliente " + n + "', 'S', " + n + ")";
    });
    Insere(m.online,
           "insert into enderecos (codigo, rua, numero, cep, complemento, cidade, bairro)",
           kPedidos, [](int e) {
               const std::string n = std::to_string(e);
               return "(" + n + ", 'Rua São João " + n + "', '" + n +
                      "', '01000-000', 'Próximo à praça', 9, 5)";
           });
    Insere(m.online,
           "insert into items_atendimento (codigo, cod, usuario, endereco, produto, nomeproduto, "
           "quantidade, valor, total, data, hora_pedido, obs, obs_pedido, forma_pagto, troco, "
           "taxaentrega, vembuscar, envianota, pedidopago, sincronizado)",
           kItens, [](int i) {
               const std::string pedido = std::to_string((i - 1) / kItensPorPedido + 1);
               const bool ultimo = i % kItensPorPedido == 0;
               return "(" + std::to_string(i) + ", " + pedido + ", " + pedido + ", " + pedido +
                      ", " + std::to_string(i % 10 + 1) + ", 'Pizza Calabresa', 1, 25.5, 25.5, " +
                      "'2024-05-10', '19:30:00', 'sem cebola', 'tocar a campainha', 1, " +
                      (ultimo ? "100" : "0") + ", 6, 'N', 'N', 'N', 'N')";
           });
    Insere(m.online, "insert into pagamento (pedido, id_pagamento)", kItens,
           [](int i) { return "(" + std::to_string(i) + ", 'pg-" + std::to_string(i) + "')"; });
}

// Average seconds of one SELECT 1 on `conexao`.
double RodadaDeIda(platform::dataset::Connection& conexao) {
    platform::dataset::Query q(conexao);
    q.SetText("SELECT 1");
    q.Open();  // connects
    const auto inicio = Relogio::now();
    for (int i = 0; i < kRodadasDeIda; ++i) q.Open();
    const std::chrono::duration<double> tempo = Relogio::now() - inicio;
    return tempo.count() / kRodadasDeIda;
}

// The server's Questions counter; the statement that reads it is one of them.
uint64_t Perguntas(teste::BancoTeste& banco) {
    return std::stoull(banco.Consulta("SHOW GLOBAL STATUS LIKE 'Questions'").at(0).at(1).value());
}

// Seconds of processor time this process has used so far.
double TempoDeProcessador() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
           static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// Seconds one activity-log line takes, averaged: a one-row insert committed on its own, which is
// what most of the import's statements are, as opposed to the bare round trip of SELECT 1.
double LinhaDeLog(TcadMonitorCozimar& modulo) {
    constexpr int kLinhas = 500;
    modulo.Gravalog("aquecimento");
    const auto inicio = Relogio::now();
    for (int i = 0; i < kLinhas; ++i) modulo.Gravalog("medida");
    const std::chrono::duration<double> tempo = Relogio::now() - inicio;
    return tempo.count() / kLinhas;
}

// Seconds of user-mode processor time this process has used so far.
double TempoDeUsuario() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return static_cast<double>(uso.ru_utime.tv_sec) +
           static_cast<double>(uso.ru_utime.tv_usec) / 1e6;
}

int Conta(teste::BancoTeste& banco, const std::string& sql) {
    return std::stoi(banco.Valor(sql).value_or("0"));
}

}  // namespace

int BenchDaImportacao() {
    try {
        teste::ModuloTeste m({{"EMPRESA", "1"}, {"SETOR", "2"}, {"USUARIO_IMPORTACAO", "3"}});
        Semeia(m);

        const double idaLocal = RodadaDeIda(m.modulo->con);
        const double idaOnline = RodadaDeIda(m.modulo->con_externo);
        const double linhaDeLog = LinhaDeLog(*m.modulo);
        m.local.Executa("delete from log_monitor");
        m.modulo->con.Disconnect();
        m.modulo->con_externo.Disconnect();

        const uint64_t localAntes = Perguntas(m.local);
        const uint64_t onlineAntes = Perguntas(m.online);
        const auto inicio = Relogio::now();
        const double processadorAntes = TempoDeProcessador();
        const double usuarioAntes = TempoDeUsuario();
        int ciclos = 0, pendentes = kItens;
        while (pendentes > 0 && ciclos < 10) {
            m.modulo->Sincroniza();
            ++ciclos;
            pendentes =
                Conta(m.online, "select count(*) from items_atendimento where sincronizado = 'N'");
        }
        const std::chrono::duration<double> tempo = Relogio::now() - inicio;
        const double processador = TempoDeProcessador() - processadorAntes;
        const double usuario = TempoDeUsuario() - usuarioAntes;
        // Our own statements inside the window: the closing counter reads, one pending count
        // per cycle.
        const double localDelta = static_cast<double>(Perguntas(m.local) - localAntes - 1);
        const double onlineDelta =
            static_cast<double>(Perguntas(m.online) - onlineAntes - 1 - ciclos);

        const int importados = Conta(m.local, "select count(*) from items_atendimento");
        const int pedidos = Conta(m.local, "select count(distinct cod) from items_atendimento");
        rusage uso{};
        getrusage(RUSAGE_SELF, &uso);
        const double esperado = localDelta * idaLocal + onlineDelta * idaOnline;

        std::printf("items imported:             %d of %d (%d local orders) in %d cycle(s)\n",
                    importados, kItens, pedidos, ciclos);
        std::printf("import time:                %.3f s\n", tempo.count());
        std::printf("items per second:           %.0f\n", kItens / tempo.count());
        std::printf("statements per item, local: %.2f (%.0f in all)\n", localDelta / kItens,
                    localDelta);
        std::printf("statements per item, online: %.2f (%.0f in all)\n", onlineDelta / kItens,
                    onlineDelta);
        std::printf("SELECT 1 round trip:        local %.1f us, online %.1f us\n", idaLocal * 1e6,
                    idaOnline * 1e6);
        std::printf("time / (statements x round trip): %.2f\n", tempo.count() / esperado);
        std::printf("one log line (insert, own commit): %.1f us\n", linhaDeLog * 1e6);
        std::printf("time / (statements x log line):   %.2f\n",
                    tempo.count() / ((localDelta + onlineDelta) * linhaDeLog));
        std::printf("client processor time:      %.0f us per item (%.0f us in user mode)\n",
                    processador / kItens * 1e6, usuario / kItens * 1e6);
        std::printf("peak memory (ru_maxrss):    %.1f MB\n", uso.ru_maxrss / 1024.0);
        return importados == kItens && pedidos == kPedidos && pendentes == 0 ? 0 : 1;
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "benchmark failed: %s\n", erro.what());
        return 2;
    }
}
