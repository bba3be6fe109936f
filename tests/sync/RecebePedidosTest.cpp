// The order import against real databases: numbering and settling per online order, the log
// lines, the column mapping, the counter rule, the customer link and its address refresh, items
// read twice or stored before, awkward texts, a failing duplicate check, a missing online column
// and an online server that stops in the middle of an import.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dataset/Connection.h"
#include "platform/dataset/Query.h"
#include "support/Modulo.h"

namespace {

using Colunas = std::map<std::string, std::string>;

// The line that marks online item `codigo` as copied.
std::string Marca(int codigo) {
    return "LOG SQL: update items_atendimento set sincronizado = \"S\"  where codigo = " +
           std::to_string(codigo) + "\r\n";
}

// Adds online item `codigo` of order `cod`; `colunas` (column -> SQL literal) replace or add to
// a plain pending item.
void ItemOnline(teste::BancoTeste& online, int codigo, int cod, Colunas colunas = {}) {
    colunas["codigo"] = std::to_string(codigo);
    colunas.try_emplace("cod", std::to_string(cod));  // "NULL" for an item without one
    colunas.try_emplace("produto", "100");
    colunas.try_emplace("nomeproduto", "'Pizza'");
    colunas.try_emplace("quantidade", "1");
    colunas.try_emplace("valor", "10");
    colunas.try_emplace("total", "10");
    colunas.try_emplace("data", "'2024-05-10'");
    colunas.try_emplace("hora_pedido", "'19:30:00'");
    colunas.try_emplace("sincronizado", "'N'");
    std::string nomes, valores;
    for (const auto& [coluna, valor] : colunas) {
        nomes += (nomes.empty() ? "" : ", ") + coluna;
        valores += (valores.empty() ? "" : ", ") + valor;
    }
    online.Executa("insert into items_atendimento (" + nomes + ") values (" + valores + ")");
}

std::vector<std::string> Linhas(teste::BancoTeste& banco, const std::string& sql) {
    return banco.Linhas(sql);
}

std::string Valor(teste::BancoTeste& banco, const std::string& sql) {
    return banco.Valor(sql).value_or("NULL");
}

class RecebePedidosTest : public ::testing::Test {
  protected:
    // Runs the phase the way the cycle does after the store parameters push has kept the store's
    // service type.
    void Recebe() {
        m.modulo->tipoatendimento = 3;
        m.modulo->RecebePedidos();
    }

    std::vector<std::string> Locais(const std::string& colunas) {
        return Linhas(m.local, "select id_integracao, " + colunas +
                                   " from items_atendimento order by id_integracao, codigo");
    }

    std::string PendentesOnline() {
        return Valor(m.online, "select count(*) from items_atendimento where sincronizado = 'N'");
    }

    // The order numbers handed out, oldest first.
    std::vector<std::string> Numeros() {
        return Linhas(m.local, "select numero from numero_nota where tipo = 'PEDIDO' order by 1");
    }

