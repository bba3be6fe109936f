// The order import: every pending online item becomes one local item row. The items of one
// online order share one new local order number, each item is linked to its local customer and
// marked done online (the items of a page together, once they are stored), and each order is
// settled once its last item is stored.
// An order that an earlier import left partly stored is completed under the number it already
// carries (see RetomaPedidos.cpp); an order with a row the service cannot read or the ERP
// cannot take is held back whole, reported, and left pending online. An item without an order
// code is an order of its own.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Dados.h"
#include "database/Consultas.h"
#include "database/Convencoes.h"
#include "platform/Exception.h"
#include "platform/dataset/WriteInHalves.h"
#include "platform/sysutils/SysUtils.h"
#include "text/Texto.h"

using platform::dataset::Query;

namespace {

// The most items one online mark lists, so that its text stays far below any server's packet
// size (about 20 bytes an item).
constexpr std::size_t kItensPorMarca = 1000;

// The beginning of the line that holds item `codigo` of `pedido` back: "PEDIDO RETIDO 500 ITEM
// 12", or "PEDIDO RETIDO ITEM 12" for an item without an order code.
std::string ChaveRetido(const TcadMonitorCozimar::PedidoOnline& pedido, int64_t codigo) {
    return convencoes::kPedidoRetido + (pedido.cod ? pedido.Texto() + " " : "") + "ITEM " +
           std::to_string(codigo);
}

// Items of products served at the store's non-printing counter count as made and handed over
// the moment they are ordered. The store's counter is read afresh for every item, since the
// restaurant may change it while a long import runs.
void AplicaRegraBalcao(TcadMonitorCozimar& m, Query& item) {
    m.qauxbusca.Close();
    m.qauxbusca.SetText(consultas::kBalcaoDoProduto +
                        std::to_string(item.FieldByName("produto").AsInteger()));
    m.qauxbusca.Open();

    m.qparametros.Close();
    m.qparametros.ParamByName("empresa").SetInteger(m._empresa);
    m.qparametros.Open();

    m.query1.ParamByName("pedido_impresso").SetString("N");
    if (m.qauxbusca.FieldByName("balcao").AsInteger() ==
        m.qparametros.FieldByName("balcao_naoimprime").AsInteger()) {
        const double quantidade = item.FieldByName("quantidade").AsFloat();
        m.query1.ParamByName("entregue").SetFloat(quantidade);
        m.query1.ParamByName("producao").SetFloat(quantidade);
        m.query1.ParamByName("hora_entregue").SetTime(platform::TimeOfDay());
    } else {
        m.query1.ParamByName("entregue").SetFloat(0);
        m.query1.ParamByName("producao").SetFloat(0);
        m.query1.ParamByName("hora_entregue").Clear();
    }
}

// An item without a delivery address reads all six address columns as empty.
bool TemEndereco(Query& item) {
    for (const char* coluna : {"rua", "numero", "cep", "complemento", "cidade", "bairro"}) {
        if (!item.FieldByName(coluna).IsNull()) return true;
    }
    return false;
}

// Links the item to the local customer of its online account and keeps that customer's stored
// address equal to the order's delivery address. An item without an account links nobody (the
// register may hold customers whose id_internet is 0, and they are not this one); an item
// without a delivery address keeps the customer's stored address.
void VinculaCliente(TcadMonitorCozimar& m, Query& item) {
    const int64_t usuario = item.FieldByName("usuario").AsInteger();
    if (usuario == 0) {
        m.query1.ParamByName("cliente").SetInteger(0);
        return;
    }
    m.qauxbusca.Close();
    m.qauxbusca.SetText(consultas::kClienteDoUsuario + std::to_string(usuario));
    m.qauxbusca.Open();
    m.query1.ParamByName("cliente").SetInteger(m.qauxbusca.FieldByName("codigo").AsInteger());
    if (!m.qauxbusca.IsEmpty() && TemEndereco(item)) {
        m.qauxbusca.Edit();
        m.qauxbusca.FieldByName("endereco")
            .SetString(MaiusculasAscii(Acentos(item.FieldByName("rua").AsString())));
        m.qauxbusca.FieldByName("numero").SetString(item.FieldByName("numero").AsString());
        m.qauxbusca.FieldByName("complemento")
            .SetString(MaiusculasAscii(Acentos(item.FieldByName("complemento").AsString())));
        m.qauxbusca.FieldByName("cep").SetString(item.FieldByName("cep").AsString());
        m.qauxbusca.FieldByName("bairro").SetInteger(item.FieldByName("bairro").AsInteger());
        m.qauxbusca.FieldByName("cidade").SetInteger(item.FieldByName("cidade").AsInteger());
        m.qauxbusca.Post();
    }
    m.qauxbusca.Close();
}

// The parameters copied from the online item as they are (the table, the customer and the
// counter rule are bound by the steps above).
void CopiaItem(TcadMonitorCozimar& m, Query& item) {
    auto texto = [&](const char* coluna) {
        m.query1.ParamByName(coluna).SetString(item.FieldByName(coluna).AsString());
    };
    auto inteiro = [&](const char* coluna) {
        m.query1.ParamByName(coluna).SetInteger(item.FieldByName(coluna).AsInteger());
    };
    auto numero = [&](const char* coluna) {
        m.query1.ParamByName(coluna).SetFloat(item.FieldByName(coluna).AsFloat());
    };
    const std::string hora = platform::FormatTime(item.FieldByName("hora_pedido").AsDateTime());

    m.query1.ParamByName("usuario").SetInteger(m._usuario);
    inteiro("quantidade");
    numero("valor");
    m.query1.ParamByName("hora_pedido").SetString(hora);
    numero("total");
    m.query1.ParamByName("status").SetString("A");
    texto("obs");
    texto("obs_pedido");
    m.query1.ParamByName("setor").SetInteger(m._setor);
    m.query1.ParamByName("empresa").SetInteger(m._empresa);
    inteiro("mesa");
    m.query1.ParamByName("id_integracao").SetInteger(item.FieldByName("codigo").AsInteger());
    texto("nomeproduto");
    texto("tipo");
    for (const char* coluna : {"sabor1", "sabor2", "sabor3", "sabor4", "borda1", "borda2"}) {
        inteiro(coluna);
    }
    m.query1.ParamByName("comanda").SetInteger(0);
    m.query1.ParamByName("cod").SetInteger(m.cod_sistema);
    m.query1.ParamByName("retirar").SetString(item.FieldByName("nomeclie").AsString());
    m.query1.ParamByName("desconto").SetInteger(0);
    // receber and troco stay empty until the order is settled.
    inteiro("forma_pagto");
    numero("taxaentrega");
    texto("envianota");
    texto("vembuscar");
    numero("adicional");
    texto("pedidopago");
    m.query1.ParamByName("tipoatendimento").SetInteger(m.tipoatendimento);
    m.query1.ParamByName("status_integracao").SetString("N");
    m.query1.ParamByName("hora_entregar").SetString(hora);
}

// How many imported orders the import remembers.
constexpr std::size_t kPedidosLembrados = 5000;

void LembraPedido(TcadMonitorCozimar& m, const TcadMonitorCozimar::PedidoOnline& pedido) {
    if (!pedido.cod || !m.pedidosRecentes.insert(*pedido.cod).second) return;
    m.ordemDosRecentes.push_back(*pedido.cod);
    if (m.ordemDosRecentes.size() > kPedidosLembrados) {
        m.pedidosRecentes.erase(m.ordemDosRecentes.front());
        m.ordemDosRecentes.pop_front();
    }
}

// The online order of the selection's current row.
TcadMonitorCozimar::PedidoOnline PedidoDaLinha(Query& item) {
    const auto& cod = item.FieldByName("cod");
    return TcadMonitorCozimar::PedidoOnline::De(
        cod.IsNull() ? std::nullopt : std::optional<int64_t>(cod.AsInteger()),
        item.FieldByName("codigo").AsInteger());
}

}  // namespace

