#pragma once
// The service executable run as a child process the way a service manager runs it: a copy in a
// folder of its own next to its MONITOR.INI, a notify socket named by NOTIFY_SOCKET, standard
// output and standard error kept in files, control requests sent as signals.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace teste {

using namespace std::chrono_literals;

// Calls `condicao` every few milliseconds until it holds or `limite` has passed; returns its
// last answer. Tests wait for what the service leaves behind, never for fixed durations.
bool Aguarda(const std::function<bool()>& condicao, std::chrono::milliseconds limite = 10s);

// The whole content of a file, as bytes; empty when it cannot be read.
std::string LeArquivo(const std::filesystem::path& caminho);

// How the child is started.
struct Opcoes {
    bool gerenciador = true;                      // NOTIFY_SOCKET names our socket
    std::map<std::string, std::string> ambiente;  // further variables for the child
};

// Started as from a terminal: no NOTIFY_SOCKET.
inline Opcoes SemGerenciador(std::map<std::string, std::string> ambiente = {}) {
    return {false, std::move(ambiente)};
}

class Processo {
  public:
    // Copies the built executable (or `executavel`, another build of it) into a new temporary
    // folder whose name starts with `prefixo`.
    explicit Processo(const std::string& prefixo = "monitor_processo",
                      const std::filesystem::path& executavel = {});
    // Kills a child still running (SIGKILL) and removes the folder.
    ~Processo();
    Processo(const Processo&) = delete;
    Processo& operator=(const Processo&) = delete;

    const std::filesystem::path& Pasta() const { return pasta_; }
    std::filesystem::path Executavel() const { return pasta_ / "MonitorPedidoCozimar"; }

    // Replaces MONITOR.INI in one step, so a running service never reads it half written.
    void EscreveIni(const std::map<std::string, std::string>& chaves);

    // Starts the copy with `argumentos`. JOURNAL_STREAM and MONITOR_UNIT_DIR are never inherited,
    // so event-log entries land on standard error and no real unit folder is touched.
    void Inicia(const std::vector<std::string>& argumentos = {}, const Opcoes& opcoes = {});
    // Starts the copy and waits for its end; nullopt when it did not end within `limite`.
    std::optional<int> Executa(const std::vector<std::string>& argumentos, const Opcoes& opcoes,
                               std::chrono::milliseconds limite = 10s);

    void Sinal(int sinal);
    // The running child's process id; -1 before the first start.
    pid_t Pid() const { return filho_; }
    // True while the child has not ended.
    bool Vivo();
    // Waits for the child's exit status; after `limite` kills it (SIGKILL) and gives nullopt,
    // so that a hung service fails its test instead of hanging it.
    std::optional<int> EsperaFim(std::chrono::milliseconds limite = 10s);

    // Every datagram received on the notify socket so far, in order.
    std::vector<std::string> Mensagens();
    // Waits for a datagram reporting "STATUS=<estado>" after the one the previous call found.
    bool EsperaEstado(const std::string& estado, std::chrono::milliseconds limite = 10s);

    std::string Saida();  // standard output so far
    std::string Erros();  // standard error so far

  private:
    void Recebe();

    std::filesystem::path pasta_;
    int socket_ = -1;
    pid_t filho_ = -1;
    std::optional<int> status_;
    std::vector<std::string> mensagens_;
    std::size_t visto_ = 0;  // datagrams EsperaEstado has passed
};

}  // namespace teste
