// Failure at every step: a busy cycle (orders of several items, sign-ups, delivery fees) is run
// with its n-th statement failing, for every n up to the cycle's last statement, in each way a
// link fails: lost before the statement, lost after the server committed it, lost with a reconnect
// that fails, and lost while the rows of its result arrive. Each round proves its fault fired at
// its statement and was felt by the cycle; after it one clean cycle must leave both databases
// whole: every order stored once, under one number, settled over all of its items; every sign-up
// a customer; every fee, product and photo published.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/dataset/FaultInjection.h"
#include "support/Invariantes.h"
#include "support/Modulo.h"

namespace {

using platform::dataset::ArmFault;
using platform::dataset::FaultMode;
using platform::dataset::FiredSinceArm;
using platform::dataset::StatementsSinceArm;

// Rows for round `k`, all with keys of their own: three online orders (one item listed twice
// for two payments, one by a customer who signs up in the same round), two sign-ups (one
// matching an ERP customer by CPF), a zone with two neighbourhoods, a product and a photo.
void Semeia(teste::ModuloTeste& m, int k) {
    const std::string usuarioNovo = std::to_string(1000 + 2 * k);
    const std::string usuarioCpf = std::to_string(1001 + 2 * k);
    const std::string cpf = "'" + std::to_string(10000000000LL + k) + "'";
    m.local.Executa("insert into cliente (razao, cpf, opcao, id_internet) values ('ERP " +
                    std::to_string(k) + "', '" + std::to_string(10000000000LL + k) +
                    "', 'CLIENTE', 0)");
    m.online.Executa("insert into usuario (codigo, nome, cpf, telefone, data, sincronizado) "
                     "values (" + usuarioNovo + ", 'Novo', '9" + std::to_string(k) +
                     "', '555', '2026-01-02', 'N'), (" + usuarioCpf + ", 'Antigo', " + cpf +
                     ", '556', '2026-01-02', 'N')");

    const int cod = 10000 + 3 * k;
    const int item = 100000 + 10 * k;
    auto itemOnline = [&](int codigo, int pedido, const std::string& extras) {
        m.online.Executa(
            "insert into items_atendimento set codigo = " + std::to_string(codigo) +
            ", cod = " + std::to_string(pedido) +
            ", produto = 100, nomeproduto = 'Pizza', quantidade = 1, valor = 10, "
            "data = '2026-05-10', hora_pedido = '19:30:00', sincronizado = 'N', " + extras);
    };
    itemOnline(item + 0, cod, "total = 30, taxaentrega = 5");
    itemOnline(item + 1, cod, "total = 12.5, taxaentrega = 5");
    itemOnline(item + 2, cod, "total = 7.25, taxaentrega = 5, troco = 100");
    m.online.Executa("insert into pagamento (pedido, id_pagamento) values (" +
                     std::to_string(item + 1) + ", 1), (" + std::to_string(item + 1) + ", 2)");
    itemOnline(item + 3, cod + 1, "total = 20, usuario = " + usuarioNovo);
    itemOnline(item + 4, cod + 2, "total = 15, taxaentrega = 3");
    itemOnline(item + 5, cod + 2, "total = 16, taxaentrega = 4, troco = 50");

    const std::string zona = std::to_string(100 + k);
    m.local.Executa("insert into quadrante (codigo, taxa, sincronizado) values (" + zona + ", " +
                    std::to_string(k % 7 + 1) + ".5, 'N')");
    m.local.Executa("insert into bairro (codigo, nome, quadrante, sincronizado) values (" +
                    std::to_string(1000 + 2 * k) + ", 'Centro', " + zona + ", 'S'), (" +
                    std::to_string(1001 + 2 * k) + ", 'Vila', " + zona + ", 'S')");

    // A product priced in two tables of two brands, so that it makes two online rows, and a
    // photo.
    const std::string produto = std::to_string(k);
    m.local.Executa("insert into produto (codigo, nome, marca, modelo, ativo, mostrarnainternet, "
                    "sincronizado) values (" + produto + ", 'Produto " + produto +
                    "', 7, 5, 'S', 'S', 'N')");
    m.local.Executa("insert into items_tabela (tabela, produto, valor, sincronizado) values (102, " +
                    produto + ", 50.5, 'S'), (107, " + produto + ", 30.5, 'S')");
    m.local.Executa("insert into fotos (codigo, data, produto, url, sincronizado) values (" +
                    produto + ", '2026-05-17', " + produto + ", 'f" + produto + ".jpg', 'N')");
}

// Every product online under both of its brands with its name, every photo online, and
// nothing left flagged.
std::vector<std::string> InvariantesDoCatalogo(teste::ModuloTeste& m) {
    std::vector<std::string> quebras;
    for (const auto& linha : m.local.Consulta(
             "select p.codigo, p.nome, (select count(*) from fotos f where f.codigo = p.codigo) "
             "from produto p")) {
        const std::string codigo = linha[0].value_or("");
        if (m.online.Valor("select count(distinct marca) from produtos where codigo = " + codigo +
                           " and nome = '" + linha[1].value_or("") + "'") != "2")
            quebras.push_back("catalogue: product " + codigo + " not online under both brands");
        if (m.online.Valor("select url from fotos where codigo = " + codigo) !=
            "f" + codigo + ".jpg")
            quebras.push_back("catalogue: photo " + codigo + " not online");
    }
    for (const char* flag : {"produto where sincronizado = 'N'", "items_tabela where sincronizado "
                             "= 'N'", "fotos where sincronizado = 'N'"}) {
        if (m.local.Valor(std::string("select count(*) from ") + flag) != "0")
            quebras.push_back(std::string("catalogue: left flagged in ") + flag);
    }
    return quebras;
}

// Every neighbourhood published with its zone's fee, and nothing left flagged.
std::vector<std::string> InvariantesDeTaxas(teste::ModuloTeste& m) {
    std::vector<std::string> quebras;
    for (const auto& linha : m.local.Consulta(
             "select b.codigo, q.taxa from bairro b join quadrante q on q.codigo = b.quadrante")) {
        const auto online = m.online.Valor("select taxa from taxa_entrega where bairro = " +
                                           linha[0].value_or(""));
        if (online != linha[1])
            quebras.push_back("fee: neighbourhood " + linha[0].value_or("") + " online " +
                              online.value_or("none") + ", zone " + linha[1].value_or("NULL"));
    }
    for (const char* tabela : {"bairro", "quadrante"}) {
        if (m.local.Valor(std::string("select count(*) from ") + tabela +
                          " where sincronizado = 'N'") != "0")
            quebras.push_back(std::string("fee: ") + tabela + " left flagged");
    }
    return quebras;
}

// The activity log's lines that carry an injected failure, counted; "" when the log cannot be read.
std::string LinhasInjetadas(teste::ModuloTeste& m) {
    return m.local.Valor("select count(*) from log_monitor where descricao like '%(injected)%'")
        .value_or("");
}

// The look at a table's columns, whose failure the data layer passes over on purpose: it only
// serves to cut long texts to width, and the next statement connects again.
bool PassaPorCimaPorDesenho(const std::string& texto) {
    return texto.starts_with("SELECT * FROM ") && texto.ends_with(" LIMIT 0");
}

void FalhaEmCadaPasso(FaultMode modo) {
    teste::ModuloTeste m;
    m.local.Executa("insert into parametros (codigo, fantasia) values (1, 'Loja')");
    m.online.Executa("insert into parametros (codigo) values (1)");
    m.local.Executa("insert into marca (codigo, descricao) values (2, 'Dois'), (7, 'Sete')");
    m.local.Executa("insert into modelo (codigo, descricao) values (5, 'Grande')");
    m.local.Executa("insert into tabela_preco (codigo, marca, modelo, ativa) values "
                    "(102, 2, 5, 'S'), (107, 7, 5, 'S')");
    // Every other round starts from a new process, which remembers nothing and may send a few
    // statements more. Statement n is failed once, in a round of either kind; a round whose
    // cycle ends before statement n is run again as the other kind, and when both end before
    // it, every statement of both kinds of cycle has failed once.
    int falhas = 0;
    int64_t ultimaFalha = 0;
    int64_t maiorCicloLimpo = 0;
    for (int n = 1, rodada = 1, limpas = 0; limpas < 2; ++rodada) {
        SCOPED_TRACE("statement " + std::to_string(n) + ", round " + std::to_string(rodada));
        Semeia(m, rodada);
        if (rodada % 2 == 0) {
            m.modulo = std::make_unique<TcadMonitorCozimar>(m.loop, m.pasta.string() + "/");
            m.modulo->tempoPorFase = std::chrono::hours(1);
            ASSERT_TRUE(m.modulo->inicializavariaveis());
        }

        const std::string injetadasAntes = LinhasInjetadas(m);
        ArmFault(n, modo);
        std::string erroDoCiclo;
        ::testing::internal::CaptureStderr();  // where the event log's lines go in a test
        try {
            m.modulo->Sincroniza();
        } catch (const std::exception& erro) {
            // The failure met the closing steps or a log line of an error: the cycle ends.
            erroDoCiclo = erro.what();
        }
        const std::string eventos = ::testing::internal::GetCapturedStderr();
        const auto disparada = FiredSinceArm();
        if (!disparada) {
            // The cycle sent fewer than n statements, and all of them without a fault.
            EXPECT_EQ(erroDoCiclo, "");
            maiorCicloLimpo = std::max(maiorCicloLimpo, StatementsSinceArm());
            ++limpas;
        } else {
            EXPECT_EQ(disparada->statement, n);
            EXPECT_EQ(disparada->mode, modo);
            // Felt where the cycle reports failures: the error that ended it, a line of the
            // activity log, or an entry of the event log; or passed over by design.
            const bool sentida = erroDoCiclo.find("(injected)") != std::string::npos ||
                                 LinhasInjetadas(m) != injetadasAntes ||
                                 eventos.find("(injected)") != std::string::npos ||
                                 PassaPorCimaPorDesenho(disparada->text);
            EXPECT_TRUE(sentida) << "unnoticed fault at: " << disparada->text;
            ++falhas;
            ultimaFalha = n++;
            limpas = 0;
        }
        ArmFault(0, modo);
        m.modulo->Sincroniza();

        std::vector<std::string> quebras = teste::InvariantesDePedidos(m.local, m.online);
        for (auto& q : teste::InvariantesDeClientes(m.local, m.online)) quebras.push_back(q);
        for (auto& q : InvariantesDeTaxas(m)) quebras.push_back(q);
        for (auto& q : InvariantesDoCatalogo(m)) quebras.push_back(q);
        EXPECT_EQ(quebras, std::vector<std::string>{});
        if (!quebras.empty()) break;
    }
    // The failed statements end where the clean cycles end (a cycle's length varies by a
    // statement or two from round to round), and a busy cycle it is.
    EXPECT_LE(ultimaFalha, maiorCicloLimpo + 2);
    EXPECT_GT(falhas, 60);
    ::testing::Test::RecordProperty("failed_statements", falhas);
}

TEST(FalhaEmCadaPassoTest, LostConnectionAtAnyStatementLosesNothingOnceACycleRunsClean) {
    FalhaEmCadaPasso(FaultMode::LostConnection);
}

TEST(FalhaEmCadaPassoTest, LostReplyAfterCommitAtAnyStatementLosesNothingOnceACycleRunsClean) {
    FalhaEmCadaPasso(FaultMode::LostReplyAfterCommit);
}

TEST(FalhaEmCadaPassoTest, FailedReconnectAtAnyStatementLosesNothingOnceACycleRunsClean) {
    FalhaEmCadaPasso(FaultMode::ConnectFails);
}

TEST(FalhaEmCadaPassoTest, LinkLostAmidTheRowsAtAnyStatementLosesNothingOnceACycleRunsClean) {
    FalhaEmCadaPasso(FaultMode::LostReadingRows);
}

}  // namespace
