// The order settlement against a real local database: the amount to receive and the change
// written into every item row of one order, and into no other row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Modulo.h"

namespace {

struct Caso {
    const char* nome;
    double total, troco, entrega;
    const char* receber;
    const char* trocoEsperado;
};

TEST(FechaPedidoTest, WritesAmountToReceiveAndChangeIntoEveryItemOfTheOrder) {
    const Caso casos[] = {
        {"no change-for amount", 42.5, 0, 5, "47.5", "0"},
        {"change-for amount above the bill", 42.5, 50, 5, "50", "2.5"},
        {"change-for amount below the bill: negative change", 42.5, 40, 5, "40", "-7.5"},
        {"negative change-for amount counts as none", 42.5, -1, 5, "47.5", "0"},
        {"no delivery fee", 42.5, 0, 0, "42.5", "0"},
    };
    teste::ModuloTeste m;
    m.local.Executa("insert into items_atendimento (cod, total) values (999, 1)");

    int cod = 100;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ++cod;
        m.local.Executa("insert into items_atendimento (cod, total) values (" +
                        std::to_string(cod) + ", 30), (" + std::to_string(cod) + ", 12.5)");
        // The order's amounts as one item carries them; the arithmetic's cases are AcertoTest's.
        m.modulo->fechaPedido(cod, {{caso.total, caso.troco, caso.entrega}});

        const std::string esperado = std::string(caso.receber) + "|" + caso.trocoEsperado;
        std::vector<std::string> linhas;
        for (const auto& linha : m.local.Consulta(
                 "select concat(receber, '|', troco) from items_atendimento where cod = " +
                 std::to_string(cod)))
            linhas.push_back(linha[0].value_or("NULL"));
        EXPECT_EQ(linhas, std::vector<std::string>(2, esperado));
    }

    // A number under which no item was stored changes nothing.
    m.modulo->fechaPedido(12345, {{10, 0, 0}});
    EXPECT_EQ(m.local.Valor("select count(*) from items_atendimento where cod = 999 and "
                            "receber is null and troco is null"),
              "1");
}

}  // namespace
