// The order import: every pending online item becomes one local item row. The items of one
// online order share one new local order number, each item is linked to its local customer and
// marked done online, and each order is settled once its last item is stored.
// An order that an earlier import left partly stored is completed under the number it already
// carries (see RetomaPedidos.cpp); an order with a row the service cannot read or the ERP
// cannot take is held back whole, reported, and left pending online.

#include <string>

#include "Dados.h"
#include "database/Convencoes.h"
#include "platform/Exception.h"
#include "platform/sysutils/SysUtils.h"
#include "text/Texto.h"

using platform::dataset::Query;

namespace {

const std::string kInsereItem =
    "insert into items_atendimento(data, produto, pedido, cliente, usuario, quantidade, valor, "
    "hora_pedido, hora_entregue, entregue, producao, total, produzido, status, pessoas, obs, "
    "obs_pedido, setor, empresa, impresso, mesa, id_integracao, nomeproduto, tipo, sabor1, "
    "sabor2, sabor3, sabor4, borda1, borda2, comanda, cod, retirar, desconto, receber, troco, "
    "forma_pagto, taxaentrega, entregador, envianota, vembuscar, adicional, pedidopago, "
    "tela,tipoatendimento, pedido_impresso, status_integracao, data_entregar, "
    "hora_entregar)values(:data, :produto, 0, :cliente, :usuario, :quantidade, :valor, "
    ":hora_pedido, :hora_entregue, :entregue, :producao, :total, 0, :status, 1, :obs, "
    ":obs_pedido, :setor, :empresa, 0, :mesa, :id_integracao, :nomeproduto, :tipo, :sabor1, "
    ":sabor2, :sabor3, :sabor4, :borda1, :borda2, :comanda, :cod, :retirar, :desconto, "
    ":receber, :troco, :forma_pagto, :taxaentrega,0, :envianota, :vembuscar, :adicional, "
    ":pedidopago, \"APP\", :tipoatendimento, :pedido_impresso, :status_integracao, "
    ":data_entregar, :hora_entregar)";

// Marks one online item as copied. The statement is logged before it runs, so that the log
// shows which item was being marked when the online database fails.
void MarcaSincronizado(TcadMonitorCozimar& m, int64_t codigo) {
    m.qaux.Close();
    m.qaux.SetText("update items_atendimento set sincronizado = \"S\"  where codigo = " +
                   std::to_string(codigo));
    m.Gravalog("LOG SQL: " + m.qaux.Text());
    m.qaux.ExecSQL();
}

// Items of products served at the store's non-printing counter count as made and handed over
// the moment they are ordered. The store's counter is read afresh for every item, since the
// restaurant may change it while a long import runs.
void AplicaRegraBalcao(TcadMonitorCozimar& m, Query& item) {
    m.qauxbusca.Close();
    m.qauxbusca.SetText("select balcao from prodatendbalcao where produto = " +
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
    m.qauxbusca.SetText(
        "select codigo, endereco, numero, complemento, cep, bairro, cidade from cliente where "
        "id_internet = " +
        std::to_string(usuario));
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

void LembraPedido(TcadMonitorCozimar& m, const std::string& cod) {
    if (cod.empty() || !m.pedidosRecentes.insert(cod).second) return;
    m.ordemDosRecentes.push_back(cod);
    if (m.ordemDosRecentes.size() > kPedidosLembrados) {
        m.pedidosRecentes.erase(m.ordemDosRecentes.front());
        m.ordemDosRecentes.pop_front();
    }
}

// True when the open selection holds an item of an order imported lately (no statement runs).
bool TemItemDePedidoRecente(TcadMonitorCozimar& m) {
    if (m.pedidosRecentes.empty()) return false;
    bool achou = false;
    for (m.qpedidoext.First(); !achou && !m.qpedidoext.Eof(); m.qpedidoext.Next())
        achou = m.pedidosRecentes.count(m.qpedidoext.FieldByName("cod").AsString()) > 0;
    m.qpedidoext.First();
    return achou;
}

}  // namespace

void TcadMonitorCozimar::RecebePedidos() {
    const bool retomar = retomarPedidos;
    retomarPedidos = false;
    try {
        qpedidoext.Close();
        qpedidoext.Open();
        qpedidoext.First();
        retomados.clear();
        if (retomar || TemItemDePedidoRecente(*this)) RetomaPedidos();
        ImportaSelecao();
    } catch (...) {
        // Whatever this import left unfinished, the next one searches for.
        retomarPedidos = true;
        throw;
    }
}

void TcadMonitorCozimar::ImportaSelecao() {
    _entrega = 0;
    _troco = 0;
    _total = 0;
    agrupa = qpedidoext.FieldByName("cod").AsString();
    const bool temPedidos = !qpedidoext.IsEmpty();
    if (temPedidos) cod_sistema = NumeroDoPedido(agrupa);

    std::string retido;    // the online order held back in this cycle, if any
    int64_t anterior = 0;  // the item of the previous row: several payments repeat an item
    while (!qpedidoext.Eof()) {
        const int64_t codigo = qpedidoext.FieldByName("codigo").AsInteger();
        const std::string cod = qpedidoext.FieldByName("cod").AsString();
        const bool repetido = codigo == anterior;
        anterior = codigo;
        if (!retido.empty() && cod == retido) {
            qpedidoext.Next();
            continue;
        }

        const std::string existente = RetornaValori(
            "select codigo from items_atendimento where id_integracao = " + std::to_string(codigo),
            "C");
        if (existente == "ERRO") {
            // A check that failed proves nothing: importing the rest of the order now could
            // split it, so the whole order waits for the next cycle.
            RetemPedido(cod, codigo, "Erro na consulta SQL");
            retido = cod;
            qpedidoext.Next();
            continue;
        }
        if (!existente.empty()) {
            // Stored already by an earlier cycle whose online mark failed: left unmarked it would
            // be selected in every cycle. A row that repeats the item just stored and marked
            // needs nothing more.
            if (!repetido) MarcaSincronizado(*this, codigo);
            qpedidoext.Next();
            continue;
        }

        if (agrupa != cod) {
            if (agrupa != retido) FechaPedidoAtual();
            EntrePedidos();  // a stop ends the import here, with every order whole
            cod_sistema = NumeroDoPedido(cod);
            _entrega = 0;
            _troco = 0;
            _total = 0;
        }

        try {
            ImportaItem(codigo, cod);
        } catch (const std::exception& erro) {
            // A row whose own data cannot be read or stored would stop every later order for
            // ever: its order is held back whole and the import goes on with the next one.
            if (!platform::IsRowDataError(erro)) throw;
            RetemPedido(cod, codigo, erro.what());
            retido = cod;
        }
        agrupa = cod;
        qpedidoext.Next();
    }

    if (temPedidos && agrupa != retido) FechaPedidoAtual();
    qpedidoext.Close();
}

// Stores the current row of the selection under `cod_sistema` and marks it online.
void TcadMonitorCozimar::ImportaItem(int64_t codigo, const std::string& cod) {
    ProcessaMensagens();
    Gravalog("RECEBENDO PEDIDO " + std::to_string(codigo));

    query1.Close();
    query1.SetText(kInsereItem);
    const platform::TDateTime data = qpedidoext.FieldByName("data").AsDateTime();
    query1.ParamByName("data").SetDate(data);
    query1.ParamByName("data_entregar").SetDate(data);
    query1.ParamByName("produto").SetInteger(qpedidoext.FieldByName("produto").AsInteger());
    AplicaRegraBalcao(*this, qpedidoext);
    VinculaCliente(*this, qpedidoext);
    CopiaItem(*this, qpedidoext);

    _entrega = qpedidoext.FieldByName("taxaentrega").AsFloat();
    _troco = qpedidoext.FieldByName("troco").AsFloat();
    _total += qpedidoext.FieldByName("total").AsFloat();

    query1.ExecSQL();
    if (resumo.itens == 0 || agrupa != cod) {
        ++resumo.pedidos;
        LembraPedido(*this, cod);
    }
    ++resumo.itens;
    MarcaSincronizado(*this, codigo);
}

// The number for the items of online order `cod`: the one its stored items already carry when
// an earlier import left it partly stored, a new one otherwise.
int32_t TcadMonitorCozimar::NumeroDoPedido(const std::string& cod) {
    if (auto retomado = retomados.find(cod); retomado != retomados.end())
        return retomado->second.numero;
    return retornaNumeroNota();
}

// Settles the order being imported. An order completed after an earlier import is settled over
// all of its online items, of which this cycle saw only the rest.
void TcadMonitorCozimar::FechaPedidoAtual() {
    if (auto retomado = retomados.find(agrupa);
        retomado != retomados.end() && retomado->second.numero == cod_sistema) {
        _total = retomado->second.total;
        _troco = retomado->second.troco;
        _entrega = retomado->second.entrega;
    }
    AcertaOuRetem(agrupa, cod_sistema);
}

// Settles local order `numero` of online order `cod` from the running amounts. An order whose
// amounts cannot be written (an overflowing total) is reported and left unsettled; nothing
// else depends on it, and the next import tries again.
void TcadMonitorCozimar::AcertaOuRetem(const std::string& cod, int32_t numero) {
    try {
        fechaPedido(numero);
    } catch (const std::exception& erro) {
        if (!platform::IsRowDataError(erro)) throw;
        Retem(convencoes::kPedidoRetido + cod + ": " + erro.what());
        retomarPedidos = true;
    }
}

// Sets online order `cod` aside for this cycle because of its item `codigo`. It stays pending
// online, and the next import resumes it under the number its stored items carry.
void TcadMonitorCozimar::RetemPedido(const std::string& cod, int64_t codigo,
                                     const std::string& motivo) {
    Retem(convencoes::kPedidoRetido + cod + " ITEM " + std::to_string(codigo) + ": " + motivo);
    retomarPedidos = true;
}

void TcadMonitorCozimar::Retem(const std::string& linha) {
    Gravalog(linha);
    ++resumo.retidos;
}
