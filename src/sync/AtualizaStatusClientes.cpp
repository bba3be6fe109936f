// The customer state push: the ERP's active flag of every linked customer it marked as changed
// is written into the online account, and the customer's flag is cleared while the customer
// still holds what was sent. A customer whose state the online table refuses for its own data is
// set aside for the cycle, still pending, and the push goes on with the next.

#include <exception>
#include <string>

#include "Dados.h"
#include "database/Consultas.h"
#include "database/Convencoes.h"
#include "platform/Exception.h"

void TcadMonitorCozimar::AtualizaStatusClientes() {
    qauxi.Close();
    qauxi.SetText(consultas::kStatusClientes);
    qauxi.Open();
    qauxi.First();
    while (!qauxi.Eof()) {
        try {
            qaux.Close();
            qaux.SetText(consultas::AtivoUsuario(qauxi.FieldByName("ativo").AsString(),
                                                 qauxi.FieldByName("id_internet").AsInteger()));
            qaux.ExecSQL();

            // An edit made since the read leaves the customer pending: its new state goes next
            // cycle.
            qauxi2.Close();
            qauxi2.SetText(consultas::MarcaCliente(qauxi.FieldByName("codigo").AsInteger(),
                                                   qauxi.FieldByName("cliente_lido").AsString()));
            qauxi2.ExecSQL();

            Gravalog("LOG SQL: " + qaux.Text());
            Gravalog("LOG SQL: " + qauxi2.Text());
        } catch (const std::exception& erro) {
            // Only a refusal of this customer's own state (a rule of the online table) is set
            // aside: it would fail again every cycle and, ending the cycle, hold back every
            // order. Anything else ends the phase.
            if (!platform::IsRowDataError(erro)) throw;
            Retem(convencoes::kStatusClienteRetido + qauxi.FieldByName("codigo").AsString(),
                  erro.what());
        }
        qauxi.Next();
    }
    qauxi.Close();
}
