// The built executable run as a service manager runs it: states on the notify socket, control
// requests as signals, event-log entries on standard error, the activity log in the local
// database. Ticks are observed by what each cycle leaves behind (with the online `parametros`
// table missing, every cycle logs the first phase's error line), never by the clock.

#include <gtest/gtest.h>
#include <systemd/sd-daemon.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dataset/Connection.h"
#include "platform/dataset/Query.h"
#include "platform/service/Install.h"
#include "support/Modulo.h"
#include "support/Processo.h"
#include "support/Servers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Linhas = std::vector<std::string>;
using Chaves = std::map<std::string, std::string>;

constexpr int kPortaFechada = 33139;  // nothing ever listens there
constexpr const char* kLinhaParametros = "ENVIANDO TABELA PARAMETROS. Erro: ";

// Read through a connection of its own, so that it also works after the server was restarted.
Linhas LinhasDoLog(const teste::BancoTeste& local) {
    platform::dataset::Connection conexao;
    conexao.SetSettings(local.Ajustes());
    platform::dataset::Query q(conexao);
    q.SetText("select descricao from log_monitor order by id");
    q.Open();
    Linhas linhas;
    for (; !q.Eof(); q.Next()) linhas.push_back(q.FieldByName("descricao").AsString());
    return linhas;
}

bool Comeca(const std::string& texto, const std::string& inicio) {
    return texto.compare(0, inicio.size(), inicio) == 0;
}

int Ciclos(const teste::BancoTeste& local) {
    int n = 0;
    for (const auto& linha : LinhasDoLog(local)) n += Comeca(linha, kLinhaParametros);
    return n;
}

Linhas LinhasDe(const std::string& texto) {
    Linhas linhas;
    std::istringstream in(texto);
    for (std::string linha; std::getline(in, linha);) linhas.push_back(linha);
    return linhas;
}

constexpr const char* kResumo = "STATUS=running: ";

// The state reports alone, without the summaries sent after cycles; checks on the way that a
// summary only ever follows a report of running.
Linhas Estados(const Linhas& mensagens) {
    Linhas estados;
    for (const auto& mensagem : mensagens) {
        if (Comeca(mensagem, kResumo)) {
            EXPECT_TRUE(!estados.empty() && Comeca(estados.back(), "STATUS=running")) << mensagem;
            continue;
        }
        estados.push_back(mensagem);
    }
    return estados;
}

class ServicoProcessoTest : public ::testing::Test {
  protected:
    Chaves Ini(const Chaves& extras) {
        auto chaves = teste::ChavesPara(local, online);
        for (const auto& [chave, valor] : extras) chaves[chave] = valor;
        return chaves;
    }
    // Starts the service and waits until it reports running.
    void Inicia(teste::Processo& p, const Chaves& extras) {
        p.EscreveIni(Ini(extras));
        p.Inicia();
        ASSERT_TRUE(p.EsperaEstado("running")) << p.Erros();
    }
    // Every cycle then ends in the first phase with its error line.
    void SemParametrosOnline() { online.Executa("drop table parametros"); }
    Linhas Log() { return LinhasDoLog(local); }
    int Ciclos() { return ::Ciclos(local); }

    teste::BancoTeste local{teste::ServidorLocal(), "local.sql"};
    teste::BancoTeste online{teste::ServidorOnline(), "online.sql"};
    teste::Processo processo;
};

