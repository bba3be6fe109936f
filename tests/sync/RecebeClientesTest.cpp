// The customer import against real servers: new accounts become local customers with every
// mapped value, existing customers are found by formatted CPF or by online code and refreshed,
// names are folded, awkward characters survive, a transient failure ends the cycle, and an
// account whose own data cannot be stored is set aside while the others and the orders go on.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/dataset/SqlText.h"
#include "support/Modulo.h"

using platform::dataset::QuotedStr;
using teste::Linha;

namespace {

// One online account waiting to be imported.
struct Conta {
    // Defaults cover phone, email and token, a fixed sign-up date and no birth date, so a case
    // only sets the fields it varies.
    Conta(int codigo, std::string nome, std::optional<std::string> cpf,
          std::string telefone = "(11) 5555-0000", std::string email = "cliente@exemplo.com",
          std::string token = "tk")
        : codigo(codigo),
          nome(std::move(nome)),
          cpf(std::move(cpf)),
          telefone(std::move(telefone)),
          email(std::move(email)),
          token(std::move(token)) {}
    int codigo;
    std::string nome;
    // nullopt reaches the server as SQL NULL, unlike an empty string; the no-CPF test uses both.
    std::optional<std::string> cpf;
    std::string telefone;
    std::string email;
    std::string token;
    std::optional<std::string> nascimento;           // yyyy-mm-dd
    // When cleared, the column is written as NULL, which the import stores as 1899-12-30.
    std::optional<std::string> data = "2024-03-05";  // sign-up date
};

// Turns an optional into an SQL literal: the value quoted by QuotedStr, or a bare NULL.
std::string Sql(const std::optional<std::string>& valor) {
    return valor ? QuotedStr(*valor) : "NULL";
}

// Each test gets a fresh module whose EMPRESA parameter is 3 and USUARIO_IMPORTACAO is 42; the
// first test shows these values in empresa, criador and usuario.
class RecebeClientesTest : public ::testing::Test {
  protected:
    // Writes the account as an online usuario row flagged 'N', the state the import picks up.
    void Pendente(const Conta& c) {
        m.online.Executa(
            "insert into usuario (codigo, sincronizado, nome, cpf, telefone, email, token, "
            "nascimento, data) values (" +
            std::to_string(c.codigo) + ", 'N', " + Sql(c.nome) + ", " + Sql(c.cpf) + ", " +
            Sql(c.telefone) + ", " + Sql(c.email) + ", " + Sql(c.token) + ", " + Sql(c.nascimento) +
            ", " + Sql(c.data) + ")");
    }

    // A local register row; `opcao` other than CLIENTE never takes part in the match.
    void Local(int codigo, const std::string& cpf, std::optional<int> idInternet = std::nullopt,
               const std::string& opcao = "CLIENTE") {
        m.local.Executa(
            "insert into cliente (codigo, opcao, id_internet, cpf, razao, fantasia, fone1, fone2, "
            "fax, email, token, ativo, sincronizado, empresa) values (" +
            std::to_string(codigo) + ", " + QuotedStr(opcao) + ", " +
            (idInternet ? std::to_string(*idInternet) : "NULL") + ", " + QuotedStr(cpf) +
            ", 'VELHO', 'VELHO', '1111', '1111', '1111', 'velho@exemplo.com', 'tk-velho', 'N', "
            "'N', 9)");
    }

    // The online account's flag and the local customer code it was linked to.
    Linha Marca(int codigo) {
        // at(0) throws when no account has that code.
        return m.online
            .Consulta("select sincronizado, cod from usuario where codigo = " +
                      std::to_string(codigo))
            .at(0);
    }

    // The local customer code linked to an online account.
    std::optional<std::string> LocalDe(int idInternet) {
        // group_concat makes two linked customers show as a comma-separated list instead of
        // passing for one; no linked customer gives null.
        return m.local.Valor("select group_concat(codigo) from cliente where id_internet = " +
                             std::to_string(idInternet));
    }

    // Compares the named columns of the one local customer that `onde` selects.
    void ConfereCliente(
        const std::string& onde,
        const std::vector<std::pair<std::string, std::optional<std::string>>>& esperado) {
        // Builds the column list in the order of esperado, so field i of the row lines up with
        // esperado[i].
        std::string colunas;
        for (const auto& [coluna, valor] : esperado)
            colunas += (colunas.empty() ? "" : ", ") + coluna;
        auto linhas = m.local.Consulta("select " + colunas + " from cliente where " + onde);
        // Stops the test before indexing when the condition selects no customer or more than one.
        ASSERT_EQ(linhas.size(), 1u) << onde;
        for (std::size_t i = 0; i < esperado.size(); ++i)
            EXPECT_EQ(linhas[0][i], esperado[i].second) << onde << ": " << esperado[i].first;
    }