    teste::ModuloTeste m{{{"EMPRESA", "1"}, {"SETOR", "7"}, {"USUARIO_IMPORTACAO", "5"}}};
};

TEST_F(RecebePedidosTest, NumbersEachOrderSettlesItAndLogsEveryItemInOrder) {
    // An ERP document of another kind holds the next number: ours come from the database.
    m.local.Executa("insert into numero_nota (tipo, numero) values ('PEDIDO', 40), ('NFE', 41)");
    // The fee and the change-for amount of an order are those of its last item.
    ItemOnline(m.online, 11, 500, {{"total", "30"}, {"taxaentrega", "9"}});
    ItemOnline(m.online, 12, 500, {{"total", "12.5"}, {"taxaentrega", "5"}, {"troco", "50"}});
    ItemOnline(m.online, 13, 501, {{"total", "20"}, {"taxaentrega", "0"}});

    Recebe();

    EXPECT_EQ(Numeros(), (std::vector<std::string>{"40", "42", "43"}));
    EXPECT_EQ(Locais("cod, receber, troco"),
              (std::vector<std::string>{"11|42|50|2.5", "12|42|50|2.5", "13|43|20|0"}));
    EXPECT_EQ(PendentesOnline(), "0");
    // The items of a page are marked together once stored, each mark logged as it reads alone.
    EXPECT_EQ(m.Log(), (std::vector<std::string>{"TIMER CNFIGURADO PARA 0", "RECEBENDO PEDIDO 11",
                                                 "RECEBENDO PEDIDO 12", "RECEBENDO PEDIDO 13",
                                                 Marca(11), Marca(12), Marca(13)}));
}

TEST_F(RecebePedidosTest, CopiesEveryColumnOfTheOnlineItem) {
    m.local.Executa("insert into cliente (codigo, id_internet, razao) values (8, 77, 'MARIA')");
    m.online.Executa("insert into usuario (codigo, nome) values (77, 'Maria Souza')");
    // The item's own company, sector, status and service type stay online.
    ItemOnline(m.online, 11, 500,
               {{"mesa", "4"},
                {"produto", "100"},
                {"nomeproduto", "'Calabresa'"},
                {"usuario", "77"},
                {"empresa", "99"},
                {"valor", "35.5"},
                {"data", "'2024-05-10'"},
                {"hora_pedido", "'07:05:09'"},
                {"status", "'X'"},
                {"tipo", "'P'"},
                {"pessoas", "6"},
                {"setor", "99"},
                {"impresso", "1"},
                {"quantidade", "2"},
                {"total", "71"},
                {"obs", "'sem cebola'"},
                {"sabor1", "21"},
                {"sabor2", "22"},
                {"sabor3", "23"},
                {"sabor4", "24"},
                {"borda1", "31"},
                {"borda2", "32"},
                {"adicional", "3.25"},
                {"forma_pagto", "2"},
                {"vembuscar", "'S'"},
                {"troco", "0"},
                {"taxaentrega", "6"},
                {"tipoatendimento", "9"},
                {"obs_pedido", "'tocar'"},
                {"envianota", "'N'"},
                {"pedidopago", "'S'"}});
    // An empty date and time are day zero and midnight.
    ItemOnline(m.online, 12, 500,
               {{"data", "NULL"}, {"hora_pedido", "NULL"}, {"total", "0"}, {"taxaentrega", "6"}});

    Recebe();

    const std::string n = Valor(m.local, "select max(numero) from numero_nota");
    EXPECT_EQ(Locais("data, produto, pedido, cliente, usuario, quantidade, valor, hora_pedido, "
                     "hora_entregue is not null, entregue, producao, total, produzido, status, "
                     "pessoas, obs, obs_pedido, setor, empresa, impresso, mesa, nomeproduto, tipo, "
                     "sabor1, sabor2, sabor3, sabor4, borda1, borda2, comanda, cod, retirar, "
                     "desconto, receber, troco, forma_pagto, taxaentrega, entregador, envianota, "
                     "vembuscar, adicional, pedidopago, tela, tipoatendimento, pedido_impresso, "
                     "status_integracao, data_entregar, hora_entregar")
                  .at(0),
              "11|2024-05-10|100|0|8|5|2|35.5|07:05:09|1|2|2|71|0|A|1|sem cebola|tocar|7|1|0|4|"
              "Calabresa|P|21|22|23|24|31|32|0|" +
                  n + "|Maria Souza|0|77|0|2|6|0|N|S|3.25|S|APP|3|N|N|2024-05-10|07:05:09");
    EXPECT_EQ(Locais("data, hora_pedido, data_entregar, hora_entregar, cliente, retirar").at(1),
              "12|1899-12-30|00:00:00|1899-12-30|00:00:00|0|");
}

TEST_F(RecebePedidosTest, ItemsOfTheStoresNonPrintingCounterAreDeliveredAtOnce) {
    m.local.Executa("insert into parametros (codigo, empresa) values (1, 1), (2, 2)");
    m.local.Executa(
        "insert into parametros_producao (empresa, balcao_naoimprime) values (1, 9), (2, 4)");
    m.local.Executa("insert into prodatendbalcao (produto, balcao) values (100, 3), (200, 4)");
    ItemOnline(m.online, 11, 500, {{"produto", "100"}, {"quantidade", "2"}});
    ItemOnline(m.online, 12, 500, {{"produto", "200"}, {"quantidade", "2"}});  // company 2's
    ItemOnline(m.online, 13, 500, {{"produto", "300"}, {"quantidade", "2"}});  // no counter
    // The store moves its non-printing counter once the import has begun: the items follow.
    m.loop.Post([&] {
        m.local.Executa("update parametros_producao set balcao_naoimprime = 3 where empresa = 1");
    });

    Recebe();

    EXPECT_EQ(Locais("entregue, producao, pedido_impresso, hora_entregue is null, "
                     "least(abs(time_to_sec(timediff(curtime(), hora_entregue))), "
                     "86400 - abs(time_to_sec(timediff(curtime(), hora_entregue)))) < 120"),
              (std::vector<std::string>{"11|2|2|N|0|1", "12|0|0|N|1|NULL", "13|0|0|N|1|NULL"}));
}

TEST_F(RecebePedidosTest, LinksTheCustomerAndRefreshesItsAddressFolded) {
    m.local.Executa(
        "insert into cliente (codigo, id_internet, razao, endereco, numero, complemento, cep, "
        "bairro, cidade) values (8, 77, 'MARIA', 'RUA VELHA', '1', NULL, '00000-000', 1, 1),"
        "(9, 78, 'JOSE', 'RUA DO JOSE', '2', 'CASA', '11111-111', 2, 2)");
    m.online.Executa("insert into usuario (codigo, nome) values (77, 'Maria')");
    m.online.Executa(
        "insert into enderecos (codigo, rua, numero, cep, complemento, cidade, bairro) values "
        "(3, 'Rua São João', '12A', '01000-000', 'Próximo à praça', 9, 5)");
    ItemOnline(m.online, 11, 500, {{"usuario", "77"}, {"endereco", "3"}});
    ItemOnline(m.online, 12, 500, {{"usuario", "77"}, {"endereco", "3"}});

    Recebe();

    EXPECT_EQ(Locais("cliente, retirar"), (std::vector<std::string>{"11|8|Maria", "12|8|Maria"}));
    EXPECT_EQ(Linhas(m.local,
                     "select codigo, razao, endereco, numero, complemento, cep, bairro, cidade "
                     "from cliente order by codigo"),
              (std::vector<std::string>{"8|MARIA|RUA SAO JOAO|12A|PROXIMO A PRACA|01000-000|5|9",
                                        "9|JOSE|RUA DO JOSE|2|CASA|11111-111|2|2"}));
}

TEST_F(RecebePedidosTest, WithoutAccountOrDeliveryAddressNoCustomerAddressChanges) {
    const std::vector<std::string> clientes = {"8|77|RUA VELHA|1|CASA|00000-000|1|1",
                                               "9|0|RUA ZERO|2|NULL|22222-222|2|2"};
    m.local.Executa(
        "insert into cliente (codigo, id_internet, endereco, numero, complemento, cep, bairro, "
        "cidade) values (8, 77, 'RUA VELHA', '1', 'CASA', '00000-000', 1, 1),"
        "(9, 0, 'RUA ZERO', '2', NULL, '22222-222', 2, 2)");
    m.online.Executa(
        "insert into enderecos (codigo, rua, numero, cep, complemento, cidade, bairro) values "
        "(3, 'Rua Nova', '5', '33333-333', NULL, 7, 7)");
    ItemOnline(m.online, 11, 500, {{"usuario", "77"}, {"endereco", "NULL"}});  // picked up
    ItemOnline(m.online, 12, 500, {{"usuario", "0"}, {"endereco", "3"}});
    ItemOnline(m.online, 13, 500, {{"usuario", "NULL"}, {"endereco", "3"}});

    Recebe();

    EXPECT_EQ(Locais("cliente"), (std::vector<std::string>{"11|8", "12|0", "13|0"}));
    EXPECT_EQ(Linhas(m.local,
                     "select codigo, id_internet, endereco, numero, complemento, cep, bairro, "
                     "cidade from cliente order by codigo"),
              clientes);
}

TEST_F(RecebePedidosTest, ItemWithTwoPaymentRowsIsStoredAndCountedOnce) {
    ItemOnline(m.online, 11, 500, {{"total", "30"}});
    ItemOnline(m.online, 12, 500, {{"total", "10"}});
    m.online.Executa("insert into pagamento (pedido, id_pagamento) values (11, 'a'), (11, 'b')");

    Recebe();

    const std::string n = Valor(m.local, "select max(numero) from numero_nota");
    EXPECT_EQ(Locais("cod, receber"),
              (std::vector<std::string>{"11|" + n + "|40", "12|" + n + "|40"}));
    EXPECT_EQ(PendentesOnline(), "0");
    // The second reading of item 11 finds it stored and marked already.
    EXPECT_EQ(m.Log(), (std::vector<std::string>{"TIMER CNFIGURADO PARA 0", "RECEBENDO PEDIDO 11",
                                                 "RECEBENDO PEDIDO 12", Marca(11), Marca(12)}));
}

TEST_F(RecebePedidosTest, OrderPartlyStoredByAnEarlierImportIsCompletedUnderItsNumber) {
    // Item 11 was stored as order 900 and the import ended before it was marked and before
    // item 12 of the same online order was stored.
    m.local.Executa(
        "insert into items_atendimento (id_integracao, cod, total, tela) values (11, 900, 30, "
        "'APP')");
    ItemOnline(m.online, 11, 500, {{"total", "30"}});
    ItemOnline(m.online, 12, 500, {{"total", "12.5"}, {"taxaentrega", "5"}});

    Recebe();

    // One order, settled over both items; no number taken.
    EXPECT_EQ(Locais("cod, receber, troco"),
              (std::vector<std::string>{"11|900|47.5|0", "12|900|47.5|0"}));
    EXPECT_TRUE(Numeros().empty());
    EXPECT_EQ(PendentesOnline(), "0");
    EXPECT_EQ(m.Log(), (std::vector<std::string>{"TIMER CNFIGURADO PARA 0", "RECEBENDO PEDIDO 12",
                                                 Marca(11), Marca(12)}));

    // Finished, it costs nothing in later cycles.
    Recebe();
    EXPECT_TRUE(Numeros().empty());
    EXPECT_EQ(m.Log().size(), 4u);
}

TEST_F(RecebePedidosTest, OrderStoredWholeButNeverSettledIsSettledByTheNextImport) {
    // The last item of order 500 was stored and marked, then the process died before the
    // settlement; order 501 is new.
    m.local.Executa(
        "insert into items_atendimento (id_integracao, cod, total, tela) values (11, 900, 30, "
        "'APP')");
    ItemOnline(m.online, 11, 500, {{"total", "30"}, {"sincronizado", "'S'"}, {"troco", "50"}});
    ItemOnline(m.online, 12, 501, {{"total", "12.5"}});

    Recebe();

    EXPECT_EQ(Locais("cod, receber, troco"),
              (std::vector<std::string>{"11|900|50|20",
                                        "12|" + Numeros().back() + "|12.5|0"}));
}

TEST_F(RecebePedidosTest, LateItemOfAnOrderImportedByThisProcessJoinsItsNumber) {
    // A site that writes an order's items one by one was caught half-way through order 500.
    ItemOnline(m.online, 11, 500, {{"total", "30"}});
    Recebe();
    Recebe();  // nothing pending: the normal road, no search
    ItemOnline(m.online, 12, 500, {{"total", "12.5"}, {"troco", "50"}});
    ItemOnline(m.online, 13, 501, {{"total", "20"}});
    Recebe();

    const auto numeros = Numeros();
    ASSERT_EQ(numeros.size(), 2u);
    EXPECT_EQ(Locais("cod, receber, troco"),
              (std::vector<std::string>{"11|" + numeros[0] + "|50|7.5",
                                        "12|" + numeros[0] + "|50|7.5",
                                        "13|" + numeros[1] + "|20|0"}));
}

TEST_F(RecebePedidosTest, ItemsAlreadyStoredAtTheHeadOfTheSelectionOpenNoOrderOfTheirOwn) {
    m.local.Executa(
        "insert into items_atendimento (id_integracao, cod, total) values (11, 900, 30)");
    ItemOnline(m.online, 11, 500, {{"total", "30"}});
    ItemOnline(m.online, 12, 501, {{"total", "12.5"}});

    Recebe();

    // The number taken before the loop goes unused; order 501 gets the next one.
    const auto numeros = Numeros();
    ASSERT_EQ(numeros.size(), 2u);
    EXPECT_EQ(Locais("cod, receber"),
              (std::vector<std::string>{"11|900|30", "12|" + numeros[1] + "|12.5"}));
}

TEST_F(RecebePedidosTest, EmptySelectionTakesNoNumberAndWritesNothing) {
    ItemOnline(m.online, 11, 500, {{"sincronizado", "'S'"}});

    Recebe();

    EXPECT_TRUE(Numeros().empty());
    EXPECT_EQ(Valor(m.local, "select count(*) from items_atendimento"), "0");
    EXPECT_EQ(m.Log(), (std::vector<std::string>{"TIMER CNFIGURADO PARA 0"}));
}

TEST_F(RecebePedidosTest, AwkwardTextsAreStoredAndTheImportGoesOn) {
    // The local server refuses over-long texts: the import has to cut them itself.
    ASSERT_NE(Valor(m.local, "select @@global.sql_mode").find("STRICT_TRANS_TABLES"),
              std::string::npos);
    ItemOnline(m.online, 11, 500,
               {{"obs", "'it''s \"ok\" C:\\\\temp\\\\'"},
                {"nomeproduto", "'Café Ω'"},
                {"obs_pedido", "repeat('p', 600)"}});
    ItemOnline(m.online, 12, 500, {{"obs", "repeat('o', 300)"}, {"tipo", "'\\\\'"}});

    Recebe();

    EXPECT_EQ(Locais("obs, nomeproduto, char_length(obs_pedido)").at(0),
              "11|it's \"ok\" C:\\temp\\|Café ?|500");
    EXPECT_EQ(Locais("char_length(obs), tipo").at(1), "12|250|\\");
    EXPECT_EQ(PendentesOnline(), "0");
}

// Holds the local item table locked until the duplicate check of online item `codigo` waits for
// it, then interrupts that one statement, so that the check fails while everything else works.
class CheckInterrompido {
  public:
    CheckInterrompido(teste::BancoTeste& local, int codigo) : local_(local) {
        local_.Executa("lock tables items_atendimento write");
        ajudante_ = std::thread([this, codigo] { Interrompe(codigo); });
    }
    ~CheckInterrompido() { ajudante_.join(); }