TEST_F(ServicoProcessoTest, StartLogsTheIntervalAndStopOrShutdownEndWithStatusZero) {
    struct Caso {
        int sinal;
        Linhas log;
    } casos[] = {
        {SIGTERM, {"TIMER CNFIGURADO PARA 60000", "PAROU SERVICO"}},
        {SIGPWR, {"TIMER CNFIGURADO PARA 60000"}},  // a shutdown writes nothing
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(strsignal(caso.sinal));
        local.Executa("delete from log_monitor");
        teste::Processo p;
        ASSERT_NO_FATAL_FAILURE(Inicia(p, {{"TEMPOPEDIDOCOZIMAR", "60000"}}));
        EXPECT_EQ(Log(), Linhas{"TIMER CNFIGURADO PARA 60000"});
        p.Sinal(SIGHUP);  // interrogate
        ASSERT_TRUE(p.EsperaEstado("running"));
        p.Sinal(caso.sinal);
        EXPECT_EQ(p.EsperaFim(), 0);
        EXPECT_EQ(p.Mensagens(),
                  (Linhas{"STATUS=start pending", "STATUS=running\nREADY=1", "STATUS=running",
                          "STATUS=stop pending\nSTOPPING=1", "STATUS=stopped"}));
        EXPECT_EQ(Log(), caso.log);
        EXPECT_EQ(p.Erros(), "");
    }
}

// A start that fails writes one event-log entry saying why (for a database: which one and the
// client's message), and never an activity-log line.
TEST_F(ServicoProcessoTest, FailedStartEndsWithStatusOneAndOneEntryThatSaysWhy) {
    const std::string inicio = "<3>cadMonitorCozimar: Service failed on start: ";
    struct Caso {
        const char* nome;
        Chaves ini;
        std::string entrada;  // the entry's beginning; it holds one line
    } casos[] = {
        {"local database unreachable",
         {{"PORTA_I", std::to_string(kPortaFechada)}},
         inicio + "local database: Can't connect to server on '127.0.0.1'"},
        {"online database unreachable",
         {{"PORTA", std::to_string(kPortaFechada)}},
         inicio + "online database: Can't connect to server on '127.0.0.1'"},
        {"online database refuses the user",
         {{"SENHA", "errada"}},
         inicio + "online database: Access denied for user"},
        {"local port no integer",
         {{"PORTA_I", "33o61"}},
         inicio + "local database: '33o61' is not a valid integer value\n"},
        {"sector no integer", {{"SETOR", "abc"}}, inicio + "'abc' is not a valid integer value\n"},
        {"unknown TLS mode",
         {{"SSL_MODE_I", "yes"}},
         inicio + "'yes' is not a valid SSL_MODE_I value "
                  "(DISABLED, PREFERRED, REQUIRED, VERIFY_CA or VERIFY_IDENTITY)\n"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        teste::Processo p;
        auto ini = caso.ini;
        ini["TEMPOPEDIDOCOZIMAR"] = "200";
        p.EscreveIni(Ini(ini));
        EXPECT_EQ(p.Executa({}, {}, 30s), 1);
        EXPECT_EQ(p.Mensagens(), (Linhas{"STATUS=start pending", "STATUS=stopped"}));
        EXPECT_TRUE(Comeca(p.Erros(), caso.entrada)) << p.Erros();
        EXPECT_EQ(LinhasDe(p.Erros()).size(), 1u) << p.Erros();
        EXPECT_EQ(p.Saida(), "");
        EXPECT_EQ(Log(), Linhas{});
    }
}

TEST_F(ServicoProcessoTest, PauseAndContinueChangeOnlyTheReportedStateWhileCyclesGoOn) {
    SemParametrosOnline();
    ASSERT_NO_FATAL_FAILURE(Inicia(processo, {{"TEMPOPEDIDOCOZIMAR", "200"}}));
    ASSERT_TRUE(teste::Aguarda([&] { return Ciclos() >= 1; }));

    processo.Sinal(SIGUSR1);
    ASSERT_TRUE(processo.EsperaEstado("paused"));
    int pausado = Ciclos();
    EXPECT_TRUE(teste::Aguarda([&] { return Ciclos() >= pausado + 2; }));
    processo.Sinal(SIGHUP);
    ASSERT_TRUE(processo.EsperaEstado("paused"));

    processo.Sinal(SIGUSR2);
    ASSERT_TRUE(processo.EsperaEstado("running"));
    int retomado = Ciclos();
    EXPECT_TRUE(teste::Aguarda([&] { return Ciclos() >= retomado + 2; }));

    processo.Sinal(SIGTERM);
    EXPECT_EQ(processo.EsperaFim(), 0);
    EXPECT_EQ(Estados(processo.Mensagens()),
              (Linhas{"STATUS=start pending", "STATUS=running\nREADY=1", "STATUS=pause pending",
                      "STATUS=paused", "STATUS=paused", "STATUS=continue pending", "STATUS=running",
                      "STATUS=stop pending\nSTOPPING=1", "STATUS=stopped"}));
    EXPECT_EQ(processo.Erros(), "");
    auto log = Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.front(), "TIMER CNFIGURADO PARA 200");
    // One stop line, after the lines of the cycle it landed in (that phase has no row loop).
    EXPECT_EQ(std::count(log.begin(), log.end(), "PAROU SERVICO"), 1);
    for (std::size_t i = 1; i < log.size(); ++i) {
        if (log[i] != "PAROU SERVICO") {
            EXPECT_TRUE(Comeca(log[i], kLinhaParametros)) << log[i];
        }
    }
}

