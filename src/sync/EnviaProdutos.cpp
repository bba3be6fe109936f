// The product catalogue push: every changed product is written into the online catalogue once
// for each brand whose price table of the product's model it falls under, with that table's four
// prices, and once its last row is written the product and the price items read are marked as
// sent, while they still hold what was read. A product any of whose online rows the online table
// refuses for its own data is set aside for the cycle, still pending with its price items, and the
// push goes on with the next.
//
// The products go by pages of whole products. The online rows of a page are read with one
// select and written in a few statements; a batch the online table refuses in part goes again
// in halves, until the refused product is alone and goes row by row to be set aside.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Dados.h"
#include "database/Consultas.h"
#include "database/Convencoes.h"
#include "platform/Exception.h"
#include "platform/dataset/BatchWriter.h"
#include "platform/dataset/WriteInHalves.h"
#include "platform/sysutils/SysUtils.h"

namespace {

using platform::dataset::Query;

// What a product's marks need: its digest and the price items read, as "tabela:digest" by
// commas (only those are marked).
struct ProdutoLido {
    int64_t codigo = 0;
    std::string lido;
    std::string itens;
};

// An online product is one product under one brand; a row without a brand goes as 0.
using Chave = std::pair<int64_t, int64_t>;

Chave ChaveDaLinha(Query& local) {
    return {local.FieldByName("codigo").AsInteger(), local.FieldByName("marca").AsInteger()};
}

// Writes the local row into the online row being edited.
void Preenche(Query& online, Query& localRow) {
    auto local = [&](const char* coluna) -> platform::dataset::Field& {
        return localRow.FieldByName(coluna);
    };
    auto destino = [&](const char* coluna) -> platform::dataset::Field& {
        return online.FieldByName(coluna);
    };
    destino("codigo").SetInteger(local("codigo").AsInteger());
    destino("ativo").SetString(local("ativo").AsString());
    destino("mostrarnainternet").SetString(local("mostrarnainternet").AsString());
    destino("produto").SetInteger(local("produto").AsInteger());
    destino("nome").SetString(local("nome").AsString());
    destino("descricao").SetString(local("descricao").AsString());
    destino("naocontrolanada").SetString(local("naocontrolanada").AsString());
    destino("controlasabor").SetString(local("controlasabor").AsString());
    destino("marca").SetInteger(local("marca").AsInteger());
    destino("modelo").SetInteger(local("modelo").AsInteger());
    destino("nomemarca").SetString(local("descmarca").AsString());
    destino("nomemodelo").SetString(local("descmodelo").AsString());
    destino("tamanho").SetString(local("tamanho").AsString());
    destino("valor1").SetFloat(local("valor1").AsFloat());
    destino("valor2").SetFloat(local("valor2").AsFloat());
    destino("valor3").SetFloat(local("valor3").AsFloat());
    destino("valor4").SetFloat(local("valor4").AsFloat());
    destino("multiplo").SetInteger(local("multiplo").AsInteger());
    destino("grupo").SetInteger(local("grupo").AsInteger());
    destino("descgrupo").SetString(local("descgrupo").AsString());
    destino("subgrupo").SetInteger(local("subgrupo").AsInteger());
    destino("descsubgrupo").SetString(local("descsubgrupo").AsString());
    destino("ultima_atualizacao").SetDateTime(platform::Now());
    destino("destaque_internet").SetString(local("destaque_internet").AsString());
}

// The products of the page in `local`, in the order read, with what their marks need.
std::vector<ProdutoLido> ProdutosDaPagina(Query& local) {
    std::vector<ProdutoLido> produtos;
    for (local.First(); !local.Eof(); local.Next()) {
        const int64_t codigo = local.FieldByName("codigo").AsInteger();
        if (produtos.empty() || produtos.back().codigo != codigo)
            produtos.push_back({codigo, local.FieldByName("produto_lido").AsString(), {}});
        if (local.FieldByName("item_tabela").IsNull()) continue;
        std::string& itens = produtos.back().itens;
        if (!itens.empty()) itens += ",";
        itens += local.FieldByName("item_tabela").AsString() + ":" +
                 local.FieldByName("item_lido").AsString();
    }
    return produtos;
}

}  // namespace

