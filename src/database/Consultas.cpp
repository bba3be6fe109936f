/*
 * Holds the SQL texts the phases run, the helpers that build their paged and batched forms, the
 * column lists given to the module's statement objects, and one declaration per statement. A
 * declaration ties a statement object's name to its text, the phases that use it, and the tables
 * and columns it touches on each database. Each push selects rows still flagged as unsent,
 * together with a digest of the columns it sends. Its mark then updates a row only while the
 * digest, computed again, equals the one read, so a row edited in between stays flagged for the
 * next cycle. Paged selects start after the last key read and stop at a row count.
 */
#include "database/Consultas.h"

#include <optional>
#include <string_view>

#include "platform/dataset/SqlText.h"

using platform::dataset::FieldKind;

namespace consultas {
namespace {

using enum Banco;
using enum Quando;

// Every column gets FieldKind::Any. A caller that needs a kind sets it afterwards, as
// CamposParametros does for codigo.
Campos Nomes(std::initializer_list<const char*> nomes) {
    Campos campos;
    for (const char* nome : nomes) campos.push_back({nome, FieldKind::Any});
    return campos;
}

}  // namespace

// Joins the lines with CRLF and puts none before the first, so {"a", "b"} gives "a\r\nb" and an
// empty list gives an empty text. The check is on the text built so far, so a leading empty line
// adds no separator before the line after it.
std::string Linhas(std::initializer_list<std::string_view> linhas) {
    std::string texto;
    for (std::string_view linha : linhas) {
        if (!texto.empty()) texto += "\r\n";
        texto += linha;
    }
    return texto;
}

// Builds the server-side fingerprint of a row's sent columns. For {"quadrante.taxa"} it yields
// md5(concat_ws(',', quote(cast(quadrante.taxa as binary)))). MySQL's quote wraps each value in
// quotes and gives NULL as the bare word NULL. Because of this, a NULL, an empty value and values
// holding commas cannot run together into the same text.
std::string Digesto(std::initializer_list<std::string_view> colunas) {
    std::string digesto = "md5(concat_ws(','";
    for (std::string_view coluna : colunas) {
        digesto += ", quote(cast(";
        digesto += coluna;
        digesto += " as binary))";
    }
    return digesto + "))";
}

// Reads the ERP's parameters of the configured company (:empresa) with its production settings.
// The left join keeps the row when the company has no parametros_producao row; the p.* columns are
// then NULL.
const std::string kParametros = Linhas({
    "select parametros.codigo, parametros.cidade , parametros.uf, parametros.tabelapadrao, "
    "parametros.dinheiro,",
    "parametros.boleto, parametros.cartao_avista,",
    "parametros.deposito, parametros.duplicata , parametros.condicao,",
    "parametros.historico_venda,",
    "parametros.site as url,",
    "parametros.fantasia,",
    "parametros.fone,",
    "parametros.naocontrolacomanda,",
    "parametros.lancaprodutoindividual,",
    "parametros.databaseatendimento,",
    "parametros.tipoatendimento,",
    "parametros.empresa,",
    "parametros.naocontrolaentregabebida,",
    "parametros.tempoestimado,",
    "parametros.tempoestimadoentrega,",
    "p.utilizaqrcode,",
    "p.modelo_sabor,",
    "p.modelo_borda,",
    "p.modelo_tamanho,",
    "p.modelo_adicional,",
    "p.utilizapagamentoapp,",
    "p.ematendimento,",
    "p.bloqueiapagmentoonline,",
    "p.marca_pizza,",
    "p.marca_calzone,",
    "p.grupo_bebida,",
    "p.grupo_outros,",
    "p.balcao_naoimprime,",
    "parametros.google_chavenotificacao",
    "from parametros",
    "left outer join parametros_producao p on p.empresa = parametros.empresa",
    "where parametros.empresa = :empresa",
});
// A declaration holds, in order: the statement object's name, its text (null when a phase composes
// it), the phases using it, and per table its database, name and columns. Then come a Quando value
// and triples of table, alias as written in the text, and column. Here the alias is the table name
// itself.
const Declaracao kDeclaraParametros{
    "qparametros",
    &kParametros,
    {"store parameters push", "order import"},
    {{Local, "parametros",
      "codigo:i cidade uf tabelapadrao:i dinheiro:i boleto:i cartao_avista:i deposito:i "
      "duplicata:i condicao:i historico_venda:i site fantasia fone naocontrolacomanda:i "
      "lancaprodutoindividual:i databaseatendimento:d tipoatendimento:i empresa:i "
      "naocontrolaentregabebida:i tempoestimado tempoestimadoentrega google_chavenotificacao"},
     {Local, "parametros_producao",
      "empresa utilizaqrcode modelo_sabor:i modelo_borda:i modelo_tamanho:i modelo_adicional:i "
      "utilizapagamentoapp ematendimento bloqueiapagmentoonline marca_pizza:i marca_calzone:i "
      "grupo_bebida:i grupo_outros:i balcao_naoimprime:i"}},
    Ciclo,
    {{"parametros", "parametros", "empresa"}}};

// The select reads these digests as bairro_lido and quadrante_lido, and the two marks below
// compute the same expressions again. The value read and the value compared therefore come from
// one definition.
const std::string kDigestoBairro = Digesto({"bairro.nome", "bairro.quadrante"});
const std::string kDigestoQuadrante = Digesto({"quadrante.taxa"});

// A neighbourhood is selected when it or its zone is flagged, so a fee change on one zone brings
// every neighbourhood of that zone. Page boundary: a page ending on neighbourhood 42 of zone 5
// binds (1, 5, 42). The next page then starts at zone 5's codes above 42 and goes on to the higher
// zones. Neighbourhoods without a zone sort as (0, 0, codigo) and all come first.
const std::string kTaxaEntrega = Linhas({
    "select bairro.codigo, bairro.nome,  bairro.quadrante, quadrante.taxa,",
    kDigestoBairro + " as bairro_lido, " + kDigestoQuadrante + " as quadrante_lido",
    "from bairro",
    "left outer join quadrante on quadrante.codigo = bairro.quadrante",
    "where ((bairro.sincronizado = 'N') or (quadrante.sincronizado = 'N'))",
    // One page: the neighbourhoods without a zone first, then zone by zone, after the last one
    // read (:comzona -1 before the first page).
    "and (bairro.quadrante is not null, coalesce(bairro.quadrante, 0), bairro.codigo) >",
    "    (:comzona, :quadrante, :codigo)",
    "order by bairro.quadrante is not null, bairro.quadrante, bairro.codigo",
    "limit :quantos",
});
const Declaracao kDeclaraTaxaEntrega{"qtaxaentrega",
                                     &kTaxaEntrega,
                                     {"delivery fee push"},
                                     {{Local, "bairro", "codigo:i nome quadrante:i sincronizado:t"},
                                      {Local, "quadrante", "codigo:i taxa:n sincronizado:t"}},
                                     Ciclo};

// Marks a neighbourhood sent only while it is still flagged and its digest equals :lido, the
// bairro_lido read with it. An edit after the read changes the digest, so the update matches no
// row and the neighbourhood is sent again next cycle.
const std::string kMarcaBairro =
    "update bairro set sincronizado = \"S\" where codigo = :codigo and sincronizado = 'N' and " +
    kDigestoBairro + " = :lido";

// Its digest covers only taxa, so an edit to any other zone column between the read and the mark
// still lets the mark through. Once marked, the zone is no longer 'N', so a later page's mark of
// the same zone matches nothing.
const std::string kMarcaQuadrante =
    "update quadrante set sincronizado = \"S\" where codigo = :codigo and sincronizado = 'N' "
    "and " +
    kDigestoQuadrante + " = :lido";

// Covers the produto columns that feed the online row. The prices have their own digest below,
// because a product's prices live in one items_tabela row per price table and each is marked on
// its own.
const std::string kDigestoProduto =
    Digesto({"p.nome", "p.controlasabor", "p.marca", "p.modelo", "p.situa_tribut_cofins",
             "p.descricao", "p.multiplo", "p.grupo", "p.subgrupo", "p.ativo", "p.destaque_internet",
             "p.mostrarnainternet"});
// These are the four prices that the select sends as valor1 to valor4.
const std::string kDigestoItemTabela =
    Digesto({"i.valor", "i.valor_avista", "i.valor_atacado", "i.valor_minimo"});

// Each product yields one row per tabela_preco matching its model and one of marca 0, 1, 2 or its
// own. A product flagged itself keeps all its rows. A product flagged only through prices keeps
// just the rows whose price item is flagged. Example: product 10 unflagged, with items in table 3
// ('N') and table 4 ('S'), yields only table 3's row. mostrarnainternet is 'N' when the matched
// table is inactive or no table matched, since t.ativa is then NULL.
const std::string kProduto = Linhas({
    "select p.codigo,",
    "p.nome,",
    "coalesce(a.produto,0) as produto,",
    "coalesce(a.naocontrolanada, 'N') as naocontrolanada,",
    "p.controlasabor,",
    "ma.codigo as marca,",
    "ma.descricao as descmarca,",
    "mo.codigo as modelo,",
    "mo.descricao as descmodelo,",
    "p.situa_tribut_cofins as tamanho,",
    "coalesce(i.valor, 0) as valor1,",
    "coalesce(i.valor_avista, 0) as valor2,",
    "coalesce(i.valor_atacado, 0) as valor3,",
    "coalesce(i.valor_minimo, 0) as valor4,",
    "p.descricao, p.multiplo,",
    "p.grupo,",
    "g.descricao as descgrupo,",
    "p.subgrupo,",
    "s.descricao as descsubgrupo,",
    "p.ativo,",
    "p.destaque_internet,",
    "case when (t.ativa = 'S') then p.mostrarnainternet else 'N' end as mostrarnainternet,",
    kDigestoProduto + " as produto_lido,",
    "i.tabela as item_tabela, " + kDigestoItemTabela + " as item_lido",
    // Only the products of one page (kProdutosPendentes) flagged themselves or through a price
    // item, found by their flags' indexes rather than by joining every product with its prices.
    "from (select codigo from produto where sincronizado = 'N'",
    "      and codigo between :primeiro and :ultimo",
    "      union select produto from items_tabela where sincronizado = 'N'",
    "      and produto between :primeiro and :ultimo) alterados",
    "join produto p on p.codigo = alterados.codigo",
    "left join tabela_preco t on t.marca in (0,1,2,p.marca) and t.modelo = p.modelo",
    "left join items_tabela i on i.tabela = t.codigo and i.produto = p.codigo",
    "left join produtoatendimento a on a.produto = p.codigo",
    "left join marca ma on ma.codigo = coalesce(t.marca,p.marca)",
    "left join modelo mo on mo.codigo = p.modelo",
    "left join grupo g on g.codigo = p.grupo",
    "left join subgrupo s on s.codigo = p.subgrupo",
    "where ( (p.sincronizado = 'N') or (i.sincronizado = 'N'))",
    // The price table breaks ties: two tables of one brand give two rows of one online key, and
    // the one written last must not change with the plan the server happens to pick.
    "order by p.codigo, ma.codigo, t.codigo",
});
// The next page of flagged products, by code: the idle cycle's one statement of this push.
const std::string kProdutosPendentes = Linhas({
    "select codigo from (select codigo from produto where sincronizado = 'N' and codigo > :depois",
    "      union select produto from items_tabela where sincronizado = 'N' and produto > :depois)",
    "      alterados",
    "order by codigo limit :quantos",
});
// Suppose :primeiro and :ultimo are bound to a page's first and last code. kProduto's ranges then
// find exactly that page, because the page takes the flagged codes after :depois in order, and no
// flagged code between its ends is left out. The union lists a code flagged in both tables once. A
// product flagged only through a price item still counts.
const Declaracao kDeclaraProdutosPendentes{
    "qauxi",
    &kProdutosPendentes,
    {"product catalogue push"},
    {{Local, "produto", "codigo:i sincronizado:t"},
     {Local, "items_tabela", "produto:i sincronizado:t"}},
    Ciclo,
    {{"produto", "produto", "sincronizado"}, {"items_tabela", "items_tabela", "sincronizado"}}};

// Lists every table kProduto joins. The last triple names tabela_preco by the alias t, as the text
// does.
const Declaracao kDeclaraProduto{
    "qproduto",
    &kProduto,
    {"product catalogue push"},
    {{Local, "produto",
      "codigo:i nome controlasabor marca:i modelo:i situa_tribut_cofins descricao multiplo:i "
      "grupo:i subgrupo:i ativo destaque_internet mostrarnainternet sincronizado:t"},
     {Local, "tabela_preco", "codigo:i marca:i modelo:i ativa"},
     {Local, "items_tabela",
      "tabela:i produto:i valor:n valor_avista:n valor_atacado:n valor_minimo:n sincronizado:t"},
     {Local, "produtoatendimento", "produto:i naocontrolanada"},
     {Local, "marca", "codigo:i descricao"},
     {Local, "modelo", "codigo:i descricao"},
     {Local, "grupo", "codigo:i descricao"},
     {Local, "subgrupo", "codigo:i descricao"}},
    Outro,
    {{"produto", "produto", "sincronizado"},
     {"items_tabela", "items_tabela", "sincronizado"},
     {"tabela_preco", "t", "modelo"}}};

// Marks the produto row alone, by its own digest. For a product flagged only through prices,
// p.sincronizado is already other than 'N', so this update matches nothing and only the price
// items' mark takes effect.
const std::string kMarcaProduto =
    "update produto p set p.sincronizado = \"S\" where p.codigo = :codigo and "
    "p.sincronizado = 'N' and " +
    kDigestoProduto + " = :lido";

// :lidos is a comma-separated list of "tabela:digest" entries, one per price row read, such as
// "3:" followed by that row's md5 hex. find_in_set marks an item only when its table and its
// current digest form one of those entries. An md5 in hex holds no comma, so an entry never
// splits. Items of tables not read, or edited since the read, stay flagged.
const std::string kMarcaItensTabela =
    "update items_tabela i set i.sincronizado = \"S\" where i.produto = :produto and "
    "i.sincronizado = 'N' and find_in_set(concat(i.tabela, ':', " +
    kDigestoItemTabela + "), :lidos)";

// This digest also includes the key codigo. kFotos reads it as foto_lida, taking one page of
// flagged photos after code :depois, in code order, limited to :quantos rows.
const std::string kDigestoFoto =
    Digesto({"fotos.codigo", "fotos.data", "fotos.cliente", "fotos.produto", "fotos.url"});

// One page: :quantos photos after code :depois.
const std::string kFotos = "select codigo, data, cliente, produto, url, sincronizado, " +
                           kDigestoFoto +
                           " as foto_lida from fotos where sincronizado = \"N\" and codigo > "
                           ":depois order by codigo limit :quantos";

// kFotoExt reads one online photo by code. kFotosExt is left open: the caller appends a page's
// codes and the closing parenthesis.
const std::string kFotoExt = "select * from fotos where codigo = :codigo";
const std::string kFotosExt = "select * from fotos where codigo in (";

const std::string kMarcaFoto =
    "update fotos set sincronizado = \"S\" where codigo = :codigo and sincronizado = \"N\" and " +
    kDigestoFoto + " = :lido";

// Only id_internet and ativo, the two values the state push sends, enter the digest. An edit to
// any other cliente column therefore does not stop the mark.
const std::string kDigestoCliente = Digesto({"cliente.id_internet", "cliente.ativo"});

// Selects customers of opcao CLIENTE already linked to an online account (id_internet > 0) and
// still flagged. The text ends in its where, so PaginaStatusClientes can append the key condition,
// the order and the limit.
const std::string kStatusClientes =
    "select codigo, id_internet, ativo , " + kDigestoCliente +
    " as cliente_lido from cliente where opcao = \"CLIENTE\"  and id_internet > 0 and "
    "sincronizado = \"N\"";

const std::string kAtivoUsuario = "update usuario    set ativo = ";

const std::string kMarcaCliente = "update cliente    set sincronizado = 1  where codigo = ";

// Single-account form: AtivoUsuario("S", 42) gives the update that sets online account 42's ativo
// to QuotedStr("S").
std::string AtivoUsuario(const std::string& ativo, int64_t idInternet) {
    return kAtivoUsuario + platform::dataset::QuotedStr(ativo) +
           " where codigo = " + std::to_string(idInternet);
}

// For customer 7 this gives "... where codigo = 7 and sincronizado = "N" and" followed by the
// digest equal to the quoted lido. As with the other marks, a customer edited after the read is
// left flagged.
std::string MarcaCliente(int64_t codigo, const std::string& lido) {
    return kMarcaCliente + std::to_string(codigo) + " and sincronizado = \"N\" and " +
           kDigestoCliente + " = " + platform::dataset::QuotedStr(lido);
}

// Covers id_integracao and status, the two values the status push uses online.
const std::string kDigestoStatus = Digesto({"i.id_integracao", "i.status"});

// Selects local items still to report (status_integracao 'A') that came from an online item
// (id_integracao > 0). The text ends in its where, so PaginaPedidoStatus appends the key
// condition, the order and the limit on i.codigo.
const std::string kPedidoStatus = Linhas({
    "select i.codigo, i.id_integracao, i.status, i.status_integracao,",
    "  " + kDigestoStatus + " as status_lido",
    "  from items_atendimento i",
    " where i.status_integracao = 'A'",
    "   and i.id_integracao > 0",
});
const Declaracao kDeclaraPedidoStatus{
    "qpedidostatus",
    &kPedidoStatus,
    {"order status push"},
    {{Local, "items_atendimento", "codigo:i id_integracao:i status:t status_integracao:t"}},
    Ciclo,
    {{"items_atendimento", "i", "status_integracao"}}};

const std::string kStatusItemExt = "update items_atendimento    set status = ";

// Addresses the online item by its online code, which the local row holds as id_integracao.
// StatusItem("X", 900) targets online item 900.
std::string StatusItem(const std::string& status, int64_t idIntegracao) {
    return kStatusItemExt + platform::dataset::QuotedStr(status) +
           " where codigo = " + std::to_string(idIntegracao);
}

// Changes 'A' to 'I' only while the digest still matches. A status changed again after the read
// keeps 'A', so the newer status is pushed in the next cycle.
const std::string kMarcaStatus =
    "update items_atendimento i set i.status_integracao = \"I\" where i.codigo = :codigo and "
    "i.status_integracao = 'A' and " +
    kDigestoStatus + " = :lido";

// Returns the single row with the highest numero of tipo PEDIDO, or no row when there is none.
const std::string kNumeroNota = Linhas({
    "select * from numero_nota",
    "where tipo = 'PEDIDO'",
    "ORDER BY NUMERO DESC LIMIT 1",
});
const Declaracao kDeclaraNumeroNota{"qnumero_nota",
                                    &kNumeroNota,
                                    {"order import"},
                                    {{Local, "numero_nota", "tipo:t numero:a", true}}};

const std::string kParametrosExt =
    Linhas({"select *", "from parametros", "where codigo = :codigo"});
const Declaracao kDeclaraParametrosExt{
    "qparametrosext",
    &kParametrosExt,
    {"store parameters push"},
    {{Online, "parametros",
      "codigo:i ip url:t fantasia:t naocontrolacomanda lancaprodutoindividual "
      "databaseatendimento:d modelo_sabor:i modelo_borda:i modelo_tamanho:i modelo_adicional:i "
      "marca_pizza:i marca_calzone:i grupo_bebida:i grupo_outros:i utilizaqrcode:t "
      "utilizapagamentoapp:t tipoatendimento forma_dinheiro:i forma_cartao:i forma_online:i "
      "forma_transferencia:i empresa:i setor usuario bloqueiapagmentoonline:t ematendimento:t "
      "horario_atendimento_inicial:h horario_atendimento_final:h tempoestimado:t "
      "tempoestimadoentrega:t ultima_atualizacao:dt fone:t google_chavenotificacao:t",
      true}}};

// kTaxaExt finds one neighbourhood's online row. kTaxasExt finds the rows of a whole page in one
// statement; the caller appends its code list and ")".
const std::string kTaxaExt = Linhas({"select *", "from taxa_entrega", "where bairro = :bairro"});
// The online rows of a page of neighbourhoods (the list and ")" follow).
const std::string kTaxasExt = "select * from taxa_entrega where bairro in (";
// The last field, "0)", completes the open list as "in (0)", giving a text that stands alone. This
// declaration and the keyed one below both name qtaxaext.
const Declaracao kDeclaraTaxasExt{
    "qtaxaext",
    &kTaxasExt,
    {"delivery fee push"},
    {{Online, "taxa_entrega", "bairro:i nome:t quadrante:i taxa:n ultima_atualizacao:dt", true}},
    Outro,
    {},
    "0)"};
const Declaracao kDeclaraTaxaExt{
    "qtaxaext",
    &kTaxaExt,
    {"delivery fee push"},
    {{Online, "taxa_entrega", "bairro:i nome:t quadrante:i taxa:n ultima_atualizacao:dt", true}}};

// The online key is code plus brand. A product priced under two brands has two online rows, one
// found per :marca.
const std::string kProdutoExt =
    Linhas({"select *", "from produtos", "where codigo = :codigo", "and marca = :marca"});
const Declaracao kDeclaraProdutoExt{
    "qprodutoext",
    &kProdutoExt,
    {"product catalogue push"},
    {{Online, "produtos",
      "cod:g codigo:i nome:t produto:i naocontrolanada:t controlasabor:t marca:i nomemarca:t "
      "modelo:i nomemodelo:t tamanho:t valor1:n valor2:n valor3:n valor4:n descricao:t "
      "multiplo:i subgrupo:i descsubgrupo:t grupo:i descgrupo:t mostrarnainternet:t imagem "
      "ativo:t ultima_atualizacao:dt destaque_internet:t",
      true}}};

// The online rows of a page of products, by code (the list and ")" follow), with the columns
// the push writes and the key: not the pictures, which a page of rows would hold in memory. The
// first row of a code and brand is the one written, as the keyed select above finds it.
const std::string kProdutosExt =
    "select cod, codigo, nome, produto, naocontrolanada, controlasabor, marca, nomemarca, modelo, "
    "nomemodelo, tamanho, valor1, valor2, valor3, valor4, descricao, multiplo, subgrupo, "
    "descsubgrupo, grupo, descgrupo, mostrarnainternet, ativo, ultima_atualizacao, "
    "destaque_internet from produtos where codigo in (";
// Closes the list begun by kProdutosExt. Ordering by cod makes the first row of a given code and
// brand the one with the lowest cod.
const std::string kOrdemProdutosExt = ") order by cod";
// Uses the same columns as kDeclaraProdutoExt except imagem, which kProdutosExt does not select.
// Its tail closes the list as "in (0)".
const Declaracao kDeclaraProdutosExt{
    "qexterno",
    &kProdutosExt,
    {"product catalogue push"},
    {{Online, "produtos",
      "cod:g codigo:i nome:t produto:i naocontrolanada:t controlasabor:t marca:i nomemarca:t "
      "modelo:i nomemodelo:t tamanho:t valor1:n valor2:n valor3:n valor4:n descricao:t "
      "multiplo:i subgrupo:i descsubgrupo:t grupo:i descgrupo:t mostrarnainternet:t "
      "ativo:t ultima_atualizacao:dt destaque_internet:t",
      true}},
    Outro,
    {},
    "0)"};

// Covers the online account columns read with each flagged account. kUsuarioExt returns it as
// usuario_lido, and both marks below compare against it.
const std::string kDigestoUsuario =
    Digesto({"usuario.nome", "usuario.cpf", "usuario.telefone", "usuario.nascimento",
             "usuario.email", "usuario.data", "usuario.token"});

// Selects flagged online accounts with their digest. The text ends in its where, so
// PaginaUsuarioExt can append paging on codigo.
const std::string kUsuarioExt = Linhas({"select *, " + kDigestoUsuario + " as usuario_lido",
                                        "from usuario", "where sincronizado = 'N'"});

const Declaracao kDeclaraUsuarioExt{
    "qusuarioext",
    &kUsuarioExt,
    {"customer import"},
    {{Online, "usuario",
      "codigo:i sincronizado:t nome cpf telefone sexo nascimento:d email senha concorda data:d "
      "card_id ultimos_digitos ativo cod:i ultima_atualizacao:dt token"}},
    Ciclo,
    {{"usuario", "usuario", "sincronizado"}}};

// Writes the local customer code into the account's cod and marks it in one update, so the link
// and the mark happen together or not at all. An account edited after the read fails the digest
// test and stays flagged and unlinked.
const std::string kMarcaUsuario =
    "update usuario set sincronizado = \"S\", cod = :cod, ultima_atualizacao = "
    ":ultima_atualizacao where codigo = :codigo and sincronizado = 'N' and " +
    kDigestoUsuario + " = :lido";

namespace {

using platform::dataset::QuotedStr;

// " and <chave> > <depois>" when there is a key to start after, then the order and the size.
std::string Pagina(const std::string& chave, std::optional<int64_t> depois, std::size_t linhas) {
    // Pagina("codigo", 120, 500) gives " and codigo > 120", then " order by codigo limit 500",
    // each on a new CRLF line. Without a key (the first page) only the order and the limit follow.
    std::string texto;
    if (depois) texto += "\r\n and " + chave + " > " + std::to_string(*depois);
    return texto + "\r\n order by " + chave + " limit " + std::to_string(linhas);
}

// "(k1, k2, ...)": the keys of a page, for an "in" that lets the server reach the rows by key.
std::string Codigos(const std::map<int64_t, std::string>& valores) {
    // Keys come sorted and unique, as the map holds them: keys 3 and 9 give "(3, 9)". At least one
    // key is needed; an empty map yields a lone ")".
    std::string lista;
    for (const auto& [codigo, valor] : valores)
        lista += (lista.empty() ? "(" : ", ") + std::to_string(codigo);
    return lista + ")";
}

// "case <chave> when k1 then 'v1' ... end": each row's own value in a statement of many rows.
std::string Caso(const std::string& chave, const std::map<int64_t, std::string>& valores) {
    // For keys 3 and 9 this gives "case codigo when 3 then <QuotedStr of 3's value> when 9 then
    // <QuotedStr of 9's value> end". A key missing from the map would get NULL. The updates below
    // therefore pair it with an in-list over the same keys.
    std::string caso = "case " + chave;
    for (const auto& [codigo, valor] : valores)
        caso += " when " + std::to_string(codigo) + " then " + QuotedStr(valor);
    return caso + " end";
}

}  // namespace

// Each of these three paged selects uses one key for both the condition and the order, so every
// page continues right after the last key of the page before.
std::string PaginaUsuarioExt(std::optional<int64_t> depois, std::size_t linhas) {
    return kUsuarioExt + Pagina("codigo", depois, linhas);
}

std::string PaginaStatusClientes(std::optional<int64_t> depois, std::size_t linhas) {
    return kStatusClientes + Pagina("codigo", depois, linhas);
}

std::string PaginaPedidoStatus(std::optional<int64_t> depois, std::size_t linhas) {
    return kPedidoStatus + Pagina("i.codigo", depois, linhas);
}

// Builds one statement per batch. Each account in estados gets its own ativo through Caso, and the
// in-list leaves every other account untouched.
std::string AtivoUsuarios(const std::map<int64_t, std::string>& estados) {
    return "update usuario set ativo = " + Caso("codigo", estados) + " where codigo in " +
           Codigos(estados);
}

// Has the same shape as AtivoUsuarios, for the online items' statuses by online item code.
std::string StatusItens(const std::map<int64_t, std::string>& status) {
    return "update items_atendimento set status = " + Caso("codigo", status) + " where codigo in " +
           Codigos(status);
}

// Batch form of kMarcaUsuario. One case gives each account its local cod, and another compares
// each account with its own read digest. An account edited since its read fails alone, while the
// rest of the batch is marked and linked. Example, accounts 4 (cod 70) and 5 (cod 71): "cod = case
// codigo when 4 then 70 when 5 then 71 end ... where codigo in (4, 5)". :ultima_atualizacao stays
// one parameter for the whole batch.
std::string MarcaUsuarios(const std::vector<MarcaDeUsuario>& marcas) {
    std::string cods = "case codigo";
    std::map<int64_t, std::string> lidos;
    for (const MarcaDeUsuario& marca : marcas) {
        cods += " when " + std::to_string(marca.codigo) + " then " + std::to_string(marca.cod);
        lidos[marca.codigo] = marca.lido;
    }
    return "update usuario set sincronizado = \"S\", cod = " + cods +
           " end, ultima_atualizacao = :ultima_atualizacao where codigo in " + Codigos(lidos) +
           " and sincronizado = 'N' and " + kDigestoUsuario + " = " + Caso("codigo", lidos);
}

// Batch form of kMarcaStatus: each item is checked against its own read digest, using the alias i
// in both the list and the case.
std::string MarcaStatusItens(const std::map<int64_t, std::string>& lidos) {
    return "update items_atendimento i set i.status_integracao = \"I\" where i.codigo in " +
           Codigos(lidos) + " and i.status_integracao = 'A' and " + kDigestoStatus + " = " +
           Caso("i.codigo", lidos);
}

// Selects every unsynced online item with its payment id, delivery address and account name. The
// left joins keep an item that lacks any of these, leaving those columns NULL. An item with two
// pagamento rows appears twice. The text ends in its where, so a page or order condition can
// follow.
const std::string kSelecaoPedidoExt = Linhas({
    "select items_atendimento.*, pagamento.id_pagamento, enderecos.rua, enderecos.numero,",
    "enderecos.cep, enderecos.complemento, enderecos.cidade, enderecos.bairro, u.nome as nomeclie",
    "from items_atendimento",
    "left outer join usuario u on u.codigo = items_atendimento.usuario",
    "left outer join pagamento on pagamento.pedido = items_atendimento.codigo",
    "left outer join enderecos on enderecos.codigo = items_atendimento.endereco",
    "where items_atendimento.sincronizado = 'N'",
});
// Sorting by code and then item keeps each order's items together, in item order. Since NULLs sort
// first, the code-less items come first.
const std::string kOrdemPedidoExt = "order by items_atendimento.cod, items_atendimento.codigo";
// This is the unpaged selection that qpedidoext gets as its text at construction.
const std::string kPedidoExt = Linhas({kSelecaoPedidoExt, kOrdemPedidoExt});

// NULL order codes sort first, each item an order of its own, so the orders after one without
// a code are its later items without a code and every order with one.
std::string PaginaPedidoExt(bool primeira, std::optional<int64_t> cod, int64_t item,
                            std::size_t linhas) {
    // After an order with code 500, the next page adds "and items_atendimento.cod > 500". After
    // code-less item 12, it adds "(cod is not null or codigo > 12)". That takes the code-less
    // items above 12 and then every coded order. A first page ignores cod and item, and the
    // condition sits between the where and the order.
    const std::string limite = "limit " + std::to_string(linhas);
    if (primeira) return Linhas({kSelecaoPedidoExt, kOrdemPedidoExt, limite});
    const std::string depois =
        cod ? "and items_atendimento.cod > " + std::to_string(*cod)
            : "and (items_atendimento.cod is not null or items_atendimento.codigo > " +
                  std::to_string(item) + ")";
    return Linhas({kSelecaoPedidoExt, depois, kOrdemPedidoExt, limite});
}

// Reads one order again on its own: every unsynced item with that code, or, for a code-less order,
// that single item. All of its items still pending come in one read.
std::string PedidoExtInteiro(std::optional<int64_t> cod, int64_t item) {
    const std::string pedido =
        cod ? "and items_atendimento.cod = " + std::to_string(*cod)
            : "and items_atendimento.cod is null and items_atendimento.codigo = " +
                  std::to_string(item);
    return Linhas({kSelecaoPedidoExt, pedido, kOrdemPedidoExt});
}
const Declaracao kDeclaraPedidoExt{
    "qpedidoext",
    &kPedidoExt,
    {"order import"},
    {{Online, "items_atendimento",
      "codigo:i mesa:i produto:i nomeproduto usuario:i empresa valor:n data:d hora_pedido:h "
      "pedido cod:i status tipo pessoas setor impresso quantidade:n entregue hora_entregue "
      "producao produzido total:n obs sabor1:i sabor2:i sabor3:i sabor4:i borda1:i borda2:i "
      "adicional:n adicionais sincronizado:t lugar endereco:i forma_pagto:i data_pedido "
      "vembuscar troco:n bandeira taxaentrega:n tipoatendimento obs_pedido envianota pedidopago "
      "ultima_atualizacao id_integracao"},
     {Online, "pagamento", "pedido:i id_pagamento"},
     {Online, "enderecos", "codigo:i rua numero cep complemento cidade:i bairro:i"},
     {Online, "usuario", "codigo:i nome"}},
    Ciclo,
    {{"items_atendimento", "items_atendimento", "sincronizado"},
     {"pagamento", "pagamento", "pedido"}}};

const Declaracao kDeclaraStatusClientes{
    "qauxi",
    &kStatusClientes,
    {"customer state push"},
    {{Local, "cliente", "codigo:i opcao:t id_internet:i ativo sincronizado"}},
    Ciclo,
    {{"cliente", "cliente", "sincronizado"}}};

const Declaracao kDeclaraFotos{
    "qfotos",       &kFotos,
    {"photo push"}, {{Local, "fotos", "codigo:i data cliente produto url sincronizado:t"}},
    Ciclo,          {{"fotos", "fotos", "sincronizado"}}};

// kItemImportado finds the local item already stored from an online item by id_integracao. Its
// text ends at "= ", so the tail "0" completes it. The declaration stores only the address of
// kItemImportado, which is defined further down.
const Declaracao kDeclaraItemImportado{
    "qauxi",
    &kItemImportado,
    {"order import"},
    {{Local, "items_atendimento", "codigo:i id_integracao:i"}},
    PorItem,
    {{"items_atendimento", "items_atendimento", "id_integracao"}},
    "0"};

// Its row is edited and posted with the order's delivery address.
const Declaracao kDeclaraClienteDoUsuario{
    "qauxbusca",
    &kClienteDoUsuario,
    {"order import"},
    {{Local, "cliente",
      "codigo:i id_internet:i endereco:t numero:t complemento:t cep:t bairro:i "
      "cidade:i"}},
    PorItem,
    {{"cliente", "cliente", "id_internet"}},
    "0"};

// kAcertaPedido ends at "cod = ", where the local order number goes. The tail "0" completes it in
// the same way.
const Declaracao kDeclaraAcertaPedido{"qauxi",
                                      &kAcertaPedido,
                                      {"order import"},
                                      {{Local, "items_atendimento", "cod:i receber:n troco:n"}},
                                      PorItem,
                                      {{"items_atendimento", "items_atendimento", "cod"}},
                                      "0"};

// Statements whose texts their phases still compose in their own files.
const Declaracao kDeclaraLog{"qlog",
                             nullptr,
                             {"activity log"},
                             {{Local, "log_monitor", "data:d hora:h monitor:t descricao:t", true}}};
const Declaracao kDeclaraMarcasTaxa{"qauxi",
                                    nullptr,
                                    {"delivery fee push"},
                                    {{Local, "bairro", "codigo:i sincronizado:t"},
                                     {Local, "quadrante", "codigo:i sincronizado:t"}}};
const Declaracao kDeclaraMarcasProduto{"qauxi",
                                       nullptr,
                                       {"product catalogue push"},
                                       {{Local, "produto", "codigo:i sincronizado:t"},
                                        {Local, "items_tabela", "produto:i sincronizado:t"}}};
// The online photo row, copied into by column name and stamped.
const Declaracao kDeclaraFotoExt{
    "qexterno",
    nullptr,
    {"photo push"},
    {{Online, "fotos", "codigo ultima_atualizacao:dt data? cliente? produto? url? sincronizado?",
      true}}};
// The customer import's lookup by CPF or online code (the condition follows), its insert, and
// the lookup of the customer just inserted; the update is composed with its values escaped.
const std::string kClienteDoCadastro =
    "select codigo, id_internet from cliente  where opcao = \"CLIENTE\"  and ";
// The fixed columns are literals, among them ativo "S", opcao "CLIENTE" and sincronizado "1"; the
// rest are bound. A customer inserted here carries opcao CLIENTE, so kClienteDoCadastro and
// kClienteInserido, both limited to that opcao, can find it.
const std::string kInsereCliente =
    "insert into cliente (empresa, data, id_internet, razao, fantasia, ativo, opcao, "
    "tipo, nascimento, cpf, fone1, fone2, fax, email, token, criador, usuario, "
    "consum_final, origem, simples, importado, observacao, sincronizado)values("
    ":empresa, :data, :id_internet, :razao, :fantasia, \"S\", \"CLIENTE\", 1, "
    ":nascimento, :cpf, :fone1, :fone2, :fax, :email, :token, :criador, :usuario, "
    "\"S\", 28, \"0\", \"S\", :observacao, \"1\");";
// Like kClienteDoCadastro, it ends in "and ", and the caller appends the condition that selects
// the new customer.
const std::string kClienteInserido = "select codigo from cliente  where opcao = \"CLIENTE\"  and ";
const Declaracao kDeclaraClienteImportado{
    "query1",
    nullptr,
    {"customer import"},
    {{Local, "cliente",
      "codigo:g opcao:t id_internet:i cpf:t razao:t fantasia:t fone1:t fone2:t fax:t email:t "
      "token:t empresa:i data:d nascimento:d ativo:t tipo:i criador:i usuario:i consum_final:t "
      "origem:i simples:t importado:t observacao sincronizado",
      true}}};
const Declaracao kDeclaraEstadoDoCliente{
    "qaux",
    nullptr,
    {"customer state push"},
    {{Local, "cliente", "codigo:i sincronizado"}, {Online, "usuario", "codigo:i ativo:t"}}};
const Declaracao kDeclaraStatusOnline{
    "qaux", nullptr, {"order status push"}, {{Online, "items_atendimento", "codigo:i status:t"}}};
const Declaracao kDeclaraBalcao{
    "qauxbusca", nullptr, {"order import"}, {{Local, "prodatendbalcao", "produto:i balcao:i"}}};
const Declaracao kDeclaraInsereItem{
    "query1",
    nullptr,
    {"order import"},
    {{Local, "items_atendimento",
      "codigo:g data:d produto:i pedido:i cliente:i usuario:i quantidade:n valor:n "
      "hora_pedido:h hora_entregue:h entregue:n producao:n total:n produzido:i status:t "
      "pessoas:i obs:t obs_pedido:t setor:i empresa:i impresso:i mesa:i id_integracao:i "
      "nomeproduto:t tipo:t sabor1:i sabor2:i sabor3:i sabor4:i borda1:i borda2:i comanda:i "
      "cod:i retirar:t desconto:n receber:n troco:n forma_pagto:i taxaentrega:n entregador:i "
      "envianota:t vembuscar:t adicional:n pedidopago:t tela:t tipoatendimento:i "
      "pedido_impresso:t status_integracao:t data_entregar:d hora_entregar:h",
      true}}};
const Declaracao kDeclaraMarcaPedido{
    "qaux", nullptr, {"order import"}, {{Online, "items_atendimento", "codigo:i sincronizado:t"}}};
// qretoma runs on the local connection and qretomaext on the online one, matching the database
// each of these two declarations lists.
const Declaracao kDeclaraRetomaLocal{
    "qretoma",
    nullptr,
    {"order import"},
    {{Local, "items_atendimento", "id_integracao:i cod:i tela:t receber"}}};
const Declaracao kDeclaraRetomaOnline{
    "qretomaext",
    nullptr,
    {"order import"},
    {{Online, "items_atendimento", "codigo:i cod:i total:n troco:n taxaentrega:n sincronizado:t"}}};

// Gathers each of the thirty declarations defined in this file, grouped by phase. The
// function-local static is built once, on the first call, even if first calls happen at the same
// time. The pointers stay valid for the whole run, since they point at namespace-scope constants.
const std::vector<const Declaracao*>& Declaracoes() {
    static const std::vector<const Declaracao*> todas = {
        &kDeclaraLog,
        &kDeclaraParametros,
        &kDeclaraParametrosExt,
        &kDeclaraTaxaEntrega,
        &kDeclaraTaxasExt,
        &kDeclaraTaxaExt,
        &kDeclaraMarcasTaxa,
        &kDeclaraProdutosPendentes,
        &kDeclaraProduto,
        &kDeclaraProdutosExt,
        &kDeclaraProdutoExt,
        &kDeclaraMarcasProduto,
        &kDeclaraFotos,
        &kDeclaraFotoExt,
        &kDeclaraUsuarioExt,
        &kDeclaraClienteImportado,
        &kDeclaraStatusClientes,
        &kDeclaraEstadoDoCliente,
        &kDeclaraPedidoStatus,
        &kDeclaraStatusOnline,
        &kDeclaraPedidoExt,
        &kDeclaraRetomaLocal,
        &kDeclaraRetomaOnline,
        &kDeclaraItemImportado,
        &kDeclaraBalcao,
        &kDeclaraClienteDoUsuario,
        &kDeclaraNumeroNota,
        &kDeclaraInsereItem,
        &kDeclaraMarcaPedido,
        &kDeclaraAcertaPedido,
    };
    return todas;
}

// The caller appends the online item's code, which the local row holds as id_integracao.
const std::string kItemImportado = "select codigo from items_atendimento where id_integracao = ";

// Stores one online item as a local item. pedido, produzido, impresso and entregador are written
// as 0, pessoas as 1, and tela as "APP", the value kNaoAcertados searches for. Every other column
// is bound.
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

// These are online marks: one item by code, or a batch whose code list and ")" the caller appends.
// Unlike the pushes' marks, they compare no digest.
const std::string kMarcaItem = "update items_atendimento set sincronizado = \"S\"  where codigo = ";

const std::string kMarcaItens =
    "update items_atendimento set sincronizado = \"S\" where codigo in (";

const std::string kBalcaoDoProduto = "select balcao from prodatendbalcao where produto = ";

// Finds the local customer linked to an online account (id_internet, appended) together with the
// address columns that go with its order's delivery address.
const std::string kClienteDoUsuario =
    "select codigo, endereco, numero, complemento, cep, bairro, cidade from cliente where "
    "id_internet = ";

// Writes the settlement into every local item of one order (cod appended): receber takes :total
// and troco takes :troco. Once receber holds a value, those items no longer match kNaoAcertados.
const std::string kAcertaPedido =
    "update items_atendimento    set receber = :total,        troco = :troco  where cod = ";

// Lists the online item codes of app items stored without a settlement (receber NULL), each once
// because of distinct. kPaginaNaoAcertados orders them and takes the appended count.
const std::string kNaoAcertados =
    "select distinct id_integracao from items_atendimento where tela = \"APP\" and receber is "
    "null and id_integracao is not null";

const std::string kPaginaNaoAcertados = " order by id_integracao limit ";

// Reads online items by item code or by order code. Each list is closed by kOrdemDosItensOnline,
// which keeps an order's items together, in item order.
const std::string kItensOnlinePorItem =
    "select codigo, cod, total, troco, taxaentrega, sincronizado from items_atendimento where "
    "codigo in (";

const std::string kItensOnlinePorPedido =
    "select codigo, cod, total, troco, taxaentrega, sincronizado from items_atendimento where "
    "cod in (";

const std::string kOrdemDosItensOnline = ") order by cod, codigo";

// Gives the local order number (cod) each online item was stored under, keyed by id_integracao.
// The caller appends the list and its ")".
const std::string kItensLocaisPorItem =
    "select id_integracao, cod from items_atendimento where id_integracao in (";

// Names kParametros' output columns in the select's order, with url being the alias of site. Only
// codigo gets a kind, Integer; the rest stay Any. qparametros is built with this list and given
// kParametros.
Campos CamposParametros() {
    Campos campos = Nomes({"codigo",
                           "cidade",
                           "uf",
                           "tabelapadrao",
                           "dinheiro",
                           "boleto",
                           "cartao_avista",
                           "deposito",
                           "duplicata",
                           "condicao",
                           "historico_venda",
                           "url",
                           "fantasia",
                           "fone",
                           "naocontrolacomanda",
                           "lancaprodutoindividual",
                           "databaseatendimento",
                           "tipoatendimento",
                           "empresa",
                           "naocontrolaentregabebida",
                           "tempoestimado",
                           "tempoestimadoentrega",
                           "utilizaqrcode",
                           "modelo_sabor",
                           "modelo_borda",
                           "modelo_tamanho",
                           "modelo_adicional",
                           "utilizapagamentoapp",
                           "ematendimento",
                           "bloqueiapagmentoonline",
                           "marca_pizza",
                           "marca_calzone",
                           "grupo_bebida",
                           "grupo_outros",
                           "balcao_naoimprime",
                           "google_chavenotificacao"});
    campos[0].kind = FieldKind::Integer;
    return campos;
}

// Names only the four data columns; the digest columns bairro_lido and quadrante_lido that
// kTaxaEntrega also returns are not named.
Campos CamposTaxaEntrega() { return Nomes({"codigo", "nome", "quadrante", "taxa"}); }

// Names kProduto's columns up to mostrarnainternet; produto_lido, item_tabela and item_lido are
// not named.
Campos CamposProduto() {
    return Nomes({"codigo",
                  "nome",
                  "produto",
                  "naocontrolanada",
                  "controlasabor",
                  "marca",
                  "descmarca",
                  "modelo",
                  "descmodelo",
                  "tamanho",
                  "valor1",
                  "valor2",
                  "valor3",
                  "valor4",
                  "descricao",
                  "multiplo",
                  "grupo",
                  "descgrupo",
                  "subgrupo",
                  "descsubgrupo",
                  "ativo",
                  "destaque_internet",
                  "mostrarnainternet"});
}

// Unlike most lists here, this one is typed. status_lido, which kPedidoStatus also returns, is not
// named.
Campos CamposPedidoStatus() {
    return {{"codigo", FieldKind::Integer},
            {"id_integracao", FieldKind::Integer},
            {"status", FieldKind::Text},
            {"status_integracao", FieldKind::Text}};
}

// Types tipo as Text and numero as Integer, out of the columns that kNumeroNota's select *
// returns.
Campos CamposNumeroNota() { return {{"tipo", FieldKind::Text}, {"numero", FieldKind::Integer}}; }

// Uses the same names the kDeclaraParametrosExt declaration lists for the online parameters row.
Campos CamposParametrosExt() {
    return Nomes({"codigo",
                  "ip",
                  "url",
                  "fantasia",
                  "naocontrolacomanda",
                  "lancaprodutoindividual",
                  "databaseatendimento",
                  "modelo_sabor",
                  "modelo_borda",
                  "modelo_tamanho",
                  "modelo_adicional",
                  "marca_pizza",
                  "marca_calzone",
                  "grupo_bebida",
                  "grupo_outros",
                  "utilizaqrcode",
                  "utilizapagamentoapp",
                  "tipoatendimento",
                  "forma_dinheiro",
                  "forma_cartao",
                  "forma_online",
                  "forma_transferencia",
                  "empresa",
                  "setor",
                  "usuario",
                  "bloqueiapagmentoonline",
                  "ematendimento",
                  "horario_atendimento_inicial",
                  "horario_atendimento_final",
                  "tempoestimado",
                  "tempoestimadoentrega",
                  "ultima_atualizacao",
                  "fone",
                  "google_chavenotificacao"});
}

Campos CamposTaxaExt() {
    return Nomes({"bairro", "nome", "quadrante", "taxa", "ultima_atualizacao"});
}

// Includes imagem, which kProdutoExt's select * returns and kProdutosExt leaves out.
Campos CamposProdutoExt() {
    return Nomes({"cod",
                  "codigo",
                  "nome",
                  "produto",
                  "naocontrolanada",
                  "controlasabor",
                  "marca",
                  "nomemarca",
                  "modelo",
                  "nomemodelo",
                  "tamanho",
                  "valor1",
                  "valor2",
                  "valor3",
                  "valor4",
                  "descricao",
                  "multiplo",
                  "subgrupo",
                  "descsubgrupo",
                  "grupo",
                  "descgrupo",
                  "mostrarnainternet",
                  "imagem",
                  "ativo",
                  "ultima_atualizacao",
                  "destaque_internet"});
}

// Types each column. usuario_lido, the digest that kUsuarioExt adds, is not among them.
Campos CamposUsuarioExt() {
    return {{"codigo", FieldKind::Integer},
            {"sincronizado", FieldKind::Text},
            {"nome", FieldKind::Text},
            {"cpf", FieldKind::Text},
            {"telefone", FieldKind::Text},
            {"sexo", FieldKind::Text},
            {"nascimento", FieldKind::Date},
            {"email", FieldKind::Text},
            {"senha", FieldKind::Text},
            {"concorda", FieldKind::Text},
            {"data", FieldKind::Date},
            {"card_id", FieldKind::Text},
            {"ultimos_digitos", FieldKind::Text},
            {"ativo", FieldKind::Text},
            {"cod", FieldKind::Integer},
            {"ultima_atualizacao", FieldKind::DateTime},
            {"token", FieldKind::Text}};
}

// Lists the online item's columns, followed by the joined ones from kSelecaoPedidoExt:
// id_pagamento, the address parts and nomeclie, the account's name.
Campos CamposPedidoExt() {
    return Nomes({"codigo",
                  "mesa",
                  "produto",
                  "nomeproduto",
                  "usuario",
                  "empresa",
                  "valor",
                  "data",
                  "hora_pedido",
                  "pedido",
                  "cod",
                  "status",
                  "tipo",
                  "pessoas",
                  "setor",
                  "impresso",
                  "quantidade",
                  "entregue",
                  "hora_entregue",
                  "producao",
                  "produzido",
                  "total",
                  "obs",
                  "sabor1",
                  "sabor2",
                  "sabor3",
                  "sabor4",
                  "borda1",
                  "borda2",
                  "adicional",
                  "adicionais",
                  "sincronizado",
                  "lugar",
                  "endereco",
                  "forma_pagto",
                  "data_pedido",
                  "vembuscar",
                  "troco",
                  "bandeira",
                  "taxaentrega",
                  "tipoatendimento",
                  "obs_pedido",
                  "envianota",
                  "pedidopago",
                  "ultima_atualizacao",
                  "id_integracao",
                  "id_pagamento",
                  "rua",
                  "numero",
                  "cep",
                  "complemento",
                  "cidade",
                  "bairro",
                  "nomeclie"});
}

}  // namespace consultas
