// The cycle driver: the settings re-read before any phase, the phases' containments, where
// errors end, the closing disconnects and the values reset for every cycle.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/dataset/Connection.h"
#include "support/Modulo.h"

namespace {

using Linhas = std::vector<std::string>;

constexpr int kPortaFechada = 33139;  // nothing ever listens there

// What the client library says when `ajustes` lead nowhere.
std::string ErroDeConexao(const platform::dataset::ConnectionSettings& ajustes) {
    platform::dataset::Connection conexao;
    conexao.SetSettings(ajustes);
    try {
        conexao.Connect();
    } catch (const std::exception& erro) {
        return erro.what();
    }
    return "connected after all";
}

platform::dataset::ConnectionSettings Fechado(const teste::BancoTeste& banco) {
    auto ajustes = banco.Ajustes();
    ajustes.port = kPortaFechada;
    return ajustes;
}

TEST(SincronizaTest, FirstPhaseFailureWritesItsLineEndsTheCycleAndDisconnectsBoth) {
    teste::ModuloTeste m;
    m.online.Executa("drop table parametros");
    auto& modulo = *m.modulo;
    const std::string linha = "ENVIANDO TABELA PARAMETROS. Erro: Table '" + m.online.Nome() +
                              ".parametros' doesn't exist";

    modulo.Sincroniza();
    EXPECT_FALSE(modulo.con.Connected());
    EXPECT_FALSE(modulo.con_externo.Connected());
    // The next cycle starts over at the first phase, and the line connects again.
    modulo.Sincroniza();
    EXPECT_EQ(m.Log(), (Linhas{"TIMER CNFIGURADO PARA 0", linha, linha}));
    EXPECT_FALSE(modulo.con.Connected());
    EXPECT_FALSE(modulo.con_externo.Connected());
}

TEST(SincronizaTest, CycleThatRanThroughLeavesBothConnectionsClosed) {
    teste::ModuloTeste m;
    auto& modulo = *m.modulo;
    modulo.con_externo.Connect();
    ASSERT_TRUE(modulo.con.Connected());  // still open from the start-up line

    modulo.Sincroniza();
    EXPECT_FALSE(modulo.con.Connected());
    EXPECT_FALSE(modulo.con_externo.Connected());
    EXPECT_EQ(m.Log(), Linhas{"TIMER CNFIGURADO PARA 0"});
}

TEST(SincronizaTest, OnlineDatabaseUnreachableFailsTheFirstPhaseWithTheConnectionError) {
    teste::ModuloTeste m;
    auto& modulo = *m.modulo;
    modulo.con_externo.Disconnect();
    modulo.con_externo.SetSettings(Fechado(m.online));

    modulo.Sincroniza();
    EXPECT_EQ(m.Log(), (Linhas{"TIMER CNFIGURADO PARA 0", "ENVIANDO TABELA PARAMETROS. Erro: " +
                                                              ErroDeConexao(Fechado(m.online))}));
    EXPECT_FALSE(modulo.con.Connected());
    EXPECT_FALSE(modulo.con_externo.Connected());
}

TEST(SincronizaTest, LocalDatabaseUnreachableLeavesTheCycleWithTheConnectionErrorAndNoLine) {
    teste::ModuloTeste m;
    auto& modulo = *m.modulo;
    modulo.con.Disconnect();
    modulo.con.SetSettings(Fechado(m.local));
    modulo.con_externo.Connect();

    try {
        modulo.Sincroniza();
        ADD_FAILURE() << "the cycle ended normally";
    } catch (const std::exception& erro) {
        EXPECT_EQ(std::string(erro.what()), ErroDeConexao(Fechado(m.local)));
    }
    EXPECT_EQ(m.Log(), Linhas{"TIMER CNFIGURADO PARA 0"});
    // The closing step ran all the same.
    EXPECT_FALSE(modulo.con.Connected());
    EXPECT_FALSE(modulo.con_externo.Connected());
}

TEST(SincronizaTest, NonIntegerKeyAtTheReReadEndsTheCycleBeforeAnyPhase) {
    struct Caso {
        const char* chave;
        const char* valor;
    } casos[] = {{"TEMPOPEDIDOCOZIMAR", "x"}, {"TIPOATENDIMENTO", ""}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.chave);
        teste::ModuloTeste m;
        m.online.Executa("drop table parametros");  // a phase that ran would log its line
        auto& modulo = *m.modulo;
        modulo.con_externo.Connect();
        m.ReescreveIni({{caso.chave, caso.valor}});

        try {
            modulo.Sincroniza();
            ADD_FAILURE() << "the cycle ended normally";
        } catch (const platform::Exception& erro) {
            EXPECT_EQ(std::string(erro.what()),
                      "'" + std::string(caso.valor) + "' is not a valid integer value");
        }
        EXPECT_EQ(m.Log(), Linhas{"TIMER CNFIGURADO PARA 0"});
        EXPECT_TRUE(modulo.con.Connected());
        EXPECT_TRUE(modulo.con_externo.Connected());

        // Once the file is right again the next cycle runs its phases.
        m.ReescreveIni({});
        modulo.Sincroniza();
        ASSERT_EQ(m.Log().size(), 2u);
        EXPECT_EQ(m.Log()[1].rfind("ENVIANDO TABELA PARAMETROS. Erro: ", 0), 0u);
    }
}

