// The order import over a backlog, against real databases: pages that end inside an order,
// items without an order code and items repeated by payments across page boundaries, the
// recovery search page by page, a bounded time per cycle, and the online marks sent together
// (one refused in the middle of them, and a link lost between storing and marking).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dataset/FaultInjection.h"
#include "support/Invariantes.h"
#include "support/Modulo.h"

namespace {

namespace ds = platform::dataset;

// Adds pending online item `codigo` of order `cod` ("NULL" for none) worth `total`.
void ItemOnline(teste::BancoTeste& online, int codigo, const std::string& cod, int total = 10,
                const std::string& sincronizado = "N") {
    online.Executa(
        "insert into items_atendimento (codigo, cod, produto, nomeproduto, quantidade, valor, "
        "total, data, hora_pedido, sincronizado) values (" +
        std::to_string(codigo) + ", " + cod + ", 100, 'Pizza', 1, " + std::to_string(total) + ", " +
        std::to_string(total) + ", '2024-05-10', '19:30:00', '" + sincronizado + "')");
}

void ExpectPedidosInteiros(teste::ModuloTeste& m) {
    EXPECT_EQ(teste::InvariantesDePedidos(m.local, m.online), std::vector<std::string>{});
}

std::vector<std::string> Ordenadas(std::vector<std::string> linhas) {
    std::sort(linhas.begin(), linhas.end());
    return linhas;
}

// Two items without an order code, an order whose middle item has two payment rows, an order
// of three plain items, an order of one item with three payment rows and a third item without
// a code with two: 6 orders, 10 items, 14 rows.
void Backlog(teste::BancoTeste& online) {
    ItemOnline(online, 5, "NULL", 4);
    ItemOnline(online, 6, "NULL", 6);
    for (int codigo : {11, 12, 13}) ItemOnline(online, codigo, "500", codigo);
    for (int codigo : {14, 15, 16}) ItemOnline(online, codigo, "501", codigo);
    ItemOnline(online, 17, "502", 17);
    ItemOnline(online, 7, "NULL", 7);
    online.Executa(
        "insert into pagamento (pedido, id_pagamento) values (12, 'a'), (12, 'b'), (17, 'a'), "
        "(17, 'b'), (17, 'c'), (7, 'a'), (7, 'b')");
}

TEST(RecebePedidosPaginasTest, PagesEndingInsideAnOrderImportTheSameAsOneSelection) {
    // The whole backlog in one page, as the reference.
    teste::ModuloTeste referencia;
    Backlog(referencia.online);
    referencia.modulo->tipoatendimento = 3;
    referencia.modulo->RecebePedidos();
    const auto logDeReferencia = referencia.Log();
    // Each item once, each order under a number of its own and settled over its items.
    const std::string itens =
        "select group_concat(id_integracao, ':', receber order by id_integracao) from "
        "items_atendimento";
    const std::string itensDeReferencia = referencia.local.Valor(itens).value_or("");
    ASSERT_EQ(itensDeReferencia, "5:4,6:6,7:7,11:36,12:36,13:36,14:45,15:45,16:45,17:17");
    ASSERT_EQ(referencia.local.Valor("select count(distinct cod) from items_atendimento"), "6");

    for (std::size_t linhas : {1, 2, 3, 4}) {
        SCOPED_TRACE("rows per page " + std::to_string(linhas));
        teste::ModuloTeste m;
        Backlog(m.online);
        m.modulo->linhasPorPagina = linhas;
        m.modulo->tipoatendimento = 3;

        m.modulo->RecebePedidos();

        EXPECT_EQ(m.local.Valor(itens), itensDeReferencia);
        EXPECT_EQ(m.local.Valor("select count(distinct cod) from items_atendimento"), "6");
        EXPECT_EQ(m.online.Valor("select count(*) from items_atendimento where sincronizado = "
                                 "'N'"),
                  "0");
        EXPECT_EQ(m.modulo->resumo.pedidos, 6);
        EXPECT_EQ(m.modulo->resumo.itens, 10);
        EXPECT_FALSE(m.modulo->resumo.restante);
        // The same lines; only the marks move, to the end of each page.
        const auto log = m.Log();
        EXPECT_EQ(Ordenadas(log), Ordenadas(logDeReferencia));
        std::vector<std::string> recebidos;
        for (const auto& linha : log)
            if (linha.starts_with("RECEBENDO")) recebidos.push_back(linha.substr(17));
        EXPECT_EQ(recebidos, (std::vector<std::string>{"5", "6", "7", "11", "12", "13", "14", "15",
                                                       "16", "17"}));
    }
}

TEST(RecebePedidosPaginasTest, RecoveryFindsUnfinishedOrdersInEveryPage) {
    for (std::size_t linhas : {1, 2}) {
        SCOPED_TRACE("rows per page " + std::to_string(linhas));
        teste::ModuloTeste m;
        m.modulo->linhasPorPagina = linhas;
        // Orders 500 and 501 are new. Order 502 has item 21 stored as order 900 and marked,
        // items 22 and 23 still pending; orders 503 and 504 were stored whole as 901 and 902
        // and never settled, and item 30 without a code as 903.
        for (int codigo : {11, 12}) ItemOnline(m.online, codigo, "500");
        for (int codigo : {13, 14}) ItemOnline(m.online, codigo, "501");
        ItemOnline(m.online, 21, "502", 21, "S");
        for (int codigo : {22, 23}) ItemOnline(m.online, codigo, "502", codigo);
        for (int codigo : {24, 25}) ItemOnline(m.online, codigo, "503", codigo, "S");
        for (int codigo : {26, 27}) ItemOnline(m.online, codigo, "504", codigo, "S");
        ItemOnline(m.online, 30, "NULL", 30, "S");
        m.local.Executa(
            "insert into items_atendimento (id_integracao, cod, total, tela) values "
            "(21, 900, 21, 'APP'), (24, 901, 24, 'APP'), (25, 901, 25, 'APP'), "
            "(26, 902, 26, 'APP'), (27, 902, 27, 'APP'), (30, 903, 30, 'APP')");

        m.modulo->tipoatendimento = 3;
        m.modulo->RecebePedidos();

        ExpectPedidosInteiros(m);
        EXPECT_EQ(m.local.Linhas("select id_integracao, cod, receber from items_atendimento "
                                 "where cod >= 900 order by id_integracao"),
                  (std::vector<std::string>{"21|900|66", "22|900|66", "23|900|66", "24|901|49",
                                            "25|901|49", "26|902|53", "27|902|53", "30|903|30"}));
    }
}

TEST(RecebePedidosPaginasTest, OutOfTimeTheImportStopsBetweenOrdersAndTheNextCycleGoesOn) {
    teste::ModuloTeste m;
    for (int codigo : {11, 12, 13}) ItemOnline(m.online, codigo, "500");
    for (int codigo : {14, 15, 16}) ItemOnline(m.online, codigo, "501");
    ItemOnline(m.online, 17, "NULL");
    m.modulo->tempoPorFase = std::chrono::seconds(0);  // one order per cycle

    const auto pendentes = [&] {
        return m.online.Valor("select count(*) from items_atendimento where sincronizado = 'N'");
    };
    const std::string esperado[] = {"6", "3", "0"};  // item 17 comes first
    for (int ciclo = 0; ciclo < 3; ++ciclo) {
        SCOPED_TRACE("cycle " + std::to_string(ciclo + 1));
        m.modulo->Sincroniza();
        EXPECT_EQ(pendentes(), esperado[ciclo]);
        EXPECT_EQ(m.modulo->resumo.pedidos, 1);
        EXPECT_EQ(m.modulo->resumo.restante, ciclo < 2);
        // Every order handled is whole, marked and settled.
        EXPECT_EQ(m.local.Valor("select count(*) from items_atendimento where receber is null"),
                  "0");
    }
    ExpectPedidosInteiros(m);

    // The timer's tick runs cycles until nothing is left.
    teste::ModuloTeste t;
    for (int cod = 600; cod < 605; ++cod) ItemOnline(t.online, cod - 580, std::to_string(cod));
    t.modulo->tempoPorFase = std::chrono::seconds(0);
    t.modulo->TimerTimer();
    EXPECT_FALSE(t.modulo->resumo.restante);
    ExpectPedidosInteiros(t);
}

TEST(RecebePedidosPaginasTest, AStopEndsTheImportAfterAWholeOrderWithItsItemsMarked) {
    teste::ModuloTeste m;
    for (int codigo : {11, 12}) ItemOnline(m.online, codigo, "500");
    ItemOnline(m.online, 13, "501");
    // Nothing else is pending, so the first pump of the cycle is that of item 11.
    m.loop.Post([&] { m.loop.PostQuit(); });

    m.modulo->Sincroniza();

    EXPECT_TRUE(m.modulo->resumo.falhas.empty());

    EXPECT_EQ(m.online.Linhas("select codigo, sincronizado from items_atendimento order by 1"),
              (std::vector<std::string>{"11|S", "12|S", "13|N"}));
    EXPECT_EQ(m.local.Linhas("select id_integracao, receber from items_atendimento order by 1"),
              (std::vector<std::string>{"11|20", "12|20"}));
}

TEST(RecebePedidosPaginasTest, MarkTheSiteRefusesForOneItemLeavesOnlyThatItemPending) {
    teste::ModuloTeste m;
    m.online.Executa(
        "create trigger cancelado before update on items_atendimento for each row if "
        "new.codigo = 12 and new.sincronizado = 'S' then signal sqlstate '45000' set "
        "message_text = 'pedido cancelado'; end if");
    for (int codigo : {11, 12, 13}) ItemOnline(m.online, codigo, "500");
    ItemOnline(m.online, 14, "501");

    m.modulo->Sincroniza();

    EXPECT_EQ(m.online.Linhas("select codigo, sincronizado from items_atendimento order by 1"),
              (std::vector<std::string>{"11|S", "12|N", "13|S", "14|S"}));
    const auto log = m.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "PEDIDO RETIDO 500 ITEM 12: pedido cancelado"), 1);
    EXPECT_EQ(m.modulo->resumo.retidos, 1);
    EXPECT_TRUE(m.modulo->resumo.falhas.empty());

    // Once the site takes it, it is marked and nothing is stored twice.
    m.online.Executa("drop trigger cancelado");
    m.modulo->Sincroniza();
    ExpectPedidosInteiros(m);
}

