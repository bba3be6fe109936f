/*
 * Implements the settlement as one pass over the items, then a choice between a change branch and
 * a no-change branch, with both results checked for finiteness before returning.
 */
#include "sync/Acerto.h"

#include <cmath>

#include "platform/Exception.h"

namespace acerto {

Resultado Acerta(const std::vector<Item>& itens) {
    double total = 0, trocoPara = 0, entrega = 0;
    for (const Item& item : itens) {
        total += item.total;
        trocoPara = item.troco;
        entrega = item.entrega;
    }
    Resultado resultado;
    if (trocoPara > 0) {
        resultado.receber = trocoPara;
        // Example: item totals 30 and 12, fee 5 and a change-for amount of 50 give receber 50 and
        // troco 50 − 42 − 5 = 3.
        resultado.troco = trocoPara - total - entrega;
    } else {
        resultado.receber = total + entrega;
        resultado.troco = 0;
    }
    if (!std::isfinite(resultado.receber) || !std::isfinite(resultado.troco))
        throw platform::Exception("Invalid floating point value", platform::ErrorKind::RowData);
    return resultado;
}

}  // namespace acerto
