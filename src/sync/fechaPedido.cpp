// Order settlement: the amount to receive and the change of one imported order, worked out from
// its items (sync/Acerto.h) and written into every local item row of that order.

#include <string>

#include "Dados.h"
#include "database/Consultas.h"

void TcadMonitorCozimar::fechaPedido(int32_t cod, const std::vector<acerto::Item>& itens) {
    const acerto::Resultado acerto = acerto::Acerta(itens);
    qauxi.Close();
    qauxi.SetText(consultas::kAcertaPedido + std::to_string(cod));
    qauxi.ParamByName("total").SetFloat(acerto.receber);
    qauxi.ParamByName("troco").SetFloat(acerto.troco);
    qauxi.ExecSQL();
}