// The selection is read in pages of about `linhasPorPagina` rows, each read whole and released
// before its items are stored. A page ends between two orders: a page that may have stopped
// inside its last order leaves that order to the next page, and an order that fills a page
// alone is read again whole.
void TcadMonitorCozimar::RecebePedidos() {
    const bool retomar = retomarPedidos;
    retomarPedidos = false;
    aMarcar_.clear();
    itensNaFase_ = 0;
    retomados.clear();
    try {
        if (retomar) RetomaNaoAcertados();
        std::optional<PedidoOnline> depois;  // the last order of the page before
        for (;;) {
            const PaginaPedidos pagina = LePaginaPedidos(depois);
            if (qpedidoext.IsEmpty()) break;
            if (retomar || TemItemDePedidoRecente(pagina)) RetomaPedidos(pagina);
            const bool inteira = ImportaSelecao(pagina);
            qpedidoext.Close();
            MarcaItens();
            if (inteira && !pagina.cheia) break;
            if (inteira) EntrePedidos();  // a stop ends the import here, with every order whole
            if (!inteira || (itensNaFase_ > 0 && FaseEsgotada())) {
                // The time is over; the orders left were not searched in this cycle.
                retomarPedidos = retomarPedidos || retomar;
                break;
            }
            depois = pagina.ultimo;
        }
        qpedidoext.Close();
    } catch (const Parada&) {
        // Every order handled is whole: its items are marked before the import ends.
        retomarPedidos = true;
        qpedidoext.Close();
        MarcaItens();
        throw;
    } catch (...) {
        // Whatever this import left unfinished, the next one searches for.
        retomarPedidos = true;
        throw;
    }
}