// After every cycle the service manager (or the console) is shown what the cycle did; an
// interrogation is still answered with the bare state.
TEST_F(ServicoProcessoTest, AfterEachCycleTheStatusShowsWhatItDid) {
    SemParametrosOnline();
    const std::regex resumo(
        R"(running: last cycle \d\d:\d\d:\d\d, \d+\.\d s: nothing in; 1 phase failed: )"
        R"(parameters \(online database: Table '[^']+\.parametros' doesn't exist\))");
    ASSERT_NO_FATAL_FAILURE(Inicia(processo, {{"TEMPOPEDIDOCOZIMAR", "200"}}));
    auto resumos = [&] {
        Linhas encontrados;
        for (const auto& m : processo.Mensagens()) {
            if (Comeca(m, kResumo)) encontrados.push_back(m.substr(std::strlen("STATUS=")));
        }
        return encontrados;
    };
    ASSERT_TRUE(teste::Aguarda([&] { return resumos().size() >= 2; })) << processo.Erros();
    processo.Sinal(SIGHUP);
    EXPECT_TRUE(processo.EsperaEstado("running"));
    processo.Sinal(SIGTERM);
    EXPECT_EQ(processo.EsperaFim(), 0);
    for (const auto& linha : resumos()) EXPECT_TRUE(std::regex_match(linha, resumo)) << linha;
    EXPECT_EQ(Estados(processo.Mensagens()).back(), "STATUS=stopped");

    teste::Processo console;
    console.EscreveIni(Ini({{"TEMPOPEDIDOCOZIMAR", "200"}}));
    console.Inicia({"/CONSOLE"}, teste::SemGerenciador());
    const std::string prefixo = "cadMonitorCozimar: running: ";
    ASSERT_TRUE(teste::Aguarda([&] { return console.Saida().find(prefixo) != std::string::npos; }))
        << console.Erros();
    console.Sinal(SIGINT);
    EXPECT_EQ(console.EsperaFim(), 0);
    for (const auto& linha : LinhasDe(console.Saida())) {
        if (Comeca(linha, prefixo)) {
            EXPECT_TRUE(std::regex_match(linha.substr(std::strlen("cadMonitorCozimar: ")), resumo))
                << linha;
        }
    }
}

// Switches an operator types: they answer on the terminal and start no service.
TEST_F(ServicoProcessoTest, CheckHelpAndVersionAnswerAndStartNothing) {
    processo.EscreveIni(Ini({}));
    struct Caso {
        std::vector<std::string> argumentos;
        std::string saida;  // a pattern for all of standard output
    } casos[] = {
        {{"-Check"}, R"(Configuration\n[\s\S]*\nResult: ready\n)"},
        {{"--help"}, R"(Usage: MonitorPedidoCozimar \[switch\]\n[\s\S]*/CHECK[\s\S]*)"},
        {{"/?"}, R"(Usage: MonitorPedidoCozimar \[switch\]\n[\s\S]*)"},
        {{"--version"}, R"(MonitorPedidoCozimar \d+\.\d+\.\d+\n)"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.argumentos[0]);
        EXPECT_EQ(processo.Executa(caso.argumentos, teste::SemGerenciador()), 0);
        EXPECT_TRUE(std::regex_match(processo.Saida(), std::regex(caso.saida))) << processo.Saida();
        EXPECT_EQ(processo.Saida().find('\033'), std::string::npos);  // not a terminal
        EXPECT_EQ(processo.Erros(), "");
        EXPECT_EQ(processo.Mensagens(), Linhas{});
    }
    EXPECT_EQ(Log(), Linhas{});
}

