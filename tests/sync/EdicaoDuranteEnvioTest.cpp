// An edit made while its row is being sent is never lost: each push is held between its read and
// its mark (a trigger on the row's write waits for a lock the test holds), the row is edited
// meanwhile, and the next run must send the new value and leave nothing pending.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/Modulo.h"

namespace {

using Fase = void (TcadMonitorCozimar::*)();

// One push held mid-write: the method to run, the side and rows whose write is held, the rows
// seeded beforehand, the edit made while held, and the two checks after a second run.
struct Caso {
    const char* nome;
    Fase fase;
    bool seguraNoLocal;  // the held write goes to the ERP (else online)
    const char* tabela;  // the table whose write is held, and the rows held
    // The trigger's condition on the new row, so only that row's write waits and the push's other
    // statements are not held.
    const char* condicao;
    // SQL run before the push on each side; an empty text skips that side's seeding.
    const char* local;  // the rows, before the push
    const char* online;
    bool editaNoLocal;  // the edit is the ERP's staff's (else the site's)
    const char* edicao;
    const char* consulta;  // what the other side holds afterwards
    const char* esperado;
    // Where `consulta` runs; only the sign-up case reads its result from the ERP, since the site's
    // edit lands in `cliente`.
    bool consultaNoLocal;
    // Must count "0" on the edited side after the second run, so the edit's pending flag survived
    // the first push's mark.
    const char* pendentes;  // the rows still pending on the edited side: none in the end
};

// Zone 1 with fee 5.1 and neighbourhood 10 in it, both pending; shared by the zone-fee cases,
// which hold the write of neighbourhood 10's fee row.
const char* const kZona =
    "insert into quadrante (codigo, taxa, sincronizado) values (1, 5.1, 'N');"
    "insert into bairro (codigo, nome, quadrante, sincronizado) values (10, 'Centro', 1, 'N')";
// Pending neighbourhoods plus pending zones, since an edit may flag either table.
const char* const kPendentesZona =
    "select (select count(*) from bairro where sincronizado = 'N') + "
    "(select count(*) from quadrante where sincronizado = 'N')";
// Price table 100 (brand 0, model 5), product 1 and its 10.1 price, all pending, so the first push
// writes product 1 online.
const char* const kProduto =
    "insert into tabela_preco (codigo, marca, modelo, ativa) values (100, 0, 5, 'S');"
    "insert into produto (codigo, nome, marca, modelo, sincronizado) values "
    "(1, 'Pizza', 0, 5, 'N');"
    "insert into items_tabela (tabela, produto, valor, sincronizado) values (100, 1, 10.1, 'N')";
const char* const kPendentesProduto =
    "select (select count(*) from produto where sincronizado = 'N') + "
    "(select count(*) from items_tabela where sincronizado = 'N')";

// Each edit sets its row's flag back to pending ('N', or 'A' for item statuses), as the ERP or the
// site would; the expected values check, for example, that a case-only change still goes out, an
// emptied fee or price is published as 0, and "Łódź Norte" arrives as "?ód? Norte".
const Caso kCasos[] = {
    {"zone fee", &TcadMonitorCozimar::EnviaTaxaEntrega, false, "taxa_entrega", "new.bairro = 10",
     kZona, "", true, "update quadrante set taxa = 7.25, sincronizado = 'N' where codigo = 1",
     "select taxa from taxa_entrega where bairro = 10", "7.25", false, kPendentesZona},
    {"zone fee in a FLOAT column", &TcadMonitorCozimar::EnviaTaxaEntrega, false, "taxa_entrega",
     "new.bairro = 10",
     "alter table quadrante modify taxa float;"
     "insert into quadrante (codigo, taxa, sincronizado) values (1, 5.1, 'N');"
     "insert into bairro (codigo, nome, quadrante, sincronizado) values (10, 'Centro', 1, 'N')",
     "", true, "update quadrante set taxa = 5.2, sincronizado = 'N' where codigo = 1",
     "select round(taxa, 4) from taxa_entrega where bairro = 10", "5.2000", false, kPendentesZona},
    {"zone fee emptied", &TcadMonitorCozimar::EnviaTaxaEntrega, false, "taxa_entrega",
     "new.bairro = 10", kZona, "", true,
     "update quadrante set taxa = null, sincronizado = 'N' where codigo = 1",
     "select taxa from taxa_entrega where bairro = 10", "0", false, kPendentesZona},
    {"neighbourhood name, case only", &TcadMonitorCozimar::EnviaTaxaEntrega, false, "taxa_entrega",
     "new.bairro = 10", kZona, "", true,
     "update bairro set nome = 'CENTRO', sincronizado = 'N' where codigo = 10",
     "select nome from taxa_entrega where bairro = 10", "CENTRO", false, kPendentesZona},
    {"neighbourhood name outside Windows-1252", &TcadMonitorCozimar::EnviaTaxaEntrega, false,
     "taxa_entrega", "new.bairro = 10",
     "insert into quadrante (codigo, taxa, sincronizado) values (1, 5, 'N');"
     "insert into bairro (codigo, nome, quadrante, sincronizado) values "
     "(10, 'Łódź', 1, 'N')",
     "", true, "update bairro set nome = 'Łódź Norte', sincronizado = 'N' where codigo = 10",
     "select nome from taxa_entrega where bairro = 10", "?ód? Norte", false, kPendentesZona},
    {"neighbourhood moved to another zone", &TcadMonitorCozimar::EnviaTaxaEntrega, false,
     "taxa_entrega", "new.bairro = 10",
     "insert into quadrante (codigo, taxa, sincronizado) values (1, 5, 'N'), (2, 8, 'S');"
     "insert into bairro (codigo, nome, quadrante, sincronizado) values "
     "(10, 'Centro', 1, 'N')",
     "", true, "update bairro set quadrante = 2, sincronizado = 'N' where codigo = 10",
     "select concat(quadrante, ':', taxa) from taxa_entrega where bairro = 10", "2:8", false,
     kPendentesZona},
    {"product name", &TcadMonitorCozimar::EnviaProdutos, false, "produtos", "new.codigo = 1",
     kProduto, "", true, "update produto set nome = 'Pizza Grande', sincronizado = 'N'",
     "select nome from produtos where codigo = 1", "Pizza Grande", false, kPendentesProduto},
    {"price emptied", &TcadMonitorCozimar::EnviaProdutos, false, "produtos", "new.codigo = 1",
     kProduto, "", true, "update items_tabela set valor = null, sincronizado = 'N'",
     "select valor1 from produtos where codigo = 1", "0", false, kPendentesProduto},
    {"price in a FLOAT column", &TcadMonitorCozimar::EnviaProdutos, false, "produtos",
     "new.codigo = 1",
     "alter table items_tabela modify valor float;"
     "insert into tabela_preco (codigo, marca, modelo, ativa) values (100, 0, 5, 'S');"
     "insert into produto (codigo, nome, marca, modelo, sincronizado) values "
     "(1, 'Pizza', 0, 5, 'S');"
     "insert into items_tabela (tabela, produto, valor, sincronizado) values "
     "(100, 1, 10.1, 'N')",
     "", true, "update items_tabela set valor = 10.3, sincronizado = 'N'",
     "select round(valor1, 4) from produtos where codigo = 1", "10.3000", false, kPendentesProduto},
    {"photo link", &TcadMonitorCozimar::EnviaFotos, false, "fotos", "new.codigo = 1",
     "insert into fotos (codigo, url, sincronizado) values (1, 'a.jpg', 'N')", "", true,
     "update fotos set url = 'b.jpg', sincronizado = 'N' where codigo = 1",
     "select url from fotos where codigo = 1", "b.jpg", false,
     "select count(*) from fotos where sincronizado = 'N'"},
    {"customer state", &TcadMonitorCozimar::AtualizaStatusClientes, false, "usuario",
     "new.codigo = 57",
     "insert into cliente (codigo, opcao, id_internet, ativo, sincronizado) values "
     "(3, 'CLIENTE', 57, 'N', 'N')",
     "insert into usuario (codigo, sincronizado, ativo) values (57, 'S', 'S')", true,
     "update cliente set ativo = 'S', sincronizado = 'N' where codigo = 3",
     "select ativo from usuario where codigo = 57", "S", false,
     "select count(*) from cliente where sincronizado = 'N'"},
    {"item status, case only", &TcadMonitorCozimar::AtualizaStatusPedidos, false,
     "items_atendimento", "new.codigo = 812",
     "insert into items_atendimento (codigo, id_integracao, status, status_integracao) "
     "values (1, 812, 'e', 'A')",
     "insert into items_atendimento (codigo, status, sincronizado) values (812, 'P', 'S')", true,
     "update items_atendimento set status = 'E', status_integracao = 'A' where codigo = 1",
     "select status from items_atendimento where codigo = 812", "E", false,
     "select count(*) from items_atendimento where status_integracao = 'A'"},
    {"sign-up edited on the site", &TcadMonitorCozimar::RecebeClientes, true, "cliente",
     "new.id_internet = 70", "",
     "insert into usuario (codigo, sincronizado, nome, cpf) values "
     "(70, 'N', 'Ana', '12345678901')",
     false, "update usuario set nome = 'Beatriz', sincronizado = 'N' where codigo = 70",
     "select razao from cliente where id_internet = 70", "BEATRIZ", true,
     "select count(*) from usuario where sincronizado = 'N'"},
};

// Whether a session of `banco` waits for the test's lock, within a few seconds.
bool EsperaSessaoSegura(teste::BancoTeste& banco) {
    // Up to 200 polls 25 ms apart, about five seconds, before giving up.
    for (int tentativa = 0; tentativa < 200; ++tentativa) {
        // Only a session blocked in get_lock on this database shows 'User lock'; the test's own
        // session holds the lock rather than waiting, so it is not counted.
        if (banco.Valor("select count(*) from information_schema.processlist where "
                        "state = 'User lock' and db = '" +
                        banco.Nome() + "'") != "0")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// The edit must fall between the push's read and its mark, which the lock makes certain instead of
// leaving it to timing.
TEST(EdicaoDuranteEnvioTest, EditMadeWhileTheRowIsSentGoesOutNextRun) {
    for (const Caso& caso : kCasos) {
        SCOPED_TRACE(caso.nome);
        teste::ModuloTeste m;
        // Seeding comes before the triggers, so these inserts are never held.
        if (*caso.local) m.local.Executa(caso.local);
        if (*caso.online) m.online.Executa(caso.online);

        teste::BancoTeste& segurado = caso.seguraNoLocal ? m.local : m.online;
        // Both an insert and an update are held, since the push may create the other side's row or
        // rewrite it; the trigger waits up to 30 s for the lock and releases it at once, letting
        // the write go on.
        for (const char* quando : {"insert", "update"}) {
            segurado.Executa(std::string("create trigger segura_") + quando + " before " + quando +
                             " on " + caso.tabela + " for each row if " + caso.condicao +
                             " then do get_lock('segura', 30); do release_lock('segura'); "
                             "end if");
        }
        // The test takes the lock first; without it every trigger would pass straight through and
        // nothing would be held.
        ASSERT_EQ(segurado.Valor("select get_lock('segura', 5)"), "1");

        // The push blocks inside the trigger, so it runs on its own thread while this one edits;
        // `m` and `caso` are captured by reference and outlive the join.
        std::thread envio([&] { (m.modulo.get()->*caso.fase)(); });
        // The edit is made even when the push was never seen waiting, so the lock is released and
        // the thread can finish.
        const bool segurou = EsperaSessaoSegura(segurado);
        (caso.editaNoLocal ? m.local : m.online).Executa(caso.edicao);
        // Releasing lets the held write finish; the push then marks its rows, and that mark must
        // not clear the edit's new pending flag.
        segurado.Valor("select release_lock('segura')");
        envio.join();
        // Checked only after the join, because leaving the scope with a joinable std::thread calls
        // std::terminate.
        ASSERT_TRUE(segurou) << "the push was never held";

        (m.modulo.get()->*caso.fase)();

        // The second run must carry the value edited during the first, not the one read before it.
        EXPECT_EQ((caso.consultaNoLocal ? m.local : m.online).Valor(caso.consulta),
                  std::string(caso.esperado));
        EXPECT_EQ((caso.editaNoLocal ? m.local : m.online).Valor(caso.pendentes), "0");
    }
}

}  // namespace