  private:
    void Interrompe(int codigo) {
        platform::dataset::Connection conexao;
        conexao.SetSettings(local_.Ajustes());
        platform::dataset::Query q(conexao);
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!interrompido_ && std::chrono::steady_clock::now() < limite) {
            q.SetText("select id from information_schema.processlist where db = '" + local_.Nome() +
                      "' and info = 'select codigo from items_atendimento where id_integracao = " +
                      std::to_string(codigo) + "'");
            q.Open();
            if (!q.IsEmpty()) {
                q.SetText("kill query " + q.FieldByIndex(0).AsString());
                q.ExecSQL();
                interrompido_ = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        local_.Executa("unlock tables");
    }

    teste::BancoTeste& local_;
    bool interrompido_ = false;
    std::thread ajudante_;
};

TEST_F(RecebePedidosTest, FailedDuplicateCheckHoldsTheWholeOrderBackUntilTheNextCycle) {
    Recebe();  // the search that follows a start has run: the check is the first statement
    m.local.Executa(
        "insert into items_atendimento (id_integracao, cod, total) values (11, 900, 30)");
    ItemOnline(m.online, 11, 500);
    ItemOnline(m.online, 12, 500);
    ItemOnline(m.online, 13, 501);
    {
        CheckInterrompido check(m.local, 11);
        Recebe();
    }

    // Storing 12 now could split order 500: it waits, while order 501 goes on.
    EXPECT_EQ(Locais("cod").size(), 2u);
    EXPECT_EQ(Linhas(m.online, "select codigo, sincronizado from items_atendimento order by 1"),
              (std::vector<std::string>{"11|N", "12|N", "13|S"}));
    const auto log = m.Log();
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()),
              (std::vector<std::string>{"PEDIDO RETIDO 500 ITEM 11: Erro na consulta SQL",
                                        "RECEBENDO PEDIDO 13", Marca(13)}));

