// The data layer against a real MariaDB server: statements, typed reads and writes, the keyed
// upsert, width cuts on a strict server, quoting, and round trips.

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Query.h"
#include "platform/dataset/SqlText.h"
#include "support/Servers.h"

using platform::dataset::Connection;
using platform::dataset::DoubleQuotedStr;
using platform::dataset::FieldKind;
using platform::dataset::Query;
using platform::dataset::QuotedStr;

namespace {

// pessoa has an auto-increment key and columns with defaults, while solta has no key at all, so a
// row of solta can only be found by the values read from it.
class DatasetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        banco.Executa(
            "create table pessoa (codigo int not null auto_increment primary key,"
            " nome varchar(10), apelido varchar(10) default 'sem', idade int,"
            " saldo double, nascimento date, hora time, visto datetime,"
            " ativo varchar(1) not null default 'S')");
        banco.Executa("create table solta (a int, b varchar(5))");
        con.SetSettings(banco.Ajustes());
    }

    // Um reads through the test's own helper, not through the Query under test, and shows a NULL
    // result as "<null>".
    std::string Um(const std::string& sql) { return banco.Valor(sql).value_or("<null>"); }

    teste::BancoTeste banco{teste::ServidorLocal(), ""};
    // Every Query in a test shares this connection; it gets its settings in SetUp and connects on
    // first use.
    Connection con;
};

// Only nome is assigned, so the insert leaves out apelido and ativo and they take the table
// defaults 'sem' and 'S'; codigo is filled from the key the server generated.
TEST_F(DatasetTest, InsertSendsOnlyAssignedColumnsAndReadsBackTheGeneratedKey) {
    Query q(con);
    q.SetText("select * from pessoa where codigo = :codigo");
    q.ParamByName("codigo").SetInteger(99);
    q.Open();
    ASSERT_TRUE(q.IsEmpty());
    q.Edit();  // an empty row set starts a new row
    q.FieldByName("nome").SetString("Ana");
    q.Post();
    EXPECT_GT(q.FieldByName("codigo").AsInteger(), 0);
    EXPECT_EQ(Um("select concat(codigo, '|', nome, '|', apelido, '|', ativo) from pessoa"),
              q.FieldByName("codigo").AsString() + "|Ana|sem|S");
}

TEST_F(DatasetTest, UpdateWritesOnlyChangedColumnsFoundByPrimaryKey) {
    banco.Executa("insert into pessoa (codigo, nome, idade) values (1, 'Ana', 30), (2, 'Bia', 40)");
    Query q(con);
    q.SetText("select codigo, nome, idade from pessoa where codigo = 1");
    q.Open();
    // Someone else changes the age after the read: an update of the name alone keeps it.
    banco.Executa("update pessoa set idade = 31 where codigo = 1");
    q.Edit();
    q.FieldByName("nome").SetString("Ana Maria");
    q.FieldByName("idade").SetInteger(30);  // same value as read: not written
    q.Post();
    // idade stays 31 because the post sends only nome; setting idade back to the value read does
    // not count as a change.
    EXPECT_EQ(Um("select concat(nome, '|', idade) from pessoa where codigo = 1"), "Ana Maria|31");
    EXPECT_EQ(Um("select nome from pessoa where codigo = 2"), "Bia");
}

// Two rows are (1,'x'), and only one of them may change: the expected "x,y,z" shows exactly one
// row was updated, not "y,z,z".
TEST_F(DatasetTest, UpdateWithoutWholeKeyFindsTheRowByEveryValueRead) {
    banco.Executa("insert into solta values (1, 'x'), (1, 'x'), (2, 'y')");
    Query q(con);
    q.SetText("select a, b from solta where a = 1");
    q.Open();
    q.Edit();
    q.FieldByName("b").SetString("z");
    q.Post();
    EXPECT_EQ(Um("select group_concat(b order by b) from solta"), "x,y,z");

    // This select leaves out codigo, so the primary key is not among the fields read, and the row
    // has to be found by nome 'Caio' and idade 20.
    banco.Executa("insert into pessoa (codigo, nome, idade) values (5, 'Caio', 20)");
    Query semChave(con);
    semChave.SetText("select nome, idade from pessoa where codigo = 5");
    semChave.Open();
    semChave.Edit();
    semChave.FieldByName("idade").SetInteger(21);
    semChave.Post();
    EXPECT_EQ(Um("select idade from pessoa where codigo = 5"), "21");
}

