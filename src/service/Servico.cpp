// The service's start and stop events and the timer's tick.

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>

#include "Dados.h"
#include "platform/Exception.h"
#include "platform/ScopeExit.h"

void TcadMonitorCozimar::ServiceStart(bool& Started) {
    Started = inicializavariaveis();
    // A database that refuses the start is named in the event log: under a restart policy the
    // operator would otherwise see only a stream of failed starts.
    if (!Started && !falhaConexao.empty()) throw platform::Exception(falhaConexao);
}

void TcadMonitorCozimar::ServiceStop(bool& Stopped) {
    Gravalog("PAROU SERVICO");
    Stopped = true;
}

void TcadMonitorCozimar::TimerTimer() {
    Timer.SetEnabled(false);
    platform::ScopeExit religa([this] { Timer.SetEnabled(true); });
    // A cycle that left part of a backlog is followed at once by the next, until none is left
    // or the service stops; the interval counts from the last one.
    do {
        const auto inicio = std::chrono::system_clock::now();
        try {
            Sincroniza();
        } catch (...) {
            PublicaResumo(inicio);
            throw;
        }
        PublicaResumo(inicio);
        loop.ProcessMessages();
    } while (resumo.restante && !loop.QuitRequested());
}

namespace {

// "1 order", "3 orders".
std::string Conta(int n, const char* singular, const char* plural) {
    return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

}  // namespace

std::string TcadMonitorCozimar::TextoResumo(std::chrono::system_clock::time_point inicio,
                                            double segundos) const {
    std::time_t quando = std::chrono::system_clock::to_time_t(inicio);
    std::tm hora{};
    localtime_r(&quando, &hora);
    char cabeca[64];
    std::snprintf(cabeca, sizeof cabeca, "last cycle %02d:%02d:%02d, %.1f s: ", hora.tm_hour,
                  hora.tm_min, hora.tm_sec, segundos);
    std::string texto = cabeca;
    if (!resumo.erro.empty()) return texto + "ended by an error: " + resumo.erro;

    std::string entrou;
    if (resumo.pedidos > 0) {
        entrou = Conta(resumo.pedidos, "order", "orders") + " (" +
                 Conta(resumo.itens, "item", "items") + ")";
    }
    if (resumo.clientes > 0) {
        if (!entrou.empty()) entrou += ", ";
        entrou += Conta(resumo.clientes, "customer", "customers");
    }
    texto += entrou.empty() ? "nothing in" : entrou + " in";
    if (resumo.retidos > 0) texto += "; " + Conta(resumo.retidos, "row", "rows") + " held back";
    if (resumo.restante) texto += "; more waiting, next cycle at once";
    if (!resumo.falhas.empty()) {
        texto +=
            "; " + Conta(static_cast<int>(resumo.falhas.size()), "phase", "phases") + " failed: ";
        for (std::size_t i = 0; i < resumo.falhas.size(); ++i) {
            const auto& falha = resumo.falhas[i];
            texto += (i > 0 ? ", " : "") + std::string(falha.fase) + " (" + falha.motivo + ")";
        }
    }
    return texto;
}

void TcadMonitorCozimar::PublicaResumo(std::chrono::system_clock::time_point inicio) {
    std::chrono::duration<double> duracao = std::chrono::system_clock::now() - inicio;
    linhaDeEstado.Publish(TextoResumo(inicio, duracao.count()));
}
