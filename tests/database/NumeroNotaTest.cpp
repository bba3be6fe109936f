// Order numbering against a real local database: each number is the one the database generated
// for the program's own insert, never worked out from the numbers already there.

#include <gtest/gtest.h>

#include <exception>

#include "support/Modulo.h"

namespace {

TEST(NumeroNotaTest, EachCallTakesTheNumberTheDatabaseGeneratedForItsOwnInsert) {
    teste::ModuloTeste m;
    // No order number yet, but the counter is past other documents' numbers.
    m.local.Executa("insert into numero_nota (tipo, numero) values ('NFE', 20)");

    EXPECT_EQ(m.modulo->retornaNumeroNota(), 21);
    // The ERP hands out numbers from the same table in between.
    m.local.Executa("insert into numero_nota (tipo) values ('PEDIDO'), ('NFE')");
    EXPECT_EQ(m.modulo->retornaNumeroNota(), 24);

    EXPECT_EQ(m.local.Valor("select group_concat(numero order by numero) from numero_nota "
                            "where tipo = 'PEDIDO'"),
              "21,22,24");
    EXPECT_FALSE(m.modulo->qnumero_nota.Active());
}

// Without an auto-increment number no order number can be obtained: every call fails, and no
// row with a number is left behind.
TEST(NumeroNotaTest, TableWithoutAutoIncrementHandsOutNoNumber) {
    const char* alteracoes[] = {
        "alter table numero_nota modify numero int not null",
        "alter table numero_nota drop primary key, modify numero int not null",
        "alter table numero_nota modify numero int not null default 0",
    };
    for (const char* alteracao : alteracoes) {
        SCOPED_TRACE(alteracao);
        teste::ModuloTeste m;
        m.local.Executa("insert into numero_nota (tipo, numero) values ('NFE', 20)");
        m.local.Executa(alteracao);

        for (int chamada = 0; chamada < 2; ++chamada)
            EXPECT_THROW(m.modulo->retornaNumeroNota(), std::exception);

        EXPECT_EQ(m.local.Valor("select count(*) from numero_nota "
                                "where tipo = 'PEDIDO' and numero <> 0"),
                  "0");
    }
}

}  // namespace
