// The activity log and the one-shot statement function, against the real local database.

#include <gtest/gtest.h>

#include "support/Modulo.h"

namespace {

// The four lines cover single quotes, an empty line, backslashes with double quotes, and accented
// text with € and 中; each must come back as given, except 中, which the log cannot hold and which
// comes back as '?'.
TEST(GravalogTest, StoresAnyLineUnchangedWithTagAndServerClock) {
    teste::ModuloTeste m;
    const std::vector<std::string> linhas = {"it's 'quoted'", "", "back\\slash \"dq\"",
                                             "Pão d'Água € 中"};
    for (const auto& linha : linhas) m.modulo->Gravalog(linha);
    auto log = m.Log();
    ASSERT_EQ(log.size(), 5u);  // the start-up line first
    EXPECT_EQ(log[1], linhas[0]);
    EXPECT_EQ(log[2], "");
    EXPECT_EQ(log[3], linhas[2]);
    EXPECT_EQ(log[4], "Pão d'Água € ?");
    // The count is five because the start-up line has the same monitor name and today's server
    // date as the four written here, and the condition also needs every row to carry a time.
    EXPECT_EQ(m.local.Valor("select count(*) from log_monitor where monitor = "
                            "'MONITORPEDIDOCOZIMAR' and data = current_date and hora is not null"),
              "5");
}

// The column is narrowed to 20 characters after the connection is dropped, so Gravalog has to
// connect again by itself and then cut its line.
TEST(GravalogTest, ALineLongerThanTheColumnIsCutAndTheLogWorksAfterADisconnect) {
    teste::ModuloTeste m;
    m.local.Executa("delete from log_monitor");
    m.local.Executa("alter table log_monitor modify descricao varchar(20)");
    m.modulo->con.Disconnect();
    m.modulo->Gravalog("ERRO: " + std::string(100, 'x') + "'\\");
    // The line "ERRO: " has 6 characters, and 14 x's bring it to the 20-character width; the other
    // x's and the trailing quote and backslash are cut off.
    EXPECT_EQ(m.Log().back(), "ERRO: xxxxxxxxxxxxxx");
    EXPECT_TRUE(m.modulo->con.Connected());  // stays connected until the cycle ends
}

// RetornaValori gives the first column of the first row: "" when there is no row, the value is
// NULL, or the type is "E" so the statement is executed, and "ERRO" when the statement fails.
TEST(RetornaValoriTest, ReturnsFirstColumnEmptyTextOrErro) {
    teste::ModuloTeste m;
    m.local.Executa("insert into cliente (codigo, opcao, razao) values (5, 'CLIENTE', NULL)");
    struct Caso {
        std::string sql, tipo, esperado;
    };
    const std::vector<Caso> casos = {
        {"select codigo, opcao from cliente where codigo = 5", "C", "5"},
        {"select codigo from cliente where codigo = 6", "C", ""},
        {"select razao from cliente where codigo = 5", "C", ""},
        {"select nada from lugar_nenhum", "C", "ERRO"},
        {"update cliente set razao = 'X' where codigo = 5", "E", ""},
        {"select razao from cliente where codigo = 5", "e", "X"},  // "e" is a query
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.sql);
        EXPECT_EQ(m.modulo->RetornaValori(caso.sql, caso.tipo), caso.esperado);
        // The auxiliary query is left closed after every call, including the call that fails.
        EXPECT_FALSE(m.modulo->qauxi.Active());
    }
}

}  // namespace
