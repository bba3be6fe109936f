// The needs the operator's check reads beside each statement: every table and column that a
// phase's statements name must be among them, both in the declared texts and in everything a
// busy cycle really sends to the two servers (texts composed in the phase files and the rows
// written by field assignment included).

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "database/Consultas.h"
#include "platform/CaseInsensitive.h"
#include "support/Modulo.h"

namespace {

using consultas::Banco;
using platform::AsciiLower;

// The tables and columns one statement names. Column names qualified by a table or an alias
// are resolved to that table; the others may belong to any table of the statement.
struct Nomes {
    std::set<std::string> tabelas;
    // Qualified columns keep their qualifier until Analisa resolves it to a table; duplicates and
    // order of appearance are kept.
    std::vector<std::pair<std::string, std::string>> colunas;  // table ("" when unqualified)
};

// Lower-case SQL words never taken for a table, alias or column; an identifier token is compared
// against this set only after lowering.
const std::set<std::string> kPalavras = {
    "select",  "from",   "where",        "and",          "or",     "not",    "null",     "is",
    "in",      "on",     "left",         "right",        "outer",  "inner",  "join",     "as",
    "order",   "by",     "desc",         "asc",          "limit",  "case",   "when",     "then",
    "else",    "end",    "insert",       "into",         "values", "update", "set",      "distinct",
    "exists",  "union",  "all",          "interval",     "day",    "like",   "between",  "group",
    "having",  "delete", "current_date", "current_time", "true",   "false",  "default",  "binary",
    "collate", "using",  "separator",    "cast",         "char",   "signed", "unsigned", "for"};

// Works in two passes: a tokenizer that keeps identifiers and punctuation, then a scan that
// records tables after from, join, into and update, maps aliases, and collects column names, which
// are finally resolved through the alias map.
Nomes Analisa(const std::string& sql) {
    // Tokens: identifiers (bare or between backquotes) and single punctuation; literals,
    // numbers and parameters are dropped.
    struct Token {
        std::string texto;
        bool identificador;
    };
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < sql.size();) {
        char c = sql[i];
        // A quoted literal is skipped whole, a backslash skipping the character after it, so an
        // escaped quote does not end the literal; the ++i below steps past the closing quote.
        if (c == '\'' || c == '"') {
            for (++i; i < sql.size() && sql[i] != c; ++i)
                if (sql[i] == '\\') ++i;
            ++i;
        } else if (c == '`') {
            // A backquoted name is one identifier token, spaces included, lowered like a bare one.
            std::size_t fim = sql.find('`', i + 1);
            tokens.push_back({AsciiLower(sql.substr(i + 1, fim - i - 1)), true});
            i = fim + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == ':') {
            for (++i; i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) ||
                                         sql[i] == '_' || sql[i] == '.');)
                ++i;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t inicio = i;
            while (i < sql.size() &&
                   (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_'))
                ++i;
            // Lowering here is what lets "FROM" match the keyword set and "Produto" match a
            // declared "produto".
            tokens.push_back({AsciiLower(sql.substr(inicio, i - inicio)), true});
        } else {
            // Whitespace is dropped; every other character becomes its own token, so "." can later
            // join a qualifier to its column and "(" marks a function call.
            if (!std::isspace(static_cast<unsigned char>(c)))
                tokens.push_back({std::string(1, c), false});
            ++i;
        }
    }

