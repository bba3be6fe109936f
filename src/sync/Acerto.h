#pragma once
// The settlement of one order, as arithmetic alone: from the amounts its online items carry to
// the amount the restaurant receives and the change it hands back.

#include <vector>

namespace acerto {

// The amounts of one online item the settlement reads; an empty (NULL) amount reads as 0.
struct Item {
    double total = 0;    // the item's total
    double troco = 0;    // the order's change-for amount, as this item carries it
    double entrega = 0;  // the order's delivery fee, as this item carries it
};

struct Resultado {
    double receber = 0;
    double troco = 0;
};

// Settles an order over its items in item order: the totals are summed; the change-for amount
// and the fee are the last item's. With a change-for amount above 0 the customer hands over
// that sum and gets back what is left of it after the items and then the fee (negative when it
// falls short); otherwise the restaurant receives the items and the fee and gives no change.
// No items settle to 0 and 0. Amounts that overflow to infinity (or make no number) throw the
// row's own error "Invalid floating point value".
Resultado Acerta(const std::vector<Item>& itens);

}  // namespace acerto
