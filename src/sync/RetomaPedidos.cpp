// Order recovery: finds the online orders that an earlier import left partly stored or unsettled,
// so that the import completes them under the number they already carry and settles them over
// all of their items.
//
// Why these searches find every such order: the import stores the items of one online order
// under one local number and settles that number once its last item is stored. An import that
// ends early leaves, for the order it was working on, either
//   - items still pending online (sincronizado "N") while some of their siblings are stored
//     locally: found through the online orders of the pending items, by looking up all of
//     their items locally by id_integracao; or
//   - every item stored but the order unsettled (receber NULL): found through the local items
//     written by the import (tela "APP") that were never settled.
// An order of the first kind is completed by the import loop under its own number and settled
// there from its online items; an order of the second kind is settled here. Orders with no
// item stored are new and take the normal road. An item without an order code is an order of
// its own: it can only be of the second kind, and is settled over itself.
//
// Both searches go a page at a time, so that a backlog never has to be held whole: the first
// kind in the page being imported, which holds every pending item of its orders, the second
// kind in pages of the unsettled local items. The online marks of a page go out once its items
// are stored, so an import that ends in between leaves items stored and still pending: their
// orders are of one of the two kinds, and the import loop marks those items when it finds them
// stored.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Dados.h"
#include "database/Consultas.h"
#include "platform/Exception.h"

using platform::dataset::Query;

namespace {

// The longest list one "in (...)" carries, so that a large backlog never makes a statement
// beyond the server's packet size.
constexpr std::size_t kLote = 500;

// Runs `inicio` followed by each batch of `valores` as a list and a closing ")", and hands
// every row of the results to `linha`.
template <typename Linha>
void ConsultaEmLotes(Query& query, const std::string& inicio, const std::vector<int64_t>& valores,
                     const std::string& fim, Linha linha) {
    for (std::size_t de = 0; de < valores.size(); de += kLote) {
        std::string lista;
        for (std::size_t i = de; i < std::min(valores.size(), de + kLote); ++i) {
            lista += (lista.empty() ? "" : ", ") + std::to_string(valores[i]);
        }
        query.Close();
        query.SetText(inicio + lista + fim);
        query.Open();
        for (query.First(); !query.Eof(); query.Next()) linha(query);
        query.Close();
    }
}

// Reads one online item of a search: its order and its amounts.
std::pair<TcadMonitorCozimar::PedidoOnline, acerto::Item> ItemOnline(Query& q) {
    const auto& cod = q.FieldByName("cod");
    return {TcadMonitorCozimar::PedidoOnline::De(
                cod.IsNull() ? std::nullopt : std::optional<int64_t>(cod.AsInteger()),
                q.FieldByName("codigo").AsInteger()),
            acerto::Item{q.FieldByName("total").AsFloat(), q.FieldByName("troco").AsFloat(),
                         q.FieldByName("taxaentrega").AsFloat()}};
}

}  // namespace

// The orders with items pending in the page being imported (read from the page already open,
// without a statement). A page holds every pending item of its orders.
void TcadMonitorCozimar::RetomaPedidos(const PaginaPedidos& pagina) {
    std::set<int64_t> pedidos;
    for (qpedidoext.First(); NaPagina(pagina); qpedidoext.Next()) {
        const auto& cod = qpedidoext.FieldByName("cod");
        if (!cod.IsNull()) pedidos.insert(cod.AsInteger());
    }
    qpedidoext.First();
    RetomaItens(std::vector<int64_t>(pedidos.begin(), pedidos.end()), {});
}

