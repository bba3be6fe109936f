// The delivery fee push: every neighbourhood flagged as changed, or whose zone is, is written
// into its online fee row with the zone's fee and then marked as sent; a zone is marked once the
// last of its selected neighbourhoods is written, each only while it still holds what was sent. A
// neighbourhood whose own data the online table refuses is set aside for the cycle, still pending
// with its zone, and the push goes on.

#include <cstdint>
#include <exception>
#include <map>
#include <string>

#include "Dados.h"
#include "database/Consultas.h"
#include "database/Convencoes.h"
#include "platform/Exception.h"
#include "platform/sysutils/SysUtils.h"

void TcadMonitorCozimar::EnviaTaxaEntrega() {
    qtaxaentrega.Close();
    qtaxaentrega.Open();

    // A zone flagged as changed stays pending until every one of its neighbourhoods is online:
    // marked after the first, a failure on a later one would leave that one with the old fee
    // until the zone is edited again. The selection has no order, so count them first.
    std::map<int64_t, int> pendentesDoQuadrante;
    for (qtaxaentrega.First(); !qtaxaentrega.Eof(); qtaxaentrega.Next())
        ++pendentesDoQuadrante[qtaxaentrega.FieldByName("quadrante").AsInteger()];

    qtaxaentrega.First();
    while (!qtaxaentrega.Eof()) {
        ProcessaMensagens();

        try {
            const int64_t bairro = qtaxaentrega.FieldByName("codigo").AsInteger();
            // A neighbourhood without a zone reads zone 0 and fee 0, and goes online that way.
            const int64_t quadrante = qtaxaentrega.FieldByName("quadrante").AsInteger();

            qtaxaext.Close();
            qtaxaext.ParamByName("bairro").SetInteger(bairro);
            qtaxaext.Open();
            qtaxaext.Edit();
            qtaxaext.FieldByName("bairro").SetInteger(bairro);
            qtaxaext.FieldByName("nome").SetString(qtaxaentrega.FieldByName("nome").AsString());
            qtaxaext.FieldByName("quadrante").SetInteger(quadrante);
            qtaxaext.FieldByName("taxa").SetFloat(qtaxaentrega.FieldByName("taxa").AsFloat());
            qtaxaext.FieldByName("ultima_atualizacao").SetDateTime(platform::Now());
            qtaxaext.Post();

            // Marked only once the online row is written, so a failure leaves them pending,
            // and only while they still hold what was sent: an edit made meanwhile leaves them
            // pending for the next cycle.
            qauxi.SetText(consultas::kMarcaBairro);
            qauxi.ParamByName("codigo").SetInteger(bairro);
            qauxi.ParamByName("lido").SetString(qtaxaentrega.FieldByName("bairro_lido").AsString());
            qauxi.ExecSQL();

            // A neighbourhood without a zone sent no zone's fee, so it marks none.
            if (--pendentesDoQuadrante[quadrante] == 0 &&
                !qtaxaentrega.FieldByName("quadrante").IsNull()) {
                qauxi.SetText(consultas::kMarcaQuadrante);
                qauxi.ParamByName("codigo").SetInteger(quadrante);
                qauxi.ParamByName("lido").SetString(
                    qtaxaentrega.FieldByName("quadrante_lido").AsString());
                qauxi.ExecSQL();
            }
        } catch (const std::exception& erro) {
            // Only a refusal of this neighbourhood's own data is set aside: it would fail again
            // every cycle and, ending the cycle, hold back every order. Its zone's count never
            // reaches zero, so the zone stays pending too. Anything else ends the phase.
            if (!platform::IsRowDataError(erro)) throw;
            qtaxaext.Cancel();
            Retem(convencoes::kBairroRetido + qtaxaentrega.FieldByName("codigo").AsString(),
                  erro.what());
        }

        qtaxaentrega.Next();
    }
    qtaxaentrega.Close();
}