void TcadMonitorCozimar::EnviaProdutos() {
    // Marked only once its last row is written: marked after its first, a failure on a later
    // brand would leave that row missing online until the product is edited again. Each is
    // marked only while it still holds what was sent (an edit made meanwhile goes next cycle),
    // and only the price items that were read.
    auto marca = [this](const ProdutoLido& produto) {
        qauxi.SetText(consultas::kMarcaProduto);
        qauxi.ParamByName("codigo").SetInteger(produto.codigo);
        qauxi.ParamByName("lido").SetString(produto.lido);
        qauxi.ExecSQL();
        if (produto.itens.empty()) return;
        qauxi.SetText(consultas::kMarcaItensTabela);
        qauxi.ParamByName("produto").SetInteger(produto.codigo);
        qauxi.ParamByName("lidos").SetString(produto.itens);
        qauxi.ExecSQL();
    };

    // Products [primeiro, ultimo) of the page in one select and a few writes, then marked.
    // False, with nothing written, when the online table has no key to update its rows by;
    // throws what the online table refuses.
    auto enviaEmLote = [&](const std::vector<ProdutoLido>& produtos, std::size_t primeiro,
                           std::size_t ultimo) {
        std::string codigos;
        for (std::size_t i = primeiro; i < ultimo; ++i)
            codigos += (codigos.empty() ? "" : ", ") + std::to_string(produtos[i].codigo);
        // The page's rows come ordered by product, so those of the batch lie between these.
        const int64_t menor = produtos[primeiro].codigo, maior = produtos[ultimo - 1].codigo;
        auto daVez = [&] {
            const int64_t codigo = qproduto.FieldByName("codigo").AsInteger();
            return codigo >= menor && codigo <= maior;
        };
        qexterno.Close();
        qexterno.SetText(consultas::kProdutosExt + codigos + consultas::kOrdemProdutosExt);
        qexterno.Open();
        platform::dataset::BatchWriter lote(qexterno);
        if (!lote.CanUpdate()) return false;

        // The first online row of a key is the one written, as a keyed select finds it.
        std::map<Chave, std::size_t> online;
        std::size_t indice = 0;
        for (qexterno.First(); !qexterno.Eof(); qexterno.Next(), ++indice) {
            if (qexterno.FieldByName("codigo").IsNull() || qexterno.FieldByName("marca").IsNull())
                continue;
            online.try_emplace(ChaveDaLinha(qexterno), indice);
        }
        // Rows of one key (two price tables of one brand) leave the last one's values online,
        // so only the last is written.
        std::map<Chave, std::size_t> ultima;
        indice = 0;
        for (qproduto.First(); !qproduto.Eof(); qproduto.Next(), ++indice)
            if (daVez()) ultima[ChaveDaLinha(qproduto)] = indice;

        indice = 0;
        int64_t anterior = 0;
        bool primeiraLinha = true;
        for (qproduto.First(); !qproduto.Eof(); qproduto.Next(), ++indice) {
            if (!daVez()) continue;
            const Chave chave = ChaveDaLinha(qproduto);
            if (primeiraLinha || chave.first != anterior) ProcessaMensagens();
            primeiraLinha = false;
            anterior = chave.first;
            if (ultima[chave] != indice) continue;
            auto existente = online.find(chave);
            if (existente != online.end())
                lote.Edit(existente->second);
            else
                lote.Append();
            Preenche(qexterno, qproduto);
            lote.Take();
        }
        lote.Flush();
        qexterno.Close();
        for (std::size_t i = primeiro; i < ultimo; ++i) marca(produtos[i]);
        return true;
    };

    // One product row by row: each row's online row read by its key and posted, and the
    // product marked once its rows are written.
    auto enviaLinhaALinha = [&](int64_t codigo) {
        qprodutoext.SetText(consultas::kProdutoExt);
        qproduto.First();
        while (!qproduto.Eof() && qproduto.FieldByName("codigo").AsInteger() != codigo)
            qproduto.Next();
        if (qproduto.Eof()) return;
        ProdutoLido produto{codigo, qproduto.FieldByName("produto_lido").AsString(), {}};
        try {
            // The rows of a product come together, ordered by code.
            do {
                ProcessaMensagens();
                qprodutoext.Close();
                qprodutoext.ParamByName("codigo").SetInteger(codigo);
                qprodutoext.ParamByName("marca").SetInteger(
                    qproduto.FieldByName("marca").AsInteger());
                qprodutoext.Open();
                qprodutoext.Edit();
                Preenche(qprodutoext, qproduto);
                qprodutoext.Post();
                if (!qproduto.FieldByName("item_tabela").IsNull()) {
                    if (!produto.itens.empty()) produto.itens += ",";
                    produto.itens += qproduto.FieldByName("item_tabela").AsString() + ":" +
                                     qproduto.FieldByName("item_lido").AsString();
                }
                qproduto.Next();
            } while (!qproduto.Eof() && qproduto.FieldByName("codigo").AsInteger() == codigo);
            marca(produto);
        } catch (const std::exception& erro) {
            // Only a refusal of this product's own data (a price the online column cannot
            // hold, a rule of the online table) is set aside: it would fail again every
            // cycle and, ending the cycle, hold back every order. Its rows written already
            // are written again, whole, once it is mended. Anything else ends the phase.
            if (!platform::IsRowDataError(erro)) throw;
            qprodutoext.Cancel();
            Retem(convencoes::kProdutoRetido + std::to_string(codigo), erro.what());
        }
        qprodutoext.Close();
    };

    int64_t depois = std::numeric_limits<int64_t>::min();
    for (;;) {
        // The next page of flagged products, then all of their rows.
        qauxi.Close();
        qauxi.SetText(consultas::kProdutosPendentes);
        qauxi.ParamByName("depois").SetInteger(depois);
        qauxi.ParamByName("quantos").SetInteger(static_cast<int64_t>(linhasPorPagina));
        qauxi.Open();
        std::vector<int64_t> pagina;
        for (qauxi.First(); !qauxi.Eof(); qauxi.Next())
            pagina.push_back(qauxi.FieldByName("codigo").AsInteger());
        qauxi.Close();
        if (pagina.empty()) break;
        depois = pagina.back();

        qproduto.Close();
        qproduto.ParamByName("primeiro").SetInteger(pagina.front());
        qproduto.ParamByName("ultimo").SetInteger(pagina.back());
        qproduto.Open();
        // A row refused for its own data splits its batch until its product is alone, so that
        // only that product is set aside.
        const std::vector<ProdutoLido> produtos = ProdutosDaPagina(qproduto);
        platform::dataset::WriteInHalves(
            0, produtos.size(),
            [&](std::size_t primeiro, std::size_t ultimo) {
                return enviaEmLote(produtos, primeiro, ultimo);
            },
            [&](std::size_t i) { enviaLinhaALinha(produtos[i].codigo); },
            [&](std::size_t i) {
                return RetidoHaPouco(convencoes::kProdutoRetido +
                                     std::to_string(produtos[i].codigo));
            });
        qproduto.Close();
        if (pagina.size() < linhasPorPagina || FaseEsgotada()) break;
    }
    qproduto.Close();
}
