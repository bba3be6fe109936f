// One synchronization cycle: the settings re-read, the phases in their order, each inside its
// own containment, and the closing disconnects.

#include <exception>

#include "Dados.h"
#include "platform/ScopeExit.h"

bool TcadMonitorCozimar::ExecutaFase(void (TcadMonitorCozimar::*fase)(), const char* linhaErro,
                                     const char* nomeCurto) {
    try {
        (this->*fase)();
        return true;
    } catch (const std::exception& erro) {
        resumo.falhas.push_back(nomeCurto);
        con_externo.Disconnect();
        Gravalog(linhaErro + std::string(erro.what()));
        return false;
    }
}

void TcadMonitorCozimar::Sincroniza() {
    RelerConfiguracao();

    tipoatendimento = 0;
    _cpf.clear();
    cod_sistema = 0;
    resumo = {};
    ++ciclo;

    // The closing step: both connections end with the cycle, whatever happens in it.
    platform::ScopeExit desconecta([this] {
        con.Disconnect();
        con_externo.Disconnect();
    });
    {  // the phases, each in its own containment
        bool segue = ExecutaFase(&TcadMonitorCozimar::EnviaParametros,
                                 "ENVIANDO TABELA PARAMETROS. Erro: ", "parameters") &&
                     ExecutaFase(&TcadMonitorCozimar::EnviaTaxaEntrega,
                                 "ENVIANDO TABELA BAIRRO E TAXA. Erro: ", "fees") &&
                     ExecutaFase(&TcadMonitorCozimar::EnviaProdutos,
                                 "ENVIANDO TABELA PRODUTO. Erro: ", "products");
        if (segue) {
            // A failed photo push is logged and the cycle goes on.
            try {
                EnviaFotos();
            } catch (const std::exception& erro) {
                resumo.falhas.push_back("photos");
                Gravalog("ENVIANDO fotos erro: " + std::string(erro.what()));
            }
            try {
                RecebeClientes();
            } catch (const std::exception& erro) {
                resumo.falhas.push_back("customers");
                Gravalog("ERRO RECEBENDO CLIENTE. Erro: " +
                         qusuarioext.FieldByName("codigo").AsString() +
                         " CPF : " + qusuarioext.FieldByName("cpf").AsString() + " " + erro.what());
                con_externo.Disconnect();
                segue = false;
            }
        }
        segue = segue &&
                ExecutaFase(&TcadMonitorCozimar::AtualizaStatusClientes,
                            "ATUALIZANDO STATUS CLIENTE. Erro: ", "customer states") &&
                ExecutaFase(&TcadMonitorCozimar::AtualizaStatusPedidos,
                            "ATUALIZANDO STATUS PEDIDO. Erro: ", "order states") &&
                ExecutaFase(&TcadMonitorCozimar::RecebePedidos,
                            "RECEBENDO TABELA PEDIDO. Erro: ", "orders");
    }
}
