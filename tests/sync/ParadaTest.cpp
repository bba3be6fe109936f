// A stop that arrives while a cycle runs: the cycle ends at the next row boundary, and that is
// not a failure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Modulo.h"

namespace {

TEST(ParadaTest, AStopEndsTheCycleAtTheNextRowWithoutAFailure) {
    teste::ModuloTeste m;
    m.online.Executa(
        "insert into usuario (codigo, nome, cpf, sincronizado) values "
        "(5, 'Ana', '1', 'N'), (6, 'Bia', '2', 'N'), (7, 'Cid', '3', 'N');"
        "insert into items_atendimento (codigo, cod, usuario, quantidade, sincronizado) values "
        "(21, 3, 0, 1, 'N')");
    // The stop comes through the pump of the first sign-up, as the service thread posts it.
    m.loop.Post([&] {
        m.modulo->Gravalog("PAROU SERVICO");
        m.loop.PostQuit();
    });
    m.modulo->Sincroniza();

    EXPECT_TRUE(m.modulo->resumo.falhas.empty());
    auto log = m.Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "PAROU SERVICO");  // and no error line
    // The phases before it ran; the sign-ups and the order wait for the next start.
    EXPECT_EQ(m.online.Valor("select count(*) from parametros"), "1");
    EXPECT_EQ(m.online.Valor("select count(*) from usuario where sincronizado = 'N'"), "3");
    EXPECT_EQ(m.local.Valor("select count(*) from items_atendimento"), "0");
    EXPECT_FALSE(m.modulo->con.Connected());  // the closing step ran

    // Once stopping, no phase starts at all.
    m.modulo->Sincroniza();
    EXPECT_EQ(m.Log().size(), log.size());
}

}  // namespace