// The orders of local items the import wrote but never settled, a page of them at a time.
void TcadMonitorCozimar::RetomaNaoAcertados() {
    const std::size_t linhas = std::max<std::size_t>(linhasPorPagina, 1);
    std::optional<int64_t> depois;  // the last item of the page before
    for (;;) {
        std::vector<int64_t> naoAcertados;
        qretoma.Close();
        qretoma.SetText(consultas::kNaoAcertados +
                        (depois ? " and id_integracao > " + std::to_string(*depois) : "") +
                        consultas::kPaginaNaoAcertados + std::to_string(linhas));
        qretoma.Open();
        for (qretoma.First(); !qretoma.Eof(); qretoma.Next())
            naoAcertados.push_back(qretoma.FieldByIndex(0).AsInteger());
        qretoma.Close();
        if (!naoAcertados.empty()) RetomaItens({}, naoAcertados);
        if (naoAcertados.size() < linhas) return;
        depois = naoAcertados.back();
    }
}

// Looks at the online orders `pedidos` and those of the online items `avulsos` (an item without
// an order code is its whole order already): an order with items stored and others pending
// goes to `retomados` for the import loop, one stored whole is settled here.
void TcadMonitorCozimar::RetomaItens(const std::vector<int64_t>& pedidos,
                                     const std::vector<int64_t>& avulsos) {
    std::set<int64_t> todos(pedidos.begin(), pedidos.end());
    // Every online item of those orders, in item order, which is the order the settlement
    // takes the change-for amount and the fee from.
    std::map<PedidoOnline, std::vector<acerto::Item>> itens;
    std::map<PedidoOnline, std::vector<int64_t>> codigosDoPedido;
    std::set<int64_t> pendentes;
    std::vector<int64_t> codigos;
    auto guarda = [&](Query& q, const PedidoOnline& pedido, const acerto::Item& item) {
        const int64_t codigo = q.FieldByName("codigo").AsInteger();
        itens[pedido].push_back(item);
        codigosDoPedido[pedido].push_back(codigo);
        codigos.push_back(codigo);
        if (q.FieldByName("sincronizado").AsString() == "N") pendentes.insert(codigo);
    };
    ConsultaEmLotes(qretomaext, consultas::kItensOnlinePorItem, avulsos, ")", [&](Query& q) {
        auto [pedido, item] = ItemOnline(q);
        if (pedido.cod) {
            todos.insert(*pedido.cod);
            return;
        }
        guarda(q, pedido, item);
    });
    ConsultaEmLotes(qretomaext, consultas::kItensOnlinePorPedido,
                    std::vector<int64_t>(todos.begin(), todos.end()),
                    consultas::kOrdemDosItensOnline, [&](Query& q) {
                        auto [pedido, item] = ItemOnline(q);
                        guarda(q, pedido, item);
                    });
    if (itens.empty()) return;

    // Which of them are stored locally, and under which number.
    std::map<int64_t, int32_t> numeroDoItem;
    ConsultaEmLotes(qretoma, consultas::kItensLocaisPorItem, codigos, ")", [&](Query& q) {
        numeroDoItem[q.FieldByIndex(0).AsInteger()] =
            static_cast<int32_t>(q.FieldByIndex(1).AsInteger());
    });

    for (const auto& [pedidoOnline, itensDoPedido] : itens) {
        PedidoRetomado pedido;
        pedido.itens = itensDoPedido;
        bool gravado = false;
        bool faltaPendente = false;
        for (int64_t codigo : codigosDoPedido[pedidoOnline]) {
            auto numero = numeroDoItem.find(codigo);
            if (numero != numeroDoItem.end()) {
                // An order split by an older version is completed and settled under its first
                // number; its items under the other number are left as they are (settling them
                // too would make the ERP collect the order twice).
                if (!gravado || numero->second < pedido.numero) pedido.numero = numero->second;
                gravado = true;
            } else if (pendentes.count(codigo)) {
                faltaPendente = true;
            }
        }
        if (!gravado) continue;

        if (faltaPendente) {
            retomados[pedidoOnline] = pedido;  // the import loop stores the rest and settles it
            continue;
        }
        AcertaOuRetem(pedidoOnline, pedido.numero, pedido.itens);
    }
}
