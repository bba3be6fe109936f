// The store parameters push against real databases: the column mapping with its crossed
// payment forms, the keyed upsert of the online row, empty local rows, the configured hours and
// the value kept for the order import.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/Modulo.h"

namespace {

using Linha = std::map<std::string, std::string>;

// Module settings binding the cycle to company 3 with neither opening nor closing hour set; tests
// that need hours pass their own map.
const std::map<std::string, std::string> kEmpresa3 = {{"EMPRESA", "3"}};

// Compares the online parametros row of `codigo` with `esperado`, column by column; NULL reads
// "NULL".
void EsperaLinhaOnline(teste::BancoTeste& online, int codigo, const Linha& esperado) {
    // Builds the column list from the map's keys in std::map's sorted order, so {"url", "codigo"}
    // selects "codigo, url"; the value loop below walks the same order, which keeps the i-th value
    // paired with the i-th key.
    std::string colunas;
    for (const auto& [coluna, valor] : esperado) colunas += (colunas.empty() ? "" : ", ") + coluna;
    auto linhas = online.Consulta("select " + colunas +
                                  " from parametros where codigo = " + std::to_string(codigo));
    // An ASSERT in a void helper ends only the helper, not the test; it stops linhas[0] from being
    // read when the row is absent or doubled.
    ASSERT_EQ(linhas.size(), 1u) << "online rows of codigo " << codigo;
    std::size_t i = 0;
    for (const auto& [coluna, valor] : esperado)
        EXPECT_EQ(linhas[0][i++].value_or("NULL"), valor) << coluna;
}

// Seconds between the online row's stamp and the server's clock (same machine).
long long IdadeDoCarimbo(teste::BancoTeste& online, int codigo) {
    // When the query yields no value (no row, or a NULL stamp) the age reads as 999999 seconds, so
    // the callers' EXPECT_LE(..., 60) fails instead of throwing in stoll.
    return std::stoll(online
                          .Valor("select abs(timestampdiff(second, ultima_atualizacao, now())) "
                                 "from parametros where codigo = " +
                                 std::to_string(codigo))
                          .value_or("999999"));
}

// Fifty characters with a distinct last one, so any cut of the name shows as a missing 'Z'.
const std::string kFantasia50 = std::string(49, 'P') + "Z";

// Company 3 (store 7) with every column set to a value of its own, and company 4 beside it.
void LojaCompleta(teste::BancoTeste& local) {
    // Every payment column gets its own number (dinheiro 11 to historico_venda 17) so a crossed
    // mapping shows, e.g. deposito 14 must land in forma_transferencia and duplicata 15 in
    // forma_online. Row 8 belongs to company 4 and must never be pushed.
    local.Executa(
        "insert into parametros (codigo, cidade, uf, tabelapadrao, dinheiro, boleto, "
        "cartao_avista, deposito, duplicata, condicao, historico_venda, site, fantasia, fone, "
        "naocontrolacomanda, lancaprodutoindividual, databaseatendimento, tipoatendimento, "
        "empresa, naocontrolaentregabebida, tempoestimado, tempoestimadoentrega, "
        "google_chavenotificacao) values "
        "(7, 'Campinas', 'SP', 1, 11, 12, 13, 14, 15, 16, 17, 'pizzaria.example', '" +
        kFantasia50 +
        "', '(11) 3333-4444', 1, 0, '2024-05-17', 12, 3, 1, '40 min', '60 min', 'chave-abc'),"
        "(8, 'Outra', 'MG', 2, 91, 92, 93, 94, 95, 96, 97, 'outra.example', 'Outra Loja', "
        "'9999', 0, 1, '2020-01-01', 2, 4, 0, '1 h', '2 h', 'chave-outra')");
    // Production settings are keyed by empresa; company 4's 'X' and 8x values expose any read of
    // the wrong company.
    local.Executa(
        "insert into parametros_producao (empresa, utilizaqrcode, modelo_sabor, modelo_borda, "
        "modelo_tamanho, modelo_adicional, utilizapagamentoapp, ematendimento, "
        "bloqueiapagmentoonline, marca_pizza, marca_calzone, grupo_bebida, grupo_outros, "
        "balcao_naoimprime) values (3, 'S', 21, 22, 23, 24, 'N', 'S', 'B', 31, 32, 33, 34, 35),"
        "(4, 'X', 81, 82, 83, 84, 'X', 'X', 'X', 85, 86, 87, 88, 89)");
}

TEST(EnviaParametrosTest, PushesEveryColumnOfTheCompanyWithCrossedPaymentForms) {
    // Hours as written in the settings: "18:30" must come out as 18:30:00 and "23:45:10"
    // unchanged.
    teste::ModuloTeste m({{"EMPRESA", "3"}, {"HORAINICIAL", "18:30"}, {"HORAFINAL", "23:45:10"}});
    LojaCompleta(m.local);

    m.modulo->EnviaParametros();

    // Only store 7, the row of company 3; store 8 of company 4 is left out.
    EXPECT_EQ(m.online.Valor("select group_concat(codigo) from parametros"), "7");
    EsperaLinhaOnline(m.online, 7,
                      {{"codigo", "7"},
                       {"ip", "NULL"},
                       {"url", "pizzaria.example"},
                       {"fantasia", kFantasia50},
                       {"naocontrolacomanda", "1"},
                       {"lancaprodutoindividual", "0"},
                       {"databaseatendimento", "2024-05-17"},
                       {"modelo_sabor", "21"},
                       {"modelo_borda", "22"},
                       {"modelo_tamanho", "23"},
                       {"modelo_adicional", "24"},
                       {"marca_pizza", "31"},
                       {"marca_calzone", "32"},
                       {"grupo_bebida", "33"},
                       {"grupo_outros", "34"},
                       {"utilizaqrcode", "S"},
                       {"utilizapagamentoapp", "N"},
                       {"tipoatendimento", "1"},       // 12 cut to the column's one character
                       {"forma_dinheiro", "11"},       // dinheiro
                       {"forma_cartao", "13"},         // cartao_avista
                       {"forma_online", "15"},         // duplicata
                       {"forma_transferencia", "14"},  // deposito
                       {"empresa", "3"},
                       {"setor", "NULL"},
                       {"usuario", "NULL"},
                       {"bloqueiapagmentoonline", "B"},
                       {"ematendimento", "S"},
                       {"horario_atendimento_inicial", "18:30:00"},
                       {"horario_atendimento_final", "23:45:10"},
                       {"tempoestimado", "40 min"},
                       {"tempoestimadoentrega", "60 min"},
                       {"fone", "(11) 3333-4444"},
                       {"google_chavenotificacao", "chave-abc"}});
    EXPECT_LE(IdadeDoCarimbo(m.online, 7), 60);
    // The module keeps the full local value 12 for the order import, even though the online column
    // holds just "1".
    EXPECT_EQ(m.modulo->tipoatendimento, 12);
    EXPECT_EQ(m.local.Valor("select count(*) from parametros"), "2");  // local untouched
}

TEST(EnviaParametrosTest, RewritesTheExistingRowAndKeepsTheColumnsItNeverWrites) {
    teste::ModuloTeste m(kEmpresa3);
    LojaCompleta(m.local);
    // The first push inserts the row; the second must update it in place.
    m.modulo->EnviaParametros();  // creates the row

    // The ordering site fills in what the push never writes; the store changes its name.
    m.online.Executa(
        "update parametros set ip = '10.0.0.9', setor = 5, usuario = 6, "
        "ultima_atualizacao = '2001-01-01 00:00:00' where codigo = 7");
    m.local.Executa("update parametros set fantasia = 'Nova', duplicata = 55 where codigo = 7");

    m.modulo->EnviaParametros();

    // Still one row: the push matches on codigo rather than inserting a second one.
    EXPECT_EQ(m.online.Valor("select count(*) from parametros"), "1");
    EsperaLinhaOnline(m.online, 7,
                      {{"fantasia", "Nova"},
                       {"forma_online", "55"},
                       {"forma_transferencia", "14"},
                       {"ip", "10.0.0.9"},
                       {"setor", "5"},
                       {"usuario", "6"}});
    EXPECT_LE(IdadeDoCarimbo(m.online, 7), 60);
}

// What the twelve production settings read as when the company has none.
const Linha kProducaoVazia = {
    {"utilizaqrcode", ""},   {"modelo_sabor", "0"},          {"modelo_borda", "0"},
    {"modelo_tamanho", "0"}, {"modelo_adicional", "0"},      {"utilizapagamentoapp", ""},
    {"ematendimento", ""},   {"bloqueiapagmentoonline", ""}, {"marca_pizza", "0"},
    {"marca_calzone", "0"},  {"grupo_bebida", "0"},          {"grupo_outros", "0"}};

TEST(EnviaParametrosTest, NoLocalRowForTheCompanyPushesRowZeroWithEmptyValuesAndMidnight) {
    teste::ModuloTeste m(kEmpresa3);  // no HORAINICIAL nor HORAFINAL
    m.local.Executa("insert into parametros (codigo, empresa, fantasia) values (8, 4, 'Outra')");
    // Preset so the check at the end proves the push resets it to 0 rather than leaving it alone.
    m.modulo->tipoatendimento = 5;  // whatever it held before

    m.modulo->EnviaParametros();

    // Company 3 has no local row (store 8 is company 4), so the pushed row carries codigo 0 and
    // empresa 0.
    EXPECT_EQ(m.online.Valor("select group_concat(codigo) from parametros"), "0");
    Linha esperado = {{"url", ""},
                      {"fantasia", ""},
                      {"fone", ""},
                      {"naocontrolacomanda", ""},
                      {"lancaprodutoindividual", ""},
                      {"databaseatendimento", "1899-12-30"},
                      {"tipoatendimento", ""},
                      {"forma_dinheiro", "0"},
                      {"forma_cartao", "0"},
                      {"forma_online", "0"},
                      {"forma_transferencia", "0"},
                      {"empresa", "0"},
                      {"horario_atendimento_inicial", "00:00:00"},
                      {"horario_atendimento_final", "00:00:00"},
                      {"tempoestimado", ""},
                      {"tempoestimadoentrega", ""},
                      {"google_chavenotificacao", ""}};
    // map::insert adds the twelve production columns; no key here overlaps, so none is skipped.
    esperado.insert(kProducaoVazia.begin(), kProducaoVazia.end());
    EsperaLinhaOnline(m.online, 0, esperado);
    EXPECT_LE(IdadeDoCarimbo(m.online, 0), 60);
    EXPECT_EQ(m.modulo->tipoatendimento, 0);
}

TEST(EnviaParametrosTest, CompanyWithoutProductionSettingsPushesThemEmpty) {
    teste::ModuloTeste m(kEmpresa3);
    // A null tipoatendimento must read "" online and 0 in the module.
    m.local.Executa(
        "insert into parametros (codigo, empresa, fantasia, dinheiro, tipoatendimento) "
        "values (7, 3, 'Sem producao', 11, null)");
    // The only production row belongs to company 4, so company 3 has none and its settings push
    // empty.
    m.local.Executa("insert into parametros_producao (empresa, modelo_sabor) values (4, 81)");

    m.modulo->EnviaParametros();

    Linha esperado = {{"fantasia", "Sem producao"},
                      {"forma_dinheiro", "11"},
                      {"empresa", "3"},
                      {"tipoatendimento", ""}};
    esperado.insert(kProducaoVazia.begin(), kProducaoVazia.end());
    EsperaLinhaOnline(m.online, 7, esperado);
    EXPECT_EQ(m.modulo->tipoatendimento, 0);
}

TEST(EnviaParametrosTest, HourThatIsNoTimeFailsTheCycleBeforeAnythingIsPosted) {
    struct Caso {
        const char* chave;
        const char* valor;
        const char* linha;
    };
    // An hour out of range and an empty one; each must stop the whole cycle with its own log line.
    const Caso casos[] = {
        {"HORAINICIAL", "25:00", "ENVIANDO TABELA PARAMETROS. Erro: '25:00' is not a valid time"},
        {"HORAFINAL", "", "ENVIANDO TABELA PARAMETROS. Erro: '' is not a valid time"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        teste::ModuloTeste m(kEmpresa3);
        LojaCompleta(m.local);
        // The settings file is rewritten after construction because Sincroniza reads it again at
        // the start of each cycle.
        m.ReescreveIni({{"EMPRESA", "3"}, {c.chave, c.valor}});  // read again by the cycle

        m.modulo->Sincroniza();

        EXPECT_EQ(m.online.Valor("select count(*) from parametros"), "0");
        // Exactly the timer line and the error: no later phase logged anything, so the cycle ended
        // at the parameters.
        EXPECT_EQ(m.Log(), (std::vector<std::string>{"TIMER CNFIGURADO PARA 0", c.linha}));
        // Both connections are closed once the cycle fails.
        EXPECT_FALSE(m.modulo->con.Connected());
        EXPECT_FALSE(m.modulo->con_externo.Connected());

        // Once the file is corrected, the next cycle pushes the row.
        m.ReescreveIni({{"EMPRESA", "3"}, {c.chave, "08:00"}});
        m.modulo->Sincroniza();
        EXPECT_EQ(m.online.Valor("select count(*) from parametros"), "1");
    }
}

}  // namespace
