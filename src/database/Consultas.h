#pragma once
// The fixed texts of the statement objects, spelled exactly as the system runs them, the
// fields each of them declares (opening one fails when its table lacks a declared column), and
// beside each text what it needs of the databases, which the operator's check reads.

#include <string>
#include <vector>

#include "database/Necessidades.h"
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

// Texts the phases complete with a key in decimal.
extern const std::string kClientesAlterados;  // customer state push: changed customers
extern const std::string kFotosAlteradas;     // photo push: changed photos
extern const std::string kItemImportado;      // order import: the local item of an online one,
                                              // followed by the online item's code
extern const std::string kClienteDoUsuario;   // order import: the local customer of an online
                                              // account, followed by the account's code
extern const std::string kAcertaPedido;       // order settlement, followed by the order number

// Every statement the phases run, in the order the cycle runs them, with what it needs.
const std::vector<const Declaracao*>& Declaracoes();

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
