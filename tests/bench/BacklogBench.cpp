// The service executable against a backlog, from a cold start, on two servers of the benchmark's
// own: N pending orders of three items (two sizes in the same run), pending sign-ups, pending
// products in three price tables. For each: the service's peak resident memory, seconds, rows
// per second, statements per row on each server and whether everything arrived. Then orders
// placed online every few seconds while the products are published: how long each waited until
// it was stored locally. Sizes come from the environment (BENCH_PEDIDOS_MENOR, BENCH_PEDIDOS,
// BENCH_CADASTROS, BENCH_PRODUTOS, BENCH_PRODUTOS_PUBLICACAO), so a quick run is possible.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench/Apoio.h"
#include "support/Invariantes.h"

namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

// Two servers shared by every scenario. Each scenario gets fresh databases through Bancos.
struct Servidores {
    teste::ServidorPrivado local{"bench-local", 33181};
    teste::ServidorPrivado online{"bench-online", 33182};
};

// Builds the shared Bancos from the two servers' connection data.
struct Bancos : bench::Bancos {
    explicit Bancos(const Servidores& s) : bench::Bancos(s.local.servidor(), s.online.servidor()) {}
};

// The limit for each run: BENCH_LIMITE seconds, 1800 by default.
std::chrono::seconds Limite() { return std::chrono::seconds(bench::Tamanho("BENCH_LIMITE", 1800)); }

// One report row. `linhas` is the count that the rates and statements per row divide by: items,
// sign-ups or online price rows.
struct Linha {
    std::string cenario;
    int linhas;
    bench::Medida medida;
    std::string verificacao;
};

// A run that did not finish shows "NOT DONE" in place of its check. The flush makes each row
// appear as soon as its run ends.
void Imprime(const Linha& l) {
    const auto& m = l.medida;
    std::printf("%-34s %8d %8.1f %9.0f %8.1f %7.2f %7.2f  %s\n", l.cenario.c_str(), l.linhas,
                m.segundos, l.linhas / m.segundos, m.picoMB,
                static_cast<double>(m.perguntasLocal) / l.linhas,
                static_cast<double>(m.perguntasOnline) / l.linhas,
                m.concluida ? l.verificacao.c_str() : "NOT DONE within the limit");
    std::fflush(stdout);
}

Linha Pedidos(const Servidores& s, int pedidos) {
    Bancos b(s);
    // Customers are capped at 1000, so the default 33334 orders cycle over 1000 customers.
    const int clientes = std::min(pedidos, 1000);
    bench::SemeiaLoja(b.local, b.online, clientes);
    bench::SemeiaPedidos(b.online, 1, pedidos, clientes);
    const int itens = pedidos * 3;
    // Done when no online item is pending and every one of the 3 × pedidos local items has
    // `receber` filled.
    auto feita = [&] {
        return b.sondaOnline.Numero(
                   "select count(*) from items_atendimento where sincronizado = 'N'") == 0 &&
               b.sondaLocal.Numero(
                   "select count(*) from items_atendimento where receber is not null") == itens;
    };
    auto medida = bench::RodaServico(MONITOR_EXECUTABLE, b.local, b.online, {}, b.sondaLocal,
                                     b.sondaOnline, feita, Limite());
    auto quebras = teste::InvariantesDePedidos(b.local, b.online);
    // Every online order must become exactly one local order number.
    const auto numeros = b.local.Valor("select count(distinct cod) from items_atendimento");
    if (numeros != std::to_string(pedidos))
        quebras.push_back("numbers: " + numeros.value_or("none") + " local orders for " +
                          std::to_string(pedidos) + " online ones");
    return {std::to_string(pedidos) + " orders (items)", itens, medida, bench::Resultado(quebras)};
}

