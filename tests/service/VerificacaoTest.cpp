// The operator's check against real databases: what it reports for sound tables, broken
// tables and databases it cannot reach, what it counts as waiting, and that it writes nothing.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/Modulo.h"
#include "support/Servers.h"

namespace {

using Chaves = std::map<std::string, std::string>;

// One check run: its exit status (0 when ready, 1 with problems in these tests) and everything it
// printed.
struct Resultado {
    int status;
    std::string texto;
};

Resultado Verifica(teste::ModuloTeste& m) {
    std::ostringstream saida;
    int status = m.modulo->Verifica(saida, false);
    return {status, saida.str()};
}

bool Contem(const std::string& texto, const std::string& parte) {
    return texto.find(parte) != std::string::npos;
}

// The value printed after `rotulo` on its line.
std::string ValorDe(const std::string& texto, const std::string& rotulo) {
    // Only a line that begins with two spaces, the label and a space counts; the value is what
    // follows the padding. For "  photos to publish      0", the search starts at 2 + 17 = 19, the
    // space after the label, skips the padding and returns "0". A missing line yields a text
    // naming the label, so a failed comparison shows which line was absent.
    std::istringstream in(texto);
    for (std::string linha; std::getline(in, linha);) {
        auto at = linha.find("  " + rotulo + " ");
        if (at != 0) continue;
        auto valor = linha.find_first_not_of(' ', rotulo.size() + 2);
        return valor == std::string::npos ? "" : linha.substr(valor);
    }
    return "<no line " + rotulo + ">";
}

// Every table's checksum, so that a single changed value anywhere shows.
std::vector<teste::Linha> Somas(teste::BancoTeste& banco) {
    // Lists every table of the current database by name, each in backticks, so one CHECKSUM TABLE
    // covers them all and two results are equal only when no table changed.
    std::string tabelas;
    for (const auto& linha :
         banco.Consulta("select table_name from information_schema.tables where table_schema = "
                        "database() order by table_name")) {
        tabelas += (tabelas.empty() ? "" : ", ") + ("`" + *linha[0] + "`");
    }
    return banco.Consulta("checksum table " + tabelas);
}

TEST(VerificacaoTest, SoundDatabasesPassAndWhatIsWaitingIsCountedWithoutWritingAnything) {
    teste::ModuloTeste m({}, false);
    // Four online orders of five items (two items without an order code), one sign-up;
    // imported orders still unsettled; a neighbourhood to publish; lines of rows held back, some
    // of them no longer pending.
    m.online.Executa(
        "insert into items_atendimento(codigo, cod, sincronizado) values (11, 5, 'N'), "
        "(12, 5, 'N'), (13, 6, 'N'), (14, 7, 'S'), (15, 8, 'S'), (16, null, 'S'), (17, null, 'N'),"
        " (18, null, 'N');"
        "insert into usuario(codigo, nome, sincronizado) values (3, 'Ana', 'N'), (4, 'Bia', 'S')");
    // Of these local APP items, orders 900, 903 and 904 have no receber value and make the 3
    // unsettled orders; 901 has one and 902 is not APP.
    m.local.Executa(
        "insert into items_atendimento(cod, tela, receber) values (900, 'APP', null), "
        "(900, 'APP', null), (901, 'APP', 10), (902, 'BALCAO', null);"
        "insert into items_atendimento(cod, tela, receber, id_integracao) values "
        "(903, 'APP', null, 15), (904, 'APP', null, 16);"
        "insert into bairro(codigo, nome, sincronizado) values (1, 'Centro', 'N');"
        "insert into quadrante(codigo, taxa, sincronizado) values (4, 5, 'N');"
        "insert into bairro(codigo, nome, quadrante, sincronizado) values (2, 'Vila', 4, 'S'),"
        " (3, 'Sul', null, 'S');"
        "insert into produto(codigo, marca, modelo, sincronizado) values (9, 7, 5, 'S');"
        "insert into tabela_preco(codigo, marca, modelo) values (50, 0, 5);"
        "insert into items_tabela(tabela, produto, sincronizado) values (50, 9, 'N');"
        "insert into fotos(codigo, sincronizado) values (8, 'S');"
        "insert into log_monitor(data, hora, monitor, descricao) values "
        "(current_date, current_time, 'MONITORPEDIDOCOZIMAR', 'PEDIDO RETIDO 5 ITEM 11: x'),"
        "(current_date, current_time, 'MONITORPEDIDOCOZIMAR', 'PEDIDO RETIDO 5 ITEM 11: x'),"
        "(current_date, current_time, 'MONITORPEDIDOCOZIMAR', 'PEDIDO RETIDO 7 ITEM 14: y'),"
        "(current_date - interval 3 day, current_time, 'MONITORPEDIDOCOZIMAR', "
        " 'PEDIDO RETIDO 6 ITEM 13: old'),"
        "(now() - interval 30 hour, now() - interval 30 hour, 'MONITORPEDIDOCOZIMAR', "
        " 'CLIENTE RETIDO 3: cpf'),"
        // Orders that could not be settled: one with a code, one item without.
        "(current_date, current_time, 'MONITORPEDIDOCOZIMAR', 'PEDIDO RETIDO 8: Invalid'),"
        "(current_date, current_time, 'MONITORPEDIDOCOZIMAR', 'PEDIDO RETIDO ITEM 16: Invalid'),"
        // Pending: neighbourhood 2 through its zone, 1 on its own flag, product 9 through a
        // price item; neighbourhood 3 and photo 8 went online since.
        "(current_date, current_time, 'MONITORPEDIDOCOZIMAR', 'BAIRRO RETIDO 2: nome'),"
        "(current_date, current_time, 'MONITORPEDIDOCOZIMAR', 'BAIRRO RETIDO 1: nome'),"
        "(current_date, current_time, 'MONITORPEDIDOCOZIMAR', 'BAIRRO RETIDO 3: nome'),"
        "(current_date, current_time, 'MONITORPEDIDOCOZIMAR', 'PRODUTO RETIDO 9: valor'),"
        "(current_date, current_time, 'MONITORPEDIDOCOZIMAR', 'FOTO RETIDA 8: url')");
    // Checksums taken before the check, compared at the end to show it wrote nothing.
    auto antesLocal = Somas(m.local);
    auto antesOnline = Somas(m.online);

    auto r = Verifica(m);
    EXPECT_EQ(r.status, 0) << r.texto;
    EXPECT_TRUE(Contem(ValorDe(r.texto, "local database"), "reached: ")) << r.texto;
    EXPECT_TRUE(Contem(ValorDe(r.texto, "online database"), ", not encrypted")) << r.texto;
    EXPECT_TRUE(Contem(r.texto, "every table and column the phases use is there")) << r.texto;
    // Worked counts: online items 11, 12, 13, 17 and 18 are unsent; 11 and 12 share order 5, 13 is
    // order 6, and 17 and 18, with no code, count one order each, giving 4 (5 items). Zone 4 and
    // neighbourhood 1 are the 2 to publish; photo 8 is sent, so 0.
    struct {
        const char* rotulo;
        const char* valor;
    } contagens[] = {
        {"online orders not imported", "4 (5 items)"}, {"online sign-ups not imported", "1"},
        {"neighbourhoods and zones to publish", "2"},  {"photos to publish", "0"},
        {"imported orders not settled", "3"},
        {"order items held back (last 36 hours)", "1"},
        {"orders not settled held back (last 36 hours)", "2"},
        {"sign-ups held back (last 36 hours)", "1"},
        {"neighbourhoods held back (last 36 hours)", "2"},
        {"products held back (last 36 hours)", "1"},
        {"photos held back (last 36 hours)", "0"},
    };
    // Held-back items: the two lines for item 11 count once, item 14 is sent online and item 13's
    // line is three days old, so 1 remains. The sign-up line is 30 hours old and user 3 is still
    // unsent, so it counts; neighbourhoods 1 and 2 stay pending while 3 does not, leaving 2.
    for (const auto& c : contagens) EXPECT_EQ(ValorDe(r.texto, c.rotulo), c.valor) << r.texto;
    EXPECT_TRUE(Contem(r.texto, "Result: ready")) << r.texto;
    // The report went to a string stream and must carry no ESC byte, which terminal colour codes
    // begin with.
    EXPECT_EQ(r.texto.find('\033'), std::string::npos);

    EXPECT_EQ(Somas(m.local), antesLocal);
    EXPECT_EQ(Somas(m.online), antesOnline);
}

// Each case breaks one table on one side of a fresh module; the check must name every phase the
// change breaks, each on a line of its own, exit 1 when it names any, and count them in the result
// line. Dropping usuario online breaks three phases at once, while dropping the photos' url column
// breaks none.
TEST(VerificacaoTest, BrokenTablesAreNamedByThePhaseTheyWouldBreak) {
    struct Caso {
        bool online;
        const char* ddl;
        std::vector<std::string> achados;
    } casos[] = {
        {true,
         "alter table items_atendimento drop column troco",
         {"order import: online table items_atendimento has no column troco"}},
        {false,
         "drop table prodatendbalcao",
         {"order import: local table prodatendbalcao is missing"}},
        {true,
         "drop table usuario",
         {"customer import: online table usuario is missing",
          "customer state push: online table usuario is missing",
          "order import: online table usuario is missing"}},
        {false,
         "alter table numero_nota modify numero int not null",
         {"order import: local table numero_nota column numero is int, not an integer the "
          "database generates (auto-increment)"}},
        {true,
         "alter table taxa_entrega modify taxa varchar(10)",
         {"delivery fee push: online table taxa_entrega column taxa is varchar, not a number"}},
        {false,
         "alter table cliente add column vendedor int not null",
         {"customer import: local table cliente column vendedor needs a value on insert, which "
          "the service never gives it"}},
        {true,
         "alter table produtos modify cod int not null",
         {"product catalogue push: online table produtos column cod is int, not an integer the "
          "database fills in on insert (auto-increment or a default)"}},
        {true,
         "alter table fotos drop column url",  // copied only where it exists
         {}},
        // A column of a type that cannot hold what the phase writes or reads, on each side.
        {false,
         "alter table items_atendimento modify total date",
         {"order import: local table items_atendimento column total is date, not a number"}},
        {true,
         "alter table usuario modify ultima_atualizacao varchar(30)",
         {"customer import: online table usuario column ultima_atualizacao is varchar, not a "
          "date and time"}},
        {false,
         "alter table log_monitor drop column monitor",
         {"activity log: local table log_monitor has no column monitor"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ddl);
        teste::ModuloTeste m({}, false);
        (caso.online ? m.online : m.local).Executa(caso.ddl);
        auto r = Verifica(m);
        EXPECT_EQ(r.status, caso.achados.empty() ? 0 : 1);
        for (const auto& achado : caso.achados) {
            // The newline and two spaces before and the newline after make each finding match a
            // whole report line, not part of a longer one.
            EXPECT_TRUE(Contem(r.texto, "\n  " + achado + "\n")) << r.texto;
        }
        const auto n = caso.achados.size();
        // The result line pluralises: 0 gives "ready", 1 "1 problem", and the usuario case's 3
        // findings "3 problems".
        EXPECT_TRUE(Contem(r.texto, n == 0   ? std::string("Result: ready\n")
                                    : n == 1 ? std::string("Result: 1 problem\n")
                                             : "Result: " + std::to_string(n) + " problems\n"))
            << r.texto;
    }
}

// A failed connection on either side must give exit 1, a value starting "not reached: " with the
// client's own message, and a line saying that side's tables went unchecked.
TEST(VerificacaoTest, ADatabaseNotReachedIsNamedWithTheClientsMessage) {
    // Used as the local port in the server-down case, where the client reports that it cannot
    // connect.
    const std::string fechada = std::to_string(teste::PortaDeTeste(33139));
    struct Caso {
        const char* nome;
        Chaves ini;
        const char* lado;
        const char* mensagem;
    } casos[] = {
        {"wrong password", {{"SENHA", "errada"}}, "online database", "Access denied"},
        {"server down", {{"PORTA_I", fechada}}, "local database", "Can't connect"},
        {"port not a number",
         {{"PORTA", "33o62"}},
         "online database",
         "'33o62' is not a valid integer value"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        teste::ModuloTeste m(caso.ini, false);
        auto r = Verifica(m);
        EXPECT_EQ(r.status, 1);
        std::string valor = ValorDe(r.texto, caso.lado);
        // rfind with position 0 only looks for the prefix at the start, so equality with 0 is a
        // starts-with test.
        EXPECT_EQ(valor.rfind("not reached: ", 0), 0u) << r.texto;
        EXPECT_TRUE(Contem(valor, caso.mensagem)) << r.texto;
        EXPECT_TRUE(
            Contem(r.texto, std::string(caso.lado) + " not reached: its tables were not checked"))
            << r.texto;
    }
}

// A setting that would stop the start is reported on the settings line with its parse message, and
// counts as one problem.
TEST(VerificacaoTest, ASettingThatStopsTheStartIsReported) {
    teste::ModuloTeste m({{"SETOR", "abc"}}, false);
    auto r = Verifica(m);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ValorDe(r.texto, "settings"),
              "the service would not start: 'abc' is not a valid integer value");
    EXPECT_TRUE(Contem(r.texto, "\nResult: 1 problem\n")) << r.texto;
}

// The advice against a history loaded here, on tables without the sample schema's indexes on
// the flag columns: a large table scanned for want of an index is advised once, with a
// statement that runs as printed; a small one is not, nor a column an index already leads with;
// applied, the advice is not given again; it never changes the exit status or writes anything.
TEST(VerificacaoTest, IndexesALargeHistoryNeedsAreAdvisedUntilApplied) {
    // Locally the status_integracao index is dropped and 15,000 items are added, about three to an
    // order since seq div 3 is the order code; the 9,000 customers stay below the size that draws
    // advice. seq_1_to_N is MariaDB's sequence engine table of 1 to N.
    teste::ModuloTeste m({}, false);
    m.local.Executa(
        "alter table items_atendimento drop index idx_items_atendimento_status_integracao;"
        "insert into items_atendimento (cod, id_integracao, status, status_integracao, tela, "
        "receber) select seq div 3, seq, 'E', 'I', 'APP', 10 from seq_1_to_15000;"
        // Under the threshold: read whole, no advice.
        "insert into cliente (codigo, opcao, id_internet, sincronizado) select seq, 'CLIENTE', "
        "seq, '1' from seq_1_to_9000");
    // Online, usuario loses its flag index and gets 12,000 rows, which draws advice; the 12,000
    // items do not, since an index already leads with their flag column.
    m.online.Executa(
        "alter table usuario drop index idx_usuario_sincronizado;"
        "insert into usuario (codigo, nome, sincronizado) select seq, 'x', 'S' from "
        "seq_1_to_12000;"
        // Its flag column is indexed already.
        "insert into items_atendimento (codigo, cod, sincronizado) select seq, seq, 'S' from "
        "seq_1_to_12000");
    auto antesLocal = Somas(m.local);
    auto antesOnline = Somas(m.online);

    auto r = Verifica(m);
    EXPECT_EQ(r.status, 0) << r.texto;
    std::vector<std::string> conselhos;
    std::istringstream in(r.texto);
    for (std::string linha; std::getline(in, linha);) {
        if (Contem(linha, "CREATE INDEX")) conselhos.push_back(linha);
    }
    // Exactly two advices, local before online; the checksums below then show that printing them
    // wrote nothing.
    ASSERT_EQ(conselhos.size(), 2u) << r.texto;
    const std::string esperados[][2] = {
        {"  local, order status push, ",
         " rows read each cycle: CREATE INDEX ix_items_atendimento_status_integracao ON "
         "items_atendimento (status_integracao);"},
        {"  online, customer import, ",
         " rows read each cycle: CREATE INDEX ix_usuario_sincronizado ON usuario (sincronizado);"}};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& linha = conselhos[i];
        EXPECT_EQ(linha.rfind(esperados[i][0], 0), 0u) << linha;
        EXPECT_TRUE(linha.ends_with(esperados[i][1])) << linha;
        // The plan's estimate of the rows: the table's size, give or take the statistics.
        const long long linhas = std::stoll(linha.substr(esperados[i][0].size()));
        EXPECT_GT(linhas, 5000) << linha;
    }
    EXPECT_EQ(Somas(m.local), antesLocal);
    EXPECT_EQ(Somas(m.online), antesOnline);

    // Applied as printed, the advice is not given again.
    m.local.Executa(conselhos[0].substr(conselhos[0].find("CREATE INDEX")));
    m.online.Executa(conselhos[1].substr(conselhos[1].find("CREATE INDEX")));
    r = Verifica(m);
    EXPECT_EQ(r.status, 0) << r.texto;
    // With both indexes in place the second run advises nothing, says so, and still exits 0.
    EXPECT_FALSE(Contem(r.texto, "CREATE INDEX")) << r.texto;
    EXPECT_TRUE(Contem(r.texto, "no index is missing for the rows these databases hold"))
        << r.texto;
}

}  // namespace
