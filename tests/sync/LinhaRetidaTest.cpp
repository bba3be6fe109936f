// Online orders whose own data the service cannot read, or the ERP cannot take, are held back
// whole and reported once, while the orders behind them flow; once mended online they are
// completed under the number their stored items carry and settled over all of their items.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/Modulo.h"

namespace {

// One poison-item scenario; each case runs against a fresh module, so every log line and every
// count it checks comes from that case alone.
struct Caso {
    const char* nome;
    const char* prepara;  // run on the local database first, or empty
    const char* item12;   // the poison item's columns, as SQL assignments
    const char* erro;     // the line each cycle writes about it
    const char* conserta; // the online update that mends it
};

// Reads a single value and turns a null result into the text "NULL", so callers compare plain
// strings without unwrapping an optional.
std::string Valor(teste::BancoTeste& banco, const std::string& sql) {
    return banco.Valor(sql).value_or("NULL");
}

// Returns whole rows as single strings; the expectation "1|20|20" further down shows columns
// joined by '|'.
std::vector<std::string> Linhas(teste::BancoTeste& banco, const std::string& sql) {
    return banco.Linhas(sql);
}

// Inserts one unsynchronised online item of product 100 with valid amounts, date and time. The
// extras run as a separate update after the insert, so a case can overwrite any default column,
// including with a value the insert itself was not given.
void Item(teste::BancoTeste& online, int codigo, int cod, const std::string& extras = "") {
    online.Executa("insert into items_atendimento set codigo = " + std::to_string(codigo) +
                   ", cod = " + std::to_string(cod) +
                   ", produto = 100, quantidade = 1, valor = 10, total = 10, data = '2026-05-10', "
                   "hora_pedido = '19:30:00', sincronizado = 'N'");
    if (!extras.empty())
        online.Executa("update items_atendimento set " + extras +
                       " where codigo = " + std::to_string(codigo));
}

// Gathers held-order lines, and also any line that starts "RECEBENDO TABELA", so an unexpected
// table-receive line breaks the comparisons with the expected held lines.
std::vector<std::string> Retidos(teste::ModuloTeste& m) {
    std::vector<std::string> linhas;
    for (const auto& linha : m.Log())
        if (linha.starts_with("PEDIDO RETIDO") || linha.starts_with("RECEBENDO TABELA"))
            linhas.push_back(linha);
    return linhas;
}

TEST(LinhaRetidaTest, PoisonItemHoldsItsOrderBackWhileLaterOrdersFlowUntilMended) {
    const Caso casos[] = {
        {"zero month in the order date", "", "data = '2026-00-10'",
         "PEDIDO RETIDO 500 ITEM 12: '2026-00-10' is not a valid date and time",
         "data = '2026-05-11'"},
        {"zero day in the order date", "", "data = '2026-05-00'",
         "PEDIDO RETIDO 500 ITEM 12: '2026-05-00' is not a valid date and time",
         "data = '2026-05-11'"},
        {"day past the month's end", "", "data = '1990-02-31'",
         "PEDIDO RETIDO 500 ITEM 12: '1990-02-31' is not a valid date and time",
         "data = '1990-02-28'"},
        {"order time of 24 hours", "", "hora_pedido = '24:00:00'",
         "PEDIDO RETIDO 500 ITEM 12: '24:00:00' is not a valid date and time",
         "hora_pedido = '23:59:59'"},
        {"order time far past one day", "", "hora_pedido = '838:59:59'",
         "PEDIDO RETIDO 500 ITEM 12: '838:59:59' is not a valid date and time",
         "hora_pedido = '20:00:00'"},
        {"negative order time", "", "hora_pedido = '-00:00:01'",
         "PEDIDO RETIDO 500 ITEM 12: '-00:00:01' is not a valid date and time",
         "hora_pedido = '20:00:00'"},
        {"quantity the ERP column cannot hold",
         "alter table items_atendimento modify quantidade smallint", "quantidade = 40000",
         "PEDIDO RETIDO 500 ITEM 12: Out of range value for column 'quantidade' at row 1",
         "quantidade = 4"},
        {"amounts that overflow the settlement", "", "total = 1e308, troco = 0",
         "PEDIDO RETIDO 500: Invalid floating point value", "total = 10"},
    };
    // A new ModuloTeste per case keeps held orders, log lines and the summary from leaking between
    // cases.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        teste::ModuloTeste m;
        // For example, the quantity case narrows the local quantidade column to smallint, so 40000
        // fits online but overflows the local column.
        if (*caso.prepara) m.local.Executa(caso.prepara);
        // Writers that allow any date or time store them, as the online server's mode '' does.
        m.online.Executa("set session sql_mode = 'ALLOW_INVALID_DATES'");
        // Only the overflow case's item12 begins with "total". In that case item 11 also carries
        // 1e308, so the two items of order 500 add up past the largest double; its expected line
        // names the order and no item.
        const bool overflow = std::string(caso.item12).starts_with("total");
        Item(m.online, 11, 500, overflow ? "total = 1e308" : "");
        Item(m.online, 12, 500, caso.item12);
        // Item 13 is order 501, the order behind the held one, which must still be stored and
        // settled.
        Item(m.online, 13, 501);

        // Two cycles, so the test can show the held order is reported once and not once per cycle.
        m.modulo->Sincroniza();
        m.modulo->Sincroniza();

        // Reported once, counted in each cycle; the order behind it is stored and settled.
        EXPECT_EQ(Retidos(m), std::vector<std::string>(1, caso.erro));
        EXPECT_EQ(m.modulo->resumo.retidos, 1);
        EXPECT_EQ(Valor(m.local, "select receber from items_atendimento where id_integracao = 13"),
                  "10");
        // In the overflow case item 12 is marked synchronised online although its order is held;
        // in every other case it stays 'N'.
        EXPECT_EQ(Valor(m.online, "select sincronizado from items_atendimento where codigo = 12"),
                  overflow ? "S" : "N");
        // No item stored under item 11's order number is settled. If item 11 was never stored
        // locally, the subquery is null and the count is still 0.
        EXPECT_EQ(Valor(m.local, "select count(*) from items_atendimento where cod = (select cod "
                                 "from items_atendimento where id_integracao = 11) and receber "
                                 "is not null"),
                  "0");

        m.online.Executa(std::string("update items_atendimento set ") + caso.conserta +
                         " where codigo = 12");
        // The overflow case also needs item 11's total mended, because both items carry the huge
        // amount.
        if (overflow) m.online.Executa("update items_atendimento set total = 10 where codigo = 11");
        m.modulo->Sincroniza();

        // The cycle that completes the mended order writes no further held line.
        EXPECT_EQ(Retidos(m).size(), 1u);
        // Both items end under one local order number, and each carries receber 20, the 10 + 10
        // summed over both items rather than over the newly arrived one alone.
        EXPECT_EQ(Linhas(m.local, "select a.cod = b.cod, a.receber, b.receber from "
                                  "items_atendimento a, items_atendimento b where "
                                  "a.id_integracao = 11 and b.id_integracao = 12"),
                  (std::vector<std::string>{"1|20|20"}));
        EXPECT_EQ(Valor(m.online, "select count(*) from items_atendimento where sincronizado = 'N'"),
                  "0");
    }
}