TEST_F(ServicoProcessoTest, IntervalZeroNeverRunsACycle) {
    SemParametrosOnline();
    ASSERT_NO_FATAL_FAILURE(Inicia(processo, {{"TEMPOPEDIDOCOZIMAR", "0"}}));
    // Other tests see a cycle every 200 ms; here none may come at all.
    std::this_thread::sleep_for(1s);
    processo.Sinal(SIGTERM);
    EXPECT_EQ(processo.EsperaFim(), 0);
    EXPECT_EQ(Log(), (Linhas{"TIMER CNFIGURADO PARA 0", "PAROU SERVICO"}));
    EXPECT_EQ(processo.Erros(), "");
}

TEST_F(ServicoProcessoTest, BadIntervalInTheFileFailsEveryTickUntilFixedAndThePaceStays) {
    SemParametrosOnline();
    auto ini = Ini({{"TEMPOPEDIDOCOZIMAR", "200"}});
    ASSERT_NO_FATAL_FAILURE(Inicia(processo, {{"TEMPOPEDIDOCOZIMAR", "200"}}));
    ASSERT_TRUE(teste::Aguarda([&] { return Ciclos() >= 2; }));

    ini["TEMPOPEDIDOCOZIMAR"] = "x";
    processo.EscreveIni(ini);
    int antes = Ciclos();
    const std::string entrada = "<3>MonitorPedidoCozimar: 'x' is not a valid integer value";
    EXPECT_TRUE(teste::Aguarda([&] { return LinhasDe(processo.Erros()).size() >= 3; }));
    // A cycle already past its re-read when the file changed may still finish; no other runs.
    int durante = Ciclos();
    EXPECT_LE(durante, antes + 1);

    // A valid interval is read but not applied: the cycles come back at the pace set at start.
    ini["TEMPOPEDIDOCOZIMAR"] = "600000";
    processo.EscreveIni(ini);
    EXPECT_TRUE(teste::Aguarda([&] { return Ciclos() >= durante + 2; }));

    processo.Sinal(SIGTERM);
    EXPECT_EQ(processo.EsperaFim(), 0);
    auto entradas = LinhasDe(processo.Erros());
    EXPECT_GE(entradas.size(), 3u);
    for (const auto& linha : entradas) EXPECT_EQ(linha, entrada);
}