Linha Cadastros(const Servidores& s, int n) {
    Bancos b(s);
    // Five base customers stay below the sign-up codes, so the id_internet > 100000 count sees
    // only imported sign-ups.
    bench::SemeiaLoja(b.local, b.online, 5);
    bench::SemeiaCadastros(b.online, n);
    auto feita = [&] {
        return b.sondaOnline.Numero("select count(*) from usuario where sincronizado = 'N'") == 0;
    };
    auto medida = bench::RodaServico(MONITOR_EXECUTABLE, b.local, b.online, {}, b.sondaLocal,
                                     b.sondaOnline, feita, Limite());
    auto quebras = teste::InvariantesDeClientes(b.local, b.online);
    const auto importados =
        b.local.Valor("select count(distinct id_internet) from cliente where id_internet > 100000");
    if (importados != std::to_string(n))
        quebras.push_back("imported: " + importados.value_or("none") + " of " + std::to_string(n));
    return {"sign-ups", n, medida, bench::Resultado(quebras)};
}

Linha Produtos(const Servidores& s, int n) {
    Bancos b(s);
    bench::SemeiaLoja(b.local, b.online, 5);
    bench::SemeiaProdutos(b.local, n);
    // Done when nothing is pending locally. The price check then expects the seeded prices
    // unchanged (acrescimo 0).
    auto medida = bench::RodaServico(MONITOR_EXECUTABLE, b.local, b.online, {}, b.sondaLocal,
                                     b.sondaOnline, [&] { return bench::Publicado(b); }, Limite());
    return {"products (online rows)", n * 3, medida, bench::Resultado(bench::PrecosOnline(b, n, 0))};
}

// Orders placed online every BENCH_INTERVALO_PEDIDO_MS while `n` products are published; each
// one's wait from its commit to its three items stored locally.
void PedidosDuranteAPublicacao(const Servidores& s, int n) {
    Bancos b(s);
    bench::SemeiaLoja(b.local, b.online, 5);
    bench::SemeiaProdutos(b.local, n);
    const auto intervalo = std::chrono::milliseconds(bench::Tamanho("BENCH_INTERVALO_PEDIDO_MS", 2000));

    // espera stays -1 until the order's three items are seen locally.
    struct Pedido {
        int numero;
        Relogio::time_point feito;
        double espera = -1;
    };
    std::vector<Pedido> pedidos;
    // The first order is placed one interval after this point. The service is started later,
    // inside RodaServico.
    auto proximo = Relogio::now() + intervalo;
    bool publicado = false;
    double publicacao = 0;
    const auto inicio = Relogio::now();
    auto aCada = [&] {
        const auto agora = Relogio::now();
        // Orders are placed only until publication is observed, so how many orders are placed
        // depends on how long publishing takes.
        if (!publicado && agora >= proximo) {
            // One order, committed whole: the service never sees a part of it.
            const int numero = static_cast<int>(pedidos.size()) + 1;
            b.sondaOnline.Executa("start transaction");
            bench::SemeiaPedidos(b.online, numero, 1, 5);
            b.sondaOnline.Executa("commit");
            pedidos.push_back({numero, Relogio::now()});
            proximo = agora + intervalo;
        }
        for (auto& p : pedidos) {
            if (p.espera >= 0) continue;
            // Each step re-checks every order still waiting, with one probe per order. A count of
            // 3 means the whole order arrived.
            if (b.sondaLocal.Numero("select count(*) from items_atendimento where id_integracao "
                                    "between " +
                                    std::to_string(p.numero * 3 - 2) + " and " +
                                    std::to_string(p.numero * 3)) == 3)
                p.espera = std::chrono::duration<double>(Relogio::now() - p.feito).count();
        }
    };
    auto feita = [&] {
        // The publication time is recorded once, at the first step where nothing is pending.
        if (!publicado && bench::Publicado(b)) {
            publicado = true;
            publicacao = std::chrono::duration<double>(Relogio::now() - inicio).count();
        }
        // No order is placed after publication, so the set of orders is fixed by the time this
        // check can pass.
        return publicado && std::all_of(pedidos.begin(), pedidos.end(),
                                        [](const Pedido& p) { return p.espera >= 0; });
    };
    // The 100 ms step is given explicitly so that `aCada` can follow it.
    auto medida = bench::RodaServico(MONITOR_EXECUTABLE, b.local, b.online, {}, b.sondaLocal,
                                     b.sondaOnline, feita, Limite(), 100ms, aCada);
    std::vector<double> esperas;
    for (const auto& p : pedidos)
        if (p.espera >= 0) esperas.push_back(p.espera);
    // After sorting, index size / 2 is the median. With an even count it picks the upper of the
    // two middle values. Orders never stored are left out.
    std::sort(esperas.begin(), esperas.end());
    std::printf("\norders placed every %.1f s while %d products (%d online rows) were published\n",
                intervalo.count() / 1000.0, n, n * 3);
    std::printf("publish:     %.1f s%s\n", publicacao,
                medida.concluida ? "" : " (NOT DONE within the limit)");
    std::printf("orders:      %zu placed, %zu stored locally\n", pedidos.size(), esperas.size());
    if (!esperas.empty())
        std::printf("wait:        median %.1f s, max %.1f s (placed -> its items stored)\n",
                    esperas[esperas.size() / 2], esperas.back());
    std::printf("prices:      %s\n", bench::Resultado(bench::PrecosOnline(b, n, 0)).c_str());
}

}  // namespace

