#pragma once
// What the benchmarks that run the service executable share: sizes a run may override, the
// store's data seeded in multi-row inserts, the servers' statement counters, the service's peak
// memory, and one run of the service from a cold start until its work is done.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/Processo.h"
#include "support/Servers.h"

namespace bench {

// The value of the environment variable `nome` when set to a positive number, else `padrao`.
int Tamanho(const char* nome, int padrao);

// Statements the benchmark itself sends, counted so that they can be taken out of the server's
// `Questions` delta.
class Sonda {
  public:
    explicit Sonda(teste::BancoTeste& banco) : banco_(banco) {}
    long long Numero(const std::string& sql);  // the first column of the first row, 0 for none
    void Executa(const std::string& sql);      // one statement
    uint64_t Perguntas();                      // the server's Questions counter
    uint64_t enviadas = 0;

  private:
    teste::BancoTeste& banco_;
};

// Fresh databases for one scenario, with their probes.
struct Bancos {
    Bancos(const teste::Servidor& servidorLocal, const teste::Servidor& servidorOnline)
        : local(servidorLocal, "local.sql"), online(servidorOnline, "online.sql") {}
    teste::BancoTeste local, online;
    Sonda sondaLocal{local}, sondaOnline{online};
};

// Base data every scenario needs: the store's parameters, the counters' products and `clientes`
// customers linked on both sides (codes 1..clientes).
void SemeiaLoja(teste::BancoTeste& local, teste::BancoTeste& online, int clientes);
// `pedidos` online orders of three items each, orders numbered from `primeiro` (items from
// (primeiro - 1) * 3 + 1), each with its address and one payment row per item, spread over
// customers 1..clientes.
void SemeiaPedidos(teste::BancoTeste& online, int primeiro, int pedidos, int clientes);
// `n` pending online sign-ups (codes from 100001), each with its own CPF.
void SemeiaCadastros(teste::BancoTeste& online, int n);
// `n` pending products of one brand and model, priced in three active price tables of brands
// 0, 1 and 2 (so 3n online rows): the price of product p in table t (brand t - 1) is p * 10 + t.
void SemeiaProdutos(teste::BancoTeste& local, int n);

// True when no product or price is pending locally.
bool Publicado(Bancos& b);
// Every product of SemeiaProdutos online under brands 0, 1 and 2 with its table's price plus
// `acrescimo`, and nothing pending; the broken checks.
std::vector<std::string> PrecosOnline(Bancos& b, int produtos, int acrescimo);

// Peak resident memory of process `pid` in MB (VmHWM); 0 when it cannot be read.
double PicoDeMemoria(pid_t pid);

// What one run of the service measured.
struct Medida {
    double segundos = 0;
    double picoMB = 0;
    uint64_t perguntasLocal = 0, perguntasOnline = 0;  // the service's statements
    bool concluida = false;                            // its work was done within the limit
};

// The service executable `executavel` run as a service manager runs it, with MONITOR.INI pointing
// at `local` and `online` (`chaves` added or replacing): started cold, its peak memory read while
// it runs, stopped once `feita` holds (asked every `passo`) or `limite` has passed. `aCada` runs
// at every step (it may place orders). The statements are the servers' Questions deltas less the
// probes'.
Medida RodaServico(const std::filesystem::path& executavel, teste::BancoTeste& local,
                   teste::BancoTeste& online, const std::map<std::string, std::string>& chaves,
                   Sonda& sondaLocal, Sonda& sondaOnline, const std::function<bool()>& feita,
                   std::chrono::seconds limite,
                   std::chrono::milliseconds passo = std::chrono::milliseconds(100),
                   const std::function<void()>& aCada = {},
                   const std::function<void()>& aoIniciar = {});

// Folds the broken invariants into one line for the report; "ok" when there are none.
std::string Resultado(const std::vector<std::string>& quebras);

}  // namespace bench
