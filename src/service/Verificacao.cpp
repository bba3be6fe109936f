// The operator's check (/CHECK): before the first start, or when orders stop flowing, say whether
// MONITOR.INI reaches both databases, whether their tables hold what every phase reads and
// writes, and what is waiting. It only reads: no statement here writes, so it can run beside the
// service.

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Dados.h"
#include "database/Convencoes.h"
#include "platform/CaseInsensitive.h"
#include "platform/dataset/Query.h"

namespace {

using platform::dataset::Connection;
using platform::dataset::ConnectionSettings;
using platform::dataset::Query;

// What a phase needs of a table. `colunas` lists the columns separated by blanks; a suffix says
// which kinds of column the phase can use: ":i" an integer, ":n" a number, ":t" a text,
// ":d" a date, ":h" a time of day, ":dt" a date and time, ":a" an integer the database
// generates on insert (auto-increment), ":g" an integer the database fills in on insert
// (auto-increment or a default); "?" marks a column used only when it exists. Without a
// suffix any type serves.
struct Exigencia {
    const char* fase;  // in the phase's own words
    bool online;       // which database
    const char* tabela;
    const char* colunas;
    // The phase inserts rows: every other column must be able to do without a value.
    bool insere = false;
};

constexpr const char* kParametrosLocal =
    "codigo:i cidade uf tabelapadrao:i dinheiro:i boleto:i cartao_avista:i deposito:i "
    "duplicata:i condicao:i historico_venda:i site fantasia fone naocontrolacomanda:i "
    "lancaprodutoindividual:i databaseatendimento:d tipoatendimento:i empresa:i "
    "naocontrolaentregabebida:i tempoestimado tempoestimadoentrega google_chavenotificacao";
constexpr const char* kParametrosProducao =
    "empresa utilizaqrcode modelo_sabor:i modelo_borda:i modelo_tamanho:i modelo_adicional:i "
    "utilizapagamentoapp ematendimento bloqueiapagmentoonline marca_pizza:i marca_calzone:i "
    "grupo_bebida:i grupo_outros:i balcao_naoimprime:i";

// In the order the cycle runs the phases; the activity log first, since every phase needs it.
const Exigencia kExigencias[] = {
    {"activity log", false, "log_monitor", "data hora monitor descricao", true},

    {"store parameters push", false, "parametros", kParametrosLocal},
    {"store parameters push", false, "parametros_producao", kParametrosProducao},
    {"store parameters push", true, "parametros",
     "codigo:i ip url:t fantasia:t naocontrolacomanda lancaprodutoindividual "
     "databaseatendimento:d modelo_sabor:i modelo_borda:i modelo_tamanho:i modelo_adicional:i "
     "marca_pizza:i marca_calzone:i grupo_bebida:i grupo_outros:i utilizaqrcode:t "
     "utilizapagamentoapp:t tipoatendimento forma_dinheiro:i forma_cartao:i forma_online:i "
     "forma_transferencia:i empresa:i setor usuario bloqueiapagmentoonline:t ematendimento:t "
     "horario_atendimento_inicial:h horario_atendimento_final:h tempoestimado:t "
     "tempoestimadoentrega:t ultima_atualizacao:dt fone:t google_chavenotificacao:t",
     true},

    {"delivery fee push", false, "bairro", "codigo:i nome quadrante:i sincronizado"},
    {"delivery fee push", false, "quadrante", "codigo taxa:n sincronizado"},
    {"delivery fee push", true, "taxa_entrega",
     "bairro:i nome:t quadrante:i taxa:n ultima_atualizacao:dt", true},

    {"product catalogue push", false, "produto",
     "codigo:i nome controlasabor marca modelo situa_tribut_cofins descricao multiplo:i grupo:i "
     "subgrupo:i ativo destaque_internet mostrarnainternet sincronizado"},
    {"product catalogue push", false, "tabela_preco", "codigo marca modelo ativa"},
    {"product catalogue push", false, "items_tabela",
     "tabela produto valor:n valor_avista:n valor_atacado:n valor_minimo:n sincronizado"},
    {"product catalogue push", false, "produtoatendimento", "produto naocontrolanada"},
    {"product catalogue push", false, "marca", "codigo:i descricao"},
    {"product catalogue push", false, "modelo", "codigo:i descricao"},
    {"product catalogue push", false, "grupo", "codigo descricao"},
    {"product catalogue push", false, "subgrupo", "codigo descricao"},
    {"product catalogue push", true, "produtos",
     "cod:g codigo:i nome:t produto:i naocontrolanada:t controlasabor:t marca:i nomemarca:t "
     "modelo:i nomemodelo:t tamanho:t valor1:n valor2:n valor3:n valor4:n descricao:t multiplo:i "
     "subgrupo:i descsubgrupo:t grupo:i descgrupo:t mostrarnainternet:t imagem ativo:t "
     "ultima_atualizacao:dt destaque_internet:t",
     true},

    {"photo push", false, "fotos", "codigo data cliente produto url sincronizado"},
    {"photo push", true, "fotos",
     "codigo ultima_atualizacao:dt data? cliente? produto? url? sincronizado?", true},

    {"customer import", true, "usuario",
     "codigo:i sincronizado nome cpf telefone sexo nascimento:d email senha concorda data:d "
     "card_id ultimos_digitos ativo cod:i ultima_atualizacao:dt token"},
    {"customer import", false, "cliente",
     "codigo:g opcao id_internet:i cpf:t razao:t fantasia:t fone1 fone2 fax email:t token "
     "empresa data:d nascimento:d ativo tipo criador usuario consum_final origem simples "
     "importado observacao sincronizado",
     true},

    {"customer state push", false, "cliente", "codigo:i opcao id_internet:i ativo sincronizado"},
    {"customer state push", true, "usuario", "codigo:i ativo"},

    {"order status push", false, "items_atendimento",
     "codigo:i id_integracao:i status status_integracao"},
    {"order status push", true, "items_atendimento", "codigo:i status"},

    {"order import", true, "items_atendimento",
     "codigo:i mesa produto nomeproduto usuario:i empresa valor:n data:d hora_pedido:h pedido "
     "cod:i status tipo pessoas setor impresso quantidade:n entregue hora_entregue producao "
     "produzido total:n obs sabor1 sabor2 sabor3 sabor4 borda1 borda2 adicional:n adicionais "
     "sincronizado lugar endereco forma_pagto data_pedido vembuscar troco:n bandeira "
     "taxaentrega:n tipoatendimento obs_pedido envianota pedidopago ultima_atualizacao "
     "id_integracao"},
    {"order import", true, "pagamento", "pedido id_pagamento"},
    {"order import", true, "enderecos", "codigo rua numero cep complemento cidade bairro"},
    {"order import", true, "usuario", "codigo nome"},
    {"order import", false, "items_atendimento",
     "codigo:g data produto pedido cliente usuario quantidade valor hora_pedido hora_entregue "
     "entregue producao total produzido status pessoas obs obs_pedido setor empresa impresso "
     "mesa id_integracao:i nomeproduto tipo sabor1 sabor2 sabor3 sabor4 borda1 borda2 comanda "
     "cod:i retirar desconto receber:n troco:n forma_pagto taxaentrega adicional entregador "
     "envianota vembuscar pedidopago tela tipoatendimento pedido_impresso status_integracao "
     "data_entregar hora_entregar",
     true},
    {"order import", false, "cliente",
     "codigo:i id_internet:i endereco numero complemento cep bairro cidade"},
    {"order import", false, "prodatendbalcao", "produto balcao"},
    {"order import", false, "parametros", "empresa:i tipoatendimento:i"},
    {"order import", false, "parametros_producao", "empresa balcao_naoimprime:i"},
    {"order import", false, "numero_nota", "tipo:t numero:a", true},
};

// What information_schema says of one column.
struct Coluna {
    std::string tipo;  // DATA_TYPE, lower case
    bool autoIncremento = false;
    bool decimalInteiro = false;  // decimal without places: holds integers
    bool exigeValor = false;      // an insert that gives it no value fails
};

// Tables by name (as the server spells them) and their columns by lower-case name.
using Esquema = std::map<std::string, std::map<std::string, Coluna>>;

using platform::AsciiLower;

bool Um(const std::string& tipo, std::initializer_list<const char*> tipos) {
    return std::any_of(tipos.begin(), tipos.end(), [&](const char* t) { return tipo == t; });
}

bool Inteiro(const Coluna& c) {
    return Um(c.tipo, {"tinyint", "smallint", "mediumint", "int", "integer", "bigint"}) ||
           c.decimalInteiro;
}

// Whether the column can serve as `exigido`; when not, what the phase needs instead.
std::optional<std::string> Inadequado(const Coluna& c, const std::string& exigido) {
    if (exigido.empty()) return std::nullopt;
    if (exigido == "a") {
        if (Inteiro(c) && c.autoIncremento) return std::nullopt;
        return std::string("an integer the database generates (auto-increment)");
    }
    if (exigido == "g") {
        if (Inteiro(c) && !c.exigeValor) return std::nullopt;
        return std::string(
            "an integer the database fills in on insert (auto-increment or a default)");
    }
    if (exigido == "i") {
        if (Inteiro(c)) return std::nullopt;
        return std::string("an integer");
    }
    if (exigido == "n") {
        if (Inteiro(c) || Um(c.tipo, {"decimal", "numeric", "float", "double", "real"})) {
            return std::nullopt;
        }
        return std::string("a number");
    }
    if (exigido == "t") {
        if (Um(c.tipo,
               {"char", "varchar", "tinytext", "text", "mediumtext", "longtext", "enum", "set"})) {
            return std::nullopt;
        }
        return std::string("a text");
    }
    if (exigido == "d") {
        if (Um(c.tipo, {"date", "datetime", "timestamp"})) return std::nullopt;
        return std::string("a date");
    }
    if (exigido == "h") {
        if (c.tipo == "time") return std::nullopt;
        return std::string("a time of day");
    }
    if (exigido == "dt") {
        if (Um(c.tipo, {"datetime", "timestamp"})) return std::nullopt;
        return std::string("a date and time");
    }
    return std::nullopt;
}

Esquema LeEsquema(Connection& conexao) {
    Query q(conexao);
    q.SetText(
        "select table_name, column_name, lower(data_type), extra, numeric_scale, "
        "is_nullable = 'NO' and column_default is null and extra = '' "
        "from information_schema.columns where table_schema = database()");
    q.Open();
    Esquema esquema;
    for (; !q.Eof(); q.Next()) {
        Coluna c;
        c.tipo = q.FieldByIndex(2).AsString();
        c.autoIncremento =
            AsciiLower(q.FieldByIndex(3).AsString()).find("auto_increment") != std::string::npos;
        c.decimalInteiro = Um(c.tipo, {"decimal", "numeric"}) && !q.FieldByIndex(4).IsNull() &&
                           q.FieldByIndex(4).AsInteger() == 0;
        c.exigeValor = q.FieldByIndex(5).AsInteger() == 1;
        esquema[q.FieldByIndex(0).AsString()][AsciiLower(q.FieldByIndex(1).AsString())] = c;
    }
    q.Close();
    return esquema;
}

// The first column of the first row of `sql`, as text.
std::string Valor(Connection& conexao, const std::string& sql) {
    Query q(conexao);
    q.SetText(sql);
    q.Open();
    std::string valor = q.Eof() ? "" : q.FieldByIndex(0).AsString();
    q.Close();
    return valor;
}

// The report: section titles, then aligned lines of a label and a value; problems stand out in
// red at a terminal.
class Relatorio {
  public:
    Relatorio(std::ostream& saida, bool cores) : saida_(saida), cores_(cores) {}

