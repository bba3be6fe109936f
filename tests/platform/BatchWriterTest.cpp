// The batch writer against a real MariaDB server: rows taken from a row set are written as
// posting them one by one would leave them, in one insert and one update, or in several when
// they would make too long a statement; refusals come as a posted row's would.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/Exception.h"
#include "platform/dataset/BatchWriter.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Query.h"
#include "support/Servers.h"

using platform::dataset::BatchWriter;
using platform::dataset::Connection;
using platform::dataset::Query;

namespace {

class BatchWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        banco.Executa(
            "create table pessoa (codigo int not null auto_increment primary key,"
            " nome varchar(10), apelido varchar(10) default 'sem', idade int,"
            " ativo varchar(1) not null default 'S', obs longtext)");
        banco.Executa("insert into pessoa (codigo, nome, idade) values (1, 'Ana', 30), (2, 'Bia', 40)");
        con.SetSettings(banco.Ajustes());
    }

    std::string Todas() {
        return banco
            .Valor("select group_concat(codigo, '|', coalesce(nome, '-'), '|', apelido, '|', "
                   "coalesce(idade, '-'), '|', ativo order by codigo separator ',') from pessoa")
            .value_or("<null>");
    }

    teste::BancoTeste banco{teste::ServidorLocal(), ""};
    Connection con;
};

TEST_F(BatchWriterTest, NewAndExistingRowsGoInOneInsertAndOneUpdateAsPostsWouldLeaveThem) {
    Query q(con);
    q.SetText("select * from pessoa where codigo in (1, 2) order by codigo");
    q.Open();
    BatchWriter lote(q);
    ASSERT_TRUE(lote.CanUpdate());
    const uint64_t antes = teste::PerguntasDaSessao(con);

    // A row taken twice ends with its last values.
    lote.Edit(0);
    q.FieldByName("idade").SetInteger(35);
    lote.Take();
    lote.Edit(1);
    q.FieldByName("nome").SetString("Bi'a \\ muito longa");  // cut to 10 characters
    lote.Take();
    lote.Edit(0);
    q.FieldByName("idade").SetInteger(36);
    lote.Take();
    // A new row without a value for a column another new row gives: the table's default.
    lote.Append();
    q.FieldByName("nome").SetString("Caio");
    q.FieldByName("apelido").Clear();
    lote.Take();
    lote.Append();
    q.FieldByName("nome").SetString("D\xC3\xA9" "bora");
    q.FieldByName("apelido").SetString("De");
    lote.Take();
    EXPECT_EQ(lote.Taken(), 5u);
    lote.Flush();

    EXPECT_EQ(teste::PerguntasDaSessao(con) - antes - 1, 2u);
    EXPECT_EQ(lote.Taken(), 0u);
    EXPECT_EQ(Todas(),
              "1|Ana|sem|36|S,2|Bi'a \\ mui|sem|40|S,3|Caio|sem|-|S,4|D\xC3\xA9" "bora|De|-|S");
}

TEST_F(BatchWriterTest, RefusalsComeAsAPostedRowsWould) {
    banco.Executa("alter table pessoa modify nome varchar(10) not null");
    {
        // A new row lacking a required value it was given: its own fault, before anything is
        // sent.
        Query q(con);
        q.SetText("select * from pessoa where codigo in (1) order by codigo");
        q.Open();
        BatchWriter lote(q);
        lote.Append();
        q.FieldByName("nome").SetString("Eva");
        lote.Take();
        lote.Append();
        q.FieldByName("nome").Clear();
        lote.Take();
        try {
            lote.Flush();
            FAIL();
        } catch (const platform::Exception& e) {
            EXPECT_STREQ(e.what(), "Field 'nome' must have a value");
            EXPECT_TRUE(platform::IsRowDataError(e));
        }
    }
    {
        // A value the column cannot hold fails the whole statement, as the server says.
        Query q(con);
        q.SetText("select * from pessoa where codigo in (1, 2) order by codigo");
        q.Open();
        BatchWriter lote(q);
        lote.Edit(0);
        q.FieldByName("idade").SetInteger(31);
        lote.Take();
        lote.Edit(1);
        q.FieldByName("idade").SetString("muitos");
        lote.Take();
        try {
            lote.Flush();
            FAIL();
        } catch (const platform::Exception& e) {
            EXPECT_TRUE(platform::IsRowDataError(e)) << e.what();
        }
    }
    {
        // A row gone since it was read must not pass for written (the others are written).
        Query q(con);
        q.SetText("select * from pessoa where codigo in (1, 2) order by codigo");
        q.Open();
        banco.Executa("delete from pessoa where codigo = 2");
        BatchWriter lote(q);
        for (std::size_t i : {0u, 1u}) {
            lote.Edit(i);
            q.FieldByName("idade").SetInteger(50);
            lote.Take();
        }
        try {
            lote.Flush();
            FAIL();
        } catch (const platform::Exception& e) {
            EXPECT_STREQ(e.what(), "Row cannot be located for update");
        }
    }
    EXPECT_EQ(Todas(), "1|Ana|sem|50|S");
}

TEST_F(BatchWriterTest, RowsBeyondOneStatementsSizeGoInSeveralAndATableWithoutKeyIsNotUpdated) {
    const std::string longo(BatchWriter::kMaxStatementBytes / 2, 'x');
    Query q(con);
    q.SetText("select * from pessoa where codigo in (1, 2) order by codigo");
    q.Open();
    BatchWriter lote(q);
    for (std::size_t i : {0u, 1u}) {
        lote.Edit(i);
        q.FieldByName("obs").SetString(longo);
        lote.Take();
    }
    for (int i = 0; i < 3; ++i) {
        lote.Append();
        q.FieldByName("obs").SetString(longo);
        lote.Take();
    }
    const uint64_t antes = teste::PerguntasDaSessao(con);
    lote.Flush();
    // Three inserts of one row each, then two updates of one row each.
    EXPECT_EQ(teste::PerguntasDaSessao(con) - antes - 1, 5u);
    EXPECT_EQ(banco.Valor("select concat(count(*), '/', sum(length(obs))) from pessoa"),
              "5/" + std::to_string(5 * longo.size()));

    banco.Executa("create table solta (a int, b varchar(5))");
    Query solta(con);
    solta.SetText("select * from solta");
    solta.Open();
    EXPECT_FALSE(BatchWriter(solta).CanUpdate());
}

}  // namespace