// Opens the page of the selection that follows order `depois` (the first page without it).
TcadMonitorCozimar::PaginaPedidos TcadMonitorCozimar::LePaginaPedidos(
    const std::optional<PedidoOnline>& depois) {
    const std::size_t linhas = std::max<std::size_t>(linhasPorPagina, 1);
    qpedidoext.Close();
    qpedidoext.SetText(consultas::PaginaPedidoExt(!depois, depois ? depois->cod : std::nullopt,
                                                  depois ? depois->item : 0, linhas));
    qpedidoext.Open();

    PaginaPedidos pagina;
    std::optional<PedidoOnline> anterior;  // the order before the page's last one
    std::size_t lidas = 0;
    for (qpedidoext.First(); !qpedidoext.Eof(); qpedidoext.Next()) {
        const PedidoOnline pedido = PedidoDaLinha(qpedidoext);
        if (pedido != pagina.ultimo) anterior = std::exchange(pagina.ultimo, pedido);
        ++lidas;
    }
    qpedidoext.First();
    pagina.cheia = lidas >= linhas;
    if (!pagina.cheia) return pagina;
    if (anterior) {
        pagina.cauda = pagina.ultimo;
        pagina.ultimo = anterior;
        return pagina;
    }
    // One order fills the page: it is read whole, alone.
    qpedidoext.Close();
    qpedidoext.SetText(consultas::PedidoExtInteiro(pagina.ultimo->cod, pagina.ultimo->item));
    qpedidoext.Open();
    qpedidoext.First();
    return pagina;
}

bool TcadMonitorCozimar::NaPagina(const PaginaPedidos& pagina) {
    return !qpedidoext.Eof() && PedidoDaLinha(qpedidoext) != pagina.cauda;
}

// True when the page holds an item of an order imported lately (no statement runs).
bool TcadMonitorCozimar::TemItemDePedidoRecente(const PaginaPedidos& pagina) {
    if (pedidosRecentes.empty()) return false;
    bool achou = false;
    for (qpedidoext.First(); !achou && NaPagina(pagina); qpedidoext.Next()) {
        const auto& cod = qpedidoext.FieldByName("cod");
        achou = !cod.IsNull() && pedidosRecentes.count(cod.AsInteger()) > 0;
    }
    qpedidoext.First();
    return achou;
}