    void Secao(const std::string& titulo) {
        if (!primeira_) saida_ << "\n";
        primeira_ = false;
        saida_ << titulo << "\n";
    }
    void Linha(const std::string& rotulo, const std::string& valor, bool problema = false) {
        std::ostringstream linha;
        linha << "  " << std::left << std::setw(kLargura) << rotulo << " " << valor;
        Escreve(linha.str(), problema);
    }
    // A finding that is a sentence of its own.
    void Achado(const std::string& texto) { Escreve("  " + texto, true); }
    void Nota(const std::string& texto) { saida_ << "  " << texto << "\n"; }
    int problemas = 0;

  private:
    static constexpr int kLargura = 38;
    void Escreve(const std::string& texto, bool problema) {
        if (problema) ++problemas;
        if (problema && cores_) {
            saida_ << "\033[31m" << texto << "\033[0m\n";
        } else {
            saida_ << texto << "\n";
        }
    }
    std::ostream& saida_;
    bool cores_;
    bool primeira_ = true;
};

std::string Destino(const ConnectionSettings& a) {
    return a.user + "@" + (a.hostName.empty() ? std::string("localhost") : a.hostName) + ":" +
           std::to_string(a.port) + "/" + a.database;
}

// One database: its settings applied and a connection opened, or why not.
struct Lado {
    const char* nome;  // "local database", "online database"
    Connection& conexao;
    bool alcancado = false;
};

void Alcanca(Lado& lado, const std::function<ConnectionSettings()>& ajustes, Relatorio& relatorio) {
    try {
        ConnectionSettings a = ajustes();
        lado.conexao.Disconnect();
        lado.conexao.SetSettings(a);
        try {
            lado.conexao.Connect();
        } catch (const std::exception& erro) {
            relatorio.Linha(lado.nome, "not reached: " + Destino(a) + ": " + erro.what(), true);
            return;
        }
        std::string versao = Valor(lado.conexao, "select version()");
        // The cipher the session runs under; empty when the link is not encrypted.
        Query q(lado.conexao);
        q.SetText("show session status like 'Ssl_cipher'");
        q.Open();
        std::string cifra = q.Eof() ? "" : q.FieldByIndex(1).AsString();
        q.Close();
        lado.alcancado = true;
        relatorio.Linha(lado.nome,
                        "reached: " + Destino(a) + ", server " + versao + ", " +
                            (cifra.empty() ? "not encrypted" : "encrypted (" + cifra + ")"));
    } catch (const std::exception& erro) {
        relatorio.Linha(lado.nome, std::string("not reached: ") + erro.what(), true);
    }
}

// Compares what every phase needs of one side with what its tables hold.
void ComparaTabelas(const Lado& lado, bool online, Relatorio& relatorio,
                    std::map<std::string, std::vector<std::string>>& porFase) {
    Esquema esquema;
    try {
        esquema = LeEsquema(lado.conexao);
    } catch (const std::exception& erro) {
        relatorio.Achado(std::string(lado.nome) + ": tables not readable: " + erro.what());
        return;
    }
    const char* onde = online ? "online" : "local";
    for (const auto& e : kExigencias) {
        if (e.online != online) continue;
        auto& achados = porFase[e.fase];
        auto tabela = esquema.find(e.tabela);
        if (tabela == esquema.end()) {
            achados.push_back(std::string(onde) + " table " + e.tabela + " is missing");
            continue;
        }
        std::istringstream colunas(e.colunas);
        std::set<std::string> usadas;
        for (std::string item; colunas >> item;) {
            bool opcional = item.back() == '?';
            if (opcional) item.pop_back();
            auto doisPontos = item.find(':');
            std::string nome = item.substr(0, doisPontos);
            std::string exigido =
                doisPontos == std::string::npos ? "" : item.substr(doisPontos + 1);
            usadas.insert(nome);
            auto coluna = tabela->second.find(nome);
            if (coluna == tabela->second.end()) {
                if (opcional) continue;
                achados.push_back(std::string(onde) + " table " + e.tabela + " has no column " +
                                  nome);
            } else if (auto falta = Inadequado(coluna->second, exigido)) {
                achados.push_back(std::string(onde) + " table " + e.tabela + " column " + nome +
                                  " is " + coluna->second.tipo + ", not " + *falta);
            }
        }
        if (!e.insere) continue;
        for (const auto& [nome, coluna] : tabela->second) {
            if (coluna.exigeValor && !usadas.contains(nome)) {
                achados.push_back(std::string(onde) + " table " + e.tabela + " column " + nome +
                                  " needs a value on insert, which the service never gives it");
            }
        }
    }
}

// The keys of the rows the service set aside in the last day ("PEDIDO RETIDO <cod> ITEM
// <codigo>: ...", "CLIENTE RETIDO <codigo>: ...", "BAIRRO RETIDO <codigo>: ...", "PRODUTO
// RETIDO <codigo>: ...", "FOTO RETIDA <codigo>: ..."), by kind.
struct ChavesRetidas {
    std::set<long long> itens, clientes, bairros, produtos, fotos;
};

ChavesRetidas LeChavesRetidas(Connection& local) {
    ChavesRetidas chaves;
    Query q(local);
    std::string tipos;
    for (const char* inicio : {convencoes::kPedidoRetido, convencoes::kClienteRetido,
                               convencoes::kBairroRetido, convencoes::kProdutoRetido,
                               convencoes::kFotoRetida}) {
        tipos += std::string(tipos.empty() ? "" : " or ") + "descricao like '" + inicio + "%'";
    }
    q.SetText(
        "select descricao from log_monitor where timestamp(data, hora) >= now() - interval 1 day "
        "and (" + tipos + ")");
    q.Open();
    for (; !q.Eof(); q.Next()) {
        std::istringstream linha(q.FieldByIndex(0).AsString());
        std::string tipo, retido, palavra;
        long long chave = 0;
        linha >> tipo >> retido;
        if (tipo == "PEDIDO" && linha >> chave >> palavra && palavra == "ITEM" && linha >> chave) {
            chaves.itens.insert(chave);
        } else if (tipo == "CLIENTE" && linha >> chave) {
            chaves.clientes.insert(chave);
        } else if (tipo == "BAIRRO" && linha >> chave) {
            chaves.bairros.insert(chave);
        } else if (tipo == "PRODUTO" && linha >> chave) {
            chaves.produtos.insert(chave);
        } else if (tipo == "FOTO" && linha >> chave) {
            chaves.fotos.insert(chave);
        }
    }
    q.Close();
    return chaves;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12's char_traits.h: a known false positive
#endif
std::string Lista(const std::set<long long>& chaves) {
    std::string lista;
    for (long long chave : chaves) lista += (lista.empty() ? "" : ",") + std::to_string(chave);
    return lista;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

int TcadMonitorCozimar::Verifica(std::ostream& saida, bool cores) {
    Relatorio relatorio(saida, cores);
    relatorio.Secao("Configuration");
    const std::string arquivo = ArquivoConfiguracao();
    bool existe = std::filesystem::exists(arquivo);
    relatorio.Linha("MONITOR.INI", arquivo + (existe ? "" : " (not found: the defaults apply)"));
    try {
        LerConfiguracao();
    } catch (const std::exception& erro) {
        relatorio.Linha("settings", std::string("the service would not start: ") + erro.what(),
                        true);
        relatorio.Secao("Result: 1 problem");
        return 1;
    }

    relatorio.Secao("Databases");
    Lado local{"local database", con};
    Lado online{"online database", con_externo};
    Alcanca(
        local, [this] { return AjustesLocal(); }, relatorio);
    Alcanca(
        online, [this] { return AjustesOnline(); }, relatorio);

    relatorio.Secao("Tables and columns");
    std::map<std::string, std::vector<std::string>> porFase;
    for (Lado* lado : {&local, &online}) {
        if (lado->alcancado) {
            ComparaTabelas(*lado, lado == &online, relatorio, porFase);
        } else {
            relatorio.Nota(std::string(lado->nome) + " not reached: its tables were not checked");
        }
    }
    bool algum = false;
    std::set<std::string> vistas;
    for (const auto& e : kExigencias) {
        if (!vistas.insert(e.fase).second) continue;
        for (const auto& achado : porFase[e.fase]) {
            relatorio.Achado(std::string(e.fase) + ": " + achado);
            algum = true;
        }
    }
    if (!algum && local.alcancado && online.alcancado) {
        relatorio.Nota("every table and column the phases use is there");
    }

    relatorio.Secao("Waiting");
    if (!local.alcancado && !online.alcancado) relatorio.Nota("nothing can be counted");
    auto conta = [&](const char* rotulo, Lado& lado, const std::string& sql) {
        if (!lado.alcancado) return;
        try {
            relatorio.Linha(rotulo, Valor(lado.conexao, sql));
        } catch (const std::exception& erro) {
            relatorio.Linha(rotulo, std::string("cannot count: ") + erro.what());
        }
    };
    conta("online orders not imported", online,
          "select concat(count(distinct cod), ' (', count(*), "
          "if(count(*) = 1, ' item)', ' items)')) from items_atendimento "
          "where sincronizado = 'N'");
    conta("online sign-ups not imported", online,
          "select count(*) from usuario where sincronizado = 'N'");
    conta("customer states to publish", local,
          "select count(*) from cliente where opcao = 'CLIENTE' and id_internet > 0 "
          "and sincronizado = 'N'");
    conta("neighbourhoods and zones to publish", local,
          "select count(*) from bairro left outer join quadrante on quadrante.codigo = "
          "bairro.quadrante where bairro.sincronizado = 'N' or quadrante.sincronizado = 'N'");
    conta("products and prices to publish", local,
          "select count(distinct p.codigo) from produto p "
          "left join tabela_preco t on t.marca in (0,1,2,p.marca) and t.modelo = p.modelo "
          "left join items_tabela i on i.tabela = t.codigo and i.produto = p.codigo "
          "where p.sincronizado = 'N' or i.sincronizado = 'N'");
    conta("photos to publish", local, "select count(*) from fotos where sincronizado = 'N'");
    conta("order statuses to send online", local,
          "select count(*) from items_atendimento where status_integracao = 'A' "
          "and coalesce(id_integracao, 0) > 0");
    conta("imported orders not settled", local,
          "select count(distinct cod) from items_atendimento where tela = 'APP' "
          "and receber is null");

    // A row set aside counts while it is still pending: the orders and sign-ups online, the
    // catalogue rows in the ERP (a neighbourhood also through its zone, a product also through
    // a price item the push would select).
    if (local.alcancado) {
        try {
            const ChavesRetidas chaves = LeChavesRetidas(local.conexao);
            auto pendentes = [&](Lado& lado, const std::set<long long>& retidas,
                                 const std::string& sql) {
                if (retidas.empty()) return std::string("0");
                return Valor(lado.conexao, sql + " (" + Lista(retidas) + ")");
            };
            if (online.alcancado) {
                relatorio.Linha("order items held back (last day)",
                                pendentes(online, chaves.itens,
                                          "select count(*) from items_atendimento where "
                                          "sincronizado = 'N' and codigo in"));
                relatorio.Linha("sign-ups held back (last day)",
                                pendentes(online, chaves.clientes,
                                          "select count(*) from usuario where sincronizado = "
                                          "'N' and codigo in"));
            }
            relatorio.Linha("neighbourhoods held back (last day)",
                            pendentes(local, chaves.bairros,
                                      "select count(*) from bairro left outer join quadrante on "
                                      "quadrante.codigo = bairro.quadrante where "
                                      "(bairro.sincronizado = 'N' or quadrante.sincronizado = "
                                      "'N') and bairro.codigo in"));
            relatorio.Linha("products held back (last day)",
                            pendentes(local, chaves.produtos,
                                      "select count(*) from produto p where (p.sincronizado = "
                                      "'N' or exists (select 1 from tabela_preco t join "
                                      "items_tabela i on i.tabela = t.codigo where t.marca in "
                                      "(0,1,2,p.marca) and t.modelo = p.modelo and i.produto = "
                                      "p.codigo and i.sincronizado = 'N')) and p.codigo in"));
            relatorio.Linha("photos held back (last day)",
                            pendentes(local, chaves.fotos,
                                      "select count(*) from fotos where sincronizado = 'N' and "
                                      "codigo in"));
        } catch (const std::exception& erro) {
            relatorio.Linha("rows held back", std::string("cannot count: ") + erro.what());
        }
    }

    con.Disconnect();
    con_externo.Disconnect();
    relatorio.Secao(relatorio.problemas == 0
                        ? "Result: ready"
                        : "Result: " + std::to_string(relatorio.problemas) +
                              (relatorio.problemas == 1 ? " problem" : " problems"));
    return relatorio.problemas == 0 ? 0 : 1;
}
