// One synchronization cycle: the settings re-read, the phases in their order, each inside its
// own containment, and the closing disconnects. A stop ends the cycle at the next row boundary.

#include <chrono>
#include <exception>
#include <string>

#include "Dados.h"
#include "platform/ScopeExit.h"
#include "platform/dataset/Connection.h"

namespace {

// Why a phase failed, naming the database when one failed: the status line is read by someone
// who must know which of the two to look at.
std::string Motivo(const std::exception& erro) {
    const auto* banco = dynamic_cast<const platform::dataset::DatabaseError*>(&erro);
    if (banco != nullptr && !banco->Label().empty()) return banco->Label() + ": " + erro.what();
    return erro.what();
}

}  // namespace

// Runs one phase inside its containment; on failure counts it and runs `trata`, the phase's
// handler actions. A handler that fails itself (its line cannot be written) ends the cycle.
// A stop requested before the phase starts ends the cycle instead.
bool TcadMonitorCozimar::ExecutaFase(void (TcadMonitorCozimar::*fase)(), const char* nomeCurto,
                                     const std::function<void(const std::exception&)>& trata) {
    if (loop.QuitRequested()) throw Parada{};
    soEntrePedidos_ = fase == &TcadMonitorCozimar::RecebePedidos;
    platform::ScopeExit fim([this] { soEntrePedidos_ = false; });
    inicioDaFase_ = std::chrono::steady_clock::now();
    try {
        (this->*fase)();
        return true;
    } catch (const std::exception& erro) {
        resumo.falhas.push_back({nomeCurto, Motivo(erro)});
        try {
            trata(erro);
        } catch (const std::exception& falhaDoRegistro) {
            resumo.falhas.back().motivo = Motivo(falhaDoRegistro);
            throw;
        }
        return false;
    }
}

bool TcadMonitorCozimar::FaseEsgotada() {
    if (std::chrono::steady_clock::now() - inicioDaFase_ < tempoPorFase) return false;
    resumo.restante = true;
    return true;
}

void TcadMonitorCozimar::Sincroniza() {
    resumo = {};
    try {
        RelerConfiguracao();
    } catch (const std::exception& erro) {
        resumo.erro = erro.what();
        throw;
    }

    tipoatendimento = 0;
    _cpf.clear();
    cod_sistema = 0;
    ++ciclo;

    // The closing step: both connections end with the cycle, whatever happens in it.
    platform::ScopeExit desconecta([this] {
        con.Disconnect();
        con_externo.Disconnect();
    });
    // The handler of most phases: the online connection goes, then the phase's line.
    auto linhaDeErro = [this](const char* linha) {
        return [this, linha](const std::exception& erro) {
            con_externo.Disconnect();
            Gravalog(linha + std::string(erro.what()));
        };
    };
    try {
        bool segue = ExecutaFase(&TcadMonitorCozimar::EnviaParametros, "parameters",
                                 linhaDeErro("ENVIANDO TABELA PARAMETROS. Erro: ")) &&
                     ExecutaFase(&TcadMonitorCozimar::EnviaTaxaEntrega, "fees",
                                 linhaDeErro("ENVIANDO TABELA BAIRRO E TAXA. Erro: ")) &&
                     ExecutaFase(&TcadMonitorCozimar::EnviaProdutos, "products",
                                 linhaDeErro("ENVIANDO TABELA PRODUTO. Erro: "));
        if (segue) {
            // A failed photo push is logged and the cycle goes on.
            ExecutaFase(&TcadMonitorCozimar::EnviaFotos, "photos",
                        [this](const std::exception& erro) {
                            Gravalog("ENVIANDO fotos erro: " + std::string(erro.what()));
                        });
            segue = ExecutaFase(&TcadMonitorCozimar::RecebeClientes, "customers",
                                [this](const std::exception& erro) {
                                    Gravalog("ERRO RECEBENDO CLIENTE. Erro: " +
                                             qusuarioext.FieldByName("codigo").AsString() +
                                             " CPF : " + qusuarioext.FieldByName("cpf").AsString() +
                                             " " + erro.what());
                                    con_externo.Disconnect();
                                });
        }
        segue = segue &&
                ExecutaFase(&TcadMonitorCozimar::AtualizaStatusClientes, "customer states",
                            linhaDeErro("ATUALIZANDO STATUS CLIENTE. Erro: ")) &&
                ExecutaFase(&TcadMonitorCozimar::AtualizaStatusPedidos, "order states",
                            linhaDeErro("ATUALIZANDO STATUS PEDIDO. Erro: ")) &&
                ExecutaFase(&TcadMonitorCozimar::RecebePedidos, "orders",
                            linhaDeErro("RECEBENDO TABELA PEDIDO. Erro: "));
    } catch (const Parada&) {
        // The service is stopping: what is left waits for the next start.
    }
}