// Imports the orders of the open page. Returns false when it stopped before the end of the page
// because the phase's time was over.
bool TcadMonitorCozimar::ImportaSelecao(const PaginaPedidos& pagina) {
    std::optional<PedidoOnline> atual;    // the order being imported
    std::optional<PedidoOnline> retido;   // the online order held back in this cycle, if any
    std::optional<PedidoOnline> contado;  // the last order counted in the status line
    std::vector<acerto::Item> itens;      // the amounts of the current order's stored items
    const bool temPedidos = NaPagina(pagina);
    if (temPedidos) {
        atual = PedidoDaLinha(qpedidoext);
        cod_sistema = NumeroDoPedido(*atual);
    }

    int64_t anterior = 0;  // the item of the previous row: several payments repeat an item
    while (NaPagina(pagina)) {
        const int64_t codigo = qpedidoext.FieldByName("codigo").AsInteger();
        const PedidoOnline pedido = PedidoDaLinha(qpedidoext);
        const bool repetido = codigo == anterior;
        anterior = codigo;
        if (pedido == retido) {
            qpedidoext.Next();
            continue;
        }

        const std::string existente =
            RetornaValori(consultas::kItemImportado + std::to_string(codigo), "C");
        if (existente == "ERRO") {
            // A check that failed proves nothing: importing the rest of the order now could
            // split it, so the whole order waits for the next cycle.
            RetemPedido(pedido, codigo, "Erro na consulta SQL");
            retido = pedido;
            qpedidoext.Next();
            continue;
        }
        if (!existente.empty()) {
            // Stored already by an earlier cycle whose online mark failed: left unmarked it would
            // be selected in every cycle. A row that repeats the item just stored needs nothing
            // more.
            if (!repetido) {
                aMarcar_.push_back({codigo, pedido});
                ++itensNaFase_;
            }
            qpedidoext.Next();
            continue;
        }

        if (pedido != atual) {
            if (atual != retido) FechaPedidoAtual(*atual, itens);
            EntrePedidos();  // a stop ends the import here, with every order whole
            if (itensNaFase_ > 0 && FaseEsgotada()) return false;
            cod_sistema = NumeroDoPedido(pedido);
            itens.clear();
        }
        atual = pedido;

        try {
            ImportaItem(codigo, pedido != contado, pedido, itens);
            contado = pedido;
        } catch (const std::exception& erro) {
            // A row whose own data cannot be read or stored, or that a rule of the ERP refuses,
            // would stop every later order for ever: its order is held back whole and the
            // import goes on with the next one. The next cycle tries it again.
            if (!platform::IsRowDataError(erro)) throw;
            RetemPedido(pedido, codigo, erro.what());
            retido = pedido;
        }
        qpedidoext.Next();
    }

    if (temPedidos && atual != retido) FechaPedidoAtual(*atual, itens);
    return true;
}

// Marks online the items in `aMarcar_`, many in one statement. The log shows each item's mark
// as it would run alone, before the statement that marks them runs. When the online table
// refuses one of them (a rule of the site), the statement goes again in halves until that item
// is alone, so that only that one stays pending, and its order is reported.
void TcadMonitorCozimar::MarcaItens() {
    auto emLote = [this](std::size_t primeiro, std::size_t ultimo) {
        std::string lista;
        for (std::size_t i = primeiro; i < ultimo; ++i)
            lista += (lista.empty() ? "" : ", ") + std::to_string(aMarcar_[i].codigo);
        qaux.Close();
        qaux.SetText(consultas::kMarcaItens + lista + ")");
        qaux.ExecSQL();
        return true;
    };
    auto so = [this](std::size_t i) {
        qaux.Close();
        qaux.SetText(consultas::kMarcaItem + std::to_string(aMarcar_[i].codigo));
        try {
            qaux.ExecSQL();
        } catch (const std::exception& erro) {
            if (!platform::IsRowDataError(erro)) throw;
            RetemPedido(aMarcar_[i].pedido, aMarcar_[i].codigo, erro.what());
        }
    };
    for (std::size_t de = 0; de < aMarcar_.size(); de += kItensPorMarca) {
        const std::size_t ate = std::min(aMarcar_.size(), de + kItensPorMarca);
        for (std::size_t i = de; i < ate; ++i)
            Gravalog("LOG SQL: " + consultas::kMarcaItem + std::to_string(aMarcar_[i].codigo) +
                     "\r\n");
        platform::dataset::WriteInHalves(de, ate, emLote, so, [this](std::size_t i) {
            return RetidoHaPouco(ChaveRetido(aMarcar_[i].pedido, aMarcar_[i].codigo));
        });
    }
    aMarcar_.clear();
}

