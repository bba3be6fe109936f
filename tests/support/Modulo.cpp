#include "support/Modulo.h"

#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>

namespace teste {

void EscreveIni(const std::filesystem::path& pasta,
                const std::map<std::string, std::string>& chaves) {
    std::ofstream out(pasta / "MONITOR.INI", std::ios::trunc);
    out << "[MONITORECOMERCE]\r\n";
    for (const auto& [chave, valor] : chaves) out << chave << "=" << valor << "\r\n";
    out.close();
    // As an operator keeps it: the file holds passwords, and a readable one draws a warning.
    std::filesystem::permissions(pasta / "MONITOR.INI", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write);
}

std::map<std::string, std::string> ChavesPara(const BancoTeste& local, const BancoTeste& online) {
    auto l = local.Ajustes();
    auto o = online.Ajustes();
    return {{"HOST_I", l.hostName},
            {"BANCO_I", l.database},
            {"PORTA_I", std::to_string(l.port)},
            {"USUARIO_I", l.user},
            {"SENHA_I", l.password},
            {"HOST", o.hostName},
            {"BANCO", o.database},
            {"PORTA", std::to_string(o.port)},
            {"USUARIO", o.user},
            {"SENHA", o.password},
            {"TEMPOPEDIDOCOZIMAR", "0"}};
}

ModuloTeste::ModuloTeste(std::map<std::string, std::string> extras, bool iniciar) {
    Prepara(std::move(extras), iniciar);
}

ModuloTeste::ModuloTeste(const Servidor& servidorLocal, const Servidor& servidorOnline,
                         std::map<std::string, std::string> extras, bool iniciar)
    : local(servidorLocal, "local.sql"), online(servidorOnline, "online.sql") {
    Prepara(std::move(extras), iniciar);
}

void ModuloTeste::Prepara(std::map<std::string, std::string> extras, bool iniciar) {
    std::random_device rd;
    pasta = std::filesystem::temp_directory_path() /
            ("monitor_" + local.Nome() + "_" + std::to_string(rd() % 100000));
    std::filesystem::create_directories(pasta);
    ReescreveIni(std::move(extras));
    modulo = std::make_unique<TcadMonitorCozimar>(loop, pasta.string() + "/");
    // A test's cycle does all its work however slow the build (sanitizers): the ones about a
    // phase's time per cycle set it themselves. A phase a test calls outside a cycle counts its
    // time from the clock's origin (the machine's start), hence a century.
    modulo->tempoPorFase = std::chrono::hours(24 * 365 * 100);
    if (iniciar && !modulo->inicializavariaveis())
        throw std::runtime_error("the module did not start against the test databases");
}

ModuloTeste::~ModuloTeste() {
    modulo.reset();
    std::error_code ignorado;
    std::filesystem::remove_all(pasta, ignorado);
}

void ModuloTeste::ReescreveIni(std::map<std::string, std::string> extras) {
    auto chaves = ChavesPara(local, online);
    for (auto& [chave, valor] : extras) chaves[chave] = valor;
    EscreveIni(pasta, chaves);
}

std::vector<std::string> ModuloTeste::Log() {
    std::vector<std::string> linhas;
    for (const auto& linha : local.Consulta("select descricao from log_monitor order by id")) {
        linhas.push_back(linha[0].value_or(""));
    }
    return linhas;
}

}  // namespace teste
