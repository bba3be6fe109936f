#include "database/Consultas.h"

#include <string_view>

#include "platform/dataset/SqlText.h"

using platform::dataset::FieldKind;

namespace consultas {
namespace {

Campos Nomes(std::initializer_list<const char*> nomes) {
    Campos campos;
    for (const char* nome : nomes) campos.push_back({nome, FieldKind::Any});
    return campos;
}

}  // namespace

std::string Linhas(std::initializer_list<std::string_view> linhas) {
    std::string texto;
    for (std::string_view linha : linhas) {
        if (!texto.empty()) texto += "\r\n";
        texto += linha;
    }
    return texto;
}

std::string Digesto(std::initializer_list<std::string_view> colunas) {
    std::string digesto = "md5(concat_ws(','";
    for (std::string_view coluna : colunas) {
        digesto += ", quote(cast(";
        digesto += coluna;
        digesto += " as binary))";
    }
    return digesto + "))";
}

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

const std::string kDigestoBairro = Digesto({"bairro.nome", "bairro.quadrante"});
const std::string kDigestoQuadrante = Digesto({"quadrante.taxa"});

const std::string kTaxaEntrega = Linhas({
    "select bairro.codigo, bairro.nome,  bairro.quadrante, quadrante.taxa,",
    kDigestoBairro + " as bairro_lido, " + kDigestoQuadrante + " as quadrante_lido",
    "from bairro",
    "left outer join quadrante on quadrante.codigo = bairro.quadrante",
    "where ((bairro.sincronizado = 'N') or (quadrante.sincronizado = 'N'))",
});

const std::string kMarcaBairro =
    "update bairro set sincronizado = \"S\" where codigo = :codigo and sincronizado = 'N' and " +
    kDigestoBairro + " = :lido";

const std::string kMarcaQuadrante =
    "update quadrante set sincronizado = \"S\" where codigo = :codigo and sincronizado = 'N' "
    "and " +
    kDigestoQuadrante + " = :lido";

const std::string kDigestoProduto =
    Digesto({"p.nome", "p.controlasabor", "p.marca", "p.modelo", "p.situa_tribut_cofins",
             "p.descricao", "p.multiplo", "p.grupo", "p.subgrupo", "p.ativo", "p.destaque_internet",
             "p.mostrarnainternet"});
const std::string kDigestoItemTabela =
    Digesto({"i.valor", "i.valor_avista", "i.valor_atacado", "i.valor_minimo"});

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
    "from produto p",
    "left join tabela_preco t on t.marca in (0,1,2,p.marca) and t.modelo = p.modelo",
    "left join items_tabela i on i.tabela = t.codigo and i.produto = p.codigo",
    "left join produtoatendimento a on a.produto = p.codigo",
    "left join marca ma on ma.codigo = coalesce(t.marca,p.marca)",
    "left join modelo mo on mo.codigo = p.modelo",
    "left join grupo g on g.codigo = p.grupo",
    "left join subgrupo s on s.codigo = p.subgrupo",
    "where ( (p.sincronizado = 'N') or (i.sincronizado = 'N'))",
    "order by p.codigo, ma.codigo",
});

const std::string kMarcaProduto =
    "update produto p set p.sincronizado = \"S\" where p.codigo = :codigo and "
    "p.sincronizado = 'N' and " +
    kDigestoProduto + " = :lido";

const std::string kMarcaItensTabela =
    "update items_tabela i set i.sincronizado = \"S\" where i.produto = :produto and "
    "i.sincronizado = 'N' and find_in_set(concat(i.tabela, ':', " +
    kDigestoItemTabela + "), :lidos)";

const std::string kDigestoFoto =
    Digesto({"fotos.codigo", "fotos.data", "fotos.cliente", "fotos.produto", "fotos.url"});

const std::string kFotos = "select codigo, data, cliente, produto, url, sincronizado, " +
                           kDigestoFoto + " as foto_lida from fotos where sincronizado = \"N\"";

const std::string kFotoExt = "select * from fotos where codigo = :codigo";

const std::string kMarcaFoto =
    "update fotos set sincronizado = \"S\" where codigo = :codigo and sincronizado = \"N\" and " +
    kDigestoFoto + " = :lido";

const std::string kDigestoCliente = Digesto({"cliente.id_internet", "cliente.ativo"});

const std::string kStatusClientes =
    "select codigo, id_internet, ativo , " + kDigestoCliente +
    " as cliente_lido from cliente where opcao = \"CLIENTE\"  and id_internet > 0 and "
    "sincronizado = \"N\"";

const std::string kAtivoUsuario = "update usuario    set ativo = ";

const std::string kMarcaCliente = "update cliente    set sincronizado = 1  where codigo = ";