    Nomes nomes;
    std::map<std::string, std::string> apelidos;
    // True only for an in-range identifier that is not a keyword, so "where" after a table name is
    // never read as its alias.
    auto palavra = [&](std::size_t i) {
        return i < tokens.size() && tokens[i].identificador && !kPalavras.count(tokens[i].texto);
    };
    auto eh = [&](std::size_t i, const char* t) {
        return i < tokens.size() && tokens[i].texto == t;
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i].texto;
        // "from (" is not taken here, since "(" is no identifier, so a derived table falls to the
        // branch for its closing parenthesis.
        if ((t == "from" || t == "join" || t == "into" || t == "update") && palavra(i + 1)) {
            std::size_t n = i + 1;
            // For "erp.produto" the table is "produto"; the database name is not recorded.
            if (eh(n + 1, ".")) n += 2;  // a table qualified by its database
            const std::string tabela = tokens[n].texto;
            nomes.tabelas.insert(tabela);
            // A table is its own alias, so "produto.codigo" resolves like "p.codigo".
            apelidos[tabela] = tabela;
            if (palavra(n + 1)) apelidos[tokens[++n].texto] = tabela;
            // Moving i past the table and alias keeps them from being read again as columns.
            i = n;
        } else if (t == ")" && palavra(i + 1) && !eh(i + 2, "(")) {
            apelidos[tokens[++i].texto] = "";  // a derived table: its columns are its select's
        } else if (t == "as") {
            ++i;
        } else if (palavra(i) && eh(i + 1, ".")) {
            if (palavra(i + 2)) nomes.colunas.push_back({tokens[i].texto, tokens[i + 2].texto});
            i += 2;
        } else if (palavra(i) && !eh(i + 1, "(")) {
            nomes.colunas.push_back({"", t});
        }
    }
    // Columns read through a derived table's alias are dropped: that select's own columns were
    // recorded already. count is tested first, so operator[] adds no key.
    std::erase_if(nomes.colunas, [&](const auto& c) {
        return !c.first.empty() && apelidos.count(c.first) && apelidos[c.first].empty();
    });
    for (auto& [tabela, coluna] : nomes.colunas)
        if (!tabela.empty()) tabela = apelidos.count(tabela) ? apelidos[tabela] : "?" + tabela;
    return nomes;
}

// Columns declared, by side and lower-case table.
using Declaradas = std::map<std::pair<Banco, std::string>, std::set<std::string>>;

// Declarations are merged by side and lower-cased table, so a column declared by any statement of
// that side counts. Each whitespace item loses a trailing "?" and anything from ":" on:
// "Codigo:x?" becomes "codigo".
void Declara(Declaradas& d, const consultas::Declaracao& declaracao) {
    for (const auto& tabela : declaracao.tabelas) {
        auto& colunas = d[{tabela.banco, AsciiLower(tabela.nome)}];
        std::istringstream in(tabela.colunas);
        for (std::string item; in >> item;) {
            // Extraction by >> yields only non-empty items, so back() has a character to read.
            if (item.back() == '?') item.pop_back();
            colunas.insert(AsciiLower(item.substr(0, item.find(':'))));
        }
    }
}

// What `sql`, run on `banco`, names that `declaradas` lacks.
std::vector<std::string> Faltas(const std::string& sql, Banco banco, const Declaradas& declaradas) {
    std::vector<std::string> faltas;
    const Nomes nomes = Analisa(sql);
    // A table the statement names but no declaration lists for this side is reported as "table
    // name".
    for (const auto& tabela : nomes.tabelas)
        if (!declaradas.count({banco, tabela})) faltas.push_back("table " + tabela);
    for (const auto& [tabela, coluna] : nomes.colunas) {
        bool declarada = false;
        // A qualified column is checked against its own table; an unqualified one is accepted if
        // any table of the statement declares it, and with no tables it is always reported.
        for (const auto& t : tabela.empty() ? nomes.tabelas : std::set<std::string>{tabela}) {
            auto achada = declaradas.find({banco, t});
            declarada = declarada || (achada != declaradas.end() && achada->second.count(coluna));
        }
        if (!declarada) faltas.push_back("column " + (tabela.empty() ? "" : tabela + ".") + coluna);
    }
    return faltas;
}

// Columns come in token order, select list first: coalesce, "as produto", 'N' and :y leave
// nothing.
TEST(NecessidadesTest, TheParserFindsTablesAliasesAndColumns) {
    const Nomes n = Analisa(
        "select p.codigo, coalesce(a.produto,0) as produto, `x` from produto p left join "
        "produtoatendimento a on a.produto = p.codigo where p.sincronizado = 'N' and y = :y");
    EXPECT_EQ(n.tabelas, (std::set<std::string>{"produto", "produtoatendimento"}));
    std::vector<std::pair<std::string, std::string>> esperadas = {{"produto", "codigo"},
                                                                  {"produtoatendimento", "produto"},
                                                                  {"", "x"},
                                                                  {"produtoatendimento", "produto"},
                                                                  {"produto", "codigo"},
                                                                  {"produto", "sincronizado"},
                                                                  {"", "y"}};
    EXPECT_EQ(n.colunas, esperadas);
    Declaradas d;
    d[{Banco::Local, "produto"}] = {"codigo", "sincronizado", "x", "y"};
    d[{Banco::Local, "produtoatendimento"}] = {};
    // produtoatendimento is declared with no columns, so a.produto is missing; z is unqualified
    // and neither table declares it.
    EXPECT_EQ(
        Faltas("select a.produto, z from produto p join produtoatendimento a", Banco::Local, d),
        (std::vector<std::string>{"column produtoatendimento.produto", "column z"}));
}

