#include "Dados.h"

#include <chrono>

#include "database/Consultas.h"
#include "database/Convencoes.h"

TcadMonitorCozimar::TcadMonitorCozimar(platform::loop::MessageLoop& loop, std::string pasta)
    : loop(loop),
      Timer(loop),
      qlog(con),
      qparametros(con, consultas::CamposParametros()),
      qtaxaentrega(con, consultas::CamposTaxaEntrega()),
      qproduto(con, consultas::CamposProduto()),
      qpedidostatus(con, consultas::CamposPedidoStatus()),
      qnumero_nota(con, consultas::CamposNumeroNota()),
      qfotos(con),
      query1(con),
      qauxi(con),
      qauxi2(con),
      qauxbusca(con),
      qparametrosext(con_externo, consultas::CamposParametrosExt()),
      qtaxaext(con_externo, consultas::CamposTaxaExt()),
      qprodutoext(con_externo, consultas::CamposProdutoExt()),
      qexterno(con_externo),
      qusuarioext(con_externo, consultas::CamposUsuarioExt()),
      qpedidoext(con_externo, consultas::CamposPedidoExt()),
      qaux(con_externo),
      qretoma(con),
      qretomaext(con_externo),
      pasta_(std::move(pasta)) {
    con.SetLabel("local database");
    con_externo.SetLabel("online database");
    qparametros.SetText(consultas::kParametros);
    qtaxaentrega.SetText(consultas::kTaxaEntrega);
    qproduto.SetText(consultas::kProduto);
    qpedidostatus.SetText(consultas::kPedidoStatus);
    qnumero_nota.SetText(consultas::kNumeroNota);
    qparametrosext.SetText(consultas::kParametrosExt);
    qtaxaext.SetText(consultas::kTaxaExt);
    qprodutoext.SetText(consultas::kProdutoExt);
    qusuarioext.SetText(consultas::kUsuarioExt);
    qpedidoext.SetText(consultas::kPedidoExt);

    // The stored settings of the timer: disabled, five minutes, until the start arms it.
    Timer.SetEnabled(false);
    Timer.SetInterval(300000);
    Timer.onTimer = [this] { TimerTimer(); };
}

platform::service::ServiceDefinition TcadMonitorCozimar::Definicao() {
    platform::service::ServiceDefinition definicao;
    definicao.name = "cadMonitorCozimar";
    definicao.displayName = "VELMORA - Monitor Cozimar";
    definicao.loadGroup = "VELMORA";
    definicao.onStart = [this](bool& Started) { ServiceStart(Started); };
    definicao.onStop = [this](bool& Stopped) { ServiceStop(Stopped); };
    // A stop that a stalled database holds up: the statement waiting on it is interrupted.
    definicao.onInterrupt = [this] {
        con.Cancel();
        con_externo.Cancel();
    };
    definicao.installAdvice = [this] { return AvisoConfiguracao(); };
    definicao.summary = &linhaDeEstado;
    return definicao;
}

void TcadMonitorCozimar::ProcessaMensagens() {
    loop.ProcessMessages();
    // A stop (or shutdown) asks the loop to quit; a long backlog then waits for the next start.
    if (loop.QuitRequested() && !soEntrePedidos_) throw Parada{};
}

void TcadMonitorCozimar::EntrePedidos() {
    if (loop.QuitRequested()) throw Parada{};
}

void TcadMonitorCozimar::Gravalog(const std::string& log) { convencoes::Gravalog(qlog, log); }

std::string TcadMonitorCozimar::RetornaValori(const std::string& sql, const std::string& tipo) {
    return convencoes::RetornaValori(qauxi, sql, tipo);
}

int32_t TcadMonitorCozimar::retornaNumeroNota() {
    return convencoes::retornaNumeroNota(qnumero_nota);
}

std::string TcadMonitorCozimar::PedidoOnline::Texto() const {
    return cod ? std::to_string(*cod) : "ITEM " + std::to_string(item);
}

bool TcadMonitorCozimar::RetidoHaPouco(const std::string& chave) const {
    const auto aviso = avisosRetidos.find(chave);
    return aviso != avisosRetidos.end() && aviso->second.ciclo + 1 >= ciclo;
}

// A row held in every cycle would otherwise write its line every cycle and drown the log's real
// errors. A row not held in the cycle before counts as newly held (it passed, or the phase
// that reads it failed before reaching it).
void TcadMonitorCozimar::Retem(const std::string& chave, const std::string& motivo) {
    ++resumo.retidos;
    if (cicloPodado != ciclo) {  // once a cycle, forget the rows no longer held
        cicloPodado = ciclo;
        std::erase_if(avisosRetidos,
                      [this](const auto& aviso) { return aviso.second.ciclo + 1 < ciclo; });
    }
    const auto agora = std::chrono::steady_clock::now();
    auto [aviso, novo] = avisosRetidos.try_emplace(chave);
    AvisoRetido& a = aviso->second;
    const bool escreve =
        novo || a.ciclo + 1 < ciclo || a.motivo != motivo || agora - a.escrito >= intervaloRetido;
    a.ciclo = ciclo;
    if (!escreve) return;
    try {
        Gravalog(chave + ": " + motivo);
    } catch (...) {
        avisosRetidos.erase(aviso);  // not said: the next time it is held, it is said
        throw;
    }
    a.motivo = motivo;
    a.escrito = agora;
}
