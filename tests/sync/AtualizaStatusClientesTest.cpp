// The customer state push against real servers: which customers are selected, what reaches the
// online account, the exact log lines, and a refused online update that ends the cycle.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/Modulo.h"

using teste::Linha;

namespace {

// The log lines with each mark's condition on what was read cut off, leaving the statement's key.
std::vector<std::string> SemLido(std::vector<std::string> linhas) {
    for (auto& linha : linhas) {
        auto condicao = linha.find(" and sincronizado = \"N\" and md5(");
        if (condicao != std::string::npos) linha = linha.substr(0, condicao) + "\r\n";
    }
    return linhas;
}

class AtualizaStatusClientesTest : public ::testing::Test {
  protected:
    // A local register row; `ativo` and `idInternet` as SQL values ("NULL" for none).
    void Local(int codigo, const std::string& idInternet, const std::string& ativo,
               const std::string& sincronizado = "'N'", const std::string& opcao = "'CLIENTE'") {
        m.local.Executa(
            "insert into cliente (codigo, opcao, id_internet, ativo, sincronizado) values (" +
            std::to_string(codigo) + ", " + opcao + ", " + idInternet + ", " + ativo + ", " +
            sincronizado + ")");
    }

    // Online accounts, already imported, all active.
    void Contas(std::initializer_list<int> codigos) {
        for (int codigo : codigos) {
            m.online.Executa("insert into usuario (codigo, sincronizado, ativo) values (" +
                             std::to_string(codigo) + ", 'S', 'S')");
        }
    }

    std::optional<std::string> Ativo(int codigo) {
        return m.online.Valor("select ativo from usuario where codigo = " + std::to_string(codigo));
    }

    std::optional<std::string> Sincronizado(int codigo) {
        return m.local.Valor("select sincronizado from cliente where codigo = " +
                             std::to_string(codigo));
    }

    // The activity-log lines after the start line.
    std::vector<std::string> Linhas() {
        auto linhas = SemLido(m.Log());
        linhas.erase(linhas.begin());
        return linhas;
    }

    teste::ModuloTeste m;
    TcadMonitorCozimar& modulo = *m.modulo;
};

TEST_F(AtualizaStatusClientesTest, PushesTheStateOfLinkedChangedCustomersOnly) {
    Contas({57, 58, 59, 60, 61});
    Local(3, "57", "'N'");
    Local(4, "58", "NULL");  // sent as the empty text
    Local(5, "62", "'N'");   // its account is gone: nothing changes online, the flag is cleared
    // Never selected:
    Local(6, "0", "'N'");
    Local(7, "NULL", "'N'");
    Local(8, "59", "'N'", "'N'", "'FORNECEDOR'");
    Local(9, "60", "'N'", "'1'");
    Local(10, "61", "'N'", "'N'", "NULL");

    modulo.AtualizaStatusClientes();

    EXPECT_EQ(Ativo(57), "N");
    EXPECT_EQ(Ativo(58), "");
    for (int codigo : {59, 60, 61}) EXPECT_EQ(Ativo(codigo), "S") << codigo;
    for (int codigo : {3, 4, 5}) EXPECT_EQ(Sincronizado(codigo), "1") << codigo;
    for (int codigo : {6, 7, 8, 10}) EXPECT_EQ(Sincronizado(codigo), "N") << codigo;
    EXPECT_EQ(Sincronizado(9), "1");

    EXPECT_EQ(Linhas(),
              (std::vector<std::string>{
                  "LOG SQL: update usuario    set ativo = 'N' where codigo = 57\r\n",
                  "LOG SQL: update cliente    set sincronizado = 1  where codigo = 3\r\n",
                  "LOG SQL: update usuario    set ativo = '' where codigo = 58\r\n",
                  "LOG SQL: update cliente    set sincronizado = 1  where codigo = 4\r\n",
                  "LOG SQL: update usuario    set ativo = 'N' where codigo = 62\r\n",
                  "LOG SQL: update cliente    set sincronizado = 1  where codigo = 5\r\n"}));

    // Pushed once: a second run finds nothing and logs nothing.
    modulo.AtualizaStatusClientes();
    EXPECT_EQ(Linhas().size(), 6u);
}

TEST_F(AtualizaStatusClientesTest, ImportedCustomerIsPushedOnlyOnceTheErpFlagsIt) {
    m.online.Executa(
        "insert into usuario (codigo, sincronizado, nome, cpf, ativo) values "
        "(70, 'N', 'Ana', '12345678901', 'S')");

    modulo.Sincroniza();  // imported with the flag "1": not pushed
    const auto codigo = m.local.Valor("select codigo from cliente where id_internet = 70");
    ASSERT_TRUE(codigo.has_value());
    EXPECT_EQ(m.local.Valor("select sincronizado from cliente"), "1");

    m.local.Executa("update cliente set ativo = 'N', sincronizado = 'N'");
    modulo.Sincroniza();

    EXPECT_EQ(Ativo(70), "N");
    EXPECT_EQ(m.local.Valor("select sincronizado from cliente"), "1");
    auto linhas = Linhas();
    EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(),
                            [](const std::string& l) { return l.rfind("LOG SQL: ", 0) == 0; }),
              2);
    EXPECT_NE(std::find(linhas.begin(), linhas.end(),
                        "LOG SQL: update cliente    set sincronizado = 1  where codigo = " +
                            *codigo + "\r\n"),
              linhas.end());
}

