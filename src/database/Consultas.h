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