    Recebe();
    EXPECT_EQ(Locais("cod, receber").at(0), "11|900|20");
    EXPECT_EQ(Locais("cod, receber").at(1), "12|900|20");
    EXPECT_EQ(PendentesOnline(), "0");
}

TEST_F(RecebePedidosTest, ItemWithoutOrderCodeIsAnOrderOfItsOwnAndIsSettled) {
    // Item 20 was stored by an earlier import that died before settling it.
    m.local.Executa(
        "insert into items_atendimento (id_integracao, cod, total, tela) values (20, 900, 8, "
        "'APP')");
    ItemOnline(m.online, 20, 0, {{"cod", "NULL"}, {"total", "8"}, {"sincronizado", "'S'"}});
    ItemOnline(m.online, 11, 0, {{"cod", "NULL"}, {"total", "10"}, {"taxaentrega", "5"}});
    ItemOnline(m.online, 12, 0, {{"cod", "NULL"}, {"total", "20"}, {"troco", "50"}});
    ItemOnline(m.online, 13, 500, {{"total", "7"}});
    ItemOnline(m.online, 14, 500, {{"total", "3"}, {"troco", "NULL"}, {"taxaentrega", "NULL"}});

    Recebe();
    Recebe();

    const auto numeros = Numeros();
    ASSERT_EQ(numeros.size(), 3u);
    EXPECT_EQ(Locais("cod, receber, troco"),
              (std::vector<std::string>{"11|" + numeros[0] + "|15|0",
                                        "12|" + numeros[1] + "|50|30",
                                        "13|" + numeros[2] + "|10|0",
                                        "14|" + numeros[2] + "|10|0", "20|900|8|0"}));
    EXPECT_EQ(PendentesOnline(), "0");
}

