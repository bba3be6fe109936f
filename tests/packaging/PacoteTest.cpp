// The Debian package, built by scripts/package.sh from the executable the other tests run (so
// no second build), taken apart with dpkg-deb, then installed, upgraded, removed and purged by
// dpkg itself in a scratch root. Only the service manager is stood in for: systemctl and
// deb-systemd-invoke are scripts that record how they were called.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Dados.h"
#include "platform/ini/IniFile.h"
#include "platform/loop/MessageLoop.h"
#include "platform/service/Install.h"
#include "support/Processo.h"
#include "support/Servers.h"

namespace {

namespace fs = std::filesystem;

// Runs `comando` through the shell; returns its standard output and standard error.
std::string Executa(const std::string& comando) {
    fs::path saida = fs::temp_directory_path() / ("pacote-saida-" + std::to_string(getpid()));
    int status = std::system((comando + " >'" + saida.string() + "' 2>&1").c_str());
    std::string texto = teste::LeArquivo(saida);
    fs::remove(saida);
    if (status != 0) throw std::runtime_error("command failed: " + comando + "\n" + texto);
    return texto;
}

class PacoteTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        pasta_ = new fs::path(fs::temp_directory_path() /
                              ("monitor-pacote-" + std::to_string(getpid())));
        fs::remove_all(*pasta_);
        fs::create_directories(*pasta_);
        std::string saida =
            Executa("MONITOR_PACKAGE_EXECUTABLE='" MONITOR_EXECUTABLE "' MONITOR_PACKAGE_OUT='" +
                    pasta_->string() + "' '" + teste::RaizDoProjeto() + "/scripts/package.sh'");
        std::string ultima = saida.substr(saida.find_last_of('\n', saida.size() - 2) + 1);
        deb_ = new fs::path(ultima.substr(0, ultima.size() - 1));
    }
    static void TearDownTestSuite() {
        fs::remove_all(*pasta_);
        delete pasta_;
        delete deb_;
    }
    static const fs::path& Deb() { return *deb_; }
    static const fs::path& Pasta() { return *pasta_; }

  private:
    static inline fs::path* pasta_ = nullptr;
    static inline fs::path* deb_ = nullptr;
};

TEST_F(PacoteTest, HoldsTheServiceTheUnitInstallWritesAndTheirDocumentation) {
    std::string versao = Executa("'" MONITOR_EXECUTABLE "' --version");
    versao = versao.substr(versao.find(' ') + 1);
    versao.pop_back();
    EXPECT_EQ(Deb().filename(), "velmora-monitor_" + versao + "_amd64.deb");

    fs::path raiz = Pasta() / "extraido";
    Executa("dpkg-deb -x '" + Deb().string() + "' '" + raiz.string() + "' && dpkg-deb -e '" +
            Deb().string() + "' '" + raiz.string() + "/DEBIAN'");

    EXPECT_EQ(Executa("'" + (raiz / "opt/velmora/MonitorPedidoCozimar").string() + "' --version"),
              "MonitorPedidoCozimar " + versao + "\n");
    // The very text /INSTALL writes for an executable in /opt/velmora.
    platform::loop::MessageLoop loop;
    TcadMonitorCozimar modulo(loop, "/nonexistent/");
    EXPECT_EQ(teste::LeArquivo(raiz / "lib/systemd/system/cadMonitorCozimar.service"),
              platform::service::UnitText(modulo.Definicao(), "/opt/velmora/MonitorPedidoCozimar"));
    // The service ends within 20 s of a stop; systemd waits a little longer before it kills.
    EXPECT_NE(
        teste::LeArquivo(raiz / "lib/systemd/system/cadMonitorCozimar.service").find("\nTimeoutStopSec=30\n"),
        std::string::npos);

    // MONITOR.INI: readable by root only, a conffile, and all comment and defaults as shipped.
    std::string listagem = Executa("dpkg-deb -c '" + Deb().string() + "'");
    EXPECT_NE(listagem.find("-rw------- root/root"), std::string::npos) << listagem;
    EXPECT_NE(listagem.find("./opt/velmora/MONITOR.INI"), std::string::npos) << listagem;
    EXPECT_EQ(teste::LeArquivo(raiz / "DEBIAN/conffiles"), "/opt/velmora/MONITOR.INI\n");
    fs::path ini = raiz / "opt/velmora/MONITOR.INI";
    EXPECT_EQ(platform::ini::ReadPrivateProfileString(ini, "MONITORECOMERCE", "PORTA_I", "?"),
              "3306");
    EXPECT_EQ(
        platform::ini::ReadPrivateProfileString(ini, "MONITORECOMERCE", "TEMPOPEDIDOCOZIMAR", "?"),
        "60000");

    std::string controle = teste::LeArquivo(raiz / "DEBIAN/control");
    for (const char* dependencia : {"libmariadb3 (>= ", "libsystemd0", "libc6 (>= "}) {
        EXPECT_NE(controle.find(dependencia), std::string::npos) << controle;
    }
    for (const char* arquivo :
         {"usr/share/man/man8/MonitorPedidoCozimar.8.gz", "usr/share/doc/velmora-monitor/copyright",
          "usr/share/doc/velmora-monitor/changelog.gz", "DEBIAN/postinst", "DEBIAN/prerm",
          "DEBIAN/postrm"}) {
        EXPECT_TRUE(fs::exists(raiz / arquivo)) << arquivo;
    }
}