// A statement that waits on a stalled database holds the stop up to its bound: then it is
// interrupted, its phase fails with its line, the stop line follows, and only then is stopped
// reported, just before the process ends; all within 20 s of the request.
TEST_F(ServicoProcessoTest, StopDuringAStalledStatementInterruptsItAndEndsWithinTwentySeconds) {
    // The first phase's online read waits for a lock the test holds (the view's limit keeps the
    // server from filtering by store code before the lock is asked for), while the local
    // connection stays free for the lines.
    const std::string trava = online.Nome();
    online.Executa(
        "rename table parametros to parametros_real;"
        "insert into parametros_real(codigo) values (1);"
        "create algorithm=temptable view parametros as select p.*, get_lock('" +
        trava + "', 60) as demora from parametros_real p limit 1000000000");
    ASSERT_EQ(online.Valor("select get_lock('" + trava + "', 0)"), "1");
    struct Solta {
        teste::BancoTeste& banco;
        std::string trava;
        ~Solta() {
            try {
                banco.Executa("do release_lock('" + trava + "')");
            } catch (...) {
            }
        }
    } solta{online, trava};
    auto cicloEsperando = [&] {
        return online.Valor("select count(*) from information_schema.processlist where db = '" +
                            online.Nome() + "' and state = 'User lock'") == "1";
    };

    ASSERT_NO_FATAL_FAILURE(Inicia(processo, {{"TEMPOPEDIDOCOZIMAR", "200"}}));
    ASSERT_TRUE(teste::Aguarda(cicloEsperando)) << processo.Erros();

    const auto pedido = std::chrono::steady_clock::now();
    processo.Sinal(SIGTERM);
    ASSERT_TRUE(processo.EsperaEstado("stop pending", 5s));
    // Stopped is not reported while the cycle still waits.
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(processo.Vivo());
    EXPECT_EQ(Estados(processo.Mensagens()).back(), "STATUS=stop pending\nSTOPPING=1");

    EXPECT_EQ(processo.EsperaFim(25s), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - pedido, 20s);
    EXPECT_EQ(Estados(processo.Mensagens()),
              (Linhas{"STATUS=start pending", "STATUS=running\nREADY=1",
                      "STATUS=stop pending\nSTOPPING=1", "STATUS=stopped"}));
    EXPECT_EQ(Log(), (Linhas{"TIMER CNFIGURADO PARA 200",
                             "ENVIANDO TABELA PARAMETROS. Erro: Interrupted: the connection was "
                             "cancelled",
                             "PAROU SERVICO"}));
    EXPECT_EQ(processo.Erros(), "");
}

// A stop that comes while a long backlog of orders is imported ends the import at the next
// whole order: no order is left half imported, the rest waits online, and nothing is written
// after stopped is reported.
TEST_F(ServicoProcessoTest, StopDuringALongImportEndsBetweenWholeOrders) {
    // 4000 items, two to an order.
    online.Executa(
        "insert into items_atendimento (codigo, cod, usuario, quantidade, sincronizado) "
        "select seq, (seq + 1) div 2, 0, 1, 'N' from seq_1_to_4000");
    auto importados = [&] {
        return std::stoi(*local.Valor("select count(*) from items_atendimento"));
    };
    ASSERT_NO_FATAL_FAILURE(Inicia(processo, {{"TEMPOPEDIDOCOZIMAR", "200"}}));
    ASSERT_TRUE(teste::Aguarda([&] { return importados() >= 100; }, 30s)) << processo.Erros();

    const auto pedido = std::chrono::steady_clock::now();
    processo.Sinal(SIGTERM);
    ASSERT_TRUE(processo.EsperaEstado("stopped", 20s));
    const int aoParar = importados();
    EXPECT_EQ(processo.EsperaFim(5s), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - pedido, 10s);
    EXPECT_EQ(importados(), aoParar);

    EXPECT_LT(aoParar, 4000);
    EXPECT_EQ(aoParar % 2, 0);
    EXPECT_EQ(online.Valor("select count(*) from items_atendimento where sincronizado = 'S'"),
              std::to_string(aoParar));
    EXPECT_EQ(online.Valor("select count(*) from (select cod from items_atendimento group by cod "
                           "having count(distinct sincronizado) > 1) partidos"),
              "0");
    // Every order stored is settled.
    EXPECT_EQ(local.Valor("select count(*) from items_atendimento where receber is null"), "0");
    auto log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "PAROU SERVICO"), 1);
    EXPECT_EQ(processo.Erros(), "");
}

TEST_F(ServicoProcessoTest, WithoutServiceManagerExitsOneWithOneEntry) {
    processo.EscreveIni(Ini({{"TEMPOPEDIDOCOZIMAR", "200"}}));
    EXPECT_EQ(processo.Executa({}, teste::SemGerenciador()), 1);
    EXPECT_EQ(processo.Erros(),
              "<3>MonitorPedidoCozimar: The service process could not connect to the service "
              "controller.\n");
    EXPECT_EQ(processo.Saida(), "");
    EXPECT_EQ(Log(), Linhas{});
}

