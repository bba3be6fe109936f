// The product catalogue push: every changed product is written into the online catalogue once
// for each brand whose price table of the product's model it falls under, with that table's four
// prices, and once its last row is written the product and the price items read are marked as
// sent, while they still hold what was read. A product any of whose online rows the online table
// refuses for its own data is set aside for the cycle, still pending with its price items, and the
// push goes on with the next.

#include <cstdint>
#include <exception>
#include <string>

#include "Dados.h"
#include "database/Consultas.h"
#include "database/Convencoes.h"
#include "platform/Exception.h"
#include "platform/sysutils/SysUtils.h"

void TcadMonitorCozimar::EnviaProdutos() {
    using platform::dataset::Field;

    auto local = [this](const char* coluna) -> Field& { return qproduto.FieldByName(coluna); };
    auto online = [this](const char* coluna) -> Field& { return qprodutoext.FieldByName(coluna); };

    qproduto.Close();
    qproduto.Open();
    qproduto.First();
    while (!qproduto.Eof()) {
        const int64_t codigo = local("codigo").AsInteger();
        const std::string produtoLido = local("produto_lido").AsString();
        // The price items read, as "tabela:digest" by commas: only those are marked.
        std::string itensLidos;
        try {
            // The rows of a product come together, ordered by code.
            do {
                ProcessaMensagens();

                // An online product is one product under one brand; a row without a brand goes
                // as 0.
                qprodutoext.Close();
                qprodutoext.ParamByName("codigo").SetInteger(codigo);
                qprodutoext.ParamByName("marca").SetInteger(local("marca").AsInteger());
                qprodutoext.Open();
                qprodutoext.Edit();

                online("codigo").SetInteger(codigo);
                online("ativo").SetString(local("ativo").AsString());
                online("mostrarnainternet").SetString(local("mostrarnainternet").AsString());
                online("produto").SetInteger(local("produto").AsInteger());
                online("nome").SetString(local("nome").AsString());
                online("descricao").SetString(local("descricao").AsString());
                online("naocontrolanada").SetString(local("naocontrolanada").AsString());
                online("controlasabor").SetString(local("controlasabor").AsString());
                online("marca").SetInteger(local("marca").AsInteger());
                online("modelo").SetInteger(local("modelo").AsInteger());
                online("nomemarca").SetString(local("descmarca").AsString());
                online("nomemodelo").SetString(local("descmodelo").AsString());
                online("tamanho").SetString(local("tamanho").AsString());
                online("valor1").SetFloat(local("valor1").AsFloat());
                online("valor2").SetFloat(local("valor2").AsFloat());
                online("valor3").SetFloat(local("valor3").AsFloat());
                online("valor4").SetFloat(local("valor4").AsFloat());
                online("multiplo").SetInteger(local("multiplo").AsInteger());
                online("grupo").SetInteger(local("grupo").AsInteger());
                online("descgrupo").SetString(local("descgrupo").AsString());
                online("subgrupo").SetInteger(local("subgrupo").AsInteger());
                online("descsubgrupo").SetString(local("descsubgrupo").AsString());
                online("ultima_atualizacao").SetDateTime(platform::Now());
                online("destaque_internet").SetString(local("destaque_internet").AsString());

                qprodutoext.Post();

                if (!local("item_tabela").IsNull()) {
                    if (!itensLidos.empty()) itensLidos += ",";
                    itensLidos +=
                        local("item_tabela").AsString() + ":" + local("item_lido").AsString();
                }
                qproduto.Next();
            } while (!qproduto.Eof() && local("codigo").AsInteger() == codigo);

            // Marked only once its last row is written: marked after its first, a failure on a
            // later brand would leave that row missing online until the product is edited
            // again. Each is marked only while it still holds what was sent (an edit made
            // meanwhile goes next cycle), and only the price items that were read.
            qauxi.SetText(consultas::kMarcaProduto);
            qauxi.ParamByName("codigo").SetInteger(codigo);
            qauxi.ParamByName("lido").SetString(produtoLido);
            qauxi.ExecSQL();

            if (!itensLidos.empty()) {
                qauxi.SetText(consultas::kMarcaItensTabela);
                qauxi.ParamByName("produto").SetInteger(codigo);
                qauxi.ParamByName("lidos").SetString(itensLidos);
                qauxi.ExecSQL();
            }
        } catch (const std::exception& erro) {
            // Only a refusal of this product's own data (a price the online column cannot
            // hold, a rule of the online table) is set aside: it would fail again every cycle
            // and, ending the cycle, hold back every order. Its rows written already are written
            // again, whole, once it is mended. Anything else ends the phase.
            if (!platform::IsRowDataError(erro)) throw;
            qprodutoext.Cancel();
            Retem(convencoes::kProdutoRetido + std::to_string(codigo), erro.what());
            while (!qproduto.Eof() && local("codigo").AsInteger() == codigo) qproduto.Next();
        }
    }
    qproduto.Close();
}