// Stores the current row of the selection under `cod_sistema`, adds its amounts to `itens` and
// lists it for its online mark. `novoPedido` when it is the first item of its order this cycle
// stores.
void TcadMonitorCozimar::ImportaItem(int64_t codigo, bool novoPedido, const PedidoOnline& pedido,
                                     std::vector<acerto::Item>& itens) {
    ProcessaMensagens();
    Gravalog("RECEBENDO PEDIDO " + std::to_string(codigo));

    query1.Close();
    query1.SetText(consultas::kInsereItem);
    const platform::TDateTime data = qpedidoext.FieldByName("data").AsDateTime();
    query1.ParamByName("data").SetDate(data);
    query1.ParamByName("data_entregar").SetDate(data);
    query1.ParamByName("produto").SetInteger(qpedidoext.FieldByName("produto").AsInteger());
    AplicaRegraBalcao(*this, qpedidoext);
    VinculaCliente(*this, qpedidoext);
    CopiaItem(*this, qpedidoext);

    itens.push_back({qpedidoext.FieldByName("total").AsFloat(),
                     qpedidoext.FieldByName("troco").AsFloat(),
                     qpedidoext.FieldByName("taxaentrega").AsFloat()});

    query1.ExecSQL();
    if (novoPedido) {
        ++resumo.pedidos;
        LembraPedido(*this, pedido);
    }
    ++resumo.itens;
    aMarcar_.push_back({codigo, pedido});
    ++itensNaFase_;
}

// The number for the items of online order `pedido`: the one its stored items already carry
// when an earlier import left it partly stored, a new one otherwise.
int32_t TcadMonitorCozimar::NumeroDoPedido(const PedidoOnline& pedido) {
    if (auto retomado = retomados.find(pedido); retomado != retomados.end())
        return retomado->second.numero;
    return retornaNumeroNota();
}

// Settles the order being imported over `itens`, the items this cycle stored. An order
// completed after an earlier import is settled over all of its online items instead.
void TcadMonitorCozimar::FechaPedidoAtual(const PedidoOnline& pedido,
                                          const std::vector<acerto::Item>& itens) {
    if (auto retomado = retomados.find(pedido);
        retomado != retomados.end() && retomado->second.numero == cod_sistema) {
        AcertaOuRetem(pedido, cod_sistema, retomado->second.itens);
        return;
    }
    AcertaOuRetem(pedido, cod_sistema, itens);
}

// Settles local order `numero` of online order `pedido` over `itens`. An order whose amounts
// cannot be written (an overflowing total) or that a rule of the ERP refuses is reported and
// left unsettled; nothing else depends on it, and the next import tries again.
void TcadMonitorCozimar::AcertaOuRetem(const PedidoOnline& pedido, int32_t numero,
                                       const std::vector<acerto::Item>& itens) {
    try {
        fechaPedido(numero, itens);
    } catch (const std::exception& erro) {
        if (!platform::IsRowDataError(erro)) throw;
        Retem(convencoes::kPedidoRetido + pedido.Texto(), erro.what());
        retomarPedidos = true;
    }
}

// Sets online order `pedido` aside for this cycle because of its item `codigo`. It stays
// pending online, and the next import resumes it under the number its stored items carry.
void TcadMonitorCozimar::RetemPedido(const PedidoOnline& pedido, int64_t codigo,
                                     const std::string& motivo) {
    Retem(ChaveRetido(pedido, codigo), motivo);
    retomarPedidos = true;
}