TEST_F(ServicoProcessoTest, ConsoleStandsInForTheServiceManagerAndCtrlCStops) {
    processo.EscreveIni(Ini({{"TEMPOPEDIDOCOZIMAR", "60000"}}));
    processo.Inicia({"/console"}, teste::SemGerenciador());
    ASSERT_TRUE(teste::Aguarda([&] {
        return processo.Saida().find("cadMonitorCozimar: running\n") != std::string::npos;
    })) << processo.Erros();
    processo.Sinal(SIGINT);
    EXPECT_EQ(processo.EsperaFim(), 0);
    EXPECT_EQ(processo.Saida(),
              "cadMonitorCozimar: start pending\n"
              "cadMonitorCozimar: running\n"
              "cadMonitorCozimar: stop pending\n"
              "cadMonitorCozimar: stopped\n");
    EXPECT_EQ(processo.Erros(), "");
    EXPECT_EQ(Log(), (Linhas{"TIMER CNFIGURADO PARA 60000", "PAROU SERVICO"}));
}

// MONITOR.INI holds both passwords: readable by others than its owner and group, it draws one
// warning at start (the start goes on) and the same advice from /INSTALL, which leaves the file
// as it is.
TEST_F(ServicoProcessoTest, IniReadableByEveryUserDrawsOneWarningAndTheServiceRuns) {
    const std::string aviso =
        "MONITOR.INI is readable by every user of this machine and holds database passwords; "
        "chmod 600 it";
    struct Caso {
        fs::perms modo;
        std::string entrada;
    } casos[] = {
        {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, ""},
        {fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read,
         "<4>cadMonitorCozimar: " + aviso + "\n"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.entrada);
        teste::Processo p;
        p.EscreveIni(Ini({}));
        fs::permissions(p.Pasta() / "MONITOR.INI", caso.modo);
        p.Inicia();
        ASSERT_TRUE(p.EsperaEstado("running")) << p.Erros();
        p.Sinal(SIGTERM);
        EXPECT_EQ(p.EsperaFim(), 0);
        EXPECT_EQ(p.Erros(), caso.entrada);

        if (sd_booted() > 0) continue;  // an install would enable the unit
        fs::path unidades = p.Pasta() / "units";
        fs::create_directories(unidades);
        auto opcoes = teste::SemGerenciador({{"MONITOR_UNIT_DIR", unidades.string()}});
        EXPECT_EQ(p.Executa({"/INSTALL", "/SILENT"}, opcoes), 0);
        EXPECT_EQ(p.Saida(), "");
        EXPECT_EQ(p.Erros(), caso.entrada.empty() ? "" : aviso + "\n");
        EXPECT_EQ(fs::status(p.Pasta() / "MONITOR.INI").permissions(), caso.modo);
    }
}

