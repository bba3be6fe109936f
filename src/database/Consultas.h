#pragma once
// The fixed texts of the statement objects, spelled exactly as the system runs them, and the
// fields each of them declares: opening one fails when its table lacks a declared column.

#include <string>
#include <vector>

#include "platform/dataset/Field.h"

namespace consultas {

using Campos = std::vector<platform::dataset::FieldDef>;

// The lines of a fixed text joined by line breaks.
std::string Linhas(std::initializer_list<const char*> linhas);

extern const std::string kParametros;     // qparametros, parameter empresa
extern const std::string kTaxaEntrega;    // qtaxaentrega
extern const std::string kProduto;        // qproduto
extern const std::string kPedidoStatus;   // qpedidostatus
extern const std::string kNumeroNota;     // qnumero_nota
extern const std::string kParametrosExt;  // qparametrosext, parameter codigo
extern const std::string kTaxaExt;        // qtaxaext, parameter bairro
extern const std::string kProdutoExt;     // qprodutoext, parameters codigo and marca
extern const std::string kUsuarioExt;     // qusuarioext
extern const std::string kPedidoExt;      // qpedidoext

// The order import's statements, each on its statement object; a text that ends in "= " takes
// a number after it, one that ends in "in (" a list of numbers and a closing ")".
extern const std::string kItemImportado;     // the duplicate check, by online item
extern const std::string kInsereItem;        // query1
extern const std::string kMarcaItem;         // qaux, by online item
extern const std::string kBalcaoDoProduto;   // qauxbusca, by product
extern const std::string kClienteDoUsuario;  // qauxbusca, by online customer
extern const std::string kAcertaPedido;      // qauxi, parameters total and troco, by local order
// The order recovery's searches.
extern const std::string kNaoAcertados;        // qretoma: items imported but never settled
extern const std::string kItensOnlinePorItem;  // qretomaext, a list of online items
extern const std::string kItensOnlinePorPedido;  // qretomaext, a list of order codes
extern const std::string kOrdemDosItensOnline;   // closes the one above
extern const std::string kItensLocaisPorItem;    // qretoma, a list of online items

Campos CamposParametros();
Campos CamposTaxaEntrega();
Campos CamposProduto();
Campos CamposPedidoStatus();
Campos CamposNumeroNota();
Campos CamposParametrosExt();
Campos CamposTaxaExt();
Campos CamposProdutoExt();
Campos CamposUsuarioExt();
Campos CamposPedidoExt();

}  // namespace consultas
