// The product catalogue push against real databases: one online row per product and brand of a
// matching price table, the column mapping with its cut texts, the keyed upsert that keeps the
// online-only columns, and the marks on the product and every one of its price items once its
// last row is written.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "database/Consultas.h"
#include "support/Modulo.h"

namespace {

using Linha = std::map<std::string, std::string>;

// The online columns the phase writes, but the stamp, which is checked on its own.
const std::vector<std::string> kColunas = {
    "codigo",    "ativo",           "mostrarnainternet", "produto", "nome",
    "descricao", "naocontrolanada", "controlasabor",     "marca",   "modelo",
    "nomemarca", "nomemodelo",      "tamanho",           "valor1",  "valor2",
    "valor3",    "valor4",          "multiplo",          "grupo",   "descgrupo",
    "subgrupo",  "descsubgrupo",    "destaque_internet"};

// The online rows of product `codigo` by brand, column by column; NULL reads "NULL".
std::map<std::string, Linha> Online(teste::BancoTeste& online, int codigo) {
    std::string colunas;
    for (const auto& c : kColunas) colunas += ", " + c;
    std::map<std::string, Linha> porMarca;
    for (const auto& valores :
         online.Consulta("select coalesce(marca, 'NULL')" + colunas +
                         " from produtos where codigo = " + std::to_string(codigo))) {
        Linha& linha = porMarca[*valores[0]];
        for (std::size_t i = 0; i < kColunas.size(); ++i)
            linha[kColunas[i]] = valores[i + 1].value_or("NULL");
    }
    return porMarca;
}

void EsperaColunas(const Linha& linha, const Linha& esperado) {
    ASSERT_FALSE(linha.empty()) << "no online row";
    for (const auto& [coluna, valor] : esperado) EXPECT_EQ(linha.at(coluna), valor) << coluna;
}

// Brands 2 and 7 (no brand 0), model 5 with price tables of brands 0, 2 (inactive), 5 and 7,
// and model 6 with one of brand 7.
void Cadastros(teste::BancoTeste& local) {
    local.Executa(
        "insert into marca (codigo, descricao) values (2, 'Marca Dois'), "
        "(5, 'Marca Cinco'), (7, 'Marca Sete')");
    local.Executa(
        "insert into modelo (codigo, descricao) values (5, 'Pizza grande'), "
        "(6, 'Outro modelo')");
    local.Executa("insert into grupo (codigo, descricao) values (3, 'Pizzas')");
    local.Executa("insert into subgrupo (codigo, descricao) values (4, 'Salgadas')");
    local.Executa(
        "insert into tabela_preco (codigo, marca, modelo, ativa) values "
        "(100, 0, 5, 'S'), (102, 2, 5, 'N'), (105, 5, 5, 'S'), (107, 7, 5, 'S'), "
        "(207, 7, 6, 'S')");
}

// A product of brand 7 and model 5, with its prices in every table of model 5.
void Produto(teste::BancoTeste& local, int codigo, const std::string& sincronizado) {
    const std::string c = std::to_string(codigo);
    local.Executa(
        "insert into produto (codigo, nome, controlasabor, marca, modelo, "
        "situa_tribut_cofins, descricao, multiplo, grupo, subgrupo, ativo, "
        "destaque_internet, mostrarnainternet, sincronizado) values (" +
        c + ", 'Produto " + c + "', 'S', 7, 5, 'Grande', 'Massa fina', 2, 3, 4, 'S', " +
        "'S', 'S', '" + sincronizado + "')");
    local.Executa(
        "insert into items_tabela (tabela, produto, valor, valor_avista, valor_atacado, "
        "valor_minimo, sincronizado) values "
        "(100, " +
        c +
        ", 10.5, 11.5, 12.5, 13.5, 'S'), "
        "(102, " +
        c +
        ", 20.5, 21.5, 22.5, 23.5, 'S'), "
        "(105, " +
        c +
        ", 50.5, 51.5, 52.5, 53.5, 'S'), "
        "(107, " +
        c + ", 30.5, 31.5, 32.5, 33.5, 'S')");
}

std::string FlagProduto(teste::BancoTeste& local, int codigo) {
    return local.Valor("select sincronizado from produto where codigo = " + std::to_string(codigo))
        .value_or("NULL");
}

std::string FlagsItens(teste::BancoTeste& local, int produto) {
    return local
        .Valor(
            "select group_concat(sincronizado order by tabela separator '') from items_tabela "
            "where produto = " +
            std::to_string(produto))
        .value_or("NULL");
}

// The online rows of product `codigo` stamped within the last minute (same machine).
std::string RecemCarimbados(teste::BancoTeste& online, int codigo) {
    return online
        .Valor("select count(*) from produtos where codigo = " + std::to_string(codigo) +
               " and abs(timestampdiff(second, ultima_atualizacao, now())) < 60")
        .value_or("NULL");
}

TEST(EnviaProdutosTest, ProductGoesOnceForEveryBrandOfItsModelsPriceTables) {
    teste::ModuloTeste m;
    Cadastros(m.local);
    Produto(m.local, 1, "N");
    // 120 characters locally (the first 100 online, the accent counting as one) and a size of 15.
    const std::string nome = "Pizza de calçada " + std::string(103, 'x');
    m.local.Executa("update produto set nome = '" + nome +
                    "', situa_tribut_cofins = '123456789012345' where codigo = 1");
    m.local.Executa("insert into produtoatendimento (produto, naocontrolanada) values (1, 'S')");

    m.modulo->EnviaProdutos();

    auto linhas = Online(m.online, 1);
    ASSERT_EQ(linhas.size(), 3u);
    const Linha comum = {{"codigo", "1"},
                         {"ativo", "S"},
                         {"produto", "1"},
                         {"nome", nome.substr(0, 101)},  // 'ç' takes two bytes in UTF-8
                         {"descricao", "Massa fina"},
                         {"naocontrolanada", "S"},
                         {"controlasabor", "S"},
                         {"modelo", "5"},
                         {"nomemodelo", "Pizza grande"},
                         {"tamanho", "12345678901"},
                         {"multiplo", "2"},
                         {"grupo", "3"},
                         {"descgrupo", "Pizzas"},
                         {"subgrupo", "4"},
                         {"descsubgrupo", "Salgadas"},
                         {"destaque_internet", "S"}};
    for (const auto& [marca, linha] : linhas) {
        SCOPED_TRACE("brand " + marca);
        EsperaColunas(linha, comum);
    }
    // Brand 0 has no brand row: its key and column still read 0.
    EsperaColunas(linhas["0"], {{"marca", "0"},
                                {"nomemarca", ""},
                                {"valor1", "10.5"},
                                {"valor2", "11.5"},
                                {"valor3", "12.5"},
                                {"valor4", "13.5"},
                                {"mostrarnainternet", "S"}});
    // Table 102 is inactive.
    EsperaColunas(linhas["2"], {{"marca", "2"},
                                {"nomemarca", "Marca Dois"},
                                {"valor1", "20.5"},
                                {"valor4", "23.5"},
                                {"mostrarnainternet", "N"}});
    EsperaColunas(linhas["7"], {{"marca", "7"},
                                {"nomemarca", "Marca Sete"},
                                {"valor1", "30.5"},
                                {"valor2", "31.5"},
                                {"valor3", "32.5"},
                                {"valor4", "33.5"},
                                {"mostrarnainternet", "S"}});
    EXPECT_EQ(RecemCarimbados(m.online, 1), "3");
    EXPECT_EQ(FlagProduto(m.local, 1), "S");
    EXPECT_EQ(FlagsItens(m.local, 1), "SSSS");
    EXPECT_FALSE(m.modulo->qproduto.Active());
}

TEST(EnviaProdutosTest, FlaggedAgainRewritesTheSameRowsAndKeepsTheOnlineOnlyColumns) {
    teste::ModuloTeste m;
    Cadastros(m.local);
    Produto(m.local, 1, "N");
    m.online.Executa(
        "insert into produtos (cod, codigo, marca, nome, valor1, imagem, ultima_atualizacao) "
        "values (500, 1, 7, 'Nome velho', 1, 'JPEG', '2020-01-01 10:00:00')");

    m.modulo->EnviaProdutos();

    EXPECT_EQ(m.online.Valor("select concat(cod, '|', nome, '|', valor1, '|', imagem) "
                             "from produtos where codigo = 1 and marca = 7"),
              "500|Produto 1|30.5|JPEG");
    const auto cods = m.online.Valor("select group_concat(cod order by marca) from produtos");
    EXPECT_EQ(m.online.Valor("select count(*) from produtos where cod <> 500 and imagem is null"),
              "2");

    m.local.Executa("update produto set sincronizado = 'N' where codigo = 1");
    m.online.Executa("update produtos set ultima_atualizacao = '2020-01-01 10:00:00'");
    m.modulo->EnviaProdutos();

    EXPECT_EQ(m.online.Valor("select group_concat(cod order by marca) from produtos"), cods);
    EXPECT_EQ(RecemCarimbados(m.online, 1), "3");
    EXPECT_EQ(m.online.Valor("select imagem from produtos where cod = 500"), "JPEG");
    EXPECT_EQ(FlagProduto(m.local, 1), "S");
}

TEST(EnviaProdutosTest, ProductWithoutPriceTableGoesUnderItsOwnBrandWithoutPrices) {
    teste::ModuloTeste m;
    Cadastros(m.local);
    m.local.Executa(
        "insert into produto (codigo, nome, marca, modelo, mostrarnainternet, "
        "sincronizado) values (2, 'Sem tabela', 7, 9, 'S', 'N')");
    // Nothing but the code: every value reads empty.
    m.local.Executa(
        "insert into produto (codigo, controlasabor, ativo, destaque_internet, "
        "mostrarnainternet, sincronizado) values (3, null, null, null, null, 'N')");

    m.modulo->EnviaProdutos();

    auto dois = Online(m.online, 2);
    ASSERT_EQ(dois.size(), 1u);
    EsperaColunas(dois["7"], {{"marca", "7"},
                              {"nomemarca", "Marca Sete"},
                              {"modelo", "0"},
                              {"nomemodelo", ""},
                              {"produto", "0"},
                              {"naocontrolanada", "N"},
                              {"valor1", "0"},
                              {"valor2", "0"},
                              {"valor3", "0"},
                              {"valor4", "0"},
                              {"mostrarnainternet", "N"}});
    auto tres = Online(m.online, 3);
    ASSERT_EQ(tres.size(), 1u);
    EsperaColunas(tres["0"], {{"marca", "0"},
                              {"nome", ""},
                              {"ativo", ""},
                              {"controlasabor", ""},
                              {"tamanho", ""},
                              {"multiplo", "0"},
                              {"grupo", "0"},
                              {"descgrupo", ""},
                              {"destaque_internet", ""},
                              {"mostrarnainternet", "N"}});
    EXPECT_EQ(FlagProduto(m.local, 2), "S");
    EXPECT_EQ(FlagProduto(m.local, 3), "S");
}

TEST(EnviaProdutosTest, PendingPriceItemPushesItsTableAloneAndMarksOnlyTheItemsRead) {
    teste::ModuloTeste m;
    Cadastros(m.local);
    Produto(m.local, 4, "S");
    // Table 105 is of another brand: never pushed for this product, so never marked.
    m.local.Executa(
        "update items_tabela set sincronizado = 'N' where produto = 4 and tabela in (105, 107)");

    m.modulo->EnviaProdutos();

    auto linhas = Online(m.online, 4);
    ASSERT_EQ(linhas.size(), 1u);
    EsperaColunas(linhas["7"], {{"valor1", "30.5"}, {"nomemarca", "Marca Sete"}});
    EXPECT_EQ(FlagsItens(m.local, 4), "SSNS");
    EXPECT_EQ(FlagProduto(m.local, 4), "S");
}

TEST(EnviaProdutosTest, NothingFlaggedWritesNothingAndNeverCallsThePump) {
    teste::ModuloTeste m;
    Cadastros(m.local);
    Produto(m.local, 1, "S");
    bool bombeou = false;
    m.loop.Post([&] { bombeou = true; });

    m.modulo->EnviaProdutos();

    EXPECT_FALSE(bombeou);
    EXPECT_FALSE(m.modulo->con_externo.Connected());
    EXPECT_EQ(m.online.Valor("select count(*) from produtos"), "0");
}

// A failure that is not the row's own (here a lock timeout) ends the push: the pages written
// before it stay written and marked, the failing page stays pending whole.
TEST(EnviaProdutosTest, FailedWriteLeavesItsPagePendingForTheNextCycle) {
    // The trigger's condition on the product 2 rows: on its first brand or only its last.
    for (const char* recusa : {"new.codigo = 2", "new.codigo = 2 and new.marca = 7"}) {
        SCOPED_TRACE(recusa);
        teste::ModuloTeste m;
        m.modulo->linhasPorPagina = 1;
        Cadastros(m.local);
        Produto(m.local, 1, "N");
        Produto(m.local, 2, "N");
        m.local.Executa("update items_tabela set sincronizado = 'N' where tabela = 107");
        m.online.Executa(std::string("create trigger recusa before insert on produtos for each "
                                     "row if ") +
                         recusa +
                         " then signal sqlstate 'HY000' set mysql_errno = 1205, message_text = "
                         "'produto recusado'; "
                         "end if");
        // The pump runs at the top of the first row, before anything is written online.
        std::optional<std::string> linhasNoBombeamento;
        m.loop.Post([&] { linhasNoBombeamento = m.online.Valor("select count(*) from produtos"); });

        std::string erro;
        try {
            m.modulo->EnviaProdutos();
        } catch (const std::exception& e) {
            erro = e.what();
        }

        EXPECT_EQ(erro, "produto recusado");
        EXPECT_EQ(linhasNoBombeamento, "0");
        EXPECT_EQ(Online(m.online, 1).size(), 3u);
        EXPECT_EQ(FlagProduto(m.local, 1), "S");
        EXPECT_EQ(FlagsItens(m.local, 1), "SSSS");
        EXPECT_EQ(Online(m.online, 2).size(), 0u);
        EXPECT_EQ(FlagProduto(m.local, 2), "N");
        EXPECT_EQ(FlagsItens(m.local, 2), "SSSN");

        m.online.Executa("drop trigger recusa");
        m.modulo->con_externo.Disconnect();
        m.modulo->EnviaProdutos();
        EXPECT_EQ(Online(m.online, 1).size(), 3u);
        EXPECT_EQ(Online(m.online, 2).size(), 3u);
        EXPECT_EQ(FlagProduto(m.local, 2), "S");
        EXPECT_EQ(FlagsItens(m.local, 2), "SSSS");
    }
}

// Pages of whole products, whatever their size: every product goes whole, a page whose products
// yield no row (flagged through a price table of another model) does not end the walk, and a
// push given no time leaves after one page with the rest pending.
TEST(EnviaProdutosTest, PagesCarryWholeProductsUntilNothingIsLeft) {
    for (std::size_t porPagina : {1u, 2u, 500u}) {
        SCOPED_TRACE("rows per page " + std::to_string(porPagina));
        teste::ModuloTeste m;
        m.modulo->linhasPorPagina = porPagina;
        Cadastros(m.local);
        for (int codigo : {1, 2, 3, 5}) Produto(m.local, codigo, codigo == 2 ? "S" : "N");
        m.local.Executa("update produto set modelo = 6 where codigo = 2");
        m.local.Executa("update items_tabela set sincronizado = 'N' where produto = 2");

        m.modulo->EnviaProdutos();

        for (int codigo : {1, 3, 5}) {
            SCOPED_TRACE(codigo);
            EXPECT_EQ(Online(m.online, codigo).size(), 3u);
            EXPECT_EQ(FlagProduto(m.local, codigo), "S");
            EXPECT_EQ(FlagsItens(m.local, codigo), "SSSS");
        }
        EXPECT_FALSE(m.modulo->resumo.restante);
    }

    teste::ModuloTeste m;
    m.modulo->linhasPorPagina = 1;
    m.modulo->tempoPorFase = std::chrono::seconds(0);
    Cadastros(m.local);
    for (int codigo : {1, 2}) Produto(m.local, codigo, "N");
    m.modulo->EnviaProdutos();
    EXPECT_EQ(Online(m.online, 1).size(), 3u);
    EXPECT_EQ(Online(m.online, 2).size(), 0u);
    EXPECT_TRUE(m.modulo->resumo.restante);
    m.modulo->EnviaProdutos();
    EXPECT_EQ(Online(m.online, 2).size(), 3u);
    EXPECT_EQ(FlagProduto(m.local, 2), "S");
}

// One page holding new rows, existing rows, a key online twice and rows sharing a key: each key
// ends as one written row (the first found online), with the last row's values, and texts
// travel escaped and as the online column holds them.
TEST(EnviaProdutosTest, PageOfNewAndExistingRowsWritesEachKeyOnceWithItsLastValues) {
    teste::ModuloTeste m;
    Cadastros(m.local);
    // A second price table of brand 7 and model 5: two rows of each product under key brand 7.
    m.local.Executa(
        "insert into tabela_preco (codigo, marca, modelo, ativa) values (108, 7, 5, 'S')");
    for (int codigo : {1, 2}) {
        Produto(m.local, codigo, "N");
        m.local.Executa(
            "insert into items_tabela (tabela, produto, valor, sincronizado) values "
            "(108, " +
            std::to_string(codigo) + ", 80.5, 'S')");
    }
    // A quote, a backslash, a double quote, a character Windows-1252 lacks and the euro sign.
    m.local.Executa(
        "update produto set nome = 'P\xC3\xA3o d''\xC3\x81gua \\\\ \"x\" \xC4\x89 \xE2\x82\xAC'");
    // Product 1 is online under brand 0 twice and under brand 7; product 2 is new.
    m.online.Executa(
        "insert into produtos (cod, codigo, marca, nome, imagem) values "
        "(600, 1, 0, 'velho', 'A'), (601, 1, 0, 'duplicado', 'B'), (700, 1, 7, 'velho', 'C')");

    // The price the brand 7 key must end with: that of its row the push reads last.
    std::string ultimoValor;
    std::string selecao = consultas::kProduto;
    for (auto [parametro, valor] : {std::pair{":primeiro", "1"}, std::pair{":ultimo", "2"}})
        for (auto at = selecao.find(parametro); at != std::string::npos;
             at = selecao.find(parametro))
            selecao.replace(at, std::string(parametro).size(), valor);
    for (const auto& linha : m.local.Consulta(selecao))
        if (linha[0] == "1" && linha[5] == "7") ultimoValor = *linha[10];

    m.modulo->EnviaProdutos();

    EXPECT_EQ(m.online.Valor("select group_concat(cod, ':', nome, ':', imagem order by cod) from "
                             "produtos where codigo = 1 and cod < 1000 and marca = 0"),
              "600:P\xC3\xA3o d'\xC3\x81gua \\ \"x\" ? \xE2\x82\xAC:A,601:duplicado:B");
    for (int codigo : {1, 2}) {
        SCOPED_TRACE(codigo);
        auto linhas = Online(m.online, codigo);
        ASSERT_EQ(linhas.size(), 3u);  // brands 0, 2 and 7 (the duplicate of brand 0 aside)
        EXPECT_EQ(m.online.Valor("select count(*) from produtos where marca = 7 and codigo = " +
                                 std::to_string(codigo)),
                  "1");
        EXPECT_EQ(linhas["2"]["nome"], "P\xC3\xA3o d'\xC3\x81gua \\ \"x\" ? \xE2\x82\xAC");
        EXPECT_EQ(FlagProduto(m.local, codigo), "S");
    }
    EXPECT_EQ(m.online.Valor("select concat(imagem, ':', valor1) from produtos where cod = 700"),
              "C:" + ultimoValor);
}

// A row the online table refuses in the middle of a page: that product alone is set aside,
// pending; the products before and after it, new and existing, are online and marked.
TEST(EnviaProdutosTest, RefusedRowInAPageHoldsItsProductAloneAndTheRestGoesThrough) {
    teste::ModuloTeste m;
    Cadastros(m.local);
    for (int codigo : {1, 2, 3}) Produto(m.local, codigo, "N");
    m.online.Executa("alter table produtos modify valor1 decimal(10,2)");
    m.online.Executa("insert into produtos (cod, codigo, marca, nome) values (900, 3, 7, 'velho')");
    m.local.Executa("update items_tabela set valor = 1e12 where produto = 2 and tabela = 102");

    m.modulo->EnviaProdutos();

    EXPECT_EQ(m.modulo->resumo.retidos, 1);
    EXPECT_EQ(Online(m.online, 1).size(), 3u);
    EXPECT_EQ(Online(m.online, 3).size(), 3u);
    EXPECT_EQ(m.online.Valor("select nome from produtos where cod = 900"), "Produto 3");
    EXPECT_EQ(FlagProduto(m.local, 1), "S");
    EXPECT_EQ(FlagProduto(m.local, 3), "S");
    EXPECT_EQ(FlagProduto(m.local, 2), "N");
    bool linha = false;
    for (const auto& l : m.Log())
        linha = linha || l.starts_with("PRODUTO RETIDO 2: Out of range value for column 'valor1'");
    EXPECT_TRUE(linha);
}

// A refused product among many costs a few batches of the page, not a round trip for every row
// of it: the page is halved until the product is alone (here about 30 statements online, where
// the page row by row would send 384).
TEST(EnviaProdutosTest, RefusedProductInABigPageCostsAFewBatchesNotARoundTripPerRow) {
    teste::ModuloTeste m;
    Cadastros(m.local);
    for (int codigo = 1; codigo <= 64; ++codigo) Produto(m.local, codigo, "N");
    m.online.Executa("alter table produtos modify valor1 decimal(10,2)");
    m.local.Executa("update items_tabela set valor = 1e12 where produto = 40 and tabela = 102");

    const uint64_t antes = teste::PerguntasDaSessao(m.modulo->con_externo);
    m.modulo->EnviaProdutos();
    const uint64_t enviadas = teste::PerguntasDaSessao(m.modulo->con_externo) - antes - 1;

    EXPECT_LE(enviadas, 40u);
    EXPECT_EQ(m.modulo->resumo.retidos, 1);
    EXPECT_EQ(m.local.Valor("select group_concat(codigo) from produto where sincronizado = 'N'"),
              "40");
    EXPECT_EQ(m.online.Valor("select count(*) from produtos where codigo <> 40"), "189");

    // Refused again next cycle, it goes alone from the start: the products around it go in
    // one batch on each side (8 statements here, where halving again would send 31).
    m.local.Executa("update produto set sincronizado = 'N'");
    const uint64_t depois = teste::PerguntasDaSessao(m.modulo->con_externo);
    m.modulo->EnviaProdutos();
    EXPECT_LE(teste::PerguntasDaSessao(m.modulo->con_externo) - depois - 1, 12u);
    EXPECT_EQ(m.local.Valor("select group_concat(codigo) from produto where sincronizado = 'N'"),
              "40");
}

}  // namespace
