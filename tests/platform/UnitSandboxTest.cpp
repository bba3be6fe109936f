// The sandbox of the unit that /INSTALL writes, judged by systemd's own tools, which read a unit
// file without a running systemd.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "platform/service/Install.h"

namespace {

namespace fs = std::filesystem;

struct Saida {
    int status;
    std::string texto;  // standard output and standard error
};

Saida Roda(const std::string& comando) {
    Saida saida{-1, ""};
    FILE* processo = popen((comando + " 2>&1").c_str(), "r");
    if (!processo) return saida;
    std::array<char, 4096> bloco{};
    while (std::size_t n = fread(bloco.data(), 1, bloco.size(), processo))
        saida.texto.append(bloco.data(), n);
    saida.status = pclose(processo);
    return saida;
}

bool TemAnalisador() { return Roda("command -v systemd-analyze").status == 0; }

platform::service::ServiceDefinition Servico() {
    platform::service::ServiceDefinition servico;
    servico.name = "cadMonitorCozimar";
    servico.displayName = "VELMORA - Monitor Cozimar";
    servico.loadGroup = "VELMORA";
    return servico;
}

class UnitSandboxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TemAnalisador())
            GTEST_SKIP() << "systemd-analyze is missing (scripts/install.sh installs systemd)";
        pasta = fs::temp_directory_path() / ("monitor_unidade_" + std::to_string(getpid()));
        fs::create_directories(pasta);
    }
    void TearDown() override {
        std::error_code ignorado;
        fs::remove_all(pasta, ignorado);
    }
    // Writes the unit for `executavel` and returns its path.
    std::string Unidade(const std::string& executavel) {
        fs::path arquivo = pasta / "cadMonitorCozimar.service";
        std::ofstream(arquivo) << platform::service::UnitText(Servico(), executavel);
        return arquivo.string();
    }

    fs::path pasta;
};

TEST_F(UnitSandboxTest, ExposureScoreIsAtMostTwo) {
    // Home folders are only read-only for an executable that lives in one: both variants count.
    for (const char* executavel :
         {"/opt/velmora/MonitorPedidoCozimar", "/home/loja/monitor/MonitorPedidoCozimar"}) {
        SCOPED_TRACE(executavel);
        Saida saida =
            Roda("systemd-analyze security --offline=true --no-pager " + Unidade(executavel));
        std::smatch nota;
        ASSERT_TRUE(std::regex_search(saida.texto, nota,
                                      std::regex("Overall exposure level for [^:]*: ([0-9.]+)")))
            << saida.texto;
        EXPECT_LE(std::stod(nota[1]), 2.0) << saida.texto;
    }
}

TEST_F(UnitSandboxTest, EverySettingIsKnownToThisSystemd) {
    // verify also wants the executable to exist; a misspelt or unknown setting is reported.
    Saida saida = Roda("systemd-analyze verify " + Unidade(MONITOR_EXECUTABLE));
    EXPECT_EQ(saida.status, 0) << saida.texto;
    EXPECT_EQ(saida.texto, "");
}

TEST(UnitSandboxTextTest, HomeFoldersAreReadOnlyOnlyForAnExecutableInOne) {
    struct Caso {
        const char* executavel;
        const char* protecao;
    } casos[] = {
        {"/opt/velmora/MonitorPedidoCozimar", "\nProtectHome=yes\n"},
        {"/usr/local/bin/MonitorPedidoCozimar", "\nProtectHome=yes\n"},
        {"/home/loja/MonitorPedidoCozimar", "\nProtectHome=read-only\n"},
        {"/root/monitor/MonitorPedidoCozimar", "\nProtectHome=read-only\n"},
    };
    for (const auto& caso : casos) {
        std::string texto = platform::service::UnitText(Servico(), caso.executavel);
        EXPECT_NE(texto.find(caso.protecao), std::string::npos) << texto;
    }
}

}  // namespace