std::string AtivoUsuario(const std::string& ativo, int64_t idInternet) {
    return kAtivoUsuario + platform::dataset::QuotedStr(ativo) +
           " where codigo = " + std::to_string(idInternet);
}

std::string MarcaCliente(int64_t codigo, const std::string& lido) {
    return kMarcaCliente + std::to_string(codigo) + " and sincronizado = \"N\" and " +
           kDigestoCliente + " = " + platform::dataset::QuotedStr(lido);
}

const std::string kDigestoStatus = Digesto({"i.id_integracao", "i.status"});

const std::string kPedidoStatus = Linhas({
    "select i.codigo, i.id_integracao, i.status, i.status_integracao,",
    "  " + kDigestoStatus + " as status_lido",
    "  from items_atendimento i",
    " where i.status_integracao = 'A'",
    "   and coalesce(i.id_integracao,0) > 0",
});

const std::string kStatusItemExt = "update items_atendimento    set status = ";

std::string StatusItem(const std::string& status, int64_t idIntegracao) {
    return kStatusItemExt + platform::dataset::QuotedStr(status) +
           " where codigo = " + std::to_string(idIntegracao);
}

const std::string kMarcaStatus =
    "update items_atendimento i set i.status_integracao = \"I\" where i.codigo = :codigo and "
    "i.status_integracao = 'A' and " +
    kDigestoStatus + " = :lido";

const std::string kNumeroNota = Linhas({
    "select * from numero_nota",
    "where tipo = 'PEDIDO'",
    "ORDER BY NUMERO DESC LIMIT 1",
});

const std::string kParametrosExt =
    Linhas({"select *", "from parametros", "where codigo = :codigo"});

const std::string kTaxaExt = Linhas({"select *", "from taxa_entrega", "where bairro = :bairro"});

const std::string kProdutoExt =
    Linhas({"select *", "from produtos", "where codigo = :codigo", "and marca = :marca"});

const std::string kDigestoUsuario =
    Digesto({"usuario.nome", "usuario.cpf", "usuario.telefone", "usuario.nascimento",
             "usuario.email", "usuario.data", "usuario.token"});

const std::string kUsuarioExt = Linhas({"select *, " + kDigestoUsuario + " as usuario_lido",
                                        "from usuario", "where sincronizado = 'N'"});

const std::string kMarcaUsuario =
    "update usuario set sincronizado = \"S\", cod = :cod, ultima_atualizacao = "
    ":ultima_atualizacao where codigo = :codigo and sincronizado = 'N' and " +
    kDigestoUsuario + " = :lido";

const std::string kPedidoExt = Linhas({
    "select items_atendimento.*, pagamento.id_pagamento, enderecos.rua, enderecos.numero,",
    "enderecos.cep, enderecos.complemento, enderecos.cidade, enderecos.bairro, u.nome as nomeclie",
    "from items_atendimento",
    "left outer join usuario u on u.codigo = items_atendimento.usuario",
    "left outer join pagamento on pagamento.pedido = items_atendimento.codigo",
    "left outer join enderecos on enderecos.codigo = items_atendimento.endereco",
    "where items_atendimento.sincronizado = 'N'",
    "order by items_atendimento.cod, items_atendimento.codigo",
});

const std::string kItemImportado = "select codigo from items_atendimento where id_integracao = ";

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

const std::string kMarcaItem = "update items_atendimento set sincronizado = \"S\"  where codigo = ";

const std::string kBalcaoDoProduto = "select balcao from prodatendbalcao where produto = ";

const std::string kClienteDoUsuario =
    "select codigo, endereco, numero, complemento, cep, bairro, cidade from cliente where "
    "id_internet = ";

const std::string kAcertaPedido =
    "update items_atendimento    set receber = :total,        troco = :troco  where cod = ";

const std::string kNaoAcertados =
    "select distinct id_integracao from items_atendimento where tela = \"APP\" and receber is "
    "null and id_integracao is not null";

const std::string kItensOnlinePorItem =
    "select codigo, cod, total, troco, taxaentrega from items_atendimento where codigo in (";

const std::string kItensOnlinePorPedido =
    "select codigo, cod, total, troco, taxaentrega from items_atendimento where cod in (";

const std::string kOrdemDosItensOnline = ") order by cod, codigo";

const std::string kItensLocaisPorItem =
    "select id_integracao, cod from items_atendimento where id_integracao in (";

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

Campos CamposTaxaEntrega() { return Nomes({"codigo", "nome", "quadrante", "taxa"}); }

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

Campos CamposPedidoStatus() {
    return {{"codigo", FieldKind::Integer},
            {"id_integracao", FieldKind::Integer},
            {"status", FieldKind::Text},
            {"status_integracao", FieldKind::Text}};
}

Campos CamposNumeroNota() { return {{"tipo", FieldKind::Text}, {"numero", FieldKind::Integer}}; }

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
