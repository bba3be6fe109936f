// Cancelling a connection from another thread, as a stop does with a statement that waits on a
// stalled server; and the database an error names.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/dataset/Connection.h"
#include "platform/dataset/Query.h"
#include "support/Processo.h"
#include "support/Servers.h"

namespace {

using namespace std::chrono_literals;
using platform::dataset::Connection;
using platform::dataset::DatabaseError;
using platform::dataset::kCancelledMessage;
using platform::dataset::Query;

// Runs `statement` on `con` and gives what it threw, or "" when it ran.
std::string Falha(Connection& con, const std::string& statement, std::string* label = nullptr) {
    Query q(con);
    try {
        q.ExecSQL(statement);
    } catch (const DatabaseError& erro) {
        if (label != nullptr) *label = erro.Label();
        return erro.what();
    }
    return "";
}

TEST(ConnectionCancelTest, CancelInterruptsTheStatementInFlightAndEveryLaterOne) {
    teste::BancoTeste banco(teste::ServidorLocal(), "");
    Connection con;
    con.SetSettings(banco.Ajustes());
    con.SetLabel("local database");

    auto dorme = std::async(std::launch::async, [&] {
        std::string label;
        auto inicio = std::chrono::steady_clock::now();
        std::string erro = Falha(con, "do sleep(30)", &label);
        return std::make_tuple(erro, label, std::chrono::steady_clock::now() - inicio);
    });
    ASSERT_TRUE(teste::Aguarda([&] {  // the statement waits on the server
        return banco.Valor(
                   "select count(*) from information_schema.processlist where info = "
                   "'do sleep(30)'") == "1";
    }));
    con.Cancel();
    auto [erro, label, duracao] = dorme.get();
    EXPECT_EQ(erro, kCancelledMessage);
    EXPECT_EQ(label, "local database");
    EXPECT_LT(duracao, 10s);

    // Cancelled for good: the next statement fails at once, without a connect.
    EXPECT_EQ(Falha(con, "do 1"), kCancelledMessage);
}

TEST(ConnectionCancelTest, CancelOfAnIdleConnectionChangesNothingAndErrorsNameTheDatabase) {
    teste::BancoTeste banco(teste::ServidorLocal(), "");
    Connection con;
    con.SetSettings(banco.Ajustes());
    con.SetLabel("online database");
    EXPECT_EQ(Falha(con, "do 1"), "");
    con.Cancel();
    EXPECT_EQ(Falha(con, "do 1"), "");

    std::string label;
    EXPECT_NE(Falha(con, "select * from ausente", &label).find("doesn't exist"), std::string::npos);
    EXPECT_EQ(label, "online database");
    Query q(con);
    q.SetText("select 1 as um");
    q.Open();
    try {
        q.FieldByName("dois");
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& erro) {
        EXPECT_STREQ(erro.what(), "Field 'dois' not found");
        EXPECT_EQ(erro.Label(), "online database");
    }
}

}  // namespace
