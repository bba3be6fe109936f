// The order status push against real databases: the status of items flagged "A" reaches the
// online item they came from, the flag becomes "I", and everything else stays as it was.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>

#include "support/Modulo.h"

namespace {

// Online items 812 to 815, all with status "P".
void ItensOnline(teste::BancoTeste& online) {
    online.Executa(
        "insert into items_atendimento (codigo, cod, status, sincronizado) values "
        "(812, 1, 'P', 'S'), (813, 1, 'P', 'S'), (814, 2, 'P', 'S'), (815, 2, 'P', 'S')");
}

std::string StatusOnline(teste::BancoTeste& online, int codigo) {
    return online
        .Valor("select status from items_atendimento where codigo = " + std::to_string(codigo))
        .value_or("NULL");
}

std::string FlagLocal(teste::BancoTeste& local, int codigo) {
    return local
        .Valor("select status_integracao from items_atendimento where codigo = " +
               std::to_string(codigo))
        .value_or("NULL");
}

TEST(AtualizaStatusPedidosTest, PendingItemSendsItsStatusByItsOnlineCodeAndIsFlaggedSent) {
    teste::ModuloTeste m;
    ItensOnline(m.online);
    m.local.Executa(
        "insert into items_atendimento (codigo, id_integracao, status, status_integracao) "
        "values (1, 812, 'E', 'A')");

    m.modulo->AtualizaStatusPedidos();

    EXPECT_EQ(m.modulo->qaux.Text(),
              "update items_atendimento set status = case codigo when 812 then 'E' end where "
              "codigo in (812)\r\n");
    EXPECT_EQ(StatusOnline(m.online, 812), "E");
    EXPECT_EQ(StatusOnline(m.online, 813), "P");
    EXPECT_EQ(FlagLocal(m.local, 1), "I");
    EXPECT_EQ(m.Log().size(), 1u);  // no line of its own
}

TEST(AtualizaStatusPedidosTest, OnlyItemsFlaggedAWithAnOnlineCodeAreSent) {
    teste::ModuloTeste m;
    ItensOnline(m.online);
    m.local.Executa(
        "insert into items_atendimento (codigo, id_integracao, status, status_integracao) "
        "values (1, 812, 'E', 'A'),"  // sent
        " (2, 813, null, 'A'),"       // sent as the empty text
        " (3, 814, '''', 'A'),"       // a quote reaches the online item as itself
        " (4, 0, 'X', 'A'),"          // no online item: never selected
        " (5, null, 'X', 'A'),"
        " (6, 815, 'X', 'N'),"   // imported, not flagged for sending
        " (7, 815, 'X', 'I'),"   // already sent
        " (8, 999, 'E', 'A')");  // its online item is gone: flagged all the same

    m.modulo->AtualizaStatusPedidos();

    EXPECT_EQ(StatusOnline(m.online, 812), "E");
    EXPECT_EQ(StatusOnline(m.online, 813), "");
    EXPECT_EQ(StatusOnline(m.online, 814), "'");
    EXPECT_EQ(StatusOnline(m.online, 815), "P");
    EXPECT_EQ(m.online.Valor("select count(*) from items_atendimento"), "4");
    const char* flags[] = {"I", "I", "I", "A", "A", "N", "I", "I"};
    for (int codigo = 1; codigo <= 8; ++codigo)
        EXPECT_EQ(FlagLocal(m.local, codigo), flags[codigo - 1]) << "item " << codigo;
    EXPECT_EQ(m.local.Valor("select group_concat(coalesce(status, 'NULL') order by codigo) "
                            "from items_atendimento"),
              "E,NULL,',X,X,X,X,E");
}

TEST(AtualizaStatusPedidosTest, NothingPendingNeverTouchesTheOnlineDatabase) {
    teste::ModuloTeste m;
    ItensOnline(m.online);
    m.local.Executa(
        "insert into items_atendimento (codigo, id_integracao, status, status_integracao) "
        "values (1, 812, 'E', 'N'), (2, 813, 'E', 'I'), (3, 0, 'E', 'A')");

    m.modulo->AtualizaStatusPedidos();

    EXPECT_FALSE(m.modulo->con_externo.Connected());
    EXPECT_EQ(m.online.Valor("select group_concat(status) from items_atendimento"), "P,P,P,P");
    EXPECT_EQ(m.local.Valor("select group_concat(status_integracao order by codigo) "
                            "from items_atendimento"),
              "N,I,A");
    EXPECT_EQ(m.Log().size(), 1u);
}

// A refused statement ends the phase: when the online update is refused nothing changed; when
// the local flag is refused the status is already online, and the item is sent again later.
TEST(AtualizaStatusPedidosTest, RefusedStatementEndsThePhaseAndTheItemStaysPending) {
    struct Caso {
        const char* lado;
        const char* statusOnline;
    };
    const Caso casos[] = {{"online", "P"}, {"local", "E"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lado);
        teste::ModuloTeste m;
        ItensOnline(m.online);
        m.local.Executa(
            "insert into items_atendimento (codigo, id_integracao, status, status_integracao) "
            "values (1, 812, 'E', 'A')");
        teste::BancoTeste& recusa = std::string(c.lado) == "online" ? m.online : m.local;
        recusa.Executa(
            "create trigger recusa before update on items_atendimento for each row "
            "signal sqlstate 'HY000' set mysql_errno = 1205, message_text = 'recusado pelo "
            "servidor'");

        std::string erro;
        try {
            m.modulo->AtualizaStatusPedidos();
        } catch (const std::exception& e) {
            erro = e.what();
        }

        EXPECT_EQ(erro, "recusado pelo servidor");
        EXPECT_EQ(StatusOnline(m.online, 812), c.statusOnline);
        EXPECT_EQ(FlagLocal(m.local, 1), "A");

        recusa.Executa("drop trigger recusa");
        m.modulo->AtualizaStatusPedidos();
        EXPECT_EQ(StatusOnline(m.online, 812), "E");
        EXPECT_EQ(FlagLocal(m.local, 1), "I");
    }
}

// The refused status sits in the middle of a page: the page goes item by item, so only that one
// is held back, once, and the items around it go out and are flagged.
TEST(AtualizaStatusPedidosTest, StatusTheOnlineTableRefusesIsSetAsideAndTheRestGoesOn) {
    teste::ModuloTeste m;
    ItensOnline(m.online);
    m.online.Executa(
        "create trigger recusa before update on items_atendimento for each row "
        "if new.codigo = 813 then signal sqlstate '45000' set message_text = 'pedido fechado'; "
        "end if");
    m.local.Executa(
        "insert into items_atendimento (codigo, id_integracao, status, status_integracao) "
        "values (1, 812, 'E', 'A'), (2, 813, 'E', 'A'), (3, 814, 'E', 'A')");

    m.modulo->AtualizaStatusPedidos();

    EXPECT_EQ(m.Log().back(), "STATUS ITEM RETIDO 2: pedido fechado");
    EXPECT_EQ(m.modulo->resumo.retidos, 1);
    EXPECT_EQ(StatusOnline(m.online, 812), "E");
    EXPECT_EQ(StatusOnline(m.online, 813), "P");
    EXPECT_EQ(StatusOnline(m.online, 814), "E");
    EXPECT_EQ(FlagLocal(m.local, 1), "I");
    EXPECT_EQ(FlagLocal(m.local, 2), "A");
    EXPECT_EQ(FlagLocal(m.local, 3), "I");

    m.online.Executa("drop trigger recusa");
    m.modulo->AtualizaStatusPedidos();
    EXPECT_EQ(StatusOnline(m.online, 813), "E");
    EXPECT_EQ(FlagLocal(m.local, 2), "I");
}

// Pages of two items, keyed by the local item: an item not pending in between, and two items of
// one online item in different pages, whose later one stands as it would one after the other.
// Each page's statuses go online in one statement.
TEST(AtualizaStatusPedidosTest, ItemsAreReadInPagesAndEachPageGoesOnlineInOneStatement) {
    teste::ModuloTeste m;
    ItensOnline(m.online);
    m.local.Executa(
        "insert into items_atendimento (codigo, id_integracao, status, status_integracao) "
        "values (1, 812, 'A', 'A'), (2, 813, 'B', 'A'), (3, 814, 'X', 'I'), (4, 814, 'C', 'A'),"
        " (5, 812, 'D', 'A'), (6, 815, 'E', 'A')");
    m.modulo->linhasPorPagina = 2;
    // Called outside a cycle, the phase has no start time to measure its budget from.
    m.modulo->tempoPorFase = std::chrono::steady_clock::duration::max();
    const uint64_t antes = teste::PerguntasDaSessao(m.modulo->con_externo);

    m.modulo->AtualizaStatusPedidos();

    // Three pages, one statement each (and the count's own read).
    EXPECT_EQ(teste::PerguntasDaSessao(m.modulo->con_externo) - antes, 3u + 1u);
    EXPECT_EQ(m.online.Valor("select group_concat(status order by codigo) "
                             "from items_atendimento"),
              "D,B,C,E");
    EXPECT_EQ(m.local.Valor("select group_concat(status_integracao order by codigo) "
                            "from items_atendimento"),
              "I,I,I,I,I,I");
    EXPECT_FALSE(m.modulo->resumo.restante);
}

}  // namespace
