// The service executable over a slow online link: a delaying proxy of our own (25 ms each way)
// in front of the online server, which offers TLS; the ERP server is reached directly. From a
// cold start each: an import of 200 orders of three items, a publish of 200 new products in three
// price tables (600 online rows), a price change over all of them, and the same publish with one
// product in the middle whose price the online column refuses (it is set aside alone). For each:
// seconds, online statements and round trips per row (counted by the proxy from the service's start
// to the moment everything is done, connects included) and the floor those round trips set (each
// costs 50 ms). Run for this build and, when given, another build of the executable, with the
// speed-up. BENCH_WAN_PEDIDOS and BENCH_WAN_PRODUTOS change the sizes, BENCH_ATRASO_MS the delay.

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "bench/Apoio.h"
#include "bench/ProxyLento.h"
#include "support/Invariantes.h"

namespace {

using namespace std::chrono_literals;

struct Enlace {
    teste::ServidorPrivado local{"bench-local", 33181};
    teste::ServidorPrivado online{"bench-tls", 33183, "server"};
    std::chrono::milliseconds atraso{bench::Tamanho("BENCH_ATRASO_MS", 25)};
};

struct Resultado {
    std::string cenario;
    int linhas = 0;
    bench::Medida medida;
    uint64_t rodadas = 0, tls = 0;
    std::string verificacao;
};

struct Versao {
    std::string nome;
    std::string executavel;
};

uint64_t ApertosDeMao(bench::Bancos& b) {
    return static_cast<uint64_t>(b.sondaOnline.Numero(
        "select variable_value from information_schema.global_status where variable_name = "
        "'SSL_ACCEPTS'"));
}

// One cold run of `versao` through a new proxy until `feita`; its round trips up to then.
Resultado Roda(const Enlace& e, const Versao& versao, bench::Bancos& b, const std::string& cenario,
               int linhas, const std::function<bool()>& feita) {
    bench::ProxyLento proxy(e.online.servidor().porta, e.atraso);
    Resultado r;
    r.cenario = cenario;
    r.linhas = linhas;
    uint64_t inicio = 0;
    auto pronta = [&] {
        if (!feita()) return false;
        r.rodadas = proxy.Rodadas() - inicio;
        return true;
    };
    const uint64_t tlsAntes = ApertosDeMao(b);
    r.medida = bench::RodaServico(versao.executavel, b.local, b.online,
                                  {{"HOST", "127.0.0.1"}, {"PORTA", std::to_string(proxy.Porta())}},
                                  b.sondaLocal, b.sondaOnline, pronta,
                                  std::chrono::seconds(bench::Tamanho("BENCH_LIMITE", 900)), 20ms,
                                  {}, [&] { inicio = proxy.Rodadas(); });
    r.tls = ApertosDeMao(b) - tlsAntes;
    return r;
}

std::vector<Resultado> Cenarios(const Enlace& e, const Versao& versao) {
    const int pedidos = bench::Tamanho("BENCH_WAN_PEDIDOS", 200);
    const int produtos = bench::Tamanho("BENCH_WAN_PRODUTOS", 200);
    std::vector<Resultado> resultados;
    {
        bench::Bancos b(e.local.servidor(), e.online.servidor());
        bench::SemeiaLoja(b.local, b.online, pedidos);
        bench::SemeiaPedidos(b.online, 1, pedidos, pedidos);
        const int itens = pedidos * 3;
        auto r = Roda(e, versao, b, "import (items)", itens, [&] {
            return b.sondaOnline.Numero(
                       "select count(*) from items_atendimento where sincronizado = 'N'") == 0 &&
                   b.sondaLocal.Numero(
                       "select count(*) from items_atendimento where receber is "
                       "not null") == itens;
        });
        r.verificacao = bench::Resultado(teste::InvariantesDePedidos(b.local, b.online));
        resultados.push_back(r);
    }
    bench::Bancos b(e.local.servidor(), e.online.servidor());
    bench::SemeiaLoja(b.local, b.online, 5);
    bench::SemeiaProdutos(b.local, produtos);
    auto publica = [&] { return bench::Publicado(b); };
    auto r = Roda(e, versao, b, "publish (online rows)", produtos * 3, publica);
    r.verificacao = bench::Resultado(bench::PrecosOnline(b, produtos, 0));
    resultados.push_back(r);
    b.local.Executa("update items_tabela set valor = valor + 1000, sincronizado = 'N'");
    r = Roda(e, versao, b, "price change (online rows)", produtos * 3, publica);
    r.verificacao = bench::Resultado(bench::PrecosOnline(b, produtos, 1000));
    resultados.push_back(r);

    bench::Bancos c(e.local.servidor(), e.online.servidor());
    bench::SemeiaLoja(c.local, c.online, 5);
    bench::SemeiaProdutos(c.local, produtos);
    const std::string recusado = std::to_string(produtos / 2);
    c.online.Executa("alter table produtos modify valor1 decimal(10,2)");
    c.local.Executa("update items_tabela set valor = 1e12 where tabela = 2 and produto = " +
                    recusado);
    // Done once every other product is marked: the refused one stays pending with its 3 prices.
    const std::string outras =
        "select count(distinct codigo, marca) from produtos where codigo "
        "<> " +
        recusado + " and valor1 = codigo * 10 + marca + 1";
    const int esperadas = (produtos - 1) * 3;
    auto publicadas = [&] {
        return c.sondaLocal.Numero(
                   "select (select count(*) from produto where sincronizado = 'N') + (select "
                   "count(*) from items_tabela where sincronizado = 'N')") == 4 &&
               c.sondaOnline.Numero(outras) == esperadas;
    };
    r = Roda(e, versao, c, "publish, 1 refused (rows)", produtos * 3, publicadas);
    r.verificacao = c.sondaOnline.Numero(outras) == esperadas ? "ok" : "prices missing online";
    resultados.push_back(r);
    return resultados;
}

void Imprime(const Enlace& e, const std::string& versao, const Resultado& r) {
    const double piso = static_cast<double>(r.rodadas) * 2 * e.atraso.count() / 1000.0;
    std::printf("%-28s %-10s %6d %8.1f %8.1f %8.2f %8.3f %8.1f %6.2f %4s  %s\n", r.cenario.c_str(),
                versao.c_str(), r.linhas, r.medida.segundos, r.linhas / r.medida.segundos,
                static_cast<double>(r.medida.perguntasOnline) / r.linhas,
                static_cast<double>(r.rodadas) / r.linhas, piso, r.medida.segundos / piso,
                r.tls > 0 ? "yes" : "no",
                r.medida.concluida ? r.verificacao.c_str() : "NOT DONE within the limit");
    std::fflush(stdout);
}

}  // namespace