TEST(SincronizaTest, ReReadTakesTheFourKeysButLeavesTheTimerAndTheOtherSettings) {
    teste::ModuloTeste m({{"SETOR", "3"}, {"EMPRESA", "2"}});
    auto& modulo = *m.modulo;
    m.ReescreveIni({{"TEMPOPEDIDOCOZIMAR", "1234"},
                    {"TIPOATENDIMENTO", "5"},
                    {"HORAINICIAL", "08:00:00"},
                    {"HORAFINAL", "22:30:00"},
                    {"SETOR", "9"},
                    {"EMPRESA", "7"},
                    {"PORTA", std::to_string(kPortaFechada)}});

    modulo.Sincroniza();
    EXPECT_EQ(modulo.tempo, 1234);
    EXPECT_EQ(modulo._tipoatendimento, 5);
    EXPECT_EQ(modulo.hora_inicial, "08:00:00");
    EXPECT_EQ(modulo.hora_final, "22:30:00");
    EXPECT_EQ(modulo.Timer.Interval(), 0u);
    EXPECT_EQ(modulo._setor, 3);
    EXPECT_EQ(modulo._empresa, 2);
    EXPECT_EQ(modulo.con_externo.Settings().port, m.online.Ajustes().port);
}

TEST(SincronizaTest, ValuesHandedBetweenPhasesStartEmptyInEveryCycle) {
    teste::ModuloTeste m;
    m.online.Executa("drop table parametros");  // the cycle ends in the first phase
    auto& modulo = *m.modulo;
    modulo.tipoatendimento = 4;
    modulo._cpf = "123.456.789-09";
    modulo.cod_sistema = 77;

    modulo.Sincroniza();
    EXPECT_EQ(modulo.tipoatendimento, 0);
    EXPECT_EQ(modulo._cpf, "");
    EXPECT_EQ(modulo.cod_sistema, 0);
}

TEST(SincronizaTest, FailedPhotoPushLeavesTheFourPhasesAfterItRunning) {
    teste::ModuloTeste m;
    m.local.Executa("drop table fotos");  // the photo push fails
    // Work for each later phase: a sign-up to import, a customer state and an item status to
    // push, and an order import that fails on its own (its payments table is gone).
    m.online.Executa(
        "insert into usuario (codigo, nome, cpf, sincronizado) values (1, 'Ana', '12345678901', "
        "'N'), (57, 'Bia', '98765432100', 'S')");
    m.online.Executa("update usuario set ativo = 'S' where codigo = 57");
    m.local.Executa(
        "insert into cliente (codigo, opcao, id_internet, ativo, sincronizado) "
        "values (3, 'CLIENTE', 57, 'N', 'N')");
    m.online.Executa(
        "insert into items_atendimento (codigo, cod, status, sincronizado) values (812, 1, 'P', "
        "'S')");
    m.local.Executa(
        "insert into items_atendimento (codigo, id_integracao, status, status_integracao) "
        "values (1, 812, 'E', 'A')");
    m.online.Executa("drop table pagamento");

    m.modulo->Sincroniza();

    const auto linhas = m.Log();
    EXPECT_NE(std::find(linhas.begin(), linhas.end(),
                        "ENVIANDO fotos erro: Table '" + m.local.Nome() + ".fotos' doesn't exist"),
              linhas.end());
    EXPECT_EQ(m.online.Valor("select sincronizado from usuario where codigo = 1"), "S");  // 5
    EXPECT_EQ(m.online.Valor("select ativo from usuario where codigo = 57"), "N");        // 6
    EXPECT_EQ(m.online.Valor("select status from items_atendimento where codigo = 812"),
              "E");  // 7
    EXPECT_EQ(linhas.back(), "RECEBENDO TABELA PEDIDO. Erro: Table '" + m.online.Nome() +
                                 ".pagamento' doesn't exist");  // 8
}

