// The order status push: every local item that came from the online database and is flagged
// "A" has its status written into the online item it came from, then is flagged "I" while it
// still holds what was sent. The items are read a page at a time; a page's statuses go online
// in one statement and its flags in another, in halves of the page when one is refused. An item
// whose status the online table refuses for its own data is set aside for the cycle, still
// pending, and the push goes on with the next.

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

struct Item {
    int64_t codigo;
    int64_t idIntegracao;
    std::string status;
    std::string lido;
};

}  // namespace

void TcadMonitorCozimar::AtualizaStatusPedidos() {
    // One item by itself: online first, local flag second, so a failure in between sends the
    // same status again, and so does an edit made since the read, which the flag leaves pending.
    auto enviaSo = [this](const Item& item) {
        try {
            qaux.Close();
            qaux.SetText(consultas::StatusItem(item.status, item.idIntegracao));
            qaux.ExecSQL();
            qauxi.SetText(consultas::kMarcaStatus);
            qauxi.ParamByName("codigo").SetInteger(item.codigo);
            qauxi.ParamByName("lido").SetString(item.lido);
            qauxi.ExecSQL();
        } catch (const std::exception& erro) {
            // Only a refusal of this item's own status (a rule of the online table) is set
            // aside: it would fail again every cycle and, ending the cycle, hold back every
            // order. Anything else ends the phase.
            if (!platform::IsRowDataError(erro)) throw;
            Retem(convencoes::kStatusItemRetido + std::to_string(item.codigo), erro.what());
        }
    };

    std::optional<int64_t> depois;
    for (;;) {
        qpedidostatus.Close();
        qpedidostatus.SetText(consultas::PaginaPedidoStatus(depois, linhasPorPagina));
        qpedidostatus.Open();
        std::vector<Item> pagina;
        for (qpedidostatus.First(); !qpedidostatus.Eof(); qpedidostatus.Next()) {
            pagina.push_back({qpedidostatus.FieldByName("codigo").AsInteger(),
                              qpedidostatus.FieldByName("id_integracao").AsInteger(),
                              qpedidostatus.FieldByName("status").AsString(),
                              qpedidostatus.FieldByName("status_lido").AsString()});
        }
        qpedidostatus.Close();
        if (pagina.empty()) return;
        depois = pagina.back().codigo;

        // Items [primeiro, ultimo) in one statement online and one for their flags. A status the
        // online table refuses, or a flag the ERP refuses, fails its whole statement: the batch
        // then goes again in halves (the same statuses online again), until the refused item is
        // alone and is set aside.
        auto enviaEmLote = [&](std::size_t primeiro, std::size_t ultimo) {
            // Items of one online item: the last one read stands, as one after the other would
            // leave it.
            std::map<int64_t, std::string> status, lidos;
            for (std::size_t i = primeiro; i < ultimo; ++i) {
                status[pagina[i].idIntegracao] = pagina[i].status;
                lidos[pagina[i].codigo] = pagina[i].lido;
            }
            qaux.Close();
            qaux.SetText(consultas::StatusItens(status));
            qaux.ExecSQL();
            qauxi.Close();
            qauxi.SetText(consultas::MarcaStatusItens(lidos));
            qauxi.ExecSQL();
            return true;
        };
        platform::dataset::WriteInHalves(
            0, pagina.size(), enviaEmLote, [&](std::size_t i) { enviaSo(pagina[i]); },
            [&](std::size_t i) {
                return RetidoHaPouco(convencoes::kStatusItemRetido +
                                     std::to_string(pagina[i].codigo));
            });
        if (pagina.size() < linhasPorPagina || FaseEsgotada()) return;
    }
}
