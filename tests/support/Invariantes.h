#pragma once
// What must hold between the local ERP database and the online database once a cycle has run
// through cleanly, whatever failed before it. Each check reads both databases through fresh
// connections of its own (so it also works after a server was restarted) and returns the broken
// invariants, one readable line each, empty when all hold. A line starts with its kind and a
// colon ("split: online order 7 is under local orders 12, 15").

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dataset/Connection.h"
#include "support/Servers.h"

namespace teste {

using Ajustes = platform::dataset::ConnectionSettings;

// Orders, over every online item and every local item that carries an `id_integracao`:
// - every online item is stored locally exactly once ("not stored", "stored twice") and reads
//   sincronizado "S" online ("not marked"); no local item points at an unknown one ("stray");
// - the items of one online order (`cod` online) share one local order number ("split"), and
//   no local number holds items of two online orders ("mixed");
// - every local order carries, in all of its rows, the settlement worked out from all the items
//   of its online order: the sum of their totals, with the change-for amount and delivery fee of
//   the item with the highest item number ("unsettled" when a row holds NULL, "settled wrong").
std::vector<std::string> InvariantesDePedidos(const Ajustes& local, const Ajustes& online);
std::vector<std::string> InvariantesDePedidos(const BancoTeste& local, const BancoTeste& online);

// Sign-ups: every online `usuario` reads sincronizado "S" ("sign-up not marked"), its `cod`
// names a local customer ("sign-up unlinked"), at most one local customer holds its code in
// `id_internet` and that one is the customer its `cod` names ("customer twice", "customer link").
// Sign-ups sharing a CPF legitimately end on one local customer, which then holds the code of the
// last of them: the link check accepts any sign-up of the same customer.
std::vector<std::string> InvariantesDeClientes(const Ajustes& local, const Ajustes& online);
std::vector<std::string> InvariantesDeClientes(const BancoTeste& local, const BancoTeste& online);

// Rows the ERP's staff edit while they are pushed, keyed by kind as the held lines name them
// ("BAIRRO", "PRODUTO", "FOTO", "STATUS CLIENTE", "STATUS ITEM"): the poison rows the online side
// refuses.
using Venenos = std::map<std::string, std::set<std::string>>;
// - a row marked sent whose online copy differs ("sent but differs"): a neighbourhood (name,
//   zone, and its zone's fee when the zone is marked too), a product's name under brand 0, its
//   price in table 100, a photo's link, a customer's state, an item's status;
// - a row still pending that is not a poison row reported held ("pending not held"): a zone
//   counts with a held neighbourhood of it, a price item with its held product;
// - a row reported held that is not poison ("good row held").
std::vector<std::string> InvariantesDeEdicoes(const Ajustes& local, const Ajustes& online,
                                              const Venenos& venenos);
// The held lines written, by kind.
std::map<std::string, int> LinhasRetidas(const Ajustes& local);

// The kind of a line returned above: the text before its first colon.
std::string TipoDeInvariante(const std::string& linha);

}  // namespace teste
