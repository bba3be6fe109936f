// Order settlement: the amount to receive and the change of one imported order, written into
// every local item row of that order.

#include <string>

#include "Dados.h"
#include "database/Consultas.h"

void TcadMonitorCozimar::fechaPedido(int32_t cod) {
    double receber = 0;
    double troco = 0;
    if (_troco > 0) {
        // The customer hands over the change-for amount; the change is what is left of it after
        // the items and then the delivery fee.
        receber = _troco;
        _totaux = _total;
        troco = _troco - _totaux;
        troco = troco - _entrega;
    } else {
        receber = _total + _entrega;
        troco = 0;
    }

    qauxi.Close();
    qauxi.SetText(consultas::kAcertaPedido + std::to_string(cod));
    qauxi.ParamByName("total").SetFloat(receber);
    qauxi.ParamByName("troco").SetFloat(troco);
    qauxi.ExecSQL();
}
