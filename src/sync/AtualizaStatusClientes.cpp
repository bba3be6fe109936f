// The customer state push: the ERP's active flag of every linked customer it marked as changed
// is written into the online account, and the customer's flag is cleared.

#include <string>

#include "Dados.h"
#include "database/Consultas.h"
#include "platform/dataset/SqlText.h"

using platform::dataset::QuotedStr;

void TcadMonitorCozimar::AtualizaStatusClientes() {
    qauxi.Close();
    qauxi.SetText(consultas::kClientesAlterados);
    qauxi.Open();
    qauxi.First();
    while (!qauxi.Eof()) {
        qaux.Close();
        qaux.SetText(
            "update usuario    set ativo = " + QuotedStr(qauxi.FieldByName("ativo").AsString()) +
            " where codigo = " + std::to_string(qauxi.FieldByName("id_internet").AsInteger()));
        qaux.ExecSQL();

        qauxi2.Close();
        qauxi2.SetText("update cliente    set sincronizado = 1  where codigo = " +
                       std::to_string(qauxi.FieldByName("codigo").AsInteger()));
        qauxi2.ExecSQL();

        Gravalog("LOG SQL: " + qaux.Text());
        Gravalog("LOG SQL: " + qauxi2.Text());

        qauxi.Next();
    }
    qauxi.Close();
}