TEST(ServicoProcessoInstalacaoTest, InstallAndUninstallTheUnitOfTheCopyThatRuns) {
    if (sd_booted() > 0) GTEST_SKIP() << "systemd runs here: an install would enable the unit";
    teste::Processo p("monitor com espaco");
    fs::path unidades = p.Pasta() / "units";
    fs::create_directories(unidades);
    fs::path unidade = unidades / "cadMonitorCozimar.service";
    auto opcoes = teste::SemGerenciador({{"MONITOR_UNIT_DIR", unidades.string()}});
    struct Passo {
        std::vector<std::string> argumentos;
        int status;
        std::string saida, erros;
        bool unidadeExiste;
    } passos[] = {
        {{"/INSTALL"}, 0, "Service installed successfully\n", "", true},
        {{"-install", "/silent"}, 1, "", "VELMORA - Monitor Cozimar: File exists\n", true},
        {{"/Uninstall"}, 0, "Service uninstalled successfully\n", "", false},
        {{"/UNINSTALL"}, 1, "", "VELMORA - Monitor Cozimar: No such file or directory\n", false},
        {{"/install", "-SILENT"}, 0, "", "", true},
        {{"-uninstall", "/SILENT"}, 0, "", "", false},
    };
    for (const auto& passo : passos) {
        SCOPED_TRACE(passo.argumentos[0]);
        EXPECT_EQ(p.Executa(passo.argumentos, opcoes), passo.status);
        EXPECT_EQ(p.Saida(), passo.saida);
        EXPECT_EQ(p.Erros(), passo.erros);
        EXPECT_EQ(fs::exists(unidade), passo.unidadeExiste);
        if (passo.argumentos[0] == "/INSTALL") {
            const std::string texto = teste::LeArquivo(unidade);
            // The unit of the copy that ran, quoted for the blank in its folder's name.
            platform::service::ServiceDefinition servico;
            servico.name = "cadMonitorCozimar";
            servico.displayName = "VELMORA - Monitor Cozimar";
            servico.loadGroup = "VELMORA";
            const std::string caminho = fs::canonical(p.Executavel()).string();
            EXPECT_EQ(texto, platform::service::UnitText(servico, caminho));
            EXPECT_NE(texto.find("\nExecStart=\"" + caminho + "\"\n"), std::string::npos);
        }
    }
}

// With the ERP's database down, the status line says so (and not the online one), every cycle
// writes its event entry, and a stop still ends at once: one entry for the stop line it could not
// write, stopped, status 0.
TEST(ServicoProcessoParadaTest, WithTheLocalDatabaseDownTheStatusNamesItAndAStopStillEnds) {
    teste::ServidorPrivado servidor("f-processo-local", 33131);
    teste::BancoTeste local(servidor.servidor(), "local.sql");
    teste::BancoTeste online(teste::ServidorOnline(), "online.sql");
    teste::Processo p;
    auto ini = teste::ChavesPara(local, online);
    ini["TEMPOPEDIDOCOZIMAR"] = "200";
    p.EscreveIni(ini);
    p.Inicia();
    ASSERT_TRUE(p.EsperaEstado("running")) << p.Erros();

    servidor.Para();
    const std::string falha = "Can't connect to server on '127.0.0.1'";
    const std::string resumo = "parameters (local database: " + falha;
    auto resumoComLocal = [&] {
        for (const auto& m : p.Mensagens()) {
            if (Comeca(m, kResumo) && m.find(resumo) != std::string::npos) return true;
        }
        return false;
    };
    ASSERT_TRUE(teste::Aguarda(resumoComLocal)) << p.Erros();
    for (const auto& m : p.Mensagens()) EXPECT_EQ(m.find("online database"), std::string::npos);

    const auto pedido = std::chrono::steady_clock::now();
    p.Sinal(SIGTERM);
    EXPECT_EQ(p.EsperaFim(20s), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - pedido, 5s);
    auto estados = Estados(p.Mensagens());
    ASSERT_GE(estados.size(), 2u);
    EXPECT_EQ(Linhas(estados.end() - 2, estados.end()),
              (Linhas{"STATUS=stop pending\nSTOPPING=1", "STATUS=stopped"}));
    EXPECT_EQ(std::count(estados.begin(), estados.end(), "STATUS=stop pending\nSTOPPING=1"), 1);

    // One entry for each cycle that could not write its line, one for the stop.
    const std::string paradaFalhou = "<3>cadMonitorCozimar: Service failed on stop: " + falha;
    int entradasDaParada = 0;
    for (const auto& entrada : LinhasDe(p.Erros())) {
        if (Comeca(entrada, paradaFalhou)) {
            ++entradasDaParada;
        } else {
            EXPECT_TRUE(Comeca(entrada, "<3>MonitorPedidoCozimar: " + falha)) << entrada;
        }
    }
    EXPECT_EQ(entradasDaParada, 1) << p.Erros();
    servidor.Inicia();
    EXPECT_EQ(LinhasDoLog(local), (Linhas{"TIMER CNFIGURADO PARA 200"}));
}

}  // namespace