// taxa is a float, nome holds an emoji, and b is binary; going by the test's name these may not
// match their stored values, yet n = 1 alone still finds the first row, and only that row becomes
// 10.
TEST_F(DatasetTest, RowWithoutKeyIsFoundEvenWhenSomeValuesDoNotReadBackAsStored) {
    banco.Executa("create table inexata (taxa float, nome varchar(20), b varbinary(4), n int)");
    banco.Executa("insert into inexata values (7.3, 'João 😀', x'ff00', 1), (7.3, 'x', null, 2)");
    Query q(con);
    q.SetText("select taxa, nome, b, n from inexata where n = 1");
    q.Open();
    q.Edit();
    q.FieldByName("n").SetInteger(10);
    q.Post();
    EXPECT_EQ(Um("select group_concat(n order by n) from inexata"), "2,10");
}

TEST_F(DatasetTest, UpdateOfARowThatIsGoneFailsInsteadOfPassingForWritten) {
    banco.Executa("insert into pessoa (codigo, nome) values (1, 'Ana')");
    Query q(con);
    q.SetText("select codigo, nome from pessoa where codigo = 1");
    q.Open();
    banco.Executa("delete from pessoa");
    q.Edit();
    q.FieldByName("nome").SetString("Bia");
    try {
        q.Post();
        FAIL();
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Row cannot be located for update");
    }
}

TEST_F(DatasetTest, UpdateOfARowThatNoValueReadCanIdentifyIsRefused) {
    // Neither a key nor a value that reads back exactly: an update could hit any row.
    banco.Executa("create table vaga (taxa float, b varbinary(4))");
    banco.Executa("insert into vaga values (7.3, x'ff00'), (8.1, x'ee00')");
    Query q(con);
    q.SetText("select taxa, b from vaga where taxa > 8");
    q.Open();
    q.Edit();
    // The row read is (8.1, x'ee00'); the refusal leaves both rows as they were, as the last check
    // shows.
    q.FieldByName("taxa").SetFloat(9);
    try {
        q.Post();
        FAIL();
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Row cannot be located for update");
    }
    EXPECT_EQ(Um("select group_concat(round(taxa, 1) order by taxa) from vaga"), "7.3,8.1");
}

// tinytext holds 255 bytes and é takes 2 bytes in UTF-8, so 127 of them fit in 254 bytes and a
// 128th would need 256; varchar(300) counts characters, so all 300 fit.
TEST_F(DatasetTest, TextColumnsAreCutToTheirWidthInBytes) {
    banco.Executa("create table nota (id int primary key, curta tinytext, longa varchar(300))");
    Query cmd(con);
    cmd.SetText("insert into nota (id, curta, longa) values (1, :c, :c)");
    cmd.ParamByName("c").SetString([] {
        std::string texto;
        for (int i = 0; i < 300; ++i) texto += "é";
        return texto;
    }());
    cmd.ExecSQL();
    EXPECT_EQ(Um("select concat(char_length(curta), '|', length(curta), '|', char_length(longa)) "
                 "from nota"),
              "127|254|300");
}

