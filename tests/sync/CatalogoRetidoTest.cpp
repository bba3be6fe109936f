// A catalogue row whose own data the online table refuses (a neighbourhood, a product, a photo)
// is set aside and reported every cycle, still pending, while the rows behind it are published
// and the orders of the cycle still come in; once mended in the ERP it is published.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Modulo.h"

namespace {

struct Caso {
    const char* nome;
    const char* online;     // the online table's rule
    const char* local;      // the catalogue rows: the poison row first, then good ones
    const char* linha;      // the line each cycle writes about it ("{banco}": the online database)
    const char* publicado;  // online query: what is published
    const char* antes;      // its result while the poison row is refused, and once mended
    const char* depois;
    const char* pendentes;  // local query: what is still pending, NULL when nothing
    const char* retido;     // its result while the poison row is refused
    const char* conserta;   // the ERP update that mends the poison row
};

std::string Valor(teste::BancoTeste& banco, const std::string& sql) {
    return banco.Valor(sql).value_or("");
}

// The lines about rows set aside and phases that failed, in the order written.
std::vector<std::string> Falhas(teste::ModuloTeste& m) {
    std::vector<std::string> linhas;
    for (const auto& linha : m.Log())
        if (linha.find(" RETID") != std::string::npos || linha.starts_with("ENVIANDO") ||
            linha.starts_with("ERRO") || linha.starts_with("RECEBENDO TABELA") ||
            linha.starts_with("ATUALIZANDO"))
            linhas.push_back(linha);
    return linhas;
}

TEST(CatalogoRetidoTest, PoisonRowIsSetAsideWhileTheRestIsPublishedAndOrdersFlowUntilMended) {
    const Caso casos[] = {
        {"neighbourhood name the online table refuses",
         "alter table taxa_entrega add constraint nome_preenchido check (nome <> '')",
         // Zone 1 is flagged: it must stay pending while one of its neighbourhoods is not online.
         "insert into quadrante (codigo, taxa, sincronizado) values (1, 7.5, 'N'), (2, 9, 'S');"
         "insert into bairro (codigo, nome, quadrante, sincronizado) values "
         "(10, null, 1, 'N'), (11, 'Vila Nova', 1, 'S'), (20, 'Jardim', 2, 'N')",
         "BAIRRO RETIDO 10: CONSTRAINT `nome_preenchido` failed for `{banco}`.`taxa_entrega`",
         "select group_concat(bairro, ':', taxa order by bairro) from taxa_entrega", "11:7.5,20:9",
         "10:7.5,11:7.5,20:9",
         "select nullif(concat((select coalesce(group_concat(codigo), '') from bairro where "
         "sincronizado = 'N'), '/', (select coalesce(group_concat(codigo), '') from quadrante "
         "where sincronizado = 'N')), '/')",
         "10/1", "update bairro set nome = 'Centro' where codigo = 10"},
        {"price the online column cannot hold", "alter table produtos modify valor1 decimal(10,2)",
         // Product 1's brand 0 row goes through; its brand 7 row is refused.
         "insert into marca (codigo, descricao) values (7, 'Marca Sete');"
         "insert into tabela_preco (codigo, marca, modelo, ativa) values "
         "(100, 0, 5, 'S'), (107, 7, 5, 'S');"
         "insert into produto (codigo, nome, marca, modelo, sincronizado) values "
         "(1, 'Pizza', 7, 5, 'N'), (2, 'Esfiha', 7, 5, 'N');"
         "insert into items_tabela (tabela, produto, valor, sincronizado) values "
         "(100, 1, 10, 'N'), (107, 1, 1e12, 'N'), (100, 2, 5, 'N'), (107, 2, 6, 'S')",
         "PRODUTO RETIDO 1: Out of range value for column 'valor1' at row 1",
         "select group_concat(codigo, '/', marca, ':', valor1 order by codigo, marca) "
         "from produtos",
         "1/0:10.00,2/0:5.00,2/7:6.00", "1/0:10.00,1/7:99.00,2/0:5.00,2/7:6.00",
         "select nullif(concat((select coalesce(group_concat(codigo), '') from produto where "
         "sincronizado = 'N'), '/', (select coalesce(group_concat(produto, '.', tabela order by "
         "tabela), '') from items_tabela where sincronizado = 'N')), '/')",
         "1/1.100,1.107", "update items_tabela set valor = 99 where produto = 1 and tabela = 107"},
        {"photo emptied in the ERP that the online table requires",
         // Photo 1 was published before its link was emptied in the ERP.
         "insert into fotos (codigo, url) values (1, 'velha.jpg');"
         "alter table fotos modify url varchar(255) not null",
         "insert into fotos (codigo, url, sincronizado) values "
         "(1, null, 'N'), (2, 'b.jpg', 'N'), (3, 'c.jpg', 'N')",
         "FOTO RETIDA 1: Column 'url' cannot be null",
         "select group_concat(codigo, ':', url order by codigo) from fotos",
         "1:velha.jpg,2:b.jpg,3:c.jpg", "1:a.jpg,2:b.jpg,3:c.jpg",
         "select group_concat(codigo order by codigo) from fotos where sincronizado = 'N'", "1",
         "update fotos set url = 'a.jpg' where codigo = 1"},
        {"new photo without the link the online table requires",
         "alter table fotos modify url varchar(255) not null",
         "insert into fotos (codigo, url, sincronizado) values "
         "(1, null, 'N'), (2, 'b.jpg', 'N'), (3, 'c.jpg', 'N')",
         "FOTO RETIDA 1: Field 'url' must have a value",
         "select group_concat(codigo, ':', url order by codigo) from fotos", "2:b.jpg,3:c.jpg",
         "1:a.jpg,2:b.jpg,3:c.jpg",
         "select group_concat(codigo order by codigo) from fotos where sincronizado = 'N'", "1",
         "update fotos set url = 'a.jpg' where codigo = 1"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        teste::ModuloTeste m;
        m.online.Executa(caso.online);
        m.local.Executa(caso.local);
        std::string linha = caso.linha;
        if (auto at = linha.find("{banco}"); at != std::string::npos)
            linha.replace(at, 7, m.online.Nome());

        for (int ciclo = 1; ciclo <= 2; ++ciclo) {
            SCOPED_TRACE("cycle " + std::to_string(ciclo));
            // An order placed online comes in within the same cycle.
            const std::string item = std::to_string(10 + ciclo);
            m.online.Executa("insert into items_atendimento set codigo = " + item +
                             ", cod = " + std::to_string(500 + ciclo) +
                             ", produto = 100, quantidade = 1, valor = 10, total = 10, "
                             "data = '2026-05-10', hora_pedido = '19:30:00', sincronizado = 'N'");

            m.modulo->Sincroniza();

            // Written when first held, counted in every cycle.
            EXPECT_EQ(Falhas(m), std::vector<std::string>(1, linha));
            EXPECT_EQ(m.modulo->resumo.retidos, 1);
            EXPECT_EQ(Valor(m.online, caso.publicado), caso.antes);
            EXPECT_EQ(Valor(m.local, caso.pendentes), caso.retido);
            EXPECT_EQ(Valor(m.local,
                            "select count(*) from items_atendimento where "
                            "id_integracao = " +
                                item + " and receber = 10"),
                      "1");
        }

        m.local.Executa(caso.conserta);
        m.modulo->Sincroniza();

        EXPECT_EQ(Falhas(m).size(), 1u);
        EXPECT_EQ(m.modulo->resumo.retidos, 0);
        EXPECT_EQ(Valor(m.online, caso.publicado), caso.depois);
        EXPECT_EQ(Valor(m.local, caso.pendentes), "");
    }
}

}  // namespace