int BenchDoEnlaceLento(const std::string& outraVersao) {
    try {
        Enlace enlace;
        std::vector<Versao> versoes{{"this", MONITOR_EXECUTABLE}};
        if (!outraVersao.empty()) versoes.push_back({"other", outraVersao});
        std::printf("online link through a proxy delaying %lld ms each way\n",
                    static_cast<long long>(enlace.atraso.count()));
        for (const auto& v : versoes)
            std::printf("  %-6s %s\n", v.nome.c_str(), v.executavel.c_str());
        std::printf("%-28s %-10s %6s %8s %8s %8s %8s %8s %6s %4s  %s\n", "scenario", "build",
                    "rows", "seconds", "rows/s", "st/row", "rt/row", "floor s", "/floor", "tls",
                    "check");
        std::vector<std::vector<Resultado>> todos;
        for (const auto& v : versoes) {
            todos.push_back(Cenarios(enlace, v));
            for (const auto& r : todos.back()) Imprime(enlace, v.nome, r);
        }
        bool bom = true;
        for (const auto& resultados : todos)
            for (const auto& r : resultados)
                bom = bom && r.medida.concluida && r.verificacao == "ok";
        if (todos.size() == 2) {
            for (std::size_t i = 0; i < todos[0].size(); ++i)
                std::printf("speed-up, %-28s %.1f x (other %.1f s, this %.1f s)\n",
                            todos[0][i].cenario.c_str(),
                            todos[1][i].medida.segundos / todos[0][i].medida.segundos,
                            todos[1][i].medida.segundos, todos[0][i].medida.segundos);
        }
        return bom ? 0 : 1;
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "benchmark failed: %s\n", erro.what());
        return 2;
    }
}