TEST_F(PacoteTest, DpkgEnablesWithoutStartingKeepsTheEditedIniAndPurgeRemovesIt) {
    if (geteuid() != 0) GTEST_SKIP() << "dpkg needs root to install, even into a scratch root";
    fs::path raiz = Pasta() / "raiz";
    fs::path falsos = Pasta() / "gerente";
    fs::path chamadas = Pasta() / "chamadas";
    fs::create_directories(raiz / "var/lib/dpkg/info");
    fs::create_directories(raiz / "var/lib/dpkg/updates");
    fs::create_directories(raiz / "run/systemd/system");  // the service manager "runs"
    std::ofstream(raiz / "var/lib/dpkg/status").close();
    fs::create_directories(falsos);
    for (const char* comando : {"systemctl", "deb-systemd-invoke"}) {
        std::ofstream script(falsos / comando);
        script << "#!/bin/sh\necho \"" << comando << " $*\" >>'" << chamadas.string() << "'\n";
        script.close();
        fs::permissions(falsos / comando, fs::perms::owner_all);
    }
    auto dpkg = [&](const std::string& argumentos) {
        std::ofstream(chamadas, std::ios::trunc).close();
        Executa("PATH='" + falsos.string() + "':\"$PATH\" dpkg --root='" + raiz.string() +
                "' --force-script-chrootless --force-depends --log=/dev/null " + argumentos);
        return teste::LeArquivo(chamadas);
    };
    fs::path ini = raiz / "opt/velmora/MONITOR.INI";
    fs::path ligacao =
        raiz / "etc/systemd/system/multi-user.target.wants/cadMonitorCozimar.service";

    // Installed: enabled, systemd told of the unit, nothing started.
    EXPECT_EQ(dpkg("-i '" + Deb().string() + "'"), "systemctl --system daemon-reload\n");
    EXPECT_TRUE(fs::is_symlink(ligacao));
    struct stat estado {};
    ASSERT_EQ(stat(ini.c_str(), &estado), 0);
    EXPECT_EQ(estado.st_mode & 07777, 0600u);
    EXPECT_EQ(estado.st_uid, 0u);

    // Upgraded: the edited file stays and a running service is restarted.
    std::string editado = teste::LeArquivo(ini);
    editado.replace(editado.find("\nHOST=\n"), 7, "\nHOST=erp.example\n");
    std::ofstream(ini, std::ios::trunc) << editado;
    std::string upgrade = dpkg("-i '" + Deb().string() + "'");
    EXPECT_NE(upgrade.find("deb-systemd-invoke try-restart cadMonitorCozimar.service\n"),
              std::string::npos)
        << upgrade;
    EXPECT_EQ(platform::ini::ReadPrivateProfileString(ini, "MONITORECOMERCE", "HOST", "?"),
              "erp.example");
    EXPECT_TRUE(fs::is_symlink(ligacao));

    // Removed: stopped and disabled; the settings stay until a purge.
    std::string remocao = dpkg("-r velmora-monitor");
    EXPECT_NE(remocao.find("deb-systemd-invoke stop cadMonitorCozimar.service\n"),
              std::string::npos)
        << remocao;
    EXPECT_FALSE(fs::exists(fs::symlink_status(ligacao)));
    EXPECT_FALSE(fs::exists(raiz / "lib/systemd/system/cadMonitorCozimar.service"));
    EXPECT_TRUE(fs::exists(ini));

    dpkg("-P velmora-monitor");
    EXPECT_FALSE(fs::exists(ini));
    EXPECT_FALSE(fs::exists(raiz / "var/lib/systemd/deb-systemd-helper-enabled/"
                                   "cadMonitorCozimar.service.dsh-also"));

    // Installed again after a purge: enabled again.
    dpkg("-i '" + Deb().string() + "'");
    EXPECT_TRUE(fs::is_symlink(ligacao));
}

}  // namespace
