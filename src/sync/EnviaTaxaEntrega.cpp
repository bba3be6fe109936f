// The delivery fee push: every neighbourhood flagged as changed, or whose zone is, is written
// into its online fee row with the zone's fee, and then it and its zone are marked as sent.

#include <cstdint>
#include <string>

#include "Dados.h"
#include "platform/sysutils/SysUtils.h"

void TcadMonitorCozimar::EnviaTaxaEntrega() {
    qtaxaentrega.Close();
    qtaxaentrega.Open();
    qtaxaentrega.First();
    while (!qtaxaentrega.Eof()) {
        ProcessaMensagens();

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

        // Marked only once the online row is written, so a failure leaves them pending.
        qauxi.Close();
        qauxi.SetText("update bairro set sincronizado = \"S\" where codigo = " +
                      std::to_string(bairro));
        qauxi.ExecSQL();

        qauxi.Close();
        qauxi.SetText("update quadrante set sincronizado = \"S\" where codigo = " +
                      std::to_string(quadrante));
        qauxi.ExecSQL();

        qtaxaentrega.Next();
    }
    qtaxaentrega.Close();
}