TEST_F(DatasetTest, TextsAreCutToTheColumnWidthOnAStrictServer) {
    // On a strict server an over-long text would be an error, so every check below shows that the
    // layer cut the text itself.
    ASSERT_NE(Um("select @@global.sql_mode").find("STRICT_TRANS_TABLES"), std::string::npos);
    Query q(con);
    q.SetText("select * from pessoa where codigo = 1");
    q.Open();
    q.Edit();
    // The row set is empty, so this post inserts row 1, and "Abcdefghijklmno" (15 characters) is
    // cut to its first 10.
    q.FieldByName("codigo").SetInteger(1);
    q.FieldByName("nome").SetString("Abcdefghijklmno");
    q.Post();
    Query cmd(con);
    // The 12-character literal written inside the statement text is cut too, to "Çãoçãoçãoç".
    cmd.SetText("insert into pessoa (codigo, nome, apelido) values (2, :nome, 'Çãoçãoçãoção')");
    cmd.ParamByName("nome").SetString("ÁÉÍÓÚáéíóúxyz");
    cmd.ExecSQL();
    // Inside the double-quoted literal a doubled double quote stands for one, and cutting to 10
    // gives O, space, quote, grande, quote.
    cmd.SetText("update pessoa set apelido = \"O \"\"grande\"\" de todos\" where codigo = 1");
    cmd.ExecSQL();
    EXPECT_EQ(Um("select nome from pessoa where codigo = 1"), "Abcdefghij");
    EXPECT_EQ(Um("select apelido from pessoa where codigo = 1"), "O \"grande\"");
    EXPECT_EQ(Um("select nome from pessoa where codigo = 2"), "ÁÉÍÓÚáéíóú");
    EXPECT_EQ(Um("select apelido from pessoa where codigo = 2"), "Çãoçãoçãoç");
}

TEST_F(DatasetTest, AnyTextReachesTheDatabaseUnchangedThroughEveryPath) {
    struct Caso {
        std::string entrada, guardado;
    };
    const std::vector<Caso> casos = {
        {"d'Água", "d'Água"}, {"a\\b", "a\\b"},
        {"a\\'b", "a\\'b"},   {"x\"y", "x\"y"},
        {"a\\", "a\\"},       {std::string("n\0l", 3), std::string("n\0l", 3)},
        {"€ “ok”", "€ “ok”"}, {"中", "?"},
        {"😀", "??"},          {"'; drop t", "'; drop t"},
    };
    // codigo goes up by four for each case, so the first case writes rows 1 to 4 and the second
    // writes 5 to 8.
    int codigo = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.entrada);
        // Parameter, single-quoted and double-quoted composition, and a posted row.
        Query cmd(con);
        cmd.SetText("insert into pessoa (codigo, nome) values (:c, :nome)");
        cmd.ParamByName("c").SetInteger(++codigo);
        cmd.ParamByName("nome").SetString(caso.entrada);
        cmd.ExecSQL();
        cmd.SetText("insert into pessoa (codigo, nome) values (" + std::to_string(++codigo) + ", " +
                    QuotedStr(caso.entrada) + ")");
        cmd.ExecSQL();
        cmd.SetText("insert into pessoa (codigo, nome) values (" + std::to_string(++codigo) + ", " +
                    DoubleQuotedStr(caso.entrada) + ")");
        cmd.ExecSQL();
        Query q(con);
        // codigo 0 matches no row, which gives an empty row set whose fields still let Append
        // build a new row.
        q.SetText("select codigo, nome from pessoa where codigo = 0");
        q.Open();
        q.Append();
        q.FieldByName("codigo").SetInteger(++codigo);
        q.FieldByName("nome").SetString(caso.entrada);
        q.Post();
        for (int c = codigo - 3; c <= codigo; ++c) {
            EXPECT_EQ(Um("select nome from pessoa where codigo = " + std::to_string(c)),
                      caso.guardado);
        }
        // Reading the last row back through a Query checks the read path as well as the helper's.
        q.SetText("select nome from pessoa where codigo = " + std::to_string(codigo));
        q.Open();
        EXPECT_EQ(q.FieldByName("nome").AsString(), caso.guardado);
    }
}