// Each text is checked against its own declaration only, on the side of its first declared table,
// so a text may name only tables of that side.
TEST(NecessidadesTest, EveryDeclaredTextNamesOnlyWhatItsStatementDeclares) {
    int textos = 0;
    for (const consultas::Declaracao* declaracao : consultas::Declaracoes()) {
        // Declarations without a text are skipped here, but still count for the busy cycle below.
        if (!declaracao->texto) continue;
        ++textos;
        Declaradas propria;
        Declara(propria, *declaracao);
        const Banco banco = declaracao->tabelas.front().banco;
        EXPECT_EQ(Faltas(*declaracao->texto, banco, propria), std::vector<std::string>{})
            << declaracao->objeto << ": " << *declaracao->texto;
    }
    // The floor keeps the check from passing over an empty or shrunken list.
    EXPECT_GE(textos, 15);
}

// The statements written so that an index can serve them select exactly the rows they selected
// before, in the same order, NULL flags and keys included.
TEST(NecessidadesTest, StatementsWrittenForAnIndexSelectTheSameRows) {
    teste::ModuloTeste m({}, false);
    // Rows mix NULL and 'N' flags, brands 0, 2 and 7, NULL brand or model, and price tables active
    // or not, so the two forms of each statement must agree on every edge.
    m.local.Executa(
        "insert into produto (codigo, nome, marca, modelo, sincronizado) values "
        "(1, 'a', 7, 5, 'N'), (2, 'b', 7, 5, 'S'), (3, 'c', 7, 5, null), (4, 'd', 2, 6, 'N'), "
        "(5, 'e', null, 5, 'S'), (6, 'f', 7, null, null), (7, 'g', 7, 5, 'S');"
        "insert into tabela_preco (codigo, marca, modelo, ativa) values (50, 0, 5, 'S'), "
        "(51, 7, 5, 'N'), (52, 7, 5, 'S'), (53, 2, 6, null);"
        "insert into items_tabela (tabela, produto, valor, sincronizado) values "
        "(50, 1, 1, 'S'), (51, 1, 2, 'N'), (50, 2, 3, 'N'), (52, 2, 4, 'S'), (50, 3, 5, 'N'), "
        "(53, 4, 6, null), (50, 5, 7, null), (51, 5, 8, 'N'), (50, 7, 9, 'S');"
        "insert into items_atendimento (codigo, cod, id_integracao, status, status_integracao) "
        "values (1, 1, null, 'P', 'A'), (2, 1, 0, 'P', 'A'), (3, 1, -4, 'P', 'A'), "
        "(4, 1, 5, 'P', 'A'), (5, 1, 6, 'P', 'I'), (6, 1, 7, 'P', null), (7, 1, 8, 'E', 'A')");
    // The reference statement: a plain join filtered on the product and price-item flags.
    const std::string produtoAntes = consultas::Linhas({
        "select p.codigo, p.nome, coalesce(a.produto,0) as produto, ma.codigo as marca,",
        "coalesce(i.valor, 0) as valor1, p.sincronizado, i.sincronizado",
        "from produto p",
        "left join tabela_preco t on t.marca in (0,1,2,p.marca) and t.modelo = p.modelo",
        "left join items_tabela i on i.tabela = t.codigo and i.produto = p.codigo",
        "left join produtoatendimento a on a.produto = p.codigo",
        "left join marca ma on ma.codigo = coalesce(t.marca,p.marca)",
        "where ( (p.sincronizado = 'N') or (i.sincronizado = 'N'))",
        "order by p.codigo, ma.codigo, t.codigo",
    });
    // The statement as it runs now, with the same columns picked out of its select list.
    std::string produtoAgora = consultas::kProduto;
    // Only kProduto's select list, everything before "from (", is replaced, so both statements
    // give rows of the same shape while its derived table and filters run unchanged.
    produtoAgora.replace(0, produtoAgora.find("from ("),
                         "select p.codigo, p.nome, coalesce(a.produto,0) as produto, ma.codigo "
                         "as marca, coalesce(i.valor, 0) as valor1, p.sincronizado, "
                         "i.sincronizado\r\n");
    // Over one page holding every code.
    for (auto [parametro, valor] : {std::pair{":primeiro", "-1000"}, std::pair{":ultimo", "1000"}})
        for (auto at = produtoAgora.find(parametro); at != std::string::npos;
             at = produtoAgora.find(parametro))
            produtoAgora.replace(at, std::string(parametro).size(), valor);
    // Rows are compared as ordered lists, so order counts as well as content.
    EXPECT_EQ(m.local.Linhas(produtoAgora), m.local.Linhas(produtoAntes));
    // Product 1 gives three rows, one per price table 50, 51 and 52 matching brand 0 or 7 and
    // model 5; products 2, 3 and 4 give one each; 5, 6 and 7 match no flagged row.
    EXPECT_EQ(m.local.Linhas(produtoAgora).size(), 6u);

    const std::string statusAntes =
        "select i.codigo, i.id_integracao, i.status, i.status_integracao from items_atendimento i "
        "where i.status_integracao = 'A' and coalesce(i.id_integracao,0) > 0";
    std::string statusAgora = consultas::kPedidoStatus;
    statusAgora.replace(0, statusAgora.find("  from "),
                        "select i.codigo, i.id_integracao, i.status, i.status_integracao\r\n");
    // The select list is replaced up to the double-spaced "  from " of kPedidoStatus, keeping its
    // filters.
    EXPECT_EQ(m.local.Linhas(statusAgora), m.local.Linhas(statusAntes));
    // Only items 4 and 7 have status_integracao 'A' and an id_integracao above zero; NULL, 0 and
    // -4 all fail the coalesce test.
    EXPECT_EQ(m.local.Linhas(statusAgora).size(), 2u);
}

