// The built executable killed (SIGKILL) again and again while it imports a backlog of
// multi-item orders, started again each time the way a service manager restarts it, and left to
// finish: afterwards every order must be stored once, under one number, and settled over all of
// its items. A kill leaves no memory in the process, so whatever it interrupted can only be
// found from what the two databases hold.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/Invariantes.h"
#include "support/Modulo.h"
#include "support/Processo.h"
#include "support/Servers.h"

namespace {

using namespace std::chrono_literals;

constexpr int kPedidos = 100;
constexpr int kClientes = 20;

class ProcessoMortoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        local.Executa("insert into parametros (codigo, empresa, tipoatendimento) values (1, 1, 2)");
        local.Executa("insert into parametros_producao (empresa, balcao_naoimprime) values (1, 3)");
        local.Executa("insert into prodatendbalcao (produto, balcao) values (1, 3), (2, 4)");
        std::string clientes, usuarios, enderecos;
        for (int c = 1; c <= kClientes; ++c) {
            const std::string n = std::to_string(c);
            clientes += (c > 1 ? ", " : "") +
                        ("(" + n + ", 'CLIENTE', " + n + ", 'CLIENTE " + n + "', '1')");
            usuarios += (c > 1 ? ", " : "") + ("(" + n + ", 'Cliente " + n + "', 'S', " + n + ")");
            enderecos += (c > 1 ? ", " : "") +
                         ("(" + n + ", 'Rua São João " + n + "', '" + n + "', '01000-000', 9, 5)");
        }
        local.Executa(
            "insert into cliente (codigo, opcao, id_internet, razao, sincronizado) values " +
            clientes);
        online.Executa("insert into usuario (codigo, nome, sincronizado, cod) values " + usuarios);
        online.Executa("insert into enderecos (codigo, rua, numero, cep, cidade, bairro) values " +
                       enderecos);

        // Orders of 2 to 6 items. The fee varies from item to item and the change-for amount
        // sits on the last item of some orders and on an earlier one of others, so a settlement
        // over part of an order shows.
        std::string itens, pagamentos;
        int codigo = 0;
        for (int pedido = 1; pedido <= kPedidos; ++pedido) {
            const int quantos = 2 + pedido % 5;
            for (int i = 1; i <= quantos; ++i) {
                ++codigo;
                pedidoDoItem[codigo] = pedido;
                itensDoPedido[pedido].push_back(codigo);
                const bool ultimo = i == quantos;
                const std::string troco = pedido % 3 == 0 && ultimo   ? "200"
                                          : pedido % 5 == 0 && i == 1 ? "150"
                                                                      : "0";
                itens += (itens.empty() ? "" : ", ") +
                         ("(" + std::to_string(codigo) + ", " + std::to_string(pedido) + ", " +
                          std::to_string(pedido % kClientes + 1) + ", " +
                          std::to_string(pedido % kClientes + 1) + ", " +
                          std::to_string(codigo % 2 + 1) + ", 'Pizza', 1, " +
                          std::to_string(10 + codigo % 7 * 2.5) + ", " +
                          std::to_string(10 + codigo % 7 * 2.5) + ", '2024-05-10', '19:30:00', " +
                          troco + ", " + std::to_string(codigo % 3 * 2.5) + ", 'N')");
                // Every seventh item has two payment rows, so the selection lists it twice.
                for (int p = 0; p < (codigo % 7 == 0 ? 2 : 1); ++p)
                    pagamentos += (pagamentos.empty() ? "" : ", ") +
                                  ("(" + std::to_string(codigo) + ", 'pg')");
            }
        }
        itens_ = codigo;
        online.Executa(
            "insert into items_atendimento (codigo, cod, usuario, endereco, produto, nomeproduto, "
            "quantidade, valor, total, data, hora_pedido, troco, taxaentrega, sincronizado) "
            "values " +
            itens);
        online.Executa("insert into pagamento (pedido, id_pagamento) values " + pagamentos);

