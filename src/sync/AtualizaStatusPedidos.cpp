// The order status push: every local item that came from the online database and is flagged
// "A" has its status written into the online item it came from, then is flagged "I" while it
// still holds what was sent. The items are read a page at a time; a page's statuses go online
// in one statement and its flags in another. An item whose status the online table refuses for
// its own data is set aside for the cycle, still pending, and the push goes on with the next.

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

        // Items of one online item: the last one read stands, as one after the other would
        // leave it.
        std::map<int64_t, std::string> status, lidos;
        for (const Item& item : pagina) {
            status[item.idIntegracao] = item.status;
            lidos[item.codigo] = item.lido;
        }
        bool online = true;
        try {
            qaux.Close();
            qaux.SetText(consultas::StatusItens(status));
            qaux.ExecSQL();
        } catch (const std::exception& erro) {
            // A status the online table refuses fails the whole statement: the page goes item by
            // item, so that only the refused one is set aside.
            if (!platform::IsRowDataError(erro)) throw;
            online = false;
            for (const Item& item : pagina) enviaSo(item);
        }
        if (online) {
            try {
                qauxi.Close();
                qauxi.SetText(consultas::MarcaStatusItens(lidos));
                qauxi.ExecSQL();
            } catch (const std::exception& erro) {
                // A flag the ERP refuses: the page goes item by item too, its statuses again
                // (the same values online), so that only the refused item is set aside.
                if (!platform::IsRowDataError(erro)) throw;
                for (const Item& item : pagina) enviaSo(item);
            }
        }
        if (pagina.size() < linhasPorPagina || FaseEsgotada()) return;
    }
}
