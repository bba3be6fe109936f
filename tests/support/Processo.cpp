/*
 * Runs the service executable as a child process and watches what it leaves behind. The
 * constructor makes a private temporary folder, copies the executable into it and binds a
 * nonblocking datagram socket there. Inicia then spawns the copy with a filtered environment, its
 * standard streams sent to files in that folder, and NOTIFY_SOCKET naming the socket when asked.
 * Vivo reaps the child without blocking and records its status once; Sinal, EsperaFim and the
 * destructor check that status so they never signal or wait on a reaped pid. Mensagens and
 * EsperaEstado drain the socket into mensagens_, and EsperaEstado keeps a cursor so that
 * successive waits find successive reports.
 */
#include "support/Processo.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/Modulo.h"

// The test process's own environment, which Inicia filters to build the child's.
extern char** environ;

namespace teste {
namespace {

namespace fs = std::filesystem;

// Variables the child never takes from the test's own environment.
bool Excluida(const std::string& entrada, const std::map<std::string, std::string>& proprias) {
    // The name is the text before the first '='; an entry without '=' is taken whole, because find
    // gives npos and substr then keeps the full string. Names the options set are dropped here so
    // they appear once, with the options' value.
    std::string nome = entrada.substr(0, entrada.find('='));
    return nome == "NOTIFY_SOCKET" || nome == "JOURNAL_STREAM" || nome == "MONITOR_UNIT_DIR" ||
           proprias.count(nome) != 0;
}

}  // namespace

std::string LeArquivo(const std::filesystem::path& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::stringstream texto;
    // When the file cannot be opened nothing is inserted, so the result is empty.
    texto << in.rdbuf();
    return texto.str();
}

bool Aguarda(const std::function<bool()>& condicao, std::chrono::milliseconds limite) {
    auto prazo = std::chrono::steady_clock::now() + limite;
    for (;;) {
        if (condicao()) return true;
        // Past the deadline the condition gets one last call, so the answer reflects the latest
        // state rather than the false seen just before.
        if (std::chrono::steady_clock::now() >= prazo) return condicao();
        // A wait can overshoot its limit by about one 20 ms sleep plus the condition's own time.
        std::this_thread::sleep_for(20ms);
    }
}

Processo::Processo(const std::string& prefixo, const std::filesystem::path& executavel) {
    // The pid, this counter and a random suffix keep folders apart across objects in one run and
    // across parallel runs, e.g. monitor_processo_4321_1_<random> for the second object of pid
    // 4321.
    static std::atomic<int> contador{0};
    std::random_device rd;
    pasta_ = fs::temp_directory_path() /
             (prefixo + "_" + std::to_string(getpid()) + "_" + std::to_string(contador++) + "_" +
              std::to_string(rd() % 100000));
    fs::create_directories(pasta_);
    // An empty path picks the executable of this build, named by MONITOR_EXECUTABLE.
    fs::copy_file(executavel.empty() ? fs::path(MONITOR_EXECUTABLE) : executavel, Executavel(),
                  fs::copy_options::overwrite_existing);

    std::string caminho = (pasta_ / "notify.sock").string();
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating NUL, so a path as long as the field is
    // refused rather than cut; a long temporary directory can cause this.
    if (caminho.size() >= sizeof endereco.sun_path)
        throw std::runtime_error("notify socket path too long: " + caminho);
    // size()+1 copies the NUL too.
    std::memcpy(endereco.sun_path, caminho.c_str(), caminho.size() + 1);
    // Nonblocking, so Recebe can read whatever is queued and stop when nothing is left;
    // close-on-exec keeps this descriptor out of the child, which gets only the socket's path.
    socket_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0)
        throw std::runtime_error("notify socket: " + std::string(std::strerror(errno)));
}

Processo::~Processo() {
    // Only a child not yet reaped is killed and waited for; once status_ holds a value the pid may
    // already name another process.
    if (filho_ > 0 && !status_) {
        kill(filho_, SIGKILL);
        waitpid(filho_, nullptr, 0);
    }
    if (socket_ >= 0) close(socket_);
    std::error_code ignorado;
    fs::remove_all(pasta_, ignorado);
}

void Processo::EscreveIni(const std::map<std::string, std::string>& chaves) {
    fs::path rascunho = pasta_ / "rascunho";
    fs::create_directories(rascunho);
    teste::EscreveIni(rascunho, chaves);
    // The rename replaces the file in one step because the draft folder sits in the same
    // filesystem; a reader sees either the old file or the new one.
    fs::rename(rascunho / "MONITOR.INI", pasta_ / "MONITOR.INI");
}

