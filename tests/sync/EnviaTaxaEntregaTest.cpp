// The delivery fee push against real databases: which neighbourhoods go online, with which zone
// and fee, the insert or update of their online rows, and the marks on the neighbourhood once
// its row is written and on its zone once all of the zone's rows are.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>

#include "support/Modulo.h"

namespace {

// The online row of neighbourhood `bairro` as "nome|quadrante|taxa"; NULL reads "NULL".
std::optional<std::string> Online(teste::BancoTeste& online, int bairro) {
    return online.Valor(
        "select concat(coalesce(nome, 'NULL'), '|', coalesce(quadrante, 'NULL'), '|', "
        "coalesce(taxa, 'NULL')) from taxa_entrega where bairro = " +
        std::to_string(bairro));
}

// True when the online row of `bairro` was stamped within the last minute (same machine).
bool CarimboRecente(teste::BancoTeste& online, int bairro) {
    return online.Valor(
               "select abs(timestampdiff(second, ultima_atualizacao, now())) < 60 "
               "from taxa_entrega where bairro = " +
               std::to_string(bairro)) == "1";
}

std::string FlagBairro(teste::BancoTeste& local, int codigo) {
    return local.Valor("select sincronizado from bairro where codigo = " + std::to_string(codigo))
        .value_or("NULL");
}

std::string FlagQuadrante(teste::BancoTeste& local, int codigo) {
    return local
        .Valor("select sincronizado from quadrante where codigo = " + std::to_string(codigo))
        .value_or("NULL");
}

TEST(EnviaTaxaEntregaTest, ZoneFlaggedRepublishesEveryNeighbourhoodWithTheNewFee) {
    teste::ModuloTeste m;
    m.local.Executa(
        "insert into quadrante (codigo, taxa, sincronizado) values "
        "(1, 7.5, 'N'), (2, 9, 'S')");
    m.local.Executa(
        "insert into bairro (codigo, nome, quadrante, sincronizado) values "
        "(10, 'Centro', 1, 'S'), (11, 'Vila Nova', 1, 'S'), (20, 'Jardim', 2, 'S')");
    // 10 is online with its old name and fee; 20 is not selected and keeps its row as it is.
    m.online.Executa(
        "insert into taxa_entrega (bairro, nome, quadrante, taxa, ultima_atualizacao) values "
        "(10, 'Centro antigo', 1, 5, '2020-01-01 10:00:00'),"
        "(20, 'Jardim', 2, 3, '2020-01-01 10:00:00')");
    // The pump runs at the top of the first row, before anything is written online.
    std::optional<std::string> linhasNoBombeamento;
    m.loop.Post([&] {
        linhasNoBombeamento = m.online.Valor("select group_concat(taxa) from taxa_entrega");
    });

    m.modulo->EnviaTaxaEntrega();

    EXPECT_EQ(linhasNoBombeamento, "5,3");
    EXPECT_EQ(Online(m.online, 10), "Centro|1|7.5");     // updated
    EXPECT_EQ(Online(m.online, 11), "Vila Nova|1|7.5");  // inserted
    EXPECT_EQ(Online(m.online, 20), "Jardim|2|3");
    EXPECT_EQ(m.online.Valor("select count(*) from taxa_entrega"), "3");
    EXPECT_TRUE(CarimboRecente(m.online, 10));
    EXPECT_TRUE(CarimboRecente(m.online, 11));
    EXPECT_EQ(m.online.Valor("select ultima_atualizacao from taxa_entrega where bairro = 20"),
              "2020-01-01 10:00:00");
    EXPECT_EQ(FlagQuadrante(m.local, 1), "S");
    EXPECT_EQ(FlagBairro(m.local, 10), "S");
    EXPECT_EQ(FlagBairro(m.local, 11), "S");
    EXPECT_FALSE(m.modulo->qtaxaentrega.Active());
}

TEST(EnviaTaxaEntregaTest, NeighbourhoodFlaggedAloneGoesWithWhatItsZoneGives) {
    teste::ModuloTeste m;
    m.local.Executa("insert into quadrante (codigo, taxa, sincronizado) values (2, 9.25, 'S')");
    m.local.Executa(
        "insert into bairro (codigo, nome, quadrante, sincronizado) values "
        "(31, 'Zona perdida', 99, 'N'),"  // its zone has no row
        "(32, 'Zona em dia', 2, 'N'),"
        "(33, null, 2, 'N'),"
        "(34, 'Sem mudanca', 2, 'S')");

    m.modulo->EnviaTaxaEntrega();

    EXPECT_EQ(Online(m.online, 31), "Zona perdida|99|0");
    EXPECT_EQ(Online(m.online, 32), "Zona em dia|2|9.25");
    EXPECT_EQ(Online(m.online, 33), "|2|9.25");  // an empty name goes as the empty text
    EXPECT_EQ(Online(m.online, 34), std::nullopt);
    for (int bairro : {31, 32, 33, 34}) EXPECT_EQ(FlagBairro(m.local, bairro), "S") << bairro;
    EXPECT_EQ(FlagQuadrante(m.local, 2), "S");
}

TEST(EnviaTaxaEntregaTest, NeighbourhoodWithoutZoneGoesWithZeroAndLeavesZoneZeroPending) {
    teste::ModuloTeste m;
    m.local.Executa("insert into quadrante (codigo, taxa, sincronizado) values (0, 4, 'N')");
    m.local.Executa(
        "insert into bairro (codigo, nome, quadrante, sincronizado) values "
        "(30, 'Sem zona', null, 'N')");

    m.modulo->EnviaTaxaEntrega();

    EXPECT_EQ(Online(m.online, 30), "Sem zona|0|0");
    EXPECT_EQ(FlagBairro(m.local, 30), "S");
    // Zone 0's own fee was not sent.
    EXPECT_EQ(FlagQuadrante(m.local, 0), "N");
}

TEST(EnviaTaxaEntregaTest, NothingFlaggedWritesNothingAndNeverCallsThePump) {
    teste::ModuloTeste m;
    m.local.Executa("insert into quadrante (codigo, taxa, sincronizado) values (1, 7.5, 'S')");
    m.local.Executa(
        "insert into bairro (codigo, nome, quadrante, sincronizado) values "
        "(10, 'Centro', 1, 'S')");
    bool bombeou = false;
    m.loop.Post([&] { bombeou = true; });

    m.modulo->EnviaTaxaEntrega();

    EXPECT_FALSE(bombeou);
    EXPECT_FALSE(m.modulo->con_externo.Connected());
    EXPECT_EQ(m.online.Valor("select count(*) from taxa_entrega"), "0");
}

TEST(EnviaTaxaEntregaTest, RefusedOnlineRowLeavesItsNeighbourhoodPendingForTheNextCycle) {
    teste::ModuloTeste m;
    m.local.Executa("insert into quadrante (codigo, taxa, sincronizado) values (1, 7.5, 'S')");
    m.local.Executa(
        "insert into bairro (codigo, nome, quadrante, sincronizado) values "
        "(10, 'Centro', 1, 'N'), (11, 'Recusado', 1, 'N')");
    m.online.Executa(
        "create trigger recusa before insert on taxa_entrega for each row "
        "if new.bairro = 11 then signal sqlstate 'HY000' set mysql_errno = 1205, message_text = "
        "'taxa recusada'; "
        "end if");

    std::string erro;
    try {
        m.modulo->EnviaTaxaEntrega();
    } catch (const std::exception& e) {
        erro = e.what();
    }

    EXPECT_EQ(erro, "taxa recusada");
    EXPECT_EQ(Online(m.online, 11), std::nullopt);
    EXPECT_EQ(FlagBairro(m.local, 11), "N");
    // Whatever was walked before the refused row is written online and marked.
    EXPECT_EQ(FlagBairro(m.local, 10), Online(m.online, 10) ? "S" : "N");

    m.online.Executa("drop trigger recusa");
    m.modulo->con_externo.Disconnect();
    m.modulo->EnviaTaxaEntrega();
    EXPECT_EQ(Online(m.online, 10), "Centro|1|7.5");
    EXPECT_EQ(Online(m.online, 11), "Recusado|1|7.5");
    EXPECT_EQ(FlagBairro(m.local, 11), "S");
}

TEST(EnviaTaxaEntregaTest, ZoneStaysPendingUntilItsLastNeighbourhoodIsWritten) {
    teste::ModuloTeste m;
    m.local.Executa("insert into quadrante (codigo, taxa, sincronizado) values (1, 7.5, 'N')");
    m.local.Executa(
        "insert into bairro (codigo, nome, quadrante, sincronizado) values "
        "(10, 'Centro', 1, 'S'), (11, 'Vila Nova', 1, 'S'), (12, 'Jardim', 1, 'S')");
    m.online.Executa(
        "insert into taxa_entrega (bairro, nome, quadrante, taxa) values "
        "(10, 'Centro', 1, 5), (11, 'Vila Nova', 1, 5), (12, 'Jardim', 1, 5)");
    // Whichever neighbourhood the walk writes second is refused.
    m.online.Executa(
        "create trigger recusa before update on taxa_entrega for each row begin "
        "set @escritos = coalesce(@escritos, 0) + 1; "
        "if @escritos = 2 then signal sqlstate 'HY000' set mysql_errno = 1205, message_text = "
        "'taxa recusada'; "
        "end if; end");

    m.modulo->Sincroniza();

    EXPECT_EQ(m.Log().back(), "ENVIANDO TABELA BAIRRO E TAXA. Erro: taxa recusada");
    // The page's rows go in one statement, which fails whole.
    EXPECT_EQ(m.online.Valor("select group_concat(taxa order by taxa) from taxa_entrega"),
              "5,5,5");
    // The zone stays pending, so the next cycle republishes all of its neighbourhoods.
    EXPECT_EQ(FlagQuadrante(m.local, 1), "N");

    m.online.Executa("drop trigger recusa");
    m.modulo->Sincroniza();

    EXPECT_EQ(m.online.Valor("select group_concat(taxa order by bairro) from taxa_entrega"),
              "7.5,7.5,7.5");
    EXPECT_EQ(FlagQuadrante(m.local, 1), "S");
}

// Pages of any size: neighbourhoods without a zone come each on their own and none is skipped,
// a zone longer than a page goes whole, and a zone is marked only with all of its
// neighbourhoods online; a push given no time stops between pages, never inside a zone.
TEST(EnviaTaxaEntregaTest, PagesGoZoneByZoneWithoutSkippingNeighbourhoodsWithoutOne) {
    for (std::size_t porPagina : {1u, 2u, 3u, 500u}) {
        SCOPED_TRACE("rows per page " + std::to_string(porPagina));
        teste::ModuloTeste m;
        m.modulo->linhasPorPagina = porPagina;
        m.modulo->tempoPorFase = std::chrono::seconds(0);
        m.local.Executa(
            "insert into quadrante (codigo, taxa, sincronizado) values (1, 7.5, 'N'), (2, 9, 'S')");
        // Zone 4 has no row.
        m.local.Executa(
            "insert into bairro (codigo, nome, quadrante, sincronizado) values "
            "(10, 'A', 1, 'S'), (11, 'B', 1, 'S'), (12, 'C', 1, 'S'), (20, 'D', 2, 'N'), "
            "(30, 'E', null, 'N'), (31, 'F', null, 'N'), (40, 'G', 4, 'N')");

        int chamadas = 0;
        do {
            m.modulo->resumo.restante = false;
            m.modulo->EnviaTaxaEntrega();
            ++chamadas;
            if (FlagQuadrante(m.local, 1) == "S") {
                for (int bairro : {10, 11, 12}) EXPECT_TRUE(Online(m.online, bairro)) << bairro;
            }
        } while (m.modulo->resumo.restante && chamadas < 10);

        EXPECT_EQ(m.online.Valor("select group_concat(bairro, ':', quadrante, ':', taxa order by "
                                 "bairro) from taxa_entrega"),
                  "10:1:7.5,11:1:7.5,12:1:7.5,20:2:9,30:0:0,31:0:0,40:4:0");
        EXPECT_EQ(m.local.Valor("select concat((select group_concat(sincronizado separator '') "
                                "from bairro), (select group_concat(sincronizado order by codigo "
                                "separator '') from quadrante))"),
                  "SSSSSSSSS");
        EXPECT_LE(chamadas, porPagina == 1 ? 6 : 5);
    }
}

// A neighbourhood refused in the middle of a page is set aside alone, with its zone pending;
// the others, new and existing, are written (their names escaped) and marked.
TEST(EnviaTaxaEntregaTest, RefusedNeighbourhoodInAPageHoldsItAndItsZoneAlone) {
    teste::ModuloTeste m;
    m.online.Executa("alter table taxa_entrega add constraint aceito check (nome <> 'Recusado')");
    m.online.Executa("insert into taxa_entrega (bairro, nome, quadrante, taxa) values (12, 'x', 1, 5)");
    m.local.Executa("insert into quadrante (codigo, taxa, sincronizado) values (1, 7.5, 'N'), (2, 3, 'S')");
    m.local.Executa(
        "insert into bairro (codigo, nome, quadrante, sincronizado) values "
        "(10, 'D''\xC3\x81vila \\\\ \xC4\x89', 1, 'S'), (11, 'Recusado', 1, 'S'), "
        "(12, 'S\xC3\xA3o \"Jo\xC3\xA3o\"', 1, 'S'), (20, 'Jardim', 2, 'N')");

    m.modulo->EnviaTaxaEntrega();

    EXPECT_EQ(Online(m.online, 10), "D'\xC3\x81vila \\ ?|1|7.5");
    EXPECT_EQ(Online(m.online, 11), std::nullopt);
    EXPECT_EQ(Online(m.online, 12), "S\xC3\xA3o \"Jo\xC3\xA3o\"|1|7.5");
    EXPECT_EQ(Online(m.online, 20), "Jardim|2|3");
    EXPECT_EQ(FlagQuadrante(m.local, 1), "N");
    EXPECT_EQ(FlagBairro(m.local, 20), "S");
    EXPECT_EQ(m.modulo->resumo.retidos, 1);
}

}  // namespace
