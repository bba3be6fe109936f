// The idle cycle of a store with a long history: 1,000,000 imported items (local and online,
// each online item with a payment), 200,000 customers (both sides) and 5,000 products priced in
// two tables each, on the schemas without any index beyond the primary keys. Times the idle
// cycle (median of several) of an empty store and of that store, without the index advice of
// the operator's check and with it applied, and prints the advice. Exit status 0 when, with the
// advice, the store's idle cycle costs at most 5 times the empty store's or at most 25 ms.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "service/Conselhos.h"
#include "support/Modulo.h"

namespace {

constexpr int kItens = 1000000;
constexpr int kClientes = 200000;
constexpr int kProdutos = 5000;
constexpr int kRodadas = 15;

using Relogio = std::chrono::steady_clock;

// Drops every index but the primary keys, as the schemas of a site without our sample's
// extras have them.
void SoChavesPrimarias(teste::BancoTeste& banco) {
    for (const auto& linha : banco.Consulta(
             "select distinct table_name, index_name from information_schema.statistics where "
             "table_schema = database() and index_name <> 'PRIMARY'"))
        banco.Executa("alter table `" + *linha[0] + "` drop index `" + *linha[1] + "`");
}

void Catalogo(teste::ModuloTeste& m) {
    m.local.Executa("insert into parametros (codigo, empresa, tipoatendimento) values (1, 1, 2)");
    m.local.Executa("insert into parametros_producao (empresa, balcao_naoimprime) values (1, 3)");
}

void Historia(teste::ModuloTeste& m) {
    const std::string itens = "seq_1_to_" + std::to_string(kItens);
    const std::string clientes = "seq_1_to_" + std::to_string(kClientes);
    const std::string produtos = "seq_1_to_" + std::to_string(kProdutos);
    // 20 models under four brands: 80 price tables; each product in two of them.
    m.local.Executa(
        "insert into tabela_preco (codigo, marca, modelo, ativa) select seq, seq % 4, "
        "seq div 4, 'S' from seq_0_to_79");
    m.local.Executa(
        "insert into produto (codigo, nome, marca, modelo, ativo, sincronizado) "
        "select seq, concat('Produto ', seq), 1, seq % 20, 'S', 'S' from " +
        produtos);
    m.local.Executa(
        "insert into items_tabela (tabela, produto, valor, sincronizado) select "
        "(seq % 20) * 4 + b.x, seq, 25.5, 'S' from " +
        produtos + " join (select 0 as x union all select 1) b");
    m.local.Executa(
        "insert into cliente (codigo, opcao, id_internet, razao, ativo, "
        "sincronizado) select seq, 'CLIENTE', seq, concat('CLIENTE ', seq), 'S', '1' "
        "from " +
        clientes);
    m.online.Executa(
        "insert into usuario (codigo, nome, sincronizado, cod) select seq, "
        "concat('Cliente ', seq), 'S', seq from " +
        clientes);
    m.local.Executa(
        "insert into items_atendimento (data, produto, cliente, quantidade, valor, total, "
        "status, id_integracao, cod, receber, troco, tela, status_integracao) select "
        "'2025-01-01' + interval (seq div 3000) day, seq % 5000 + 1, seq % 200000 + 1, 1, 25.5, "
        "25.5, 'E', seq, seq div 3, 76.5, 0, 'APP', 'I' from " +
        itens);
    m.online.Executa(
        "insert into items_atendimento (codigo, cod, usuario, produto, quantidade, valor, total, "
        "data, status, sincronizado) select seq, seq div 3, seq % 200000 + 1, seq % 5000 + 1, "
        "1, 25.5, 25.5, '2025-01-01', 'E', 'S' from " +
        itens);
    m.online.Executa(
        "insert into pagamento (pedido, id_pagamento) select seq, "
        "concat('pg-', seq) from " +
        itens);
}

// Median seconds of the idle cycle, after one cycle that leaves nothing pending.
double CicloOcioso(teste::ModuloTeste& m) {
    m.modulo->Sincroniza();
    std::vector<double> tempos;
    for (int i = 0; i < kRodadas; ++i) {
        const auto inicio = Relogio::now();
        m.modulo->Sincroniza();
        tempos.push_back(std::chrono::duration<double>(Relogio::now() - inicio).count());
    }
    std::sort(tempos.begin(), tempos.end());
    return tempos[tempos.size() / 2];
}

}  // namespace

int BenchDoCicloOcioso() {
    try {
        teste::ModuloTeste vazio(std::map<std::string, std::string>{{"EMPRESA", "1"}});
        teste::ModuloTeste cheio(std::map<std::string, std::string>{{"EMPRESA", "1"}});
        for (auto* m : {&vazio, &cheio}) {
            SoChavesPrimarias(m->local);
            SoChavesPrimarias(m->online);
            Catalogo(*m);
        }
        const auto carga = Relogio::now();
        Historia(cheio);
        std::printf("history loaded in %.0f s\n",
                    std::chrono::duration<double>(Relogio::now() - carga).count());

        const double vazioSem = CicloOcioso(vazio);
        const double cheioSem = CicloOcioso(cheio);

        // The advice, as /CHECK gives it for the store, applied to both stores.
        std::vector<std::pair<bool, std::string>> comandos;
        for (bool online : {false, true}) {
            auto& conexao = online ? cheio.modulo->con_externo : cheio.modulo->con;
            for (const auto& c : conselhos::Aconselha(
                     conexao, online ? consultas::Banco::Online : consultas::Banco::Local)) {
                std::printf("advice: %s, %s, %lld rows read %s: %s\n", online ? "online" : "local",
                            c.fase.c_str(), c.linhas, c.quando.c_str(), c.comando.c_str());
                comandos.push_back({online, c.comando});
            }
            conexao.Disconnect();
        }
        for (auto* m : {&vazio, &cheio}) {
            for (const auto& [online, comando] : comandos)
                (online ? m->online : m->local).Executa(comando);
        }
        const double vazioCom = CicloOcioso(vazio);
        const double cheioCom = CicloOcioso(cheio);

        std::printf("idle cycle, median of %d     without advice   with advice\n", kRodadas);
        std::printf("empty store                   %10.1f ms   %8.1f ms\n", vazioSem * 1e3,
                    vazioCom * 1e3);
        std::printf("1,000,000 items of history    %10.1f ms   %8.1f ms\n", cheioSem * 1e3,
                    cheioCom * 1e3);
        std::printf("with the advice: %.1f times the empty store's\n", cheioCom / vazioCom);
        return cheioCom <= 5 * vazioCom || cheioCom <= 0.025 ? 0 : 1;
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "benchmark failed: %s\n", erro.what());
        return 2;
    }
}