    // The activity-log lines after the start line.
    std::vector<std::string> Linhas() {
        auto linhas = m.Log();
        // Assumes the log is not empty, since its first line is dropped unconditionally.
        linhas.erase(linhas.begin());
        return linhas;
    }

    // The activity-log lines that begin with `inicio`.
    std::vector<std::string> LinhasQueComecam(const std::string& inicio) {
        std::vector<std::string> achadas;
        for (const auto& linha : m.Log())
            if (linha.rfind(inicio, 0) == 0) achadas.push_back(linha);
        return achadas;
    }

    teste::ModuloTeste m{{{"EMPRESA", "3"}, {"USUARIO_IMPORTACAO", "42"}}};
    // Declared after m, so it binds to the module only once m has been built, because members
    // initialise in declaration order.
    TcadMonitorCozimar& modulo = *m.modulo;
};

TEST_F(RecebeClientesTest, NewAccountsBecomeCustomersWithEveryMappedValue) {
    // The first has a birth date, the second none: the second's must stay null, not inherit it.
    Conta bia{1, "Bia Souza", "98765432100"};
    bia.telefone = "(21) 3333-0101";
    bia.email = "bia@exemplo.com";
    bia.token = "tk-bia";
    bia.nascimento = "1990-07-15";
    Pendente(bia);
    Conta pao{2, "Pão d'Água", "123.456.789-01"};
    pao.telefone = "(11) 5555-0202";
    pao.email = "pao@exemplo.com";
    pao.token = "tk-pao";
    // A null sign-up date, checked below to become 1899-12-30.
    pao.data = std::nullopt;
    Pendente(pao);

    modulo.RecebeClientes();

    // Names are upper-cased into both razao and fantasia. The 11-digit CPF is formatted as
    // 987.654.321-00. The phone fills fone1, fone2 and fax, and 3 and 42 come from the fixture's
    // parameters.
    ConfereCliente("id_internet = 1", {{"empresa", "3"},
                                       {"data", "2024-03-05"},
                                       {"razao", "BIA SOUZA"},
                                       {"fantasia", "BIA SOUZA"},
                                       {"ativo", "S"},
                                       {"opcao", "CLIENTE"},
                                       {"tipo", "1"},
                                       {"nascimento", "1990-07-15"},
                                       {"cpf", "987.654.321-00"},
                                       {"fone1", "(21) 3333-0101"},
                                       {"fone2", "(21) 3333-0101"},
                                       {"fax", "(21) 3333-0101"},
                                       {"email", "bia@exemplo.com"},
                                       {"token", "tk-bia"},
                                       {"criador", "42"},
                                       {"usuario", "42"},
                                       {"consum_final", "S"},
                                       {"origem", "28"},
                                       {"simples", "0"},
                                       {"importado", "S"},
                                       {"observacao", std::nullopt},
                                       {"sincronizado", "1"}});
    // Accents are dropped and the apostrophe becomes a space; the CPF already formatted online is
    // stored unchanged.
    ConfereCliente("id_internet = 2", {{"empresa", "3"},
                                       {"data", "1899-12-30"},  // a null sign-up date is day zero
                                       {"razao", "PAO D AGUA"},
                                       {"fantasia", "PAO D AGUA"},
                                       {"nascimento", std::nullopt},
                                       {"cpf", "123.456.789-01"},
                                       {"fone1", "(11) 5555-0202"},
                                       {"fone2", "(11) 5555-0202"},
                                       {"fax", "(11) 5555-0202"},
                                       {"email", "pao@exemplo.com"},
                                       {"token", "tk-pao"},
                                       {"observacao", std::nullopt},
                                       {"sincronizado", "1"}});

    // Each online account now carries its local customer's code and a fresh stamp.
    EXPECT_EQ(Marca(1), (Linha{"S", LocalDe(1)}));
    EXPECT_EQ(Marca(2), (Linha{"S", LocalDe(2)}));
    // Every account's ultima_atualizacao is set and lies within 300 seconds of the server's now().
    EXPECT_EQ(m.online.Valor("select count(*) from usuario where ultima_atualizacao is null or "
                             "abs(timestampdiff(second, ultima_atualizacao, now())) > 300"),
              "0");

    // The online CPF is logged as stored online; nothing was found before the insert.
    EXPECT_EQ(Linhas(),
              (std::vector<std::string>{"LOG CLIENTE: 1 CPF : 98765432100  cliente interno: ",
                                        "LOG CLIENTE: 2 CPF : 123.456.789-01  cliente interno: "}));
}

TEST_F(RecebeClientesTest, MatchesCustomersByFormattedCpf) {
    struct Caso {
        const char* cpfLocal;
        const char* opcao;
        const char* cpfOnline;
        bool casa;
    };
    // Digits alone, already formatted, or padded with spaces all reach the formatted local CPF. A
    // local CPF stored without punctuation is not found, and a row whose opcao is FORNECEDOR is
    // never matched.
    const Caso casos[] = {
        {"123.456.789-01", "CLIENTE", "12345678901", true},
        {"222.333.444-55", "CLIENTE", "222.333.444-55", true},
        {"555.666.777-88", "CLIENTE", " 555 666 777 88 ", true},
        {"33344455566", "CLIENTE", "333.444.555-66", false},  // stored without punctuation
        {"444.555.666-77", "FORNECEDOR", "44455566677", false},
    };
    int n = 0;
    for (const Caso& c : casos) {
        ++n;
        // Account n is paired with local customer 100 + n.
        Local(100 + n, c.cpfLocal, std::nullopt, c.opcao);
        Pendente({n, "Conta " + std::to_string(n), c.cpfOnline});
    }

    modulo.RecebeClientes();

    n = 0;
    for (const Caso& c : casos) {
        ++n;
        SCOPED_TRACE(c.cpfOnline);
        const std::string local = std::to_string(100 + n);
        // A match links account n to customer 100 + n; no match means a new customer was inserted
        // for it.
        EXPECT_EQ(LocalDe(n) == local, c.casa);
        EXPECT_EQ(Marca(n), (Linha{"S", LocalDe(n)}));
        if (!c.casa) {
            // An unmatched local row keeps no link and its old name, which concat shows as
            // "-VELHO".
            EXPECT_EQ(m.local.Valor("select concat(coalesce(id_internet, '-'), razao) from "
                                    "cliente where codigo = " +
                                    local),
                      "-VELHO");
        }
    }
}

// Found by id_internet 7 although the local CPF differs.
TEST_F(RecebeClientesTest, MatchByOnlineCodeOverwritesTheCpfAndRefreshesOnlyItsColumns) {
    Local(10, "111.111.111-11", 7);
    Pendente({7, "José Araújo", "22222222222", "2222", "jose@novo.com", "tk-novo"});

    modulo.RecebeClientes();

    // The CPF is overwritten, formatted. razao is refreshed but fantasia is not, and the phone
    // goes only into fone2 while fone1 and fax keep 1111. email and token are replaced, and ativo,
    // sincronizado and empresa keep their old values.
    EXPECT_EQ(m.local.Consulta("select id_internet, cpf, razao, fantasia, fone1, fone2, fax, "
                               "email, token, ativo, sincronizado, empresa from cliente"),
              (std::vector<Linha>{{"7", "222.222.222-22", "JOSE ARAUJO", "VELHO", "1111", "2222",
                                   "1111", "jose@novo.com", "tk-novo", "N", "N", "9"}}));
    EXPECT_EQ(Marca(7), (Linha{"S", "10"}));
    EXPECT_EQ(Linhas(),
              (std::vector<std::string>{"LOG CLIENTE: 7 CPF : 22222222222  cliente interno: 10"}));
    // Ordinary values give exactly these statements.
    EXPECT_EQ(modulo.qauxi.Text(),
              "select codigo, id_internet from cliente  where opcao = \"CLIENTE\"  and ((cpf = "
              "'222.222.222-22') or (id_internet = 7))\r\n");
    EXPECT_EQ(modulo.query1.Text(),
              "update cliente set id_internet = 7, fone2 = \"2222\",  razao = \"JOSE ARAUJO\",  "
              "cpf = '222.222.222-22', token = 'tk-novo',  email = 'jose@novo.com' where codigo "
              "= 10\r\n");
}

TEST_F(RecebeClientesTest, TwoAccountsWithOneCpfEndOnOneLocalCustomer) {
    Pendente({1, "Primeira", "12345678901", "1111", "um@exemplo.com", "tk-1"});
    Pendente({2, "Segunda", "123.456.789-01", "2222", "dois@exemplo.com", "tk-2"});

    modulo.RecebeClientes();

    // Inserted for the first, then updated by the second in the columns the update writes.
    auto linhas = m.local.Consulta(
        "select codigo, id_internet, razao, fantasia, fone1, fone2, email, token from cliente");
    // The second account finds the customer just inserted for the first by the same formatted CPF,
    // so no second customer appears.
    ASSERT_EQ(linhas.size(), 1u);
    const auto codigo = linhas[0][0];
    // fantasia and fone1 keep the first account's insert. id_internet, razao, fone2, email and
    // token come from the second account's update.
    EXPECT_EQ(linhas[0], (Linha{codigo, "2", "SEGUNDA", "PRIMEIRA", "1111", "2222",
                                "dois@exemplo.com", "tk-2"}));
    EXPECT_EQ(Marca(1), (Linha{"S", codigo}));
    EXPECT_EQ(Marca(2), (Linha{"S", codigo}));
    // The second account's log line names the customer found for it.
    EXPECT_EQ(Linhas()[1], "LOG CLIENTE: 2 CPF : 123.456.789-01  cliente interno: " + *codigo);
}

TEST_F(RecebeClientesTest, NamesAreFoldedAndUpperCasedOnInsertAndOnUpdate) {
    struct Caso {
        const char* nome;
        const char* gravado;
    };
    const Caso casos[] = {
        {"Pão d'Água", "PAO D AGUA"},
        {"Piñón", "PIñON"},  // ñ is outside the fold and the upper-casing
        // An emoji is two UTF-16 units, each outside the code page.
        {"Ana 😀", "ANA ??"},
        {"Lingüiça \"Boa\"", "LINGUICA  BOA "},
        {"Mª Conceição", "M. CONCEICAO"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        ++n;
        // Each account gets a distinct all-same-digit CPF, such as 11111111111 for n = 1, so no
        // account matches another's customer.
        Pendente({n, c.nome, std::string(11, char('0' + n))});
    }

    modulo.RecebeClientes();  // inserts
    // Clearing razao makes the second pass prove that the update writes the folded name again.
    m.local.Executa("update cliente set razao = ''");
    // Flagging every account 'N' again makes the second call find each one by its link and update
    // it.
    m.online.Executa("update usuario set sincronizado = 'N'");
    modulo.RecebeClientes();  // updates, the name inside a composed statement

    n = 0;
    for (const Caso& c : casos) {
        ++n;
        SCOPED_TRACE(c.nome);
        // fantasia is only written on insert, so its match shows the insert's fold; razao shows
        // the update's.
        EXPECT_EQ(m.local.Consulta("select razao, fantasia from cliente where id_internet = " +
                                   std::to_string(n)),
                  (std::vector<Linha>{{c.gravado, c.gravado}}));
    }
    // One customer per account: the second pass inserted nothing.
    EXPECT_EQ(m.local.Valor("select count(*) from cliente"), std::to_string(n));
}

TEST_F(RecebeClientesTest, UpdateOfAMatchKeepsQuotesAndBackslashesUnchanged) {
    Local(10, "123.456.789-01", 7);
    Local(11, "999.999.999-99", 8);  // a bystander that no statement may touch
    // Backslashes and both kinds of quote appear in the name, phone, email and token.
    Pendente({7, "Ana\\", "12345678901", "11\" 5555", "ana\\b@exemplo.com\\", "t'o\\k\""});

    modulo.RecebeClientes();

    // Stored exactly as sent, apart from the name being upper-cased.
    EXPECT_EQ(m.local.Consulta("select razao, fone2, email, token from cliente where codigo = 10"),
              (std::vector<Linha>{{"ANA\\", "11\" 5555", "ana\\b@exemplo.com\\", "t'o\\k\""}}));
    // The other customer keeps every old value, so no value leaked past its own statement into
    // another row.
    EXPECT_EQ(m.local.Consulta("select id_internet, razao, fone2, email, token from cliente "
                               "where codigo = 11"),
              (std::vector<Linha>{{"8", "VELHO", "1111", "velho@exemplo.com", "tk-velho"}}));
    EXPECT_EQ(Marca(7), (Linha{"S", "10"}));
}

TEST_F(RecebeClientesTest, AccountsWithoutCpfDigitsAreMatchedByOnlineCodeAlone) {
    // A customer imported earlier without a CPF, whose account is pending again.
    Local(10, "..-", 50);
    // A null CPF; the account is found through its online code 50.
    Pendente({50, "Antigo", std::nullopt});
    Pendente({51, "Novo Um", ""});
    Pendente({52, "Novo Dois", "sem cpf"});

    modulo.RecebeClientes();

    // The empty and the digitless CPF are both stored as "..-", the same as customer 10's.
    EXPECT_EQ(m.local.Consulta("select id_internet, razao, cpf from cliente order by id_internet"),
              (std::vector<Linha>{
                  {"50", "ANTIGO", "..-"}, {"51", "NOVO UM", "..-"}, {"52", "NOVO DOIS", "..-"}}));
    EXPECT_EQ(Marca(50), (Linha{"S", "10"}));
    for (int codigo : {51, 52}) {
        SCOPED_TRACE(codigo);
        // A shared "..-" does not link a new account to customer 10.
        EXPECT_NE(LocalDe(codigo), "10");
        EXPECT_EQ(Marca(codigo), (Linha{"S", LocalDe(codigo)}));
    }
    // A null CPF is logged as empty, and other CPFs are logged exactly as stored online.
    EXPECT_EQ(Linhas(),
              (std::vector<std::string>{"LOG CLIENTE: 50 CPF :   cliente interno: 10",
                                        "LOG CLIENTE: 51 CPF :   cliente interno: ",
                                        "LOG CLIENTE: 52 CPF : sem cpf  cliente interno: "}));
}

TEST_F(RecebeClientesTest, NothingPendingWritesNothingAndEachRowPumpsBeforeItsWork) {
    bool rodou = false;
    std::optional<std::string> clientesAoRodar;
    // The posted task runs only when the import pumps the loop, and records how many customers
    // existed at that moment.
    m.loop.Post([&] {
        rodou = true;
        clientesAoRodar = m.local.Valor("select count(*) from cliente");
    });

    // With nothing pending, the loop is never pumped and no log line is written.
    modulo.RecebeClientes();
    EXPECT_FALSE(rodou);
    EXPECT_TRUE(Linhas().empty());

    Pendente({1, "Ana", "12345678901"});
    modulo.RecebeClientes();
    EXPECT_TRUE(rodou);
    // The pump came before the row's insert, when no customer existed yet.
    EXPECT_EQ(clientesAoRodar, "0");
    EXPECT_EQ(m.local.Valor("select count(*) from cliente"), "1");
}

// The page's marks fail after its customers are stored: the error line names the first account
// of the page, and the next cycle finds every one by its link and marks it, without a duplicate.
TEST_F(RecebeClientesTest, AccountWrittenLocallyButNotMarkedIsCompletedWithoutADuplicate) {
    Pendente({1, "Ana", "12345678901"});
    Pendente({2, "Bia", "22222222222"});
    // The trigger refuses every update on usuario with error 1205, so every mark fails while the
    // local inserts succeed.
    m.online.Executa(
        "create trigger recusa_marca before update on usuario for each row "
        "signal sqlstate 'HY000' set mysql_errno = 1205, message_text = 'marca recusada'");

    modulo.Sincroniza();
    // The error line names account 1 and its CPF as stored online.
    EXPECT_EQ(m.Log().back(), "ERRO RECEBENDO CLIENTE. Erro: 1 CPF : 12345678901 marca recusada");
    EXPECT_EQ(m.local.Valor("select count(*) from cliente"), "2");
    EXPECT_EQ(Marca(1), (Linha{"N", std::nullopt}));
    EXPECT_EQ(Marca(2), (Linha{"N", std::nullopt}));

    m.online.Executa("drop trigger recusa_marca");
    // With the trigger gone, both accounts are found through the links written before and marked,
    // and still only two customers exist.
    modulo.Sincroniza();
    EXPECT_EQ(m.local.Valor("select count(*) from cliente"), "2");
    EXPECT_EQ(Marca(1), (Linha{"S", LocalDe(1)}));
    EXPECT_EQ(Marca(2), (Linha{"S", LocalDe(2)}));
}

TEST_F(RecebeClientesTest, RefusedThirdCustomerEndsTheCycleAndThoseStoredBeforeItAreMarkedNext) {
    // One trigger per statement kind refuses the customer named RECUSADO, whether by insert or by
    // update.
    for (const char* gatilho : {"insert", "update"}) {
        m.local.Executa(std::string("create trigger recusa_") + gatilho + " before " + gatilho +
                        " on cliente for each row if new.razao = 'RECUSADO' then "
                        "signal sqlstate 'HY000' set mysql_errno = 1205, message_text = 'cliente "
                        "recusado'; end if");
    }
    // A customer whose state the later phase would push, had it run.
    Local(90, "900.000.000-00", 90);
    m.online.Executa("insert into usuario (codigo, sincronizado, ativo) values (90, 'S', 'S')");
    Pendente({1, "Um", "11111111111"});
    Pendente({2, "Dois", "22222222222"});
    Pendente({3, "Recusado", "333.333.333-33"});
    Pendente({4, "Quatro", "44444444444"});

    modulo.Sincroniza();

    auto linhas = m.Log();
    // Starts the comparison at the first customer line, skipping the cycle's earlier lines.
    auto primeira = std::find_if(linhas.begin(), linhas.end(), [](const std::string& l) {
        return l.rfind("LOG CLIENTE: ", 0) == 0;
    });
    // The cycle ends at account 3's error; account 4 is never reached.
    EXPECT_EQ(std::vector<std::string>(primeira, linhas.end()),
              (std::vector<std::string>{
                  "LOG CLIENTE: 1 CPF : 11111111111  cliente interno: ",
                  "LOG CLIENTE: 2 CPF : 22222222222  cliente interno: ",
                  "LOG CLIENTE: 3 CPF : 333.333.333-33  cliente interno: ",
                  "ERRO RECEBENDO CLIENTE. Erro: 3 CPF : 333.333.333-33 cliente recusado"}));

    // The first two are stored but their page's marks never went: like a crash between the
    // two, the next cycle finds them by the same link and marks them, without a second customer.
    for (int codigo : {1, 2}) {
        EXPECT_EQ(Marca(codigo), (Linha{"N", std::nullopt}));
        EXPECT_NE(LocalDe(codigo), std::nullopt);
    }
    EXPECT_EQ(Marca(3), (Linha{"N", std::nullopt}));
    EXPECT_EQ(Marca(4), (Linha{"N", std::nullopt}));
    EXPECT_EQ(LocalDe(3), std::nullopt);
    EXPECT_EQ(LocalDe(4), std::nullopt);
    // The state push did not run.
    EXPECT_EQ(m.local.Valor("select sincronizado from cliente where codigo = 90"), "N");
    EXPECT_EQ(m.online.Valor("select ativo from usuario where codigo = 90"), "S");

    const auto antes = LocalDe(1);
    // The new name no longer trips the triggers.
    m.online.Executa("update usuario set nome = 'Tres' where codigo = 3");
    modulo.Sincroniza();
    // Account 1 keeps the same local customer, since it was found through its link and not
    // inserted again.
    EXPECT_EQ(LocalDe(1), antes);
    for (int codigo : {1, 2, 3, 4}) {
        SCOPED_TRACE(codigo);
        EXPECT_EQ(m.local.Valor("select count(*) from cliente where id_internet = " +
                                std::to_string(codigo)),
                  "1");
        EXPECT_EQ(Marca(codigo), (Linha{"S", LocalDe(codigo)}));
    }
}

TEST_F(RecebeClientesTest, DatesThatDoNotExistAreStoredEmptyAndHoldNobodyBack) {
    struct Caso {
        int codigo;
        std::optional<std::string> nascimento, data;  // as the site stored them
        std::optional<std::string> nascimentoLocal, dataLocal;
    };
    // A zero month or day, or 31 February, becomes a null local date. An invalid sign-up date is
    // stored null, not as the 1899-12-30 a null one gives. Account 4 is valid and comes after
    // them.
    const Caso casos[] = {
        {1, "1990-00-00", "2024-03-05", std::nullopt, "2024-03-05"},
        {2, "1985-01-02", "2026-00-10", "1985-01-02", std::nullopt},
        {3, "1990-02-31", "2024-03-05", std::nullopt, "2024-03-05"},
        {4, "1985-01-02", "2024-03-05", "1985-01-02", "2024-03-05"},  // behind them
    };
    // A site whose server allows invalid dates keeps whatever the public typed.
    m.online.Executa("set session sql_mode = 'ALLOW_INVALID_DATES'");
    for (const Caso& c : casos) {
        Conta conta{c.codigo, "Conta " + std::to_string(c.codigo),
                    std::string(11, char('0' + c.codigo))};
        conta.nascimento = c.nascimento;
        conta.data = c.data;
        Pendente(conta);
    }
    // The online server kept the impossible date verbatim, so the import receives it as typed.
    ASSERT_EQ(m.online.Valor("select nascimento from usuario where codigo = 3"), "1990-02-31");

    modulo.RecebeClientes();

    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        ConfereCliente("id_internet = " + std::to_string(c.codigo),
                       {{"nascimento", c.nascimentoLocal}, {"data", c.dataLocal}});
        EXPECT_EQ(Marca(c.codigo), (Linha{"S", LocalDe(c.codigo)}));
    }
    // Nobody is held and no held line is written.
    EXPECT_TRUE(LinhasQueComecam("CLIENTE RETIDO").empty());
    EXPECT_EQ(modulo.resumo.retidos, 0);
}

TEST_F(RecebeClientesTest, AccountWhoseDataIsRefusedIsSetAsideEachCycleUntilMended) {
    // The ERP refuses the first account's customer; the second is stored, but the site refuses
    // its mark. Two good accounts come behind them.
    m.local.Executa(
        "alter table cliente add constraint cpf_valido check (cpf <> '000.000.000-00')");
    // Only account 2's mark is refused, with SQLSTATE 22003.
    m.online.Executa(
        "create trigger recusa_marca before update on usuario for each row "
        "if old.codigo = 2 then signal sqlstate '22003' set message_text = 'cod fora da faixa'; "
        "end if");
    Pendente({1, "Zero", "00000000000"});
    Pendente({2, "Sem Marca", "22222222222"});
    Pendente({3, "Tres", "33333333333"});
    Pendente({4, "Quatro", "44444444444"});
    // The constraint's message names the local database, so the expected line is built from it.
    const std::vector<std::string> retidos = {
        platform::Format("CLIENTE RETIDO 1: CONSTRAINT `cpf_valido` failed for `%s`.`cliente`",
                         m.local.Nome()),
        "CLIENTE RETIDO 2: cod fora da faixa"};

    // The second cycle must give the same result and add no held line.
    for (int ciclo = 1; ciclo <= 2; ++ciclo) {
        SCOPED_TRACE(ciclo);
        modulo.Sincroniza();

        EXPECT_EQ(Marca(3), (Linha{"S", LocalDe(3)}));
        EXPECT_EQ(Marca(4), (Linha{"S", LocalDe(4)}));
        EXPECT_EQ(Marca(1), (Linha{"N", std::nullopt}));
        EXPECT_EQ(Marca(2), (Linha{"N", std::nullopt}));
        EXPECT_EQ(LocalDe(1), std::nullopt);
        // Stored once, found again by its online code in the next cycle.
        EXPECT_EQ(m.local.Valor("select count(*) from cliente where id_internet = 2"), "1");
        // Both set-aside accounts are counted in every cycle.
        EXPECT_EQ(modulo.resumo.retidos, 2);
        // One line per account set aside when first held, and no phase failed.
        EXPECT_EQ(LinhasQueComecam("CLIENTE RETIDO"), retidos);
        EXPECT_TRUE(LinhasQueComecam("ERRO").empty());
    }
    EXPECT_EQ(m.local.Valor("select count(*) from cliente"), "3");

    // A new CPF passes the constraint, and dropping the trigger lets account 2's mark go through.
    m.online.Executa("update usuario set cpf = '11111111111' where codigo = 1");
    m.online.Executa("drop trigger recusa_marca");
    modulo.Sincroniza();

    for (int codigo : {1, 2}) {
        SCOPED_TRACE(codigo);
        EXPECT_EQ(Marca(codigo), (Linha{"S", LocalDe(codigo)}));
    }
    // Three earlier customers plus account 1's new one; account 2 was not duplicated.
    EXPECT_EQ(m.local.Valor("select count(*) from cliente"), "4");
    EXPECT_EQ(m.local.Valor("select cpf from cliente where id_internet = 1"), "111.111.111-11");
    EXPECT_EQ(LinhasQueComecam("CLIENTE RETIDO").size(), 2u);
    // Once both are marked, nothing is counted as held.
    EXPECT_EQ(modulo.resumo.retidos, 0);
}

TEST_F(RecebeClientesTest, SignUpARuleOfTheErpRefusesIsSetAsideUntilTheRuleLetsItPass) {
    // A rule of the ERP that refuses with SQLSTATE 45000 sets the account aside instead of ending
    // the phase.
    m.local.Executa(
        "create trigger regra before insert on cliente for each row if new.razao = 'RECUSADO' "
        "then signal sqlstate '45000' set message_text = 'cadastro bloqueado'; end if");
    Pendente({1, "Recusado", "11111111111"});
    Pendente({2, "Dois", "22222222222"});

    modulo.Sincroniza();
    // The second cycle repeats the refusal but writes no second line.
    modulo.Sincroniza();

    EXPECT_EQ(LinhasQueComecam("CLIENTE RETIDO"),
              (std::vector<std::string>{"CLIENTE RETIDO 1: cadastro bloqueado"}));
    EXPECT_TRUE(LinhasQueComecam("ERRO").empty());
    EXPECT_EQ(Marca(1), (Linha{"N", std::nullopt}));
    EXPECT_EQ(Marca(2), (Linha{"S", LocalDe(2)}));

    // With the rule gone, account 1 is imported and marked.
    m.local.Executa("drop trigger regra");
    modulo.Sincroniza();
    EXPECT_EQ(Marca(1), (Linha{"S", LocalDe(1)}));
}

TEST_F(RecebeClientesTest, SignUpsSetAsideOrStoredWithoutTheirDatesLetTheCycleImportItsOrders) {
    m.local.Executa(
        "alter table cliente add constraint cpf_valido check (cpf <> '000.000.000-00')");
    // Account 1 is refused by the constraint, account 2 is stored with a null birth date, and
    // account 3 is ordinary.
    Pendente({1, "Zero", "00000000000"});
    Conta semData{2, "Sem Data", "22222222222"};
    semData.nascimento = "1990-00-00";
    Pendente(semData);
    Pendente({3, "Tres", "33333333333"});
    // Orders of the two accounts that sign up in this cycle.
    m.online.Executa(
        "insert into items_atendimento (codigo, cod, usuario, produto, nomeproduto, quantidade, "
        "valor, total, data, hora_pedido, sincronizado) values "
        "(11, 500, 3, 100, 'Pizza', 1, 10, 10, '2024-05-10', '19:30:00', 'N'),"
        "(12, 501, 2, 100, 'Pizza', 1, 10, 10, '2024-05-10', '19:31:00', 'N')");

    modulo.Sincroniza();

    EXPECT_EQ(Marca(1), (Linha{"N", std::nullopt}));
    EXPECT_EQ(LinhasQueComecam("CLIENTE RETIDO 1: ").size(), 1u);
    // Each order's item carries the local customer of its account: 11 of account 3, 12 of account
    // 2.
    EXPECT_EQ(m.local.Consulta("select id_integracao, cliente from items_atendimento "
                               "order by id_integracao"),
              (std::vector<Linha>{{"11", LocalDe(3)}, {"12", LocalDe(2)}}));
    EXPECT_EQ(m.online.Valor("select count(*) from items_atendimento where sincronizado = 'N'"),
              "0");
    // Both orders were received in the same cycle as the sign-ups.
    EXPECT_EQ(LinhasQueComecam("RECEBENDO PEDIDO ").size(), 2u);
}

// Pages of two accounts, keyed by the online code: an account already imported in between, and
// one the ERP refuses, which is set aside without holding its page's marks back. Each account is
// imported once, and each page costs its read and one statement of marks.
TEST_F(RecebeClientesTest, AccountsAreReadInPagesAndEachPageIsMarkedInOneStatement) {
    m.local.Executa(
        "alter table cliente add constraint cpf_valido check (cpf <> '000.000.000-00')");
    Pendente({1, "Um", "11111111111"});
    Pendente({2, "Dois", "22222222222"});
    // Already synchronised, so account 3 is not pending and is not read.
    m.online.Executa("insert into usuario (codigo, sincronizado, nome) values (3, 'S', 'Tres')");
    Pendente({4, "Zero", "00000000000"});
    Pendente({5, "Cinco", "55555555555"});
    Pendente({6, "Seis", "66666666666"});
    // The five pending accounts (1, 2, 4, 5, 6) fall into pages [1, 2], [4, 5] and [6].
    modulo.linhasPorPagina = 2;
    // Called outside a cycle, the phase has no start time to measure its budget from.
    modulo.tempoPorFase = std::chrono::steady_clock::duration::max();
    // Counts the statements on the online session, so the phase's own cost can be measured.
    const uint64_t antes = teste::PerguntasDaSessao(modulo.con_externo);

    modulo.RecebeClientes();

    // Three page reads and three mark statements, one per page, plus one more statement.
    EXPECT_EQ(teste::PerguntasDaSessao(modulo.con_externo) - antes, 3u + 3u + 1u);
    std::vector<std::string> importadas;
    for (const auto& linha : LinhasQueComecam("LOG CLIENTE: "))
        importadas.push_back(linha.substr(0, linha.find(' ', 13)));
    EXPECT_EQ(importadas,
              (std::vector<std::string>{"LOG CLIENTE: 1", "LOG CLIENTE: 2", "LOG CLIENTE: 4",
                                        "LOG CLIENTE: 5", "LOG CLIENTE: 6"}));
    EXPECT_EQ(LinhasQueComecam("CLIENTE RETIDO").size(), 1u);
    for (int codigo : {1, 2, 5, 6}) {
        SCOPED_TRACE(codigo);
        EXPECT_EQ(Marca(codigo), (Linha{"S", LocalDe(codigo)}));
    }
    // Account 3 is left as it was: flagged 'S' with no local code.
    EXPECT_EQ(Marca(3), (Linha{"S", std::nullopt}));
    // The refused account stays 'N' without holding back the marks of 5 and 6.
    EXPECT_EQ(Marca(4), (Linha{"N", std::nullopt}));
    EXPECT_EQ(m.local.Valor("select count(*) from cliente"), "4");
    // Four imported accounts are counted; the refused one is not.
    EXPECT_EQ(modulo.resumo.clientes, 4);
    // The online account query is closed once the phase ends.
    EXPECT_FALSE(modulo.qusuarioext.Active());
}

}  // namespace
