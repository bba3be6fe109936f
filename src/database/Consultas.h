#pragma once
// The fixed texts of the statement objects, spelled exactly as the system runs them, the
// fields each of them declares (opening one fails when its table lacks a declared column), and
// beside each text what it needs of the databases, which the operator's check reads.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/Necessidades.h"
#include "platform/dataset/Field.h"

namespace consultas {

using Campos = std::vector<platform::dataset::FieldDef>;

// The lines of a fixed text joined by line breaks.
std::string Linhas(std::initializer_list<std::string_view> linhas);

// A digest of the columns as stored, for a select to read and a mark to compare, so that a row
// is marked as sent only while it still holds what was read. Every value goes as bytes, quoted
// (NULL as the bare word) and separated, so a NULL, a change of case or accent, a character the
// code page lacks and a FLOAT all count as they are stored.
std::string Digesto(std::initializer_list<std::string_view> colunas);

extern const std::string kParametros;     // qparametros, parameter empresa
// qtaxaentrega: a page of :quantos neighbourhoods, those without a zone first, then by zone and
// code, after (:comzona, :quadrante, :codigo) of the last one read.
extern const std::string kTaxaEntrega;
extern const std::string kProduto;        // qproduto, the rows of the products
                                          // :primeiro to :ultimo of one page
// The next page of flagged product codes: those after :depois, :quantos at most.
extern const std::string kProdutosPendentes;  // qauxi
extern const std::string kPedidoStatus;   // qpedidostatus
extern const std::string kNumeroNota;     // qnumero_nota
extern const std::string kParametrosExt;  // qparametrosext, parameter codigo
extern const std::string kTaxaExt;        // qtaxaext, parameter bairro
extern const std::string kTaxasExt;       // qtaxaext: a list of neighbourhoods and ")" follow
extern const std::string kProdutoExt;     // qprodutoext, parameters codigo and marca
// qexterno: the online rows of a page's product codes (a list of numbers between the two).
extern const std::string kProdutosExt;
extern const std::string kOrdemProdutosExt;
extern const std::string kUsuarioExt;     // qusuarioext
// The customer import's statements on the ERP; a text that ends in "and " takes the condition
// that finds the customer (by CPF or by online account).
extern const std::string kClienteDoCadastro;  // qauxi: the customer of a sign-up
extern const std::string kInsereCliente;      // query1: a new customer
extern const std::string kClienteInserido;    // qauxi: the customer just inserted
extern const std::string kPedidoExt;  // qpedidoext: every pending online item, in order
// The selection read in pages of `linhas` rows: the first page, or the one after the order
// `cod` (or, without a code, item `item`); and one order read whole, when it fills a page alone.
std::string PaginaPedidoExt(bool primeira, std::optional<int64_t> cod, int64_t item,
                            std::size_t linhas);
std::string PedidoExtInteiro(std::optional<int64_t> cod, int64_t item);

// The order import's statements, each on its statement object; a text that ends in "= " takes
// a number after it, one that ends in "in (" a list of numbers and a closing ")".
extern const std::string kItemImportado;     // the duplicate check, by online item
extern const std::string kInsereItem;        // query1
extern const std::string kMarcaItem;         // qaux, by online item
extern const std::string kMarcaItens;        // qaux, a list of online items
extern const std::string kBalcaoDoProduto;   // qauxbusca, by product
extern const std::string kClienteDoUsuario;  // qauxbusca, by online customer
extern const std::string kAcertaPedido;      // qauxi, parameters total and troco, by local order
// The order recovery's searches.
// qretoma: items imported but never settled, in pages: the text takes the last item of the
// page before and the page's size (kPaginaNaoAcertados).
extern const std::string kNaoAcertados;
extern const std::string kPaginaNaoAcertados;
extern const std::string kItensOnlinePorItem;  // qretomaext, a list of online items
extern const std::string kItensOnlinePorPedido;  // qretomaext, a list of order codes
extern const std::string kOrdemDosItensOnline;   // closes the one above
extern const std::string kItensLocaisPorItem;    // qretoma, a list of online items

// The marks that set a row as sent. Each applies only while the row is still pending and its
// digest (read as the select's `..._lido` column) is unchanged; a row edited meanwhile is left
// pending and goes again next cycle. Parameters as named.
extern const std::string kMarcaBairro;     // codigo, lido (bairro_lido)
extern const std::string kMarcaQuadrante;  // codigo, lido (quadrante_lido)
extern const std::string kMarcaProduto;    // codigo, lido (produto_lido)
// Marks the product's price items that were read: `lidos` lists "tabela:item_lido" by commas.
extern const std::string kMarcaItensTabela;  // produto, lidos
// qfotos: a page of :quantos pending photos after code :depois, with foto_lida.
extern const std::string kFotos;
extern const std::string kFotoExt;           // the online photo, parameter codigo
extern const std::string kFotosExt;          // the online photos: a list of codes and ")" follow
extern const std::string kMarcaFoto;         // codigo, lido (foto_lida)
extern const std::string kMarcaStatus;       // codigo, lido (status_lido)
extern const std::string kMarcaUsuario;      // cod, ultima_atualizacao, codigo, lido
extern const std::string kStatusClientes;    // the customers whose state is to be sent

// The customer state push's statements, composed whole because the activity log shows them as
// they run: the online account's state, and the customer's mark (lido: the row's digest of
// id_internet and ativo, as kStatusClientes reads it in cliente_lido).
std::string AtivoUsuario(const std::string& ativo, int64_t idInternet);
std::string MarcaCliente(int64_t codigo, const std::string& lido);
// The order status push's online statement: the item's status, by its online code.
std::string StatusItem(const std::string& status, int64_t idIntegracao);

// A page of a selection read by its key: the rows after key `depois` (from the first when there
// is none), in key order, `linhas` at most.
std::string PaginaUsuarioExt(std::optional<int64_t> depois, std::size_t linhas);
std::string PaginaStatusClientes(std::optional<int64_t> depois, std::size_t linhas);
std::string PaginaPedidoStatus(std::optional<int64_t> depois, std::size_t linhas);

// The writes of a page in one statement each; every list holds at least one row.
// The online states of a page of customers, or statuses of a page of items: online code ->
// value (each code once: a page's later row for a code is the one that stands).
std::string AtivoUsuarios(const std::map<int64_t, std::string>& estados);
std::string StatusItens(const std::map<int64_t, std::string>& status);
// The customer import's marks of a page of accounts, each as kMarcaUsuario marks it; parameter
// ultima_atualizacao.
struct MarcaDeUsuario {
    int64_t codigo;    // the online account
    int64_t cod;       // its local customer
    std::string lido;  // usuario_lido, as read
};
std::string MarcaUsuarios(const std::vector<MarcaDeUsuario>& marcas);
// The "I" flags of a page of items, each as kMarcaStatus sets it: local item -> status_lido.
std::string MarcaStatusItens(const std::map<int64_t, std::string>& lidos);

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