// A page's states travel in one statement: a failure that is not a customer's own ends the
// cycle with the whole page pending, to be sent again.
TEST_F(AtualizaStatusClientesTest, PassingFailureEndsTheCycleLeavingThePagePending) {
    Contas({57, 58, 59});
    m.online.Executa(
        "create trigger recusa_ativo before update on usuario for each row "
        "if new.codigo = 58 then signal sqlstate 'HY000' set mysql_errno = 1205, message_text = "
        "'conta bloqueada'; "
        "end if");
    Local(1, "57", "'N'");
    Local(2, "58", "'N'");
    Local(3, "59", "'N'");

    modulo.Sincroniza();

    EXPECT_EQ(Linhas(),
              (std::vector<std::string>{"ATUALIZANDO STATUS CLIENTE. Erro: conta bloqueada"}));
    for (int codigo : {57, 58, 59}) EXPECT_EQ(Ativo(codigo), "S") << codigo;
    for (int codigo : {1, 2, 3}) EXPECT_EQ(Sincronizado(codigo), "N") << codigo;

    m.online.Executa("drop trigger recusa_ativo");
    modulo.Sincroniza();
    for (int codigo : {57, 58, 59}) EXPECT_EQ(Ativo(codigo), "N") << codigo;
    for (int codigo : {1, 2, 3}) EXPECT_EQ(Sincronizado(codigo), "1") << codigo;
}

TEST_F(AtualizaStatusClientesTest, StateTheOnlineTableRefusesIsSetAsideAndTheRestGoesOn) {
    Contas({57, 58, 59});
    m.online.Executa(
        "create trigger recusa_ativo before update on usuario for each row "
        "if new.codigo = 58 then signal sqlstate '23000' set message_text = 'conta bloqueada'; "
        "end if");
    Local(1, "57", "'N'");
    Local(2, "58", "'N'");
    Local(3, "59", "'N'");

    for (int ciclo = 1; ciclo <= 2; ++ciclo) {
        modulo.Sincroniza();
        EXPECT_EQ(modulo.resumo.retidos, 1);
    }

    // Held in both cycles, said once.
    auto linhas = Linhas();
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "STATUS CLIENTE RETIDO 2: conta bloqueada"),
              1);
    EXPECT_EQ(Ativo(57), "N");
    EXPECT_EQ(Ativo(58), "S");
    EXPECT_EQ(Ativo(59), "N");
    EXPECT_EQ(Sincronizado(1), "1");
    EXPECT_EQ(Sincronizado(2), "N");
    EXPECT_EQ(Sincronizado(3), "1");

    m.online.Executa("drop trigger recusa_ativo");
    modulo.Sincroniza();
    EXPECT_EQ(Ativo(58), "N");
    EXPECT_EQ(Sincronizado(2), "1");
}

// Pages of two customers, keyed by the local customer: one not pending in between, and two
// customers of one account in different pages, whose later one stands. Each page's states go
// online in one statement, and each customer still has its two lines, once, in order.
TEST_F(AtualizaStatusClientesTest, CustomersAreReadInPagesAndEachPageGoesOnlineInOneStatement) {
    Contas({57, 58, 59});
    Local(1, "57", "'N'");
    Local(2, "58", "'N'");
    Local(3, "59", "'N'", "'1'");
    Local(4, "59", "'N'");
    Local(5, "57", "'X'");
    modulo.linhasPorPagina = 2;
    // Called outside a cycle, the phase has no start time to measure its budget from.
    modulo.tempoPorFase = std::chrono::steady_clock::duration::max();
    const uint64_t antes = teste::PerguntasDaSessao(modulo.con_externo);

    modulo.AtualizaStatusClientes();

    EXPECT_EQ(teste::PerguntasDaSessao(modulo.con_externo) - antes, 2u + 1u);
    EXPECT_EQ(Ativo(57), "X");
    EXPECT_EQ(Ativo(58), "N");
    EXPECT_EQ(Ativo(59), "N");
    for (int codigo : {1, 2, 3, 4, 5}) EXPECT_EQ(Sincronizado(codigo), "1") << codigo;
    EXPECT_EQ(Linhas(),
              (std::vector<std::string>{
                  "LOG SQL: update usuario    set ativo = 'N' where codigo = 57\r\n",
                  "LOG SQL: update cliente    set sincronizado = 1  where codigo = 1\r\n",
                  "LOG SQL: update usuario    set ativo = 'N' where codigo = 58\r\n",
                  "LOG SQL: update cliente    set sincronizado = 1  where codigo = 2\r\n",
                  "LOG SQL: update usuario    set ativo = 'N' where codigo = 59\r\n",
                  "LOG SQL: update cliente    set sincronizado = 1  where codigo = 4\r\n",
                  "LOG SQL: update usuario    set ativo = 'X' where codigo = 57\r\n",
                  "LOG SQL: update cliente    set sincronizado = 1  where codigo = 5\r\n"}));
}

}  // namespace