TEST_F(DatasetTest, EmptyValuesReadAsZeroEmptyTextAndDayZero) {
    banco.Executa("insert into pessoa (codigo) values (1)");
    // Declaring nome and idade lets them be read before Open, and on an empty row set, without a
    // "not found" error.
    Query q(con, {{"nome", FieldKind::Text}, {"idade", FieldKind::Integer}});
    q.SetText("select * from pessoa where codigo = :c");
    // Declared fields read empty while closed, and so does an empty row set.
    EXPECT_EQ(q.FieldByName("idade").AsInteger(), 0);
    q.ParamByName("c").SetInteger(7);
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.FieldByName("nome").AsString(), "");
    q.ParamByName("c").SetInteger(1);
    q.Open();
    EXPECT_EQ(q.FieldByName("idade").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("saldo").AsFloat(), 0.0);
    EXPECT_EQ(q.FieldByName("nome").AsString(), "");
    // An empty date reads as 0.0, and an empty saldo reads as 0.0 as a number but "" as text.
    EXPECT_EQ(q.FieldByName("nascimento").AsDateTime(), 0.0);
    EXPECT_EQ(q.FieldByName("saldo").AsString(), "");
    EXPECT_TRUE(q.FieldByName("idade").IsNull());
}

TEST_F(DatasetTest, TypedValuesRoundTrip) {
    Query q(con);
    q.SetText("select * from pessoa where codigo = 3");
    q.Open();
    q.Edit();
    q.FieldByName("codigo").SetInteger(3);
    q.FieldByName("saldo").SetFloat(47.5);
    // nascimento is a date column, so it keeps 2024-02-29 and drops 13:14:15.
    q.FieldByName("nascimento").SetDateTime(platform::EncodeDateTime({2024, 2, 29, 13, 14, 15, 0}));
    // hora is a time column, so only 07:05:09 is stored.
    q.FieldByName("hora").SetDateTime(platform::EncodeDateTime({1899, 12, 30, 7, 5, 9, 0}));
    q.FieldByName("visto").SetDateTime(platform::EncodeDateTime({2024, 2, 29, 13, 14, 15, 0}));
    // The number 12 becomes the text "12", which is cut to the column's single character "1".
    q.FieldByName("ativo").SetInteger(12);  // a number into a one-character text column
    q.Post();
    EXPECT_EQ(Um("select concat_ws('|', saldo, nascimento, hora, visto, ativo) from pessoa"),
              "47.5|2024-02-29|07:05:09|2024-02-29 13:14:15|1");
    q.Open();
    EXPECT_EQ(q.FieldByName("saldo").AsString(), "47.5");
    EXPECT_EQ(platform::FormatDateTime(q.FieldByName("visto").AsDateTime()), "2024-02-29 13:14:15");
}

// The colons in the quoted time and in ":x" are inside literals, so they are not parameters; "A"
// binds :a, so parameter names match regardless of case, and :b, which is never set, reads NULL.
TEST_F(DatasetTest, ParametersAreFoundOutsideLiteralsAndUnboundOnesAreNull) {
    Query q(con);
    q.SetText("select '07:05:09' as t, \":x\" as u, :a as a, :b as b");
    q.ParamByName("A").SetInteger(5);
    q.Open();
    EXPECT_EQ(q.FieldByName("t").AsString(), "07:05:09");
    EXPECT_EQ(q.FieldByName("u").AsString(), ":x");
    EXPECT_EQ(q.FieldByName("a").AsInteger(), 5);
    EXPECT_TRUE(q.FieldByName("b").IsNull());
}

TEST_F(DatasetTest, UnknownNamesGiveTheirExactErrors) {
    Query q(con);
    q.SetText("select codigo from pessoa");
    try {
        q.ParamByName("nada");
        FAIL();
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Parameter 'nada' not found");
    }
    q.Open();
    try {
        q.FieldByName("nome");
        FAIL();
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Field 'nome' not found");
    }
    // sumiu is declared but not returned by the select, so Open fails with the error for that
    // field and leaves the query closed.
    Query declarado(con, {{"codigo", FieldKind::Integer}, {"sumiu", FieldKind::Any}});
    declarado.SetText("select * from pessoa");
    try {
        declarado.Open();
        FAIL();
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Field 'sumiu' not found");
    }
    EXPECT_FALSE(declarado.Active());
}

