// The photo push against real databases: the copy of the local columns onto their online
// namesakes, whatever columns the online table has, the local mark that comes only after the
// online write, and a failure that does not end the cycle.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "support/Modulo.h"

namespace {

// True when the online photo `codigo` was stamped within the last minute (same machine).
bool CarimboRecente(teste::BancoTeste& online, int codigo) {
    return online.Valor(
               "select abs(timestampdiff(second, ultima_atualizacao, now())) < 60 "
               "from fotos where codigo = " +
               std::to_string(codigo)) == "1";
}

std::string FlagLocal(teste::BancoTeste& local, int codigo) {
    return local.Valor("select sincronizado from fotos where codigo = " + std::to_string(codigo))
        .value_or("NULL");
}

std::string Erro(TcadMonitorCozimar& modulo) {
    try {
        modulo.EnviaFotos();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(EnviaFotosTest, FlaggedPhotoIsCopiedColumnByColumnAndMarkedLocally) {
    teste::ModuloTeste m;
    m.local.Executa(
        "insert into fotos (codigo, data, cliente, produto, url, sincronizado) values "
        "(1, '2024-05-17', 12, 34, 'http://fotos.example/1.jpg', 'N'),"
        "(2, '2024-05-18', 13, 35, 'http://fotos.example/2.jpg', 'S'),"
        "(3, null, null, null, null, 'N')");

    m.modulo->EnviaFotos();

    // The online flag is the local one at the time of the copy, before the local mark.
    EXPECT_EQ(m.online.Consulta("select codigo, data, cliente, produto, url, sincronizado "
                                "from fotos order by codigo"),
              (std::vector<teste::Linha>{
                  {"1", "2024-05-17", "12", "34", "http://fotos.example/1.jpg", "N"},
                  // Empty values stay empty, texts and dates alike.
                  {"3", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "N"}}));
    EXPECT_TRUE(CarimboRecente(m.online, 1));
    EXPECT_TRUE(CarimboRecente(m.online, 3));
    EXPECT_EQ(FlagLocal(m.local, 1), "S");
    EXPECT_EQ(FlagLocal(m.local, 2), "S");
    EXPECT_EQ(FlagLocal(m.local, 3), "S");
    EXPECT_FALSE(m.modulo->qfotos.Active());
    EXPECT_FALSE(m.modulo->qexterno.Active());
}

TEST(EnviaFotosTest, ExistingOnlineRowTakesTheCopiedColumnsEmptiesIncludedAndKeepsTheRest) {
    teste::ModuloTeste m;
    // An online column of its own, and the address column spelt in other letters.
    m.online.Executa("alter table fotos add legenda varchar(50), change url URL varchar(255)");
    m.online.Executa(
        "insert into fotos (codigo, data, cliente, produto, URL, sincronizado, legenda, "
        "ultima_atualizacao) values (5, '2020-01-01', 1, 77, 'velha.jpg', 'S', 'Na brasa', "
        "'2020-01-01 10:00:00')");
    m.local.Executa(
        "insert into fotos (codigo, data, cliente, produto, url, sincronizado) values "
        "(5, '2024-05-17', null, null, 'nova.jpg', 'N')");

    m.modulo->EnviaFotos();

    EXPECT_EQ(m.online.Consulta("select codigo, data, cliente, produto, URL, sincronizado, "
                                "legenda from fotos"),
              (std::vector<teste::Linha>{
                  {"5", "2024-05-17", std::nullopt, std::nullopt, "nova.jpg", "N", "Na brasa"}}));
    EXPECT_TRUE(CarimboRecente(m.online, 5));
    EXPECT_EQ(FlagLocal(m.local, 5), "S");
}

TEST(EnviaFotosTest, OnlineTableWithFewerColumnsGetsOnlyItsNamesakes) {
    teste::ModuloTeste m;
    m.online.Executa(
        "alter table fotos drop data, drop cliente, drop produto, drop sincronizado, "
        "add legenda varchar(50) default 'sem legenda'");
    m.local.Executa(
        "insert into fotos (codigo, data, cliente, produto, url, sincronizado) values "
        "(1, '2024-05-17', 12, 34, 'a.jpg', 'N')");

    m.modulo->EnviaFotos();

    EXPECT_EQ(m.online.Consulta("select codigo, url, legenda from fotos"),
              (std::vector<teste::Linha>{{"1", "a.jpg", "sem legenda"}}));
    EXPECT_TRUE(CarimboRecente(m.online, 1));
    EXPECT_EQ(FlagLocal(m.local, 1), "S");
}

TEST(EnviaFotosTest, NothingFlaggedNeverTouchesTheOnlineDatabase) {
    teste::ModuloTeste m;
    m.local.Executa("insert into fotos (codigo, url, sincronizado) values (1, 'a.jpg', 'S')");

    m.modulo->EnviaFotos();

    EXPECT_FALSE(m.modulo->con_externo.Connected());
    EXPECT_EQ(m.online.Valor("select count(*) from fotos"), "0");
}

TEST(EnviaFotosTest, PhotoWhoseOnlineWriteFailsStaysPendingUntilACleanCycle) {
    struct Caso {
        const char* quebra;  // what breaks the online table, and how it is mended
        const char* conserto;
        const char* erro;
        int recusada;  // the first photo the write fails for
    };
    const Caso casos[] = {
        {"alter table fotos drop ultima_atualizacao",
         "alter table fotos add ultima_atualizacao datetime",
         "Field 'ultima_atualizacao' not found", 1},
        {"create trigger recusa before insert on fotos for each row if new.codigo = 2 then "
         "signal sqlstate 'HY000' set mysql_errno = 1205, message_text = 'foto recusada'; end if",
         "drop trigger recusa", "foto recusada", 2},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.quebra);
        teste::ModuloTeste m;
        m.online.Executa(caso.quebra);
        m.local.Executa(
            "insert into fotos (codigo, url, sincronizado) values "
            "(1, 'a.jpg', 'N'), (2, 'b.jpg', 'N'), (3, 'c.jpg', 'N')");

        EXPECT_EQ(Erro(*m.modulo), caso.erro);
        // Every photo is marked if and only if it is online; the refused one is neither.
        for (int codigo : {1, 2, 3}) {
            const bool online = m.online.Valor("select count(*) from fotos where codigo = " +
                                               std::to_string(codigo)) == "1";
            EXPECT_EQ(FlagLocal(m.local, codigo), online ? "S" : "N") << codigo;
            if (codigo == caso.recusada) {
                EXPECT_FALSE(online);
            }
        }
        // The failure repeats, and loses nothing, until the table is mended.
        EXPECT_EQ(Erro(*m.modulo), caso.erro);
        EXPECT_EQ(FlagLocal(m.local, caso.recusada), "N");

        m.online.Executa(caso.conserto);
        m.modulo->con_externo.Disconnect();
        EXPECT_EQ(Erro(*m.modulo), "");
        EXPECT_EQ(m.online.Valor("select group_concat(url order by codigo) from fotos"),
                  "a.jpg,b.jpg,c.jpg");
        for (int codigo : {1, 2, 3}) {
            EXPECT_EQ(FlagLocal(m.local, codigo), "S") << codigo;
            EXPECT_TRUE(CarimboRecente(m.online, codigo)) << codigo;
        }
    }
}

TEST(EnviaFotosTest, MissingLocalTableIsLoggedAndTheCycleGoesOnWithTheCustomerImport) {
    teste::ModuloTeste m;
    m.local.Executa("drop table fotos");
    m.online.Executa(
        "insert into usuario (codigo, nome, cpf, sincronizado) "
        "values (1, 'Ana', '12345678901', 'N')");

    m.modulo->Sincroniza();

    const std::string linhaFotos =
        "ENVIANDO fotos erro: Table '" + m.local.Nome() + ".fotos' doesn't exist";
    auto linhas = m.Log();
    auto fotos = std::find(linhas.begin(), linhas.end(), linhaFotos);
    ASSERT_NE(fotos, linhas.end());
    // Nothing before it failed, and the customer import ran after it.
    for (auto linha = linhas.begin(); linha != fotos; ++linha)
        EXPECT_EQ(linha->find("Erro"), std::string::npos) << *linha;
    EXPECT_TRUE(std::any_of(fotos, linhas.end(), [](const std::string& l) {
        return l.rfind("LOG CLIENTE: 1 ", 0) == 0;
    }));
    EXPECT_EQ(m.online.Valor("select sincronizado from usuario where codigo = 1"), "S");
}

// Pages by code, whatever their size: a photo refused in the middle of a page is set aside alone,
// the others, new and existing (an empty local value empties its online namesake), are written
// with their texts escaped and marked; a push given no time stops after a page.
TEST(EnviaFotosTest, PagesWriteEveryPhotoButTheRefusedOne) {
    for (std::size_t porPagina : {1u, 2u, 500u}) {
        SCOPED_TRACE("rows per page " + std::to_string(porPagina));
        teste::ModuloTeste m;
        m.modulo->linhasPorPagina = porPagina;
        m.online.Executa("alter table fotos modify url varchar(255) not null");
        m.online.Executa("insert into fotos (codigo, url, cliente) values (4, 'velha', 9)");
        m.local.Executa(
            "insert into fotos (codigo, url, produto, sincronizado) values "
            "(1, 'a''b\\\\c.jpg', 1, 'N'), (2, 'S\xC3\xA3o \xC4\x89.jpg', 2, 'N'), "
            "(3, null, 3, 'N'), (4, 'd.jpg', null, 'N'), (5, 'e.jpg', 5, 'N'), (6, 'f.jpg', 6, 'S')");

        m.modulo->EnviaFotos();

        EXPECT_EQ(m.online.Valor("select group_concat(codigo, ':', url, ':', coalesce(cliente, "
                                 "'-'), ':', coalesce(produto, '-') order by codigo) from fotos"),
                  "1:a'b\\c.jpg:-:1,2:S\xC3\xA3o ?.jpg:-:2,4:d.jpg:-:-,5:e.jpg:-:5");
        EXPECT_EQ(m.local.Valor("select group_concat(sincronizado order by codigo separator '') "
                                "from fotos"),
                  "SSNSSS");
        EXPECT_EQ(m.modulo->resumo.retidos, 1);
    }

    teste::ModuloTeste m;
    m.modulo->linhasPorPagina = 2;
    m.modulo->tempoPorFase = std::chrono::seconds(0);
    m.local.Executa("insert into fotos (codigo, url, sincronizado) values "
                    "(1, 'a', 'N'), (2, 'b', 'N'), (3, 'c', 'N')");
    m.modulo->EnviaFotos();
    EXPECT_EQ(m.local.Valor("select group_concat(sincronizado order by codigo separator '') "
                            "from fotos"),
              "SSN");
    EXPECT_TRUE(m.modulo->resumo.restante);
}

}  // namespace
