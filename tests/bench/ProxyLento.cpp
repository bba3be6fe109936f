/*
 * Implements the delaying proxy. An acceptor thread polls the loopback listening socket and, for
 * each client, stores a Ligacao that holds both sockets, one Sentido queue per direction and its
 * threads. Each connection's thread waits the delay, connects to the server, then runs a reader
 * and a writer per direction: readers stamp each chunk with arrival time plus the delay, and
 * writers sleep until that time before sending. The destructor stops the acceptor first, then
 * destroys the connections, whose sockets are shut down to wake the blocked threads before they
 * are joined.
 */
#include "bench/ProxyLento.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {
namespace {

using Relogio = std::chrono::steady_clock;

// Without Nagle, small chunks go out at once, so the added delay is the only extra latency.
void SemAtrasoDeNagle(int s) {
    int um = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
}

// MSG_NOSIGNAL makes a closed peer return false instead of raising SIGPIPE; a zero-byte send also
// counts as failure.
bool EnviaTudo(int s, const char* dados, std::size_t n) {
    while (n > 0) {
        const ssize_t feito = send(s, dados, n, MSG_NOSIGNAL);
        if (feito < 0 && errno == EINTR) continue;
        if (feito <= 0) return false;
        dados += feito;
        n -= static_cast<std::size_t>(feito);
    }
    return true;
}

}  // namespace

// One direction of a connection: a reader that queues what arrives with the time it is due, and
// a writer that delivers it then. An empty chunk marks the end of the stream.
struct Sentido {
    // The delay is constant and readers append in arrival order, so due times in a queue never
    // decrease and the writer can simply sleep on the front chunk.
    struct Pedaco {
        Relogio::time_point quando;
        std::vector<char> dados;
    };
    std::mutex mutex;
    std::condition_variable sinal;
    std::deque<Pedaco> fila;

    void Poe(Pedaco p) {
        {
            std::lock_guard<std::mutex> trava(mutex);
            fila.push_back(std::move(p));
        }
        sinal.notify_one();
    }
    // Blocks with no timeout: a writer ends only when it takes the empty end chunk.
    Pedaco Tira() {
        std::unique_lock<std::mutex> trava(mutex);
        sinal.wait(trava, [&] { return !fila.empty(); });
        Pedaco p = std::move(fila.front());
        fila.pop_front();
        return p;
    }
};

struct ProxyLento::Ligacao {
    int cliente = -1, servidor = -1;
    Sentido ida, volta;  // client to server, server to client
    // Set by client data and cleared by the first server data after it. If a query's reply arrives
    // in three chunks, only the first adds a round trip.
    std::atomic<bool> ultimoDoCliente{false};
    std::vector<std::thread> fios;

    // Shutting down before joining wakes readers blocked in recv, so they queue the end chunk and
    // the writers exit. Closing only after the join keeps the descriptors valid while threads
    // still use them.
    ~Ligacao() {
        if (cliente >= 0) shutdown(cliente, SHUT_RDWR);
        if (servidor >= 0) shutdown(servidor, SHUT_RDWR);
        for (auto& f : fios) f.join();
        if (cliente >= 0) close(cliente);
        if (servidor >= 0) close(servidor);
    }
};

ProxyLento::ProxyLento(int portaDoServidor, std::chrono::milliseconds atraso)
    : portaDoServidor_(portaDoServidor), atraso_(atraso) {
    escuta_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    // sin_port stays 0, so the kernel picks a free port, and getsockname reads it back.
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    if (escuta_ < 0 || bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 ||
        listen(escuta_, 64) != 0 ||
        getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        throw std::runtime_error("proxy: " + std::string(std::strerror(errno)));
    porta_ = ntohs(endereco.sin_port);
    aceitador_ = std::thread([this] { Aceita(); });
}

ProxyLento::~ProxyLento() {
    // The acceptor sees this within one 100 ms poll. It is joined before the list is cleared, so
    // no connection is added during teardown.
    parar_ = true;
    aceitador_.join();
    close(escuta_);
    std::lock_guard<std::mutex> trava(mutex_);
    ligacoes_.clear();
}

void ProxyLento::Aceita() {
    while (!parar_) {
        pollfd p{escuta_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const int cliente = accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente >= 0) Liga(cliente);
    }
}

void ProxyLento::Liga(int cliente) {
    ++rodadas_;  // the connect: the server's greeting comes a whole round trip later
    auto ligacao = std::make_unique<Ligacao>();
    Ligacao* l = ligacao.get();
    l->cliente = cliente;
    l->servidor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    SemAtrasoDeNagle(cliente);
    {
        std::lock_guard<std::mutex> trava(mutex_);
        // The list owns the connection, so `l` stays valid until the proxy's destructor clears it.
        ligacoes_.push_back(std::move(ligacao));
    }
    // The reader of each side; it ends its stream with an empty chunk.
    auto le = [this, l](int de, Sentido& sentido, bool doCliente) {
        std::vector<char> buffer(65536);
        for (;;) {
            const ssize_t n = recv(de, buffer.data(), buffer.size(), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            if (doCliente) {
                l->ultimoDoCliente = true;
            } else if (l->ultimoDoCliente.exchange(false)) {
                ++rodadas_;
            }
            sentido.Poe({Relogio::now() + atraso_, {buffer.begin(), buffer.begin() + n}});
        }
        sentido.Poe({Relogio::now() + atraso_, {}});
    };
    auto escreve = [](int para, Sentido& sentido) {
        for (;;) {
            Sentido::Pedaco p = sentido.Tira();
            std::this_thread::sleep_until(p.quando);
            if (p.dados.empty() || !EnviaTudo(para, p.dados.data(), p.dados.size())) break;
        }
        // Half-closing lets the far side see end of stream after the last delayed chunk.
        shutdown(para, SHUT_WR);
    };
    l->fios.emplace_back([this, l, le, escreve] {
        // The connection travels the slow link before it reaches the server.
        std::this_thread::sleep_for(atraso_);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        endereco.sin_port = htons(static_cast<uint16_t>(portaDoServidor_));
        if (connect(l->servidor, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) {
            // Without a server, the client sees its connection closed and no pumps start.
            shutdown(l->cliente, SHUT_RDWR);
            return;
        }
        SemAtrasoDeNagle(l->servidor);
        // These threads capture the lambda's copies by reference; joining them before it returns
        // keeps those copies alive.
        std::thread ida([&] { le(l->cliente, l->ida, true); });
        std::thread entrega([&] { escreve(l->servidor, l->ida); });
        std::thread retorno([&] { escreve(l->cliente, l->volta); });
        le(l->servidor, l->volta, false);
        retorno.join();
        ida.join();
        entrega.join();
    });
}

}  // namespace bench
