// The sign-ups, the customer states and the item statuses over a backlog: a cycle with no time
// left takes one page of each and leaves the rest for the next cycle, and the online link carries
// a few statements per page, not one per row.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>

#include "support/Modulo.h"

namespace {

// `n` sign-ups pending online (codes from 1), `n` customers whose state changed, linked to
// accounts already imported (codes from 5001), and `itens` items whose status is to be sent.
void Semeia(teste::ModuloTeste& m, int n, int itens) {
    std::string contas, importadas, clientes, online, locais;
    for (int i = 1; i <= n; ++i) {
        const std::string virgula = i > 1 ? ", " : "";
        contas += virgula + "(" + std::to_string(i) + ", 'N', 'Conta " + std::to_string(i) +
                  "', '" + std::to_string(10000000000LL + i) + "')";
        importadas += virgula + "(" + std::to_string(5000 + i) + ", 'S', 'S')";
        clientes += virgula + "(" + std::to_string(1000 + i) + ", 'CLIENTE', " +
                    std::to_string(5000 + i) + ", 'N', 'N')";
    }
    for (int i = 1; i <= itens; ++i) {
        const std::string virgula = i > 1 ? ", " : "";
        online += virgula + "(" + std::to_string(10000 + i) + ", 1, 'P', 'S')";
        locais +=
            virgula + "(" + std::to_string(i) + ", " + std::to_string(10000 + i) + ", 'E', 'A')";
    }
    m.online.Executa("insert into usuario (codigo, sincronizado, nome, cpf) values " + contas);
    m.online.Executa("insert into usuario (codigo, sincronizado, ativo) values " + importadas);
    m.online.Executa("insert into items_atendimento (codigo, cod, status, sincronizado) values " +
                     online);
    m.local.Executa(
        "insert into cliente (codigo, opcao, id_internet, ativo, sincronizado) "
        "values " +
        clientes);
    m.local.Executa(
        "insert into items_atendimento (codigo, id_integracao, status, "
        "status_integracao) values " +
        locais);
}

// What is still pending of each kind: sign-ups, customer states, item statuses.
std::string Pendentes(teste::ModuloTeste& m) {
    return m.online.Valor("select count(*) from usuario where sincronizado = 'N'").value_or("") +
           " " +
           m.local.Valor("select count(*) from cliente where sincronizado = 'N'").value_or("") +
           " " +
           m.local.Valor("select count(*) from items_atendimento where status_integracao = 'A'")
               .value_or("");
}

TEST(ClientesEStatusPorPaginaTest, ACycleWithoutTimeLeftTakesOnePageOfEachAndCallsForTheNext) {
    teste::ModuloTeste m;
    Semeia(m, 3, 3);
    m.modulo->linhasPorPagina = 2;
    m.modulo->tempoPorFase = std::chrono::steady_clock::duration::zero();

    m.modulo->Sincroniza();
    EXPECT_EQ(Pendentes(m), "1 1 1");
    EXPECT_TRUE(m.modulo->resumo.restante);
    EXPECT_TRUE(m.modulo->resumo.falhas.empty());

    // The last page is short: nothing is left and nothing more is called for.
    m.modulo->Sincroniza();
    EXPECT_EQ(Pendentes(m), "0 0 0");
    EXPECT_FALSE(m.modulo->resumo.restante);
    EXPECT_EQ(m.online.Valor("select count(*) from usuario where ativo = 'N'"), "3");
    EXPECT_EQ(m.online.Valor("select count(*) from items_atendimento where status = 'E'"), "3");
    EXPECT_EQ(m.local.Valor("select count(*) from cliente where id_internet between 1 and 3"), "3");
}

// Online statements per row for 200 sign-ups, 200 customer states and 600 item statuses, each
// phase from a connected link to its last mark.
TEST(ClientesEStatusPorPaginaTest, TheOnlineLinkCarriesAFewStatementsPerPageNotOnePerRow) {
    teste::ModuloTeste m;
    Semeia(m, 200, 600);
    TcadMonitorCozimar& modulo = *m.modulo;
    modulo.tempoPorFase = std::chrono::steady_clock::duration::max();  // called outside a cycle

    struct Fase {
        const char* nome;
        void (TcadMonitorCozimar::*roda)();
        int linhas;
    };
    const Fase fases[] = {{"sign-ups", &TcadMonitorCozimar::RecebeClientes, 200},
                          {"customer states", &TcadMonitorCozimar::AtualizaStatusClientes, 200},
                          {"item statuses", &TcadMonitorCozimar::AtualizaStatusPedidos, 600}};
    for (const Fase& fase : fases) {
        SCOPED_TRACE(fase.nome);
        const uint64_t antes = teste::PerguntasDaSessao(modulo.con_externo);
        const auto inicio = std::chrono::steady_clock::now();
        (modulo.*fase.roda)();
        const std::chrono::duration<double> tempo = std::chrono::steady_clock::now() - inicio;
        // The second count's own read is not the phase's.
        const uint64_t enviados = teste::PerguntasDaSessao(modulo.con_externo) - antes - 1;
        const double porLinha = static_cast<double>(enviados) / fase.linhas;
        std::cout << fase.nome << ": " << fase.linhas << " rows, " << enviados
                  << " online statements, " << porLinha << " per row, " << tempo.count() << " s\n";
        EXPECT_LE(porLinha, 0.05);
    }
    EXPECT_EQ(Pendentes(m), "0 0 0");
}

}  // namespace
