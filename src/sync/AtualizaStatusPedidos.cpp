// The order status push: every local item that came from the online database and is flagged
// "A" has its status written into the online item it came from, then is flagged "I" while it
// still holds what was sent. An item whose status the online table refuses for its own data is
// set aside for the cycle, still pending, and the push goes on with the next.

#include <exception>
#include <string>

#include "Dados.h"
#include "database/Consultas.h"
#include "database/Convencoes.h"
#include "platform/Exception.h"

void TcadMonitorCozimar::AtualizaStatusPedidos() {
    qpedidostatus.Close();
    qpedidostatus.Open();
    qpedidostatus.First();
    while (!qpedidostatus.Eof()) {
        try {
            qaux.Close();
            qaux.SetText(
                consultas::StatusItem(qpedidostatus.FieldByName("status").AsString(),
                                      qpedidostatus.FieldByName("id_integracao").AsInteger()));
            qaux.ExecSQL();

            // Online first, local flag second: a failure in between sends the same status again,
            // and so does an edit made since the read, which the flag leaves pending.
            qauxi.SetText(consultas::kMarcaStatus);
            qauxi.ParamByName("codigo").SetInteger(qpedidostatus.FieldByName("codigo").AsInteger());
            qauxi.ParamByName("lido").SetString(
                qpedidostatus.FieldByName("status_lido").AsString());
            qauxi.ExecSQL();
        } catch (const std::exception& erro) {
            // Only a refusal of this item's own status (a rule of the online table) is set
            // aside: it would fail again every cycle and, ending the cycle, hold back every
            // order. Anything else ends the phase.
            if (!platform::IsRowDataError(erro)) throw;
            Retem(convencoes::kStatusItemRetido + qpedidostatus.FieldByName("codigo").AsString(),
                  erro.what());
        }
        qpedidostatus.Next();
    }
}