TEST_F(RecebePedidosTest, OrderARuleOfTheErpRefusesIsHeldWhileTheRestGoesOnUntilItPasses) {
    m.local.Executa(
        "create trigger caixa before insert on items_atendimento for each row if "
        "new.id_integracao = 12 then signal sqlstate '45000' set message_text = 'caixa "
        "fechado'; end if");
    ItemOnline(m.online, 11, 500);
    ItemOnline(m.online, 12, 500);
    ItemOnline(m.online, 13, 501);

    m.modulo->Sincroniza();
    m.modulo->Sincroniza();

    EXPECT_EQ(Linhas(m.online, "select codigo, sincronizado from items_atendimento order by 1"),
              (std::vector<std::string>{"11|S", "12|N", "13|S"}));
    const auto log = m.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "PEDIDO RETIDO 500 ITEM 12: caixa fechado"), 1);
    EXPECT_EQ(m.modulo->resumo.retidos, 1);

    m.local.Executa("drop trigger caixa");
    m.modulo->Sincroniza();
    const auto locais = Locais("cod, receber");
    ASSERT_EQ(locais.size(), 3u);
    EXPECT_EQ(locais[0].substr(2), locais[1].substr(2));
    EXPECT_EQ(locais[1].substr(locais[1].rfind('|')), "|20");
    EXPECT_EQ(PendentesOnline(), "0");
}

