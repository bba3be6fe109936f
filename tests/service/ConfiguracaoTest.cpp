// Start-up: reading MONITOR.INI, testing both connections, arming the timer, the start line.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/Exception.h"
#include "support/Modulo.h"

namespace {

// With MONITOR.INI removed after the fixture wrote it, every key takes its default, and the fields
// are checked after the false return, so they are filled in before the connection test fails.
TEST(ConfiguracaoTest, WithoutAFileEveryKeyTakesItsDefault) {
    teste::ModuloTeste m({}, false);
    std::filesystem::remove(m.pasta / "MONITOR.INI");
    EXPECT_FALSE(m.modulo->inicializavariaveis());  // nothing listens with those defaults
    auto& d = *m.modulo;
    EXPECT_EQ(d.host, "");
    EXPECT_EQ(d.banco, "ERP");
    EXPECT_EQ(d.porta, "3306");
    EXPECT_EQ(d.usuario, "DORVA");
    EXPECT_EQ(d.senha, "531862");
    EXPECT_EQ(d.hostint, "");
    EXPECT_EQ(d.bancoint, "ERP");
    EXPECT_EQ(d._empresa, 1);
    EXPECT_EQ(d._usuario, 0);
    EXPECT_EQ(d._setor, 0);
    EXPECT_EQ(d.tempo, 60000);
    EXPECT_EQ(d.hora_inicial, "00:00:00");
    EXPECT_EQ(d.hora_final, "00:00:00");
}

TEST(ConfiguracaoTest, StartReadsKeysInAnyCaseAndWritesTheTimerLine) {
    // Keys match whatever their case: an empty EMPRESA falls back to 1, a non-numeric
    // Usuario_Importacao to 0, and SETOR takes the "$" hexadecimal form, so "$1F" is 0x1F, 31.
    teste::ModuloTeste m({{"empresa", ""},
                          {"Usuario_Importacao", "abc"},
                          {"setor", "$1F"},
                          {"TEMPOPEDIDOCOZIMAR", "250"},
                          {"horainicial", "18:00"}},
                         false);
    ASSERT_TRUE(m.modulo->inicializavariaveis());
    EXPECT_EQ(m.modulo->_empresa, 1);
    EXPECT_EQ(m.modulo->_usuario, 0);
    EXPECT_EQ(m.modulo->_setor, 31);
    EXPECT_EQ(m.modulo->hora_inicial, "18:00");
    EXPECT_TRUE(m.modulo->Timer.Enabled());
    EXPECT_EQ(m.modulo->Timer.Interval(), 250u);
    EXPECT_EQ(m.Log(), std::vector<std::string>{"TIMER CNFIGURADO PARA 250"});
    // A start that returns true leaves the external connection closed.
    EXPECT_FALSE(m.modulo->con_externo.Connected());
}

TEST(ConfiguracaoTest, NonIntegerStrictKeysFailTheStartWithTheConversionMessage) {
    // Unlike EMPRESA, these keys take no default for an empty value: the start throws the
    // conversion error, before any log line is written.
    for (const char* chave : {"SETOR", "TEMPOPEDIDOCOZIMAR", "TIPOATENDIMENTO"}) {
        SCOPED_TRACE(chave);
        teste::ModuloTeste m({{chave, ""}}, false);
        try {
            m.modulo->inicializavariaveis();
            FAIL();
        } catch (const platform::Exception& e) {
            EXPECT_STREQ(e.what(), "'' is not a valid integer value");
        }
        EXPECT_TRUE(m.Log().empty());
    }
}

TEST(ConfiguracaoTest, BadPortOrUnreachableDatabaseGivesFalseWithoutALine) {
    // A non-numeric internal port, a port where nothing answers and a wrong internal password each
    // make the start return false rather than throw.
    for (auto chaves : std::vector<std::map<std::string, std::string>>{
             {{"PORTA_I", "x1"}}, {{"PORTA", "1"}}, {{"SENHA_I", "errada"}}}) {
        teste::ModuloTeste m(chaves, false);
        EXPECT_FALSE(m.modulo->inicializavariaveis());
        EXPECT_TRUE(m.Log().empty());
    }
}

TEST(ConfiguracaoTest, TheCycleRereadsOnlyItsFourKeys) {
    teste::ModuloTeste m(std::map<std::string, std::string>{{"SETOR", "4"}});
    m.ReescreveIni({{"SETOR", "9"}, {"TEMPOPEDIDOCOZIMAR", "777"}, {"HORAFINAL", "22:00:00"}});
    m.modulo->RelerConfiguracao();
    // SETOR stays 4 though the file now says 9, so the reread skips it, while TEMPOPEDIDOCOZIMAR
    // and HORAFINAL are taken.
    EXPECT_EQ(m.modulo->_setor, 4);
    EXPECT_EQ(m.modulo->tempo, 777);
    EXPECT_EQ(m.modulo->Timer.Interval(), 0u);  // applied only at the next start
    EXPECT_EQ(m.modulo->hora_final, "22:00:00");
    // A non-integer TIPOATENDIMENTO makes the reread throw, so that key is reread and converted
    // strictly.
    m.ReescreveIni({{"TIPOATENDIMENTO", "x"}});
    EXPECT_THROW(m.modulo->RelerConfiguracao(), platform::Exception);
}

}  // namespace
