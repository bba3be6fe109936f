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
// item stored are new and take the normal road.

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Dados.h"
#include "platform/Exception.h"
#include "platform/sysutils/SysUtils.h"

using platform::dataset::Query;

namespace {

// The longest list one "in (...)" carries, so that a large backlog never makes a statement
// beyond the server's packet size.
constexpr std::size_t kLote = 500;

struct ItemOnline {
    int64_t codigo = 0;
    double total = 0, troco = 0, entrega = 0;
};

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

// An online order code as the import's grouping writes it (decimal text), as a number.
bool CodigoDoPedido(const std::string& texto, int64_t& cod) {
    int32_t valor = 0;
    if (texto.empty() || !platform::TryStrToInt(texto, valor)) return false;
    cod = valor;
    return true;
}

}  // namespace

void TcadMonitorCozimar::RetomaPedidos() {
    // The online orders to look at: those with items pending now (read from the selection
    // already open, without a statement) ...
    std::set<int64_t> pedidos;
    std::set<int64_t> pendentes;
    for (qpedidoext.First(); !qpedidoext.Eof(); qpedidoext.Next()) {
        int64_t cod = 0;
        if (CodigoDoPedido(qpedidoext.FieldByName("cod").AsString(), cod)) pedidos.insert(cod);
        pendentes.insert(qpedidoext.FieldByName("codigo").AsInteger());
    }
    qpedidoext.First();

    // ... and those of local items the import wrote but never settled.
    std::vector<int64_t> naoAcertados;
    qretoma.Close();
    qretoma.SetText(
        "select distinct id_integracao from items_atendimento where tela = \"APP\" and receber "
        "is null and id_integracao is not null");
    qretoma.Open();
    for (qretoma.First(); !qretoma.Eof(); qretoma.Next())
        naoAcertados.push_back(qretoma.FieldByIndex(0).AsInteger());
    qretoma.Close();
    ConsultaEmLotes(qretomaext,
                    "select distinct cod from items_atendimento where cod is not null and "
                    "codigo in (",
                    naoAcertados, ")",
                    [&](Query& q) { pedidos.insert(q.FieldByIndex(0).AsInteger()); });
    if (pedidos.empty()) return;

    // Every online item of those orders, in item order, which is the order the settlement
    // takes the change-for amount and the fee from.
    std::map<int64_t, std::vector<ItemOnline>> itens;
    std::vector<int64_t> codigos;
    ConsultaEmLotes(qretomaext,
                    "select codigo, cod, total, troco, taxaentrega from items_atendimento where "
                    "cod in (",
                    std::vector<int64_t>(pedidos.begin(), pedidos.end()), ") order by cod, codigo",
                    [&](Query& q) {
                        ItemOnline item;
                        item.codigo = q.FieldByName("codigo").AsInteger();
                        item.total = q.FieldByName("total").AsFloat();
                        item.troco = q.FieldByName("troco").AsFloat();
                        item.entrega = q.FieldByName("taxaentrega").AsFloat();
                        itens[q.FieldByName("cod").AsInteger()].push_back(item);
                        codigos.push_back(item.codigo);
                    });

    // Which of them are stored locally, and under which number.
    std::map<int64_t, int32_t> numeroDoItem;
    ConsultaEmLotes(qretoma,
                    "select id_integracao, cod from items_atendimento where id_integracao in (",
                    codigos, ")", [&](Query& q) {
                        numeroDoItem[q.FieldByIndex(0).AsInteger()] =
                            static_cast<int32_t>(q.FieldByIndex(1).AsInteger());
                    });

    for (const auto& [cod, itensDoPedido] : itens) {
        PedidoRetomado pedido;
        bool gravado = false;
        bool faltaPendente = false;
        for (const ItemOnline& item : itensDoPedido) {
            auto numero = numeroDoItem.find(item.codigo);
            if (numero != numeroDoItem.end()) {
                // An order split by an older version is completed and settled under its first
                // number; its items under the other number are left as they are (settling them
                // too would make the ERP collect the order twice).
                if (!gravado || numero->second < pedido.numero) pedido.numero = numero->second;
                gravado = true;
            } else if (pendentes.count(item.codigo)) {
                faltaPendente = true;
            }
            pedido.total += item.total;
            pedido.troco = item.troco;
            pedido.entrega = item.entrega;
        }
        if (!gravado) continue;

        const std::string codigo = std::to_string(cod);
        if (faltaPendente) {
            retomados[codigo] = pedido;  // the import loop stores the rest and settles it
            continue;
        }
        _total = pedido.total;
        _troco = pedido.troco;
        _entrega = pedido.entrega;
        AcertaOuRetem(codigo, pedido.numero);
    }
}