        auto chaves = teste::ChavesPara(local, online);
        chaves["TEMPOPEDIDOCOZIMAR"] = "100";
        chaves["EMPRESA"] = "1";
        chaves["SETOR"] = "2";
        chaves["USUARIO_IMPORTACAO"] = "3";
        processo.EscreveIni(chaves);
    }

    void Inicia() {
        processo.Inicia();
        ASSERT_TRUE(processo.EsperaEstado("running", 30s)) << processo.Erros();
    }

    int Pendentes() {
        return std::stoi(online
                             .Valor("select count(*) from items_atendimento "
                                    "where sincronizado = 'N'")
                             .value_or("0"));
    }

    struct Estado {
        int linhas = 0;         // local rows
        int ultimo = 0;         // online item of the newest of them (0 when none)
        bool acertado = false;  // whether that newest row is settled
    };
    Estado Guardados() {
        auto linha = local.Consulta("select count(*), max(codigo) from items_atendimento")[0];
        Estado e{std::stoi(linha[0].value_or("0"))};
        if (linha[1]) {
            auto ultima = local.Consulta(
                "select id_integracao, receber from items_atendimento where codigo = " +
                *linha[1])[0];
            e.ultimo = std::stoi(ultima[0].value_or("0"));
            e.acertado = ultima[1].has_value();
        }
        return e;
    }

    // Whether the order of online item `codigo` has some of its items stored locally and not all.
    bool PedidoPela(int codigo) {
        if (codigo == 0) return false;
        const auto& itens = itensDoPedido[pedidoDoItem[codigo]];
        const std::string guardados =
            local
                .Valor(
                    "select count(distinct id_integracao) from items_atendimento where "
                    "id_integracao "
                    "between " +
                    std::to_string(itens.front()) + " and " + std::to_string(itens.back()))
                .value_or("0");
        return std::stoi(guardados) < static_cast<int>(itens.size());
    }

    // Adds a one-item order after everything else and waits until it is stored and settled: the
    // cycle that does so has read every order before it.
    bool PedidoFinal(int pedido) {
        const std::string codigo = std::to_string(itens_ + pedido - kPedidos);
        online.Executa(
            "insert into items_atendimento (codigo, cod, usuario, produto, total, "
            "taxaentrega, data, hora_pedido, sincronizado) values (" +
            codigo + ", " + std::to_string(pedido) +
            ", 1, 1, 30, 5, '2024-05-10', "
            "'20:00:00', 'N')");
        return teste::Aguarda(
            [&] {
                return local
                    .Valor("select receber from items_atendimento where id_integracao = " + codigo)
                    .has_value();
            },
            30s);
    }

    teste::BancoTeste local{teste::ServidorLocal(), "local.sql"};
    teste::BancoTeste online{teste::ServidorOnline(), "online.sql"};
    teste::Processo processo{"monitor_morto"};
    std::map<int, int> pedidoDoItem;
    std::map<int, std::vector<int>> itensDoPedido;
    int itens_ = 0;
};

TEST_F(ProcessoMortoTest, KilledAgainAndAgainDuringTheImportEveryOrderEndsWholeAndSettled) {
    // Each kill waits for some rows after the start (varied, so the kills land early and late in
    // a cycle), then strikes as soon as the newest row leaves its order open, or as soon as it
    // completes an order not yet settled (between an order's last item and its settlement).
    const struct {
        int passo;
        bool dentro;
    } alvos[] = {{3, true},   {41, false}, {97, true}, {17, true},
                 {73, false}, {29, true},  {11, true}};
    int mortes = 0, dentro = 0, inteiros = 0;
    for (const auto& alvo : alvos) {
        ASSERT_NO_FATAL_FAILURE(Inicia());
        const int antes = Guardados().linhas;
        bool achou = false;
        const auto prazo = std::chrono::steady_clock::now() + 30s;
        while (!achou && std::chrono::steady_clock::now() < prazo) {
            const Estado e = Guardados();
            if (e.linhas >= itens_) break;  // nothing left to interrupt
            achou = e.linhas >= antes + alvo.passo &&
                    (alvo.dentro ? PedidoPela(e.ultimo) : !PedidoPela(e.ultimo) && !e.acertado);
            if (!achou) std::this_thread::sleep_for(1ms);
        }
        if (!achou) break;
        processo.Sinal(SIGKILL);
        ASSERT_EQ(processo.EsperaFim(), 128 + SIGKILL);
        ++mortes;
        // What the kill left, read from the local rows: the newest row's order still incomplete
        // (the kill cut an order), or complete and not settled.
        const Estado e = Guardados();
        dentro += PedidoPela(e.ultimo);
        inteiros += !PedidoPela(e.ultimo) && !e.acertado;
        if (mortes >= 5 && dentro >= 1) break;
    }
    EXPECT_GE(mortes, 3) << "the import ended before the kills; a larger backlog is needed";
    EXPECT_GE(dentro, 1) << "no kill landed inside an order";

    ASSERT_NO_FATAL_FAILURE(Inicia());
    EXPECT_TRUE(teste::Aguarda([&] { return Pendentes() == 0; }, 30s)) << Pendentes();
    EXPECT_TRUE(PedidoFinal(kPedidos + 1));
    EXPECT_TRUE(PedidoFinal(kPedidos + 2));
    processo.Sinal(SIGTERM);  // the cycle in progress completes first
    EXPECT_EQ(processo.EsperaFim(30s), 0);

    const auto quebras = teste::InvariantesDePedidos(local, online);
    std::string todas;
    for (const auto& q : quebras) todas += q + "\n";
    EXPECT_TRUE(quebras.empty()) << mortes << " kills, " << dentro << " inside an order, "
                                 << inteiros << " after a whole order before its settlement; "
                                 << quebras.size() << " broken:\n"
                                 << todas;
}

}  // namespace