TEST(SincronizaTest, LocalServerRestartedInsideAPhaseFailsItAndTheErrorLineConnectsAnew) {
    teste::ServidorPrivado servidor("h-local-reinicio", 33147);
    teste::ModuloTeste m(servidor.servidor(), teste::ServidorOnline());
    m.local.Executa("insert into quadrante (codigo, taxa, sincronizado) values (1, 7.5, 'N')");
    m.local.Executa(
        "insert into bairro (codigo, nome, quadrante, sincronizado) values "
        "(10, 'Centro', 1, 'N'), (11, 'Vila Nova', 1, 'N')");
    // The delivery fee push has read its rows on `con` when the first pump restarts the server:
    // the local connection it holds is dead before the phase's next local statement.
    bool reiniciado = false;
    m.loop.Post([&] {
        servidor.Para();
        servidor.Inicia();
        reiniciado = true;
    });

    ASSERT_NO_THROW(m.modulo->Sincroniza());
    ASSERT_TRUE(reiniciado);
    m.local.Reconecta();
    // The failed statement dropped the dead connection, so the handler's line connected anew.
    const auto linhas = m.Log();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_TRUE(linhas[1].starts_with("ENVIANDO TABELA BAIRRO E TAXA. Erro: ")) << linhas[1];
    EXPECT_FALSE(m.modulo->con.Connected());

    m.modulo->Sincroniza();
    EXPECT_EQ(m.Log().size(), 2u);
    EXPECT_EQ(m.local.Valor("select group_concat(sincronizado) from bairro"), "S,S");
    EXPECT_EQ(m.online.Valor("select count(*) from taxa_entrega"), "2");
}

}  // namespace

namespace {

std::vector<std::string> Falhas(const TcadMonitorCozimar& modulo) {
    std::vector<std::string> fases;
    for (const auto& falha : modulo.resumo.falhas) fases.push_back(falha.fase);
    return fases;
}

// What a cycle brought in and which phases failed, as the status line shows it.
TEST(SincronizaTest, TheCycleCountsWhatCameInAndNamesTheFailedPhases) {
    teste::ModuloTeste m;
    m.online.Executa(
        "insert into usuario (codigo, nome, cpf, sincronizado) values (5, 'Ana', '1', 'N');"
        "insert into items_atendimento (codigo, cod, usuario, quantidade, sincronizado) values "
        "(21, 3, 5, 1, 'N'), (22, 3, 5, 2, 'N'), (23, 4, 5, 1, 'N');"
        "alter table fotos drop column ultima_atualizacao");
    m.local.Executa("insert into fotos (codigo, sincronizado) values (1, 'N')");
    auto& modulo = *m.modulo;

    modulo.Sincroniza();
    EXPECT_EQ(modulo.resumo.pedidos, 2);
    EXPECT_EQ(modulo.resumo.itens, 3);
    EXPECT_EQ(modulo.resumo.clientes, 1);
    EXPECT_EQ(Falhas(modulo), std::vector<std::string>{"photos"});
    EXPECT_NE(modulo.TextoResumo(std::chrono::system_clock::now(), 0.1)
                  .find(": 2 orders (3 items), 1 customer in; 1 phase failed: photos (online "
                        "database: Field 'ultima_atualizacao' not found)"),
              std::string::npos)
        << modulo.TextoResumo(std::chrono::system_clock::now(), 0.1);

    // The next cycle starts its account afresh.
    m.online.Executa("drop table parametros");
    modulo.Sincroniza();
    EXPECT_EQ(modulo.resumo.itens, 0);
    EXPECT_EQ(Falhas(modulo), std::vector<std::string>{"parameters"});
}

}  // namespace