int BenchDoAcumulo() {
    try {
        const int menor = bench::Tamanho("BENCH_PEDIDOS_MENOR", 1000);
        // The 33334 orders give 100002 items.
        const int maior = bench::Tamanho("BENCH_PEDIDOS", 33334);
        const int cadastros = bench::Tamanho("BENCH_CADASTROS", 100000);
        const int produtos = bench::Tamanho("BENCH_PRODUTOS", 10000);
        const int publicacao = bench::Tamanho("BENCH_PRODUTOS_PUBLICACAO", 10000);
        Servidores servidores;
        std::printf("backlog from a cold start (service interval %d ms)\n",
                    bench::Tamanho("BENCH_INTERVALO_MS", 200));
        std::printf("%-34s %8s %8s %9s %8s %7s %7s  %s\n", "scenario", "rows", "seconds",
                    "rows/s", "peak MB", "st/row", "st/row", "check");
        std::printf("%-34s %8s %8s %9s %8s %7s %7s\n", "", "", "", "", "(VmHWM)", "local",
                    "online");
        std::vector<Linha> linhas;
        linhas.push_back(Pedidos(servidores, menor));
        Imprime(linhas.back());
        linhas.push_back(Pedidos(servidores, maior));
        Imprime(linhas.back());
        // The small backlog again: on a shared machine one short run can be slowed by others,
        // and the ratio below takes the faster of the two.
        linhas.push_back(Pedidos(servidores, menor));
        Imprime(linhas.back());
        linhas.push_back(Cadastros(servidores, cadastros));
        Imprime(linhas.back());
        linhas.push_back(Produtos(servidores, produtos));
        Imprime(linhas.back());
        // The large run's rate divided by the faster small run's rate. For example, 100002 items
        // in 200 s is 500 rows/s, against 600 rows/s for the small run: the ratio is 0.83.
        auto taxa = [](const Linha& l) { return l.linhas / l.medida.segundos; };
        std::printf("rate(%d items) / rate(%d items): %.2f (the faster of the two small runs)\n",
                    linhas[1].linhas, linhas[0].linhas,
                    taxa(linhas[1]) / std::max(taxa(linhas[0]), taxa(linhas[2])));
        // This scenario only prints its results and adds nothing to the exit code.
        PedidosDuranteAPublicacao(servidores, publicacao);
        bool bom = true;
        // The exit code is 0 only when every table row finished within the limit and its check
        // read "ok". Any other outcome gives 1, and an exception gives 2.
        for (const auto& l : linhas) bom = bom && l.medida.concluida && l.verificacao == "ok";
        return bom ? 0 : 1;
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "benchmark failed: %s\n", erro.what());
        return 2;
    }
}