TEST_F(DatasetTest, RowLoopWalksEveryRowAndStopsOnTheLast) {
    banco.Executa("insert into pessoa (codigo, nome) values (1, 'a'), (2, 'b'), (3, 'c')");
    Query q(con);
    q.SetText("select nome from pessoa order by codigo");
    q.Open();
    std::string lidos;
    while (!q.Eof()) {
        lidos += q.FieldByName("nome").AsString();
        q.Next();
    }
    EXPECT_EQ(lidos, "abc");
    EXPECT_EQ(q.FieldByName("nome").AsString(), "c");  // the last row stays current
    // The stored text ends with "\r\n" added after what SetText was given.
    EXPECT_EQ(q.Text(), "select nome from pessoa order by codigo\r\n");
}

// Disconnect closes every open query on the connection, and the next Open connects again.
TEST_F(DatasetTest, DisconnectClosesTheStatementsOfThatConnection) {
    Query q(con);
    q.SetText("select 1 as um");
    q.Open();
    ASSERT_TRUE(q.Active());
    con.Disconnect();
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(con.Connected());
    q.Open();  // connects again on first use
    EXPECT_EQ(q.FieldByName("um").AsInteger(), 1);
}

// The session is killed from outside, so the first Open fails on the dead connection and the
// second runs on a new one with a different id.
TEST_F(DatasetTest, LostConnectionFailsTheNextStatementAndTheOneAfterReconnects) {
    Query q(con);
    q.SetText("select connection_id() as id");
    q.Open();
    std::string id = q.FieldByName("id").AsString();
    banco.Executa("kill connection " + id);
    EXPECT_THROW(q.Open(), platform::Exception);
    q.Open();
    EXPECT_NE(q.FieldByName("id").AsString(), id);
}

TEST_F(DatasetTest, EachStatementAndEachPostIsOneRoundTrip) {
    banco.Executa("insert into pessoa (codigo, nome) values (1, 'a')");
    Query q(con);
    uint64_t antes = teste::PerguntasDaSessao(con);
    q.SetText("select * from pessoa where codigo = 1");
    q.Open();  // 1
    q.Edit();
    q.FieldByName("nome").SetString("b");
    q.Post();  // 1 + the table's columns, once
    q.Edit();
    q.FieldByName("nome").SetString("c");
    q.Post();  // 1
    Query cmd(con);
    cmd.SetText("update pessoa set nome = :n where codigo = 1");
    // The text is longer than nome's width of 10, so it has to be cut, which uses the column list
    // read at the first Post without another query.
    cmd.ParamByName("n").SetString("longer text than ten");
    cmd.ExecSQL();  // 1 (the table is known already)
    uint64_t depois = teste::PerguntasDaSessao(con);
    // Between the two counts: Open 1, first Post 2, second Post 1 and ExecSQL 1, giving 5.
    EXPECT_EQ(depois - antes - 1, 5u);
}

// Each mode changes how the server reads quotes and backslashes; under ANSI_QUOTES a double quote
// would otherwise name an identifier, yet "S" and the quoted a\b must both be stored as text.
TEST(DatasetAnsiQuotesTest, DoubleQuotesDelimitTextsWhateverTheServerMode) {
    teste::ServidorPrivado servidor("ansi", 33071);
    teste::BancoTeste banco(servidor.servidor(), "");
    banco.Executa("create table t (a varchar(20))");
    for (const char* modo : {"ANSI_QUOTES,NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES", "ANSI", "ORACLE",
                             "MSSQL,NO_BACKSLASH_ESCAPES"}) {
        SCOPED_TRACE(modo);
        banco.Executa("delete from t");
        banco.Executa(std::string("set global sql_mode = '") + modo + "'");
        Connection con;  // a session takes the server's mode when it starts
        con.SetSettings(banco.Ajustes());
        Query cmd(con);
        cmd.SetText(std::string("insert into t (a) values (\"S\"), (") + QuotedStr("a\\b") + ")");
        cmd.ExecSQL();
        // Binary order puts 'S' before 'a' because upper-case letters have lower byte values.
        EXPECT_EQ(banco.Valor("select group_concat(a order by binary a) from t").value_or(""),
                  "S,a\\b");
    }
}

}  // namespace