TEST(LinhaRetidaTest, HeldRowIsReportedAgainOnlyWhenItsMessageChangesOrTheIntervalPasses) {
    teste::ModuloTeste m;
    m.online.Executa("set session sql_mode = 'ALLOW_INVALID_DATES'");
    Item(m.online, 12, 500, "data = '2026-00-10'");
    const std::string linha =
        "PEDIDO RETIDO 500 ITEM 12: '2026-00-10' is not a valid date and time";
    const std::string outra =
        "PEDIDO RETIDO 500 ITEM 12: '2026-05-00' is not a valid date and time";

    // Three cycles with the same error give one line.
    for (int ciclo = 0; ciclo < 3; ++ciclo) m.modulo->Sincroniza();
    EXPECT_EQ(Retidos(m), (std::vector<std::string>{linha}));

    // A different invalid date changes the message, which counts as a new report.
    m.online.Executa("update items_atendimento set data = '2026-05-00' where codigo = 12");
    m.modulo->Sincroniza();
    m.modulo->Sincroniza();
    // The changed message is written once over two cycles.
    EXPECT_EQ(Retidos(m), (std::vector<std::string>{linha, outra}));

    // A zero interval lets the next cycle repeat the unchanged message.
    m.modulo->intervaloRetido = std::chrono::steady_clock::duration::zero();
    m.modulo->Sincroniza();
    EXPECT_EQ(Retidos(m), (std::vector<std::string>{linha, outra, outra}));
    // Repeated reports still count one held order.
    EXPECT_EQ(m.modulo->resumo.retidos, 1);
}

}  // namespace
