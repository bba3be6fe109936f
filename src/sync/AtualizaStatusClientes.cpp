// The customer state push: the ERP's active flag of every linked customer it marked as changed
// is written into the online account, and the customer's flag is cleared while the customer
// still holds what was sent. The customers are read a page at a time and a page's states go
// online in one statement (in halves when one is refused); each customer is then cleared and
// logged by itself. A customer whose state the online table refuses for its own data is set
// aside for the cycle, still pending, and the push goes on with the next.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Dados.h"
#include "database/Consultas.h"
#include "database/Convencoes.h"
#include "platform/Exception.h"
#include "platform/dataset/WriteInHalves.h"

namespace {

struct Estado {
    int64_t codigo;
    int64_t idInternet;
    std::string ativo;
    std::string lido;
};

}  // namespace

void TcadMonitorCozimar::AtualizaStatusClientes() {
    // One customer's part after its state is online (or, with `online`, its state too): the
    // flag, then the two lines that show both statements as one customer alone runs them.
    auto conclui = [this](const Estado& estado, bool online) {
        const std::string ativo = consultas::AtivoUsuario(estado.ativo, estado.idInternet);
        try {
            if (online) {
                qaux.Close();
                qaux.SetText(ativo);
                qaux.ExecSQL();
            }
            // An edit made since the read leaves the customer pending: its new state goes next
            // cycle.
            qauxi2.Close();
            qauxi2.SetText(consultas::MarcaCliente(estado.codigo, estado.lido));
            qauxi2.ExecSQL();

            Gravalog("LOG SQL: " + ativo + "\r\n");
            Gravalog("LOG SQL: " + qauxi2.Text());
        } catch (const std::exception& erro) {
            // Only a refusal of this customer's own state (a rule of the online table) is set
            // aside: it would fail again every cycle and, ending the cycle, hold back every
            // order. Anything else ends the phase.
            if (!platform::IsRowDataError(erro)) throw;
            Retem(convencoes::kStatusClienteRetido + std::to_string(estado.codigo), erro.what());
        }
    };

    std::optional<int64_t> depois;
    for (;;) {
        qauxi.Close();
        qauxi.SetText(consultas::PaginaStatusClientes(depois, linhasPorPagina));
        qauxi.Open();
        std::vector<Estado> pagina;
        for (qauxi.First(); !qauxi.Eof(); qauxi.Next()) {
            pagina.push_back({qauxi.FieldByName("codigo").AsInteger(),
                              qauxi.FieldByName("id_internet").AsInteger(),
                              qauxi.FieldByName("ativo").AsString(),
                              qauxi.FieldByName("cliente_lido").AsString()});
        }
        qauxi.Close();
        if (pagina.empty()) return;
        depois = pagina.back().codigo;

        // Customers [primeiro, ultimo) online in one statement, then each cleared by itself. A
        // state the online table refuses fails the whole statement: the batch goes again in
        // halves, until the refused customer is alone and is set aside.
        auto enviaEmLote = [&](std::size_t primeiro, std::size_t ultimo) {
            // Customers of one account: the last one read stands, as one after the other would
            // leave it.
            std::map<int64_t, std::string> estados;
            for (std::size_t i = primeiro; i < ultimo; ++i)
                estados[pagina[i].idInternet] = pagina[i].ativo;
            qaux.Close();
            qaux.SetText(consultas::AtivoUsuarios(estados));
            qaux.ExecSQL();
            for (std::size_t i = primeiro; i < ultimo; ++i) conclui(pagina[i], false);
            return true;
        };
        platform::dataset::WriteInHalves(
            0, pagina.size(), enviaEmLote, [&](std::size_t i) { conclui(pagina[i], true); },
            [&](std::size_t i) {
                return RetidoHaPouco(convencoes::kStatusClienteRetido +
                                     std::to_string(pagina[i].codigo));
            });
        if (pagina.size() < linhasPorPagina || FaseEsgotada()) return;
    }
}