TEST_F(RecebePedidosTest, LockWaitEndsThePhaseHoldingNothingAndTheNextCyclePasses) {
    // An ERP clerk holds the customer's row the order's address refresh writes.
    m.local.Executa("insert into cliente (codigo, id_internet, opcao) values (1, 77, 'CLIENTE')");
    m.online.Executa("insert into enderecos (codigo, rua) values (1, 'Rua A')");
    ItemOnline(m.online, 11, 500, {{"usuario", "77"}, {"endereco", "1"}});
    ItemOnline(m.online, 12, 501);
    platform::dataset::Query sessao(m.modulo->con);
    sessao.SetText("set session innodb_lock_wait_timeout = 1");
    sessao.ExecSQL();
    platform::dataset::Connection balconista;
    balconista.SetSettings(m.local.Ajustes());
    platform::dataset::Query trava(balconista);
    trava.SetText("start transaction");
    trava.ExecSQL();
    trava.SetText("select codigo from cliente where codigo = 1 for update");
    trava.Open();
    trava.Close();

    EXPECT_THROW(Recebe(), std::exception);
    EXPECT_EQ(m.modulo->resumo.retidos, 0);
    for (const auto& linha : m.Log()) EXPECT_FALSE(linha.starts_with("PEDIDO RETIDO")) << linha;
    EXPECT_EQ(PendentesOnline(), "2");

    trava.SetText("rollback");
    trava.ExecSQL();
    Recebe();
    EXPECT_EQ(PendentesOnline(), "0");
    EXPECT_EQ(Locais("cod").size(), 2u);
}

