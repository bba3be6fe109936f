#pragma once
// A service module wired to two throwaway databases (local ERP and online), with its
// MONITOR.INI in a folder of its own, the way the phases see them in a real cycle.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Dados.h"
#include "platform/loop/MessageLoop.h"
#include "support/Servers.h"

namespace teste {

// Writes MONITOR.INI into `pasta` with section MONITORECOMERCE and the given keys, readable by
// its owner only.
void EscreveIni(const std::filesystem::path& pasta,
                const std::map<std::string, std::string>& chaves);

// The keys that point the module at `local` and `online`.
std::map<std::string, std::string> ChavesPara(const BancoTeste& local, const BancoTeste& online);

class ModuloTeste {
  public:
    // `extras` are added to (or replace) the connection keys. When `iniciar` is true the module
    // is started (inicializavariaveis) and the start must succeed.
    explicit ModuloTeste(std::map<std::string, std::string> extras = {}, bool iniciar = true);
    // The same, with the two databases made on the given servers (a test that stops a server
    // passes a server of its own).
    ModuloTeste(const Servidor& servidorLocal, const Servidor& servidorOnline,
                std::map<std::string, std::string> extras = {}, bool iniciar = true);
    ~ModuloTeste();

    BancoTeste local{ServidorLocal(), "local.sql"};
    BancoTeste online{ServidorOnline(), "online.sql"};
    std::filesystem::path pasta;
    platform::loop::MessageLoop loop;
    std::unique_ptr<TcadMonitorCozimar> modulo;

    // The activity-log lines in the order they were written.
    std::vector<std::string> Log();
    // Rewrites MONITOR.INI with the connection keys and `extras`.
    void ReescreveIni(std::map<std::string, std::string> extras);

  private:
    void Prepara(std::map<std::string, std::string> extras, bool iniciar);
};

}  // namespace teste