void Processo::Inicia(const std::vector<std::string>& argumentos, const Opcoes& opcoes) {
    // filho_ and status_ track a single child, so a new start needs the previous one reaped.
    if (filho_ > 0 && !status_) throw std::runtime_error("the previous child is still running");

    std::vector<std::string> palavras{Executavel().string()};
    palavras.insert(palavras.end(), argumentos.begin(), argumentos.end());
    std::vector<std::string> ambiente;
    for (char** entrada = environ; *entrada != nullptr; ++entrada) {
        if (!Excluida(*entrada, opcoes.ambiente)) ambiente.emplace_back(*entrada);
    }
    // Order matters: inherited variables first, then NOTIFY_SOCKET only with gerenciador, then the
    // options' own variables.
    if (opcoes.gerenciador)
        ambiente.push_back("NOTIFY_SOCKET=" + (pasta_ / "notify.sock").string());
    for (const auto& [nome, valor] : opcoes.ambiente) ambiente.push_back(nome + "=" + valor);

    // The pointers point into the strings of palavras and ambiente, so both vectors must stay
    // unchanged until posix_spawn has returned.
    auto ponteiros = [](std::vector<std::string>& textos) {
        std::vector<char*> lista;
        for (auto& texto : textos) lista.push_back(texto.data());
        lista.push_back(nullptr);
        return lista;
    };
    auto argv = ponteiros(palavras);
    auto envp = ponteiros(ambiente);

    std::string saida = (pasta_ / "stdout").string(), erros = (pasta_ / "stderr").string();
    posix_spawn_file_actions_t arquivos;
    posix_spawn_file_actions_init(&arquivos);
    // Standard input reads /dev/null so the child never waits on the terminal; output and error
    // are truncated on each start, so Saida and Erros show only the latest run.
    posix_spawn_file_actions_addopen(&arquivos, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&arquivos, 1, saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&arquivos, 2, erros.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The child starts as a service manager starts it: no signal blocked or ignored.
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    sigset_t nenhum, todos;
    sigemptyset(&nenhum);
    sigfillset(&todos);
    posix_spawnattr_setsigmask(&atributos, &nenhum);
    posix_spawnattr_setsigdefault(&atributos, &todos);
    // Without these flags posix_spawn ignores the mask and the default set just filled in.
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t filho = -1;
    // argv[0] is a full path, so no PATH search is needed; posix_spawn returns an error number
    // rather than setting errno.
    int erro = posix_spawn(&filho, argv[0], &arquivos, &atributos, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&arquivos);
    posix_spawnattr_destroy(&atributos);
    if (erro != 0) throw std::runtime_error("posix_spawn: " + std::string(std::strerror(erro)));
    filho_ = filho;
    // Clearing the previous status makes Vivo, Sinal and EsperaFim treat the new child as running.
    status_.reset();
}

std::optional<int> Processo::Executa(const std::vector<std::string>& argumentos,
                                     const Opcoes& opcoes, std::chrono::milliseconds limite) {
    Inicia(argumentos, opcoes);
    return EsperaFim(limite);
}

void Processo::Sinal(int sinal) {
    if (filho_ > 0 && !status_) kill(filho_, sinal);
}

bool Processo::Vivo() {
    if (filho_ <= 0 || status_) return false;
    int status = 0;
    // WNOHANG gives 0 while the child runs; otherwise the child is reaped here and its status
    // kept, so later calls answer from status_.
    pid_t fim = waitpid(filho_, &status, WNOHANG);
    if (fim == 0) return true;
    // A normal exit gives its code; death by a signal gives 128 plus the signal number, so SIGKILL
    // (9) reads 137 and SIGTERM (15) reads 143.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

std::optional<int> Processo::EsperaFim(std::chrono::milliseconds limite) {
    // The condition calls Vivo, which both polls and reaps, so status_ is set once the wait
    // succeeds.
    if (Aguarda([this] { return !Vivo(); }, limite)) return status_;
    kill(filho_, SIGKILL);
    waitpid(filho_, nullptr, 0);
    // -1 marks the child as reaped so the destructor and Sinal leave the pid alone, while the
    // caller gets nullopt.
    status_ = -1;
    return std::nullopt;
}

void Processo::Recebe() {
    char buffer[4096];
    for (;;) {
        // Each recv takes one datagram, cut to 4096 bytes if longer; an empty queue makes the
        // nonblocking recv fail, which ends the drain.
        ssize_t n = recv(socket_, buffer, sizeof buffer, 0);
        if (n < 0) return;
        mensagens_.emplace_back(buffer, static_cast<std::size_t>(n));
    }
}

std::vector<std::string> Processo::Mensagens() {
    Recebe();
    return mensagens_;
}

bool Processo::EsperaEstado(const std::string& estado, std::chrono::milliseconds limite) {
    std::string procurada = "STATUS=" + estado;
    return Aguarda(
        [&] {
            Recebe();
            // visto_ moves past each datagram searched; a match moves it past that datagram too,
            // since the return skips the loop's increment, so the next call starts after the
            // report just found.
            for (; visto_ < mensagens_.size(); ++visto_) {
                std::istringstream linhas(mensagens_[visto_]);
                // A datagram may carry several newline-separated assignments, and a line must
                // equal STATUS=<estado> exactly.
                for (std::string linha; std::getline(linhas, linha);) {
                    if (linha == procurada) {
                        ++visto_;
                        return true;
                    }
                }
            }
            return false;
        },
        limite);
}

// Both reread the files the child writes, so they show its output up to now.
std::string Processo::Saida() { return LeArquivo(pasta_ / "stdout"); }
std::string Processo::Erros() { return LeArquivo(pasta_ / "stderr"); }

}  // namespace teste