// Every statement a busy cycle sends, read back from each server's general log, names only
// tables and columns that some statement of that side declares.
TEST(NecessidadesTest, EverythingABusyCycleSendsIsDeclared) {
    // Started with EMPRESA 1, the company the seeded parametros rows name.
    teste::ModuloTeste m(std::map<std::string, std::string>{{"EMPRESA", "1"}});
    // Something for every phase: a changed zone, product (with a price) and photo; a sign-up
    // new to the ERP and one matching a customer by CPF; a customer state and an item status
    // to send; two online orders (one of a customer with an address and a payment); a counter.
    m.local.Executa(
        "insert into parametros (codigo, empresa, tipoatendimento) values (1, 1, 2);"
        "insert into parametros_producao (empresa, balcao_naoimprime) values (1, 3);"
        "insert into quadrante (codigo, taxa, sincronizado) values (4, 5, 'N');"
        "insert into bairro (codigo, nome, quadrante, sincronizado) values (1, 'Centro', 4, 'N');"
        "insert into produto (codigo, nome, marca, modelo, sincronizado) values (9, 'P', 7, 5, "
        "'N');"
        "insert into tabela_preco (codigo, marca, modelo, ativa) values (50, 7, 5, 'S');"
        "insert into items_tabela (tabela, produto, valor, sincronizado) values (50, 9, 10, 'N');"
        "insert into fotos (codigo, url, sincronizado) values (8, 'f.jpg', 'N');"
        "insert into cliente (codigo, razao, cpf, opcao, id_internet, ativo, sincronizado) values "
        "(20, 'ANA', '123.456.789-01', 'CLIENTE', 0, 'S', 'S'), "
        "(21, 'BIA', '1', 'CLIENTE', 31, 'N', 'N');"
        "insert into items_atendimento (cod, id_integracao, status, status_integracao) values "
        "(900, 77, 'P', 'A');"
        "insert into prodatendbalcao (produto, balcao) values (100, 3)");
    m.online.Executa(
        "insert into usuario (codigo, nome, cpf, sincronizado) values (30, 'Ana', '12345678901', "
        "'N'), (32, 'Caio', '55', 'N'), (31, 'Bia', '1', 'S');"
        "insert into items_atendimento (codigo, cod, status, sincronizado) values (77, 1, 'A', "
        "'S');"
        "insert into enderecos (codigo, rua, numero, cidade, bairro) values (3, 'Rua', '1', 1, 1);"
        "insert into items_atendimento (codigo, cod, usuario, endereco, produto, quantidade, "
        "total, "
        "data, hora_pedido, sincronizado) values (101, 5, 31, 3, 100, 1, 10, '2026-05-10', "
        "'19:30:00', 'N'), (102, 5, 31, 3, 101, 1, 5, '2026-05-10', '19:30:00', 'N'), "
        "(103, 6, 0, null, 101, 1, 7, '2026-05-10', '19:31:00', 'N');"
        "insert into pagamento (pedido, id_pagamento) values (101, 'pg')");

    // Switching on turns logging off, empties mysql.general_log so only this cycle remains, sends
    // output to that table and turns it back on; switching off keeps the entries for reading.
    auto liga = [](teste::BancoTeste& b, bool ligado) {
        if (ligado) {
            b.Executa(
                "set global general_log = 0; truncate table mysql.general_log;"
                "set global log_output = 'TABLE'; set global general_log = 1");
        } else {
            b.Executa("set global general_log = 0");
        }
    };
    // Connected anew inside the log, so that its sessions are known by their database.
    m.modulo->con.Disconnect();
    m.modulo->con_externo.Disconnect();
    liga(m.local, true);
    liga(m.online, true);
    // Both logs are on before the cycle, so its new sessions' Connect entries and every statement
    // it sends are captured.
    m.modulo->Sincroniza();
    liga(m.local, false);
    liga(m.online, false);
    // Every online order flagged as sent shows the cycle got through the order phase, so its
    // statements are in the log.
    ASSERT_EQ(m.online.Valor("select count(*) from items_atendimento where sincronizado = 'N'"),
              "0");
    for (const auto& linha : m.Log()) EXPECT_EQ(linha.find("Erro"), std::string::npos) << linha;

    // Each side's statements are held to the merged declarations of that side, not to a single
    // statement's.
    Declaradas declaradas;
    for (const consultas::Declaracao* declaracao : consultas::Declaracoes())
        Declara(declaradas, *declaracao);
    for (auto [banco, lado] :
         {std::pair{Banco::Local, &m.local}, std::pair{Banco::Online, &m.online}}) {
        // The module's own sessions: those that connected to this test's database, but the
        // test's own client.
        const std::string proprio = *lado->Valor("select connection_id()");
        int lidas = 0;
        // Only Query and Execute entries are read, as text, from threads whose Connect entry names
        // this test's database, in time order.
        for (const auto& linha : lado->Consulta(
                 "select convert(argument using utf8mb4) from mysql.general_log where "
                 "command_type in ('Query', 'Execute') and thread_id <> " +
                 proprio +
                 " and thread_id in (select thread_id from mysql.general_log where command_type "
                 "= 'Connect' and argument like '% on " +
                 lado->Nome() + " %') order by event_time")) {
            // A NULL argument becomes empty and is then skipped by the prefix test.
            const std::string sql = linha[0].value_or("");
            // Only the first seven characters are lowered to classify the statement; set, show and
            // other commands are skipped.
            const std::string inicio = AsciiLower(sql.substr(0, 7));
            if (inicio.rfind("select", 0) != 0 && inicio.rfind("insert", 0) != 0 &&
                inicio.rfind("update", 0) != 0 && inicio.rfind("delete", 0) != 0)
                continue;
            // Statements that read information_schema are left out, so only the module's data
            // tables are held to the declarations.
            if (AsciiLower(sql).find("information_schema") != std::string::npos) continue;
            ++lidas;
            EXPECT_EQ(Faltas(sql, banco, declaradas), std::vector<std::string>{}) << sql;
        }
        // At least ten statements per side, so a log that caught nothing fails instead of passing.
        EXPECT_GE(lidas, 10) << lado->Nome();
    }
}

}  // namespace