TEST_F(RecebePedidosTest, BrokenTableFailsThePhaseEveryCycleAndLosesNothing) {
    struct Caso {
        const char* nome;
        bool local;  // which database the table belongs to
        const char* quebra;
        const char* erro;
        const char* conserta;
    };
    const Caso casos[] = {
        {"online item table lacking a listed column", false,
         "alter table items_atendimento drop column id_integracao",
         "RECEBENDO TABELA PEDIDO. Erro: Field 'id_integracao' not found",
         "alter table items_atendimento add column id_integracao int"},
        {"numbering table without auto-increment", true,
         "alter table numero_nota modify numero int not null",
         "RECEBENDO TABELA PEDIDO. Erro: Field 'numero' must have a value",
         "alter table numero_nota modify numero int not null auto_increment"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        teste::ModuloTeste m;
        teste::BancoTeste& banco = caso.local ? m.local : m.online;
        ItemOnline(m.online, 11, 500);
        banco.Executa(caso.quebra);

        m.modulo->Sincroniza();
        m.modulo->Sincroniza();

        std::vector<std::string> falhas;
        for (const auto& linha : m.Log())
            if (linha.starts_with("RECEBENDO")) falhas.push_back(linha);
        EXPECT_EQ(falhas, std::vector<std::string>(2, caso.erro));
        EXPECT_EQ(Valor(m.local, "select count(*) from items_atendimento"), "0");
        EXPECT_EQ(Valor(m.local, "select count(*) from numero_nota"), "0");
        EXPECT_EQ(
            Valor(m.online, "select count(*) from items_atendimento where sincronizado = 'N'"),
            "1");

        banco.Executa(caso.conserta);
        m.modulo->Sincroniza();
        EXPECT_EQ(Linhas(m.local, "select id_integracao, status_integracao from items_atendimento"),
                  (std::vector<std::string>{"11|N"}));
        EXPECT_EQ(
            Valor(m.online, "select count(*) from items_atendimento where sincronizado = 'N'"),
            "0");
    }
}

// Runs `acao` once on the loop's thread, at the first pump at which `condicao` holds. The pump
// runs every pending task, those posted meanwhile included, so a check that posted itself again
// would spin inside one pump; a helper thread puts it back in the queue after each run instead.
class NaBomba {
  public:
    NaBomba(platform::loop::MessageLoop& loop, std::function<bool()> condicao,
            std::function<void()> acao)
        : estado_(std::make_shared<Estado>()) {
        estado_->condicao = std::move(condicao);
        estado_->acao = std::move(acao);
        ajudante_ = std::thread([&loop, estado = estado_] {
            std::unique_lock trava(estado->mutex);
            for (;;) {
                estado->mudou.wait(trava, [&] { return !estado->pendente || estado->fim; });
                if (estado->fim || estado->feito) return;
                estado->pendente = true;
                loop.Post([estado] { Verifica(*estado); });
            }
        });
    }
    ~NaBomba() {
        {
            std::lock_guard trava(estado_->mutex);
            estado_->fim = true;
        }
        estado_->mudou.notify_all();
        ajudante_.join();
    }
    bool Feito() const { return estado_->feito; }

  private:
    struct Estado {
        std::function<bool()> condicao;
        std::function<void()> acao;
        std::mutex mutex;
        std::condition_variable mudou;
        bool pendente = false, feito = false, fim = false;
    };

    static void Verifica(Estado& estado) {
        if (!estado.feito && estado.condicao()) {
            estado.acao();
            estado.feito = true;
        }
        {
            std::lock_guard trava(estado.mutex);
            estado.pendente = false;
        }
        estado.mudou.notify_all();
    }

    std::shared_ptr<Estado> estado_;
    std::thread ajudante_;
};

// A value read from a database through a connection of its own (the test's connection to a
// server that was restarted is gone).
std::string ValorNovo(const platform::dataset::ConnectionSettings& ajustes,
                      const std::string& sql) {
    platform::dataset::Connection conexao;
    conexao.SetSettings(ajustes);
    platform::dataset::Query q(conexao);
    q.SetText(sql);
    q.Open();
    return q.FieldByIndex(0).AsString();
}

TEST(RecebePedidosFalhaTest, OnlineServerStoppedMidImportLeavesEveryItemStoredOnceAndMarked) {
    teste::ServidorPrivado servidor("d2-online-falha", 33111);
    teste::ModuloTeste m(teste::ServidorLocal(), servidor.servidor());
    // Twenty orders of three items: the import outlasts the check that stops the server, which
    // a helper thread posts to the loop, also on a machine busy with other work.
    constexpr int kUltimo = 70;
    for (int codigo = 11; codigo <= kUltimo; ++codigo)
        ItemOnline(m.online, codigo, 500 + (codigo - 11) / 3);
    const auto itensLocais = [&] {
        return std::stoi(Valor(m.local, "select count(*) from items_atendimento"));
    };

    {
        // Three items stored: the server goes down as a later one begins, so the page's marks
        // fail.
        NaBomba parada(
            m.loop, [&] { return itensLocais() >= 3; }, [&] { servidor.Para(); });
        m.modulo->Sincroniza();
        ASSERT_TRUE(parada.Feito());
    }
    // The item begun when the server went down was stored; its online mark failed.
    EXPECT_GE(itensLocais(), 4);
    const auto log = m.Log();
    EXPECT_TRUE(log.back().starts_with("RECEBENDO TABELA PEDIDO. Erro: ")) << log.back();

    servidor.Inicia();
    m.modulo->Sincroniza();
    m.modulo->Sincroniza();

    std::vector<std::string> umaVezCada;
    for (int codigo = 11; codigo <= kUltimo; ++codigo)
        umaVezCada.push_back(std::to_string(codigo) + "|1");
    EXPECT_EQ(Linhas(m.local,
                     "select id_integracao, count(*) from items_atendimento "
                     "group by id_integracao order by 1"),
              umaVezCada);
    EXPECT_EQ(ValorNovo(m.online.Ajustes(),
                        "select count(*) from items_atendimento where "
                        "sincronizado = 'S'"),
              std::to_string(kUltimo - 10));
}

}  // namespace
