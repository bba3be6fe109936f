/*
 * Compares the local database with the online one after a sync cycle and returns one readable line
 * per broken invariant. Each check first pulls rows through Le, which opens a connection of its
 * own for every query. It then builds maps keyed by code: online item to local rows, online order
 * to items, local number to orders. Walking those maps emits lines that start with a kind and a
 * colon. The order check settles each online order through Acerta and compares amounts through
 * Proximo. The edit check reads held-row lines from log_monitor through Retidos and compares them
 * with the caller's poison set; nothing is kept between calls.
 */
#include "support/Invariantes.h"

#include <mysql.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace teste {
namespace {

using Texto = std::optional<std::string>;
using Registro = std::vector<Texto>;

// The checks read through the client library itself, not through the data layer they judge.
std::vector<Registro> Le(const Ajustes& ajustes, const std::string& sql) {
    // The unique_ptr closes the connection on every exit, the throw below included, so each call
    // to Le opens and closes its own connection.
    std::unique_ptr<MYSQL, decltype(&mysql_close)> m(mysql_init(nullptr), &mysql_close);
    // Ten seconds, so an unreachable server fails the check with an exception instead of hanging
    // it.
    unsigned int timeout = 10;
    mysql_optionsv(m.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(m.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // An empty host name is passed as nullptr, which the client library takes as the local host.
    const char* host = ajustes.hostName.empty() ? nullptr : ajustes.hostName.c_str();
    // Connection and query failures share one error path, and the message carries the SQL so the
    // failing statement can be told apart.
    if (!mysql_real_connect(m.get(), host, ajustes.user.c_str(), ajustes.password.c_str(),
                            ajustes.database.c_str(), ajustes.port, nullptr, 0) ||
        mysql_real_query(m.get(), sql.data(), sql.size()) != 0)
        throw std::runtime_error("invariants: " + std::string(mysql_error(m.get())) +
                                 " in: " + sql);
    // mysql_store_result buffers the whole result on the client. It yields null for a statement
    // with no result set or on error, which the next line turns into an exception, so Le takes
    // only select statements.
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> r(mysql_store_result(m.get()),
                                                               &mysql_free_result);
    if (!r) throw std::runtime_error("invariants: " + std::string(mysql_error(m.get())));
    std::vector<Registro> linhas;
    const unsigned int n = mysql_num_fields(r.get());
    // Each row becomes a Registro of n optional strings. SQL NULL stays empty, and other values
    // are copied with their lengths, so bytes after an embedded zero are kept.
    while (MYSQL_ROW row = mysql_fetch_row(r.get())) {
        unsigned long* tamanhos = mysql_fetch_lengths(r.get());
        Registro linha(n);
        for (unsigned int i = 0; i < n; ++i)
            if (row[i]) linha[i] = std::string(row[i], tamanhos[i]);
        linhas.push_back(std::move(linha));
    }
    return linhas;
}

// An empty amount counts as 0, as the import reads it.
double Valor(const Texto& t) { return t ? std::strtod(t->c_str(), nullptr) : 0.0; }

// NULL is shown as the text "NULL", and this text is also used as a map key, so rows with a NULL
// code group together under it.
std::string Mostra(const Texto& t) { return t.value_or("NULL"); }

std::string Mostra(double v) {
    std::ostringstream out;
    // Fifteen significant digits, so 50.0000000001 prints in full and a line shows why two amounts
    // differ.
    out.precision(15);
    out << v;
    return out.str();
}

// Joins any collection of strings with ", "; an empty one gives an empty string.
template <typename Colecao>
std::string Lista(const Colecao& valores) {
    std::string texto;
    for (const auto& v : valores) texto += (texto.empty() ? "" : ", ") + v;
    return texto;
}

// Codes ordered as numbers, so the lines read in order; "NULL" after them.
struct PorNumero {
    bool operator()(const std::string& a, const std::string& b) const {
        // The shorter string goes first, so "9" comes before "10"; strings of equal length compare
        // as text, so "12" comes before "15".
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    }
};
using Codigos = std::set<std::string, PorNumero>;

// Relative tolerance of 1e-6 of |b|, or an absolute 1e-6 when |b| is below 1. For b = 50 the
// tolerance is 5e-5, so a stored 50.0000000001 passes.
bool Proximo(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

// One online item as read, all columns raw text; codigo is the online item number.
struct ItemOnline {
    std::string codigo;
    Texto cod, total, troco, taxaentrega, sincronizado;
    // Its online order as the service keys it: an item without a code is an order of its own.
    std::string Pedido() const { return cod ? *cod : "ITEM " + codigo; }
};

// One local row imported from an online item; idIntegracao holds that item's codigo as text.
struct ItemLocal {
    std::string codigo, idIntegracao;
    Texto cod, receber, troco;
};

// The receber and troco that every local row of an order must carry.
struct Acerto {
    double receber, troco;
};

// The settlement of one order from its items in item-number order: the totals summed, the fee
// and the change-for amount of the last item.
Acerto Acerta(const std::vector<const ItemOnline*>& itens) {
    double total = 0, troco = 0, entrega = 0;
    // total accumulates, while troco and entrega are overwritten, so the last item's values win.
    // For items (10, troco 0, fee 2) and (20, troco 50, fee 5): total 30, troco 50, entrega 5.
    for (const ItemOnline* item : itens) {
        total += Valor(item->total);
        troco = Valor(item->troco);
        entrega = Valor(item->taxaentrega);
    }
    // With a change-for amount, receber is that amount and troco is what is handed back: 50 - 30 -
    // 5 = 15. Without one, as for a single item of 12 with NULL troco and fee, it is {12, 0}.
    if (troco > 0) return {troco, troco - total - entrega};
    return {total + entrega, 0};
}

}  // namespace

std::vector<std::string> InvariantesDePedidos(const Ajustes& local, const Ajustes& online) {
    std::vector<ItemOnline> itensOnline;
    // Both queries order by codigo, so the items of one order reach Acerta in item-number order;
    // *l[0] takes codigo as never NULL.
    for (auto& l : Le(online,
                      "select codigo, cod, total, troco, taxaentrega, sincronizado "
                      "from items_atendimento order by codigo"))
        itensOnline.push_back({*l[0], l[1], l[2], l[3], l[4], l[5]});
    std::vector<ItemLocal> locais;
    for (auto& l : Le(local,
                      "select codigo, id_integracao, cod, receber, troco from items_atendimento "
                      "where id_integracao is not null order by codigo"))
        locais.push_back({*l[0], *l[1], l[2], l[3], l[4]});

    // Pointers into locais and itensOnline stay valid because neither vector grows after this
    // point.
    std::map<std::string, std::vector<const ItemLocal*>> porItem;  // online item -> local rows
    for (const auto& item : locais) porItem[item.idIntegracao].push_back(&item);
    std::map<std::string, const ItemOnline*> itens;
    std::map<std::string, std::vector<const ItemOnline*>> pedidos;  // online order -> its items
    for (const auto& item : itensOnline) {
        // itens is only used to find local rows whose id_integracao names no online item.
        itens[item.codigo] = &item;
        pedidos[item.Pedido()].push_back(&item);
    }

    std::vector<std::string> quebras;
    // PorNumero ordering makes the split and mixed lines come out in numeric order.
    std::map<std::string, Codigos, PorNumero> numerosDoPedido;  // online order -> local numbers
    std::map<std::string, Codigos, PorNumero> pedidosDoNumero;  // local number -> online orders
    for (const auto& item : itensOnline) {
        const std::string pedido = item.Pedido();
        // operator[] inserts an empty vector for an item with no local row, which then takes the
        // "not stored" branch.
        const auto& guardados = porItem[item.codigo];
        if (guardados.empty()) {
            quebras.push_back("not stored: online item " + item.codigo + " of order " + pedido +
                              " has no local row");
        } else if (guardados.size() > 1) {
            std::vector<std::string> codigos;
            for (const ItemLocal* l : guardados) codigos.push_back(l->codigo);
            quebras.push_back("stored twice: online item " + item.codigo + " of order " + pedido +
                              " is stored " + std::to_string(guardados.size()) +
                              " times locally (local items " + Lista(codigos) + ")");
        }
        // A NULL sincronizado compares unequal to "S" too, so it is reported as well.
        if (item.sincronizado != "S")
            quebras.push_back("not marked: online item " + item.codigo + " of order " + pedido +
                              " reads sincronizado " + Mostra(item.sincronizado) + " online");
        for (const ItemLocal* l : guardados) {
            // A NULL local cod is recorded as the number "NULL", so an order with one numbered row
            // and one NULL row counts as split.
            numerosDoPedido[pedido].insert(Mostra(l->cod));
            pedidosDoNumero[Mostra(l->cod)].insert(pedido);
        }
    }
    for (const auto& item : locais) {
        if (!itens.count(item.idIntegracao))
            quebras.push_back("stray: local item " + item.codigo + " carries id_integracao " +
                              item.idIntegracao + ", which no online item has");
    }
    for (const auto& [pedido, numeros] : numerosDoPedido) {
        // For example, moving item 2 of order 7 to local number 102 leaves order 7 under {100,
        // 102}.
        if (numeros.size() > 1)
            quebras.push_back("split: online order " + pedido + " is under local orders " +
                              Lista(numeros));
    }

    std::map<std::string, std::vector<const ItemLocal*>> linhasDoNumero;
    // Local rows are grouped by number again here, so the settlement covers every imported row of
    // that number.
    for (const auto& item : locais) linhasDoNumero[Mostra(item.cod)].push_back(&item);
    // Every entry received at least one insert, so an entry with one order has exactly that order
    // at begin().
    for (const auto& [numero, pedidosDele] : pedidosDoNumero) {
        if (pedidosDele.size() > 1) {
            quebras.push_back("mixed: local order " + numero + " holds items of online orders " +
                              Lista(pedidosDele));
            continue;  // no single online order to settle it against
        }
        const std::string& pedido = *pedidosDele.begin();
        const auto& itensDoPedido = pedidos[pedido];
        const Acerto esperado = Acerta(itensDoPedido);
        const auto& linhas = linhasDoNumero[numero];
        // vazias counts rows where either amount is NULL. errada keeps only the first mismatching
        // row, so each local order gives at most one "settled wrong" line, alongside any
        // "unsettled" line.
        std::size_t vazias = 0;
        const ItemLocal* errada = nullptr;
        for (const ItemLocal* l : linhas) {
            if (!l->receber || !l->troco)
                ++vazias;
            else if (!errada && (!Proximo(Valor(l->receber), esperado.receber) ||
                                 !Proximo(Valor(l->troco), esperado.troco)))
                errada = l;
        }
        const std::string qual = "local order " + numero + " (online order " + pedido + ")";
        if (vazias > 0)
            quebras.push_back("unsettled: " + qual + " has " + std::to_string(vazias) + " of " +
                              std::to_string(linhas.size()) + " rows with receber/troco NULL");
        if (errada)
            quebras.push_back("settled wrong: " + qual + ": local item " + errada->codigo +
                              " reads receber " + Mostra(errada->receber) + " troco " +
                              Mostra(errada->troco) + ", expected " + Mostra(esperado.receber) +
                              " and " + Mostra(esperado.troco) + " over its " +
                              std::to_string(itensDoPedido.size()) + " online items");
    }
    return quebras;
}

// Overload that takes the connection settings from the test databases.
std::vector<std::string> InvariantesDePedidos(const BancoTeste& local, const BancoTeste& online) {
    return InvariantesDePedidos(local.Ajustes(), online.Ajustes());
}

// Checks each online sign-up against the local customers whose id_internet holds its code. Lookups
// go through two maps: sign-up to the cod it names, and id_internet to the customers holding it.
std::vector<std::string> InvariantesDeClientes(const Ajustes& local, const Ajustes& online) {
    struct Cadastro {
        std::string codigo;
        Texto sincronizado, cod;
    };
    std::vector<Cadastro> cadastros;
    // Keyed by sign-up codigo; a sign-up with no cod maps to "NULL".
    std::map<std::string, std::string> clienteDoCadastro;  // sign-up -> its cod
    for (auto& l : Le(online, "select codigo, sincronizado, cod from usuario order by codigo")) {
        cadastros.push_back({*l[0], l[1], l[2]});
        clienteDoCadastro[*l[0]] = Mostra(l[2]);
    }
    std::map<std::string, Texto> idInternet;                        // local customer -> id_internet
    std::map<std::string, std::vector<std::string>> porIdInternet;  // id_internet -> customers
    // Only rows with opcao CLIENTE are read, so a supplier holding the same id_internet is
    // ignored.
    for (auto& l : Le(local,
                      "select codigo, id_internet from cliente where opcao = 'CLIENTE' "
                      "order by codigo")) {
        idInternet[*l[0]] = l[1];
        // A customer with NULL id_internet stays in idInternet but is not indexed by code.
        if (l[1]) porIdInternet[*l[1]].push_back(*l[0]);
    }

    std::vector<std::string> quebras;
    for (const auto& c : cadastros) {
        const std::string sobre = "online sign-up " + c.codigo;
        if (c.sincronizado != "S")
            quebras.push_back("sign-up not marked: " + sobre + " reads sincronizado " +
                              Mostra(c.sincronizado));
        const auto& donos = porIdInternet[c.codigo];
        if (donos.size() > 1)
            quebras.push_back("customer twice: " + sobre +
                              " is the id_internet of local customers " + Lista(donos));
        // An unmarked sign-up is still checked for duplicates above but skips the link checks.
        if (c.sincronizado != "S") continue;  // not linked yet: the lines above say so
        // A NULL cod ends here as "sign-up unlinked".
        auto cliente = c.cod ? idInternet.find(*c.cod) : idInternet.end();
        if (cliente == idInternet.end()) {
            quebras.push_back("sign-up unlinked: " + sobre + " carries cod " + Mostra(c.cod) +
                              ", which names no local customer");
            continue;
        }
        // The customer holds this sign-up's code, or that of another sign-up linked to it.
        const Texto& dele = cliente->second;
        // Example: sign-ups 1 and 2 both name customer 10, which holds 2. For sign-up 1, "2" is
        // not "1", but sign-up 2's cod "10" equals its own, so the link holds. *c.cod is set here
        // because a customer was found.
        const bool ligado = dele && (*dele == c.codigo || (clienteDoCadastro.count(*dele) &&
                                                           clienteDoCadastro[*dele] == *c.cod));
        // Also reported when exactly one customer holds the code but is not the one cod names.
        // Example: sign-up 3 names 11, whose id_internet is NULL, while customer 12 holds 3.
        if (!ligado || (donos.size() == 1 && donos[0] != *c.cod))
            quebras.push_back("customer link: " + sobre + " names local customer " + *c.cod +
                              " (id_internet " + Mostra(dele) + ") while its code is held by " +
                              (donos.empty() ? std::string("no customer") : Lista(donos)));
    }
    return quebras;
}

std::vector<std::string> InvariantesDeClientes(const BancoTeste& local, const BancoTeste& online) {
    return InvariantesDeClientes(local.Ajustes(), online.Ajustes());
}

namespace {

// Kind and the prefix of its held line in log_monitor; the trailing space is part of the prefix,
// and the key follows it.
const char* const kTiposRetidos[][2] = {{"STATUS CLIENTE", "STATUS CLIENTE RETIDO "},
                                        {"STATUS ITEM", "STATUS ITEM RETIDO "},
                                        {"BAIRRO", "BAIRRO RETIDO "},
                                        {"PRODUTO", "PRODUTO RETIDO "},
                                        {"FOTO", "FOTO RETIDA "},
                                        {"CLIENTE", "CLIENTE RETIDO "},
                                        {"PEDIDO", "PEDIDO RETIDO "}};

// The keys of the rows reported held, by kind.
Venenos Retidos(const Ajustes& local) {
    Venenos retidos;
    for (const auto& linha : Le(local,
                                "select descricao from log_monitor where descricao like "
                                "'%RETID%'")) {
        // LIKE never matches a NULL descricao, so the value is always present.
        const std::string& texto = *linha[0];
        for (const auto& [tipo, inicio] : kTiposRetidos) {
            if (!texto.starts_with(inicio)) continue;
            const std::string resto = texto.substr(std::string(inicio).size());
            // The key is the text up to the first colon or space, e.g. "PRODUTO RETIDO 42: ..."
            // gives "42"; with neither, the whole remainder is taken.
            retidos[tipo].insert(resto.substr(0, resto.find_first_of(": ")));
            break;
        }
    }
    return retidos;
}

// False for a NULL key or a kind absent from the set.
bool Tem(const Venenos& v, const std::string& tipo, const Texto& chave) {
    auto achado = v.find(tipo);
    return chave && achado != v.end() && achado->second.count(*chave);
}

// Rows keyed by their first column.
std::map<std::string, Registro> PorChave(const std::vector<Registro>& linhas) {
    std::map<std::string, Registro> mapa;
    // A NULL first column is keyed "NULL", and a repeated key keeps the later row.
    for (const auto& l : linhas) mapa[l[0].value_or("NULL")] = l;
    return mapa;
}

}  // namespace

// Each kind of edited row is either pending, in which case it must be both reported held and in
// the poison set, or marked sent, in which case its online copy must match. Every held key outside
// PEDIDO and CLIENTE must also be poison.
std::vector<std::string> InvariantesDeEdicoes(const Ajustes& local, const Ajustes& online,
                                              const Venenos& venenos) {
    std::vector<std::string> quebras;
    // Held lines are read once and shared by every section below.
    const Venenos retidos = Retidos(local);
    auto difere = [&](const std::string& sobre, const Texto& aqui, const Texto& la) {
        quebras.push_back("sent but differs: " + sobre + " reads " + Mostra(aqui) +
                          " locally and " + Mostra(la) + " online");
    };

    // Neighbourhoods with their zones.
    auto taxas = PorChave(Le(online, "select bairro, nome, quadrante, taxa from taxa_entrega"));
    // The coalesce defaults make *b[1] and *b[2] always present; the online side uses the same
    // defaults through value_or.
    for (const auto& b : Le(local,
                            "select b.codigo, coalesce(b.nome, ''), coalesce(b.quadrante, 0), "
                            "coalesce(q.taxa, 0), b.sincronizado, q.sincronizado from bairro b "
                            "left join quadrante q on q.codigo = b.quadrante")) {
        const std::string sobre = "neighbourhood " + *b[0];
        // b[4] is the neighbourhood's mark and b[5] its zone's.
        if (b[4] != "S") {
            if (!Tem(retidos, "BAIRRO", b[0]) || !Tem(venenos, "BAIRRO", b[0]))
                quebras.push_back("pending not held: " + sobre);
            continue;
        }
        auto o = taxas.find(*b[0]);
        if (o == taxas.end()) {
            quebras.push_back("sent but differs: " + sobre + " is not online");
            continue;
        }
        if (o->second[1].value_or("") != *b[1]) difere(sobre + " name", b[1], o->second[1]);
        // Zones compare as text, and an online NULL reads "0" to match the local coalesce.
        if (o->second[2].value_or("0") != *b[2]) difere(sobre + " zone", b[2], o->second[2]);
        // The fee is compared only when the zone is marked sent; a neighbourhood without a zone
        // has a NULL q.sincronizado and skips it.
        if (b[5] == "S" && !Proximo(Valor(o->second[3]), Valor(b[3])))
            difere(sobre + " fee", b[3], o->second[3]);
    }
    // A pending zone is accepted only if one of its pending neighbourhoods is reported held. With
    // none, group_concat gives NULL, which reads as an empty list, and the zone is reported.
    for (const auto& q : Le(local,
                            "select q.codigo, (select group_concat(b.codigo) from bairro b "
                            "where b.quadrante = q.codigo and b.sincronizado <> 'S') "
                            "from quadrante q where q.sincronizado <> 'S'")) {
        bool comRetido = false;
        std::stringstream bairros(q[1].value_or(""));
        for (std::string b; std::getline(bairros, b, ',');)
            comRetido = comRetido || Tem(retidos, "BAIRRO", b);
        if (!comRetido) quebras.push_back("pending not held: zone " + *q[0]);
    }

    // Products under brand 0 and their prices in table 100.
    auto produtos =
        PorChave(Le(online, "select codigo, nome, valor1 from produtos where marca = 0"));
    for (const auto& p : Le(local,
                            "select p.codigo, coalesce(p.nome, ''), p.sincronizado, "
                            "coalesce(i.valor, 0), i.sincronizado from produto p left "
                            "join items_tabela i on i.produto = p.codigo and i.tabela = 100")) {
        const std::string sobre = "product " + *p[0];
        // A missing price row (p[4] NULL) does not make the product pending, and its price is then
        // not compared.
        const bool pendente = p[2] != "S" || (p[4] && p[4] != "S");
        if (pendente) {
            if (!Tem(retidos, "PRODUTO", p[0]) || !Tem(venenos, "PRODUTO", p[0]))
                quebras.push_back("pending not held: " + sobre);
            continue;
        }
        auto o = produtos.find(*p[0]);
        if (o == produtos.end()) {
            quebras.push_back("sent but differs: " + sobre + " is not online");
            continue;
        }
        if (o->second[1].value_or("") != *p[1]) difere(sobre + " name", p[1], o->second[1]);
        if (p[4] && !Proximo(Valor(o->second[2]), Valor(p[3])))
            difere(sobre + " price", p[3], o->second[2]);
    }

    // Photos.
    auto fotos = PorChave(Le(online, "select codigo, url from fotos"));
    for (const auto& f : Le(local, "select codigo, url, sincronizado from fotos")) {
        const std::string sobre = "photo " + *f[0];
        if (f[2] != "S") {
            if (!Tem(retidos, "FOTO", f[0]) || !Tem(venenos, "FOTO", f[0]))
                quebras.push_back("pending not held: " + sobre);
            continue;
        }
        auto o = fotos.find(*f[0]);
        // A photo missing online is reported as a differing link with NULL online.
        if (o == fotos.end() || o->second[1] != f[1])
            difere(sobre + " link", f[1], o == fotos.end() ? Texto() : o->second[1]);
    }

    // Customers' states.
    auto contas = PorChave(Le(online, "select codigo, coalesce(ativo, '') from usuario"));
    for (const auto& c : Le(local,
                            "select codigo, id_internet, coalesce(ativo, ''), sincronizado "
                            "from cliente where opcao = 'CLIENTE' and id_internet > 0")) {
        const std::string sobre = "customer " + *c[0];
        // Only "N" counts as pending; a NULL mark falls through to the comparison.
        if (c[3] == "N") {
            if (!Tem(retidos, "STATUS CLIENTE", c[0]) || !Tem(venenos, "STATUS CLIENTE", c[0]))
                quebras.push_back("pending not held: " + sobre + " state");
            continue;
        }
        // Accounts are looked up by id_internet, and a customer with no online account passes
        // silently.
        auto o = contas.find(*c[1]);
        if (o != contas.end() && o->second[1] != c[2]) difere(sobre + " state", c[2], o->second[1]);
    }

    // Items' statuses.
    auto itens = PorChave(Le(online, "select codigo, coalesce(status, '') from items_atendimento"));
    for (const auto& i : Le(local,
                            "select codigo, id_integracao, coalesce(status, ''), "
                            "status_integracao from items_atendimento where "
                            "id_integracao > 0 and status_integracao in ('A', 'I')")) {
        const std::string sobre = "item " + *i[0];
        // Status "A" is pending; "I" is compared with the online item named by id_integracao.
        if (i[3] == "A") {
            if (!Tem(retidos, "STATUS ITEM", i[0]) || !Tem(venenos, "STATUS ITEM", i[0]))
                quebras.push_back("pending not held: " + sobre + " status");
            continue;
        }
        auto o = itens.find(*i[1]);
        if (o != itens.end() && o->second[1] != i[2]) difere(sobre + " status", i[2], o->second[1]);
    }

    // Retidos keys every kind in kTiposRetidos, so PEDIDO and CLIENTE are skipped here.
    for (const auto& [tipo, chaves] : retidos) {
        if (tipo == "PEDIDO" || tipo == "CLIENTE") continue;  // the import's own checks
        for (const auto& chave : chaves)
            if (!Tem(venenos, tipo, chave))
                quebras.push_back("good row held: " + tipo + " " + chave);
    }
    return quebras;
}

// Counts lines, not keys: the same prefix match as Retidos, so two lines for one key count twice.
std::map<std::string, int> LinhasRetidas(const Ajustes& local) {
    std::map<std::string, int> contagem;
    for (const auto& linha : Le(local,
                                "select descricao from log_monitor where descricao like "
                                "'%RETID%'"))
        for (const auto& [tipo, inicio] : kTiposRetidos)
            if (linha[0]->starts_with(inicio)) {
                ++contagem[tipo];
                break;
            }
    return contagem;
}

// A line with no colon is returned whole.
std::string TipoDeInvariante(const std::string& linha) { return linha.substr(0, linha.find(':')); }

}  // namespace teste
