#pragma once
// A TCP proxy on loopback that stands for a slow link: every chunk of data, in either direction,
// is delivered `atraso` after it arrived (in order), and a new connection reaches the server
// `atraso` after the client connected. It counts the round trips it carried: a connection is one,
// and so is every turn where data from the server follows data from the client.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace bench {

class ProxyLento {
  public:
    ProxyLento(int portaDoServidor, std::chrono::milliseconds atraso);
    ~ProxyLento();
    ProxyLento(const ProxyLento&) = delete;
    ProxyLento& operator=(const ProxyLento&) = delete;

    int Porta() const { return porta_; }
    uint64_t Rodadas() const { return rodadas_; }

  private:
    struct Ligacao;
    void Aceita();
    void Liga(int cliente);

    const int portaDoServidor_;
    const std::chrono::milliseconds atraso_;
    int escuta_ = -1, porta_ = 0;
    std::atomic<bool> parar_{false};
    std::atomic<uint64_t> rodadas_{0};
    std::thread aceitador_;
    std::mutex mutex_;
    std::list<std::unique_ptr<Ligacao>> ligacoes_;
};

}  // namespace bench
