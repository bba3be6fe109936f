// The order status push: every local item that came from the online database and is flagged
// "A" has its status written into the online item it came from, then is flagged "I".

#include <string>

#include "Dados.h"
#include "platform/dataset/SqlText.h"

void TcadMonitorCozimar::AtualizaStatusPedidos() {
    using platform::dataset::QuotedStr;

    qpedidostatus.Close();
    qpedidostatus.Open();
    qpedidostatus.First();
    while (!qpedidostatus.Eof()) {
        qaux.Close();
        qaux.SetText("update items_atendimento    set status = " +
                     QuotedStr(qpedidostatus.FieldByName("status").AsString()) +
                     " where codigo = " +
                     std::to_string(qpedidostatus.FieldByName("id_integracao").AsInteger()));
        qaux.ExecSQL();

        // Online first, local flag second: a failure in between sends the same status again.
        qpedidostatus.Edit();
        qpedidostatus.FieldByName("status_integracao").SetString("I");
        qpedidostatus.Post();

        qpedidostatus.Next();
    }
}