// The number of statements an import sends over the backlog `prepara` makes, counted on a twin.
int64_t StatementsOfImport(const std::function<void(teste::ModuloTeste&)>& prepara) {
    teste::ModuloTeste gemeo;
    prepara(gemeo);
    ds::ArmFault(0, ds::FaultMode::LostConnection);
    gemeo.modulo->RecebePedidos();
    return ds::StatementsSinceArm();
}

TEST(RecebePedidosPaginasTest, LinkLostBetweenStoringAndMarkingIsMadeGoodByTheNextCycle) {
    const auto prepara = [](teste::ModuloTeste& m) {
        for (int codigo : {11, 12, 13}) ItemOnline(m.online, codigo, "500", codigo);
        for (int codigo : {14, 15}) ItemOnline(m.online, codigo, "501", codigo);
        m.online.Executa("update items_atendimento set troco = 50 where codigo = 15");
    };
    // The marks are the last statement of an import of one page.
    const int64_t marca = StatementsOfImport(prepara);
    for (ds::FaultMode modo :
         {ds::FaultMode::LostConnection, ds::FaultMode::LostReplyAfterCommit}) {
        SCOPED_TRACE(modo == ds::FaultMode::LostConnection ? "lost before" : "reply lost");
        teste::ModuloTeste m;
        prepara(m);
        ds::ArmFault(marca, modo);
        EXPECT_ANY_THROW(m.modulo->RecebePedidos());
        const auto falha = ds::FiredSinceArm();
        ASSERT_TRUE(falha);
        ASSERT_TRUE(
            falha->text.starts_with("update items_atendimento set sincronizado = \"S\" "
                                    "where codigo in (11, 12, 13, 14, 15)"))
            << falha->text;
        EXPECT_EQ(m.local.Valor("select count(*) from items_atendimento"), "5");

        m.modulo->Sincroniza();
        ExpectPedidosInteiros(m);
        EXPECT_EQ(m.local.Linhas("select distinct receber, troco from items_atendimento order "
                                 "by 1"),
                  (std::vector<std::string>{"36|0", "50|21"}));
        EXPECT_EQ(m.local.Valor("select count(distinct cod) from items_atendimento"), "2");
    }
}

}  // namespace
