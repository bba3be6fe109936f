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
#include "database/Consultas.h"
#include "database/Convencoes.h"
#include "platform/CaseInsensitive.h"
#include "platform/dataset/Query.h"
#include "service/Conselhos.h"

namespace {

using platform::dataset::Connection;
using platform::dataset::ConnectionSettings;
using platform::dataset::Query;

// What information_schema says of one column.
struct Coluna {
    std::string tipo;  // DATA_TYPE, lower case
    // Set when the EXTRA text, in lower case, contains auto_increment.
    bool autoIncremento = false;
    bool decimalInteiro = false;  // decimal without places: holds integers
    bool exigeValor = false;      // an insert that gives it no value fails
};

// Tables by name (as the server spells them) and their columns by lower-case name.
using Esquema = std::map<std::string, std::map<std::string, Coluna>>;

using platform::AsciiLower;

// Exact, case-sensitive match against the lower-case type names that LeEsquema reads.
bool Um(const std::string& tipo, std::initializer_list<const char*> tipos) {
    return std::any_of(tipos.begin(), tipos.end(), [&](const char* t) { return tipo == t; });
}

// A decimal or numeric with scale 0, such as decimal(10,0), counts as an integer.
bool Inteiro(const Coluna& c) {
    return Um(c.tipo, {"tinyint", "smallint", "mediumint", "int", "integer", "bigint"}) ||
           c.decimalInteiro;
}

// Whether the column can serve as `exigido`; when not, what the phase needs instead.
std::optional<std::string> Inadequado(const Coluna& c, const std::string& exigido) {
    // When no code follows the column name, any type will do.
    if (exigido.empty()) return std::nullopt;
    if (exigido == "a") {
        // Code "a" needs an integer column with auto_increment.
        if (Inteiro(c) && c.autoIncremento) return std::nullopt;
        return std::string("an integer the database generates (auto-increment)");
    }
    if (exigido == "g") {
        // Code "g" also accepts a nullable column, one with a default, or one with any EXTRA,
        // since exigeValor is false for all of them.
        if (Inteiro(c) && !c.exigeValor) return std::nullopt;
        return std::string(
            "an integer the database fills in on insert (auto-increment or a default)");
    }
    if (exigido == "i") {
        if (Inteiro(c)) return std::nullopt;
        return std::string("an integer");
    }
    if (exigido == "n") {
        // Code "n" accepts integers and every decimal and floating-point type.
        if (Inteiro(c) || Um(c.tipo, {"decimal", "numeric", "float", "double", "real"})) {
            return std::nullopt;
        }
        return std::string("a number");
    }
    if (exigido == "t") {
        // Code "t" accepts character, text, enum and set types.
        if (Um(c.tipo,
               {"char", "varchar", "tinytext", "text", "mediumtext", "longtext", "enum", "set"})) {
            return std::nullopt;
        }
        return std::string("a text");
    }
    if (exigido == "d") {
        // Code "d" takes date, datetime or timestamp; code "dt" below also needs a time part.
        if (Um(c.tipo, {"date", "datetime", "timestamp"})) return std::nullopt;
        return std::string("a date");
    }
    if (exigido == "h") {
        // Code "h" accepts only the time type.
        if (c.tipo == "time") return std::nullopt;
        return std::string("a time of day");
    }
    if (exigido == "dt") {
        if (Um(c.tipo, {"datetime", "timestamp"})) return std::nullopt;
        return std::string("a date and time");
    }
    // An unknown code passes, so no finding is ever made for it.
    return std::nullopt;
}

// Reads the whole current database in one catalogue query. The sixth column is 1 only for a NOT
// NULL column with no default and an empty EXTRA, so auto-increment columns never count as needing
// a value.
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
        // A NULL scale, as for non-numeric types, never marks a column as integer.
        c.decimalInteiro = Um(c.tipo, {"decimal", "numeric"}) && !q.FieldByIndex(4).IsNull() &&
                           q.FieldByIndex(4).AsInteger() == 0;
        c.exigeValor = q.FieldByIndex(5).AsInteger() == 1;
        // Table keys keep the server's spelling, so ComparaTabelas finds a table only by its exact
        // name; column keys are lowered.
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
    // No row gives the empty string, not an error.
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
        // A blank line separates sections, but none comes before the first.
        if (!primeira_) saida_ << "\n";
        primeira_ = false;
        saida_ << titulo << "\n";
    }
    void Linha(const std::string& rotulo, const std::string& valor, bool problema = false) {
        std::ostringstream linha;
        // setw pads the label to 38 columns and never cuts a longer one; a longer label just
        // pushes its value to the right.
        linha << "  " << std::left << std::setw(kLargura) << rotulo << " " << valor;
        Escreve(linha.str(), problema);
    }
    // A finding that is a sentence of its own.
    void Achado(const std::string& texto) { Escreve("  " + texto, true); }
    // Notes are never coloured or counted, so they cannot change the result or the exit code.
    void Nota(const std::string& texto) { saida_ << "  " << texto << "\n"; }
    // Counts every Linha marked as a problem and every Achado; Verifica turns the count into the
    // final title and exit status.
    int problemas = 0;

  private:
    static constexpr int kLargura = 38;
    void Escreve(const std::string& texto, bool problema) {
        if (problema) ++problemas;
        if (problema && cores_) {
            // Writes the line in ANSI red, then a reset so that later lines keep the terminal's
            // colour.
            saida_ << "\033[31m" << texto << "\033[0m\n";
        } else {
            saida_ << texto << "\n";
        }
    }
    std::ostream& saida_;
    bool cores_;
    bool primeira_ = true;
};

// Gives user@host:port/database without the password; an empty host is shown as localhost.
std::string Destino(const ConnectionSettings& a) {
    return a.user + "@" + (a.hostName.empty() ? std::string("localhost") : a.hostName) + ":" +
           std::to_string(a.port) + "/" + a.database;
}

// One database: its settings applied and a connection opened, or why not.
struct Lado {
    const char* nome;  // "local database", "online database"
    Connection& conexao;
    // Set only once the connect and both queries succeed; every later section checks it before
    // using the connection.
    bool alcancado = false;
};

// The settings are built inside the outer try, so a setting that fails to convert is reported as
// not reached, with no destination. A refused connect goes to the inner catch and names the
// destination. Either case gives one problem line and leaves alcancado false.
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
        // SHOW STATUS rows are a name and a value; the value is column 1.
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

// Compares what every statement of the phases needs of one side with what its tables hold,
// adding each finding to its phases' lists (once per phase).
void ComparaTabelas(const Lado& lado, consultas::Banco banco, Relatorio& relatorio,
                    std::map<std::string, std::set<std::string>>& porFase) {
    Esquema esquema;
    try {
        // If the catalogue cannot be read, that is one finding for the side and no statement is
        // compared.
        esquema = LeEsquema(lado.conexao);
    } catch (const std::exception& erro) {
        relatorio.Achado(std::string(lado.nome) + ": tables not readable: " + erro.what());
        return;
    }
    const char* onde = banco == consultas::Banco::Online ? "online" : "local";
    for (const consultas::Declaracao* declaracao : consultas::Declaracoes()) {
        for (const consultas::Tabela& e : declaracao->tabelas) {
            if (e.banco != banco) continue;
            std::vector<std::string> achados;
            // Exact lookup by the declared table name.
            auto tabela = esquema.find(e.nome);
            if (tabela == esquema.end()) {
                achados.push_back(std::string(onde) + " table " + e.nome + " is missing");
            } else {
                // The list holds blank-separated items of the form name[:code][?]; for example
                // "cod:i?" is column cod, code "i", optional.
                std::istringstream colunas(e.colunas);
                std::set<std::string> usadas;
                for (std::string item; colunas >> item;) {
                    // Items read with >> always hold at least one character.
                    bool opcional = item.back() == '?';
                    if (opcional) item.pop_back();
                    auto doisPontos = item.find(':');
                    std::string nome = item.substr(0, doisPontos);
                    std::string exigido =
                        doisPontos == std::string::npos ? "" : item.substr(doisPontos + 1);
                    // Recorded even when the column is optional and absent, so the insert check
                    // below never reports a column the statement names.
                    usadas.insert(nome);
                    auto coluna = tabela->second.find(nome);
                    if (coluna == tabela->second.end()) {
                        // An optional column may be missing, but if it is present its type is
                        // still checked.
                        if (opcional) continue;
                        achados.push_back(std::string(onde) + " table " + e.nome +
                                          " has no column " + nome);
                    } else if (auto falta = Inadequado(coluna->second, exigido)) {
                        achados.push_back(std::string(onde) + " table " + e.nome + " column " +
                                          nome + " is " + coluna->second.tipo + ", not " + *falta);
                    }
                }
                // For an inserting statement, each column that needs a value and is not in the
                // list is a finding, because the insert would fail.
                if (e.insere) {
                    for (const auto& [nome, coluna] : tabela->second) {
                        if (coluna.exigeValor && !usadas.contains(nome)) {
                            achados.push_back(std::string(onde) + " table " + e.nome + " column " +
                                              nome +
                                              " needs a value on insert, which the service "
                                              "never gives it");
                        }
                    }
                }
            }
            // Each statement's findings go to every one of its phases; the sets merge duplicates
            // that several statements of one phase produce.
            for (const char* fase : declaracao->fases) {
                porFase[fase].insert(achados.begin(), achados.end());
            }
        }
    }
}

// The keys of the rows the service set aside lately ("PEDIDO RETIDO <cod> ITEM <codigo>: ...",
// "PEDIDO RETIDO <cod>: ..." for an order it could not settle, "PEDIDO RETIDO ITEM <codigo>:
// ..." for an item without an order code, "CLIENTE RETIDO <codigo>: ...", "BAIRRO RETIDO
// <codigo>: ...", "PRODUTO RETIDO <codigo>: ...", "FOTO RETIDA <codigo>: ..."), by kind. A row
// still held is said again every 12 hours, so the window is longer than that.
constexpr const char* kJanelaRetidos = "36 hour";
constexpr const char* kRotuloRetidos = " held back (last 36 hours)";

struct ChavesRetidas {
    std::set<long long> itens, clientes, bairros, produtos, fotos;
    std::set<long long> estadosDeClientes, estadosDeItens;  // local customer and item codes
    std::set<long long> pedidosNaoAcertados;  // online order codes
    std::set<long long> itensSemCodigo;       // online items without an order code
};

// Reads the service's log lines from the last kJanelaRetidos, filtered by the convencoes prefixes,
// and parses each description by its leading words. A line whose words do not match a form below
// adds no key.
ChavesRetidas LeChavesRetidas(Connection& local) {
    ChavesRetidas chaves;
    Query q(local);
    std::string tipos;
    for (const char* inicio :
         {convencoes::kPedidoRetido, convencoes::kClienteRetido, convencoes::kBairroRetido,
          convencoes::kProdutoRetido, convencoes::kFotoRetida, convencoes::kStatusClienteRetido,
          convencoes::kStatusItemRetido}) {
        // One LIKE prefix test per kind, joined by or.
        tipos += std::string(tipos.empty() ? "" : " or ") + "descricao like '" + inicio + "%'";
    }
    q.SetText(
        "select descricao from log_monitor where timestamp(data, hora) >= now() - interval " +
        std::string(kJanelaRetidos) + " and (" + tipos + ")");
    q.Open();
    for (; !q.Eof(); q.Next()) {
        std::istringstream linha(q.FieldByIndex(0).AsString());
        std::string tipo, retido, palavra;
        long long chave = 0;
        // The first word gives the kind. The second word is kept as `retido`; for STATUS lines it
        // tells whose state it is, with CLIENTE for customers and anything else for items.
        linha >> tipo >> retido;
        if (tipo == "PEDIDO" && linha >> palavra) {
            // "PEDIDO RETIDO ITEM 42: ..." adds item 42 both to the items and to the items without
            // an order code.
            if (palavra == "ITEM" && linha >> chave) {  // an item without an order code
                chaves.itens.insert(chave);
                chaves.itensSemCodigo.insert(chave);
            } else if (std::istringstream(palavra) >> chave) {
                // A code that ends in ':' is an order alone: "PEDIDO RETIDO 17: ..." adds 17 to
                // the orders not settled. "PEDIDO RETIDO 17 ITEM 42: ..." adds item 42 instead.
                if (palavra.back() == ':') {
                    chaves.pedidosNaoAcertados.insert(chave);
                } else if (linha >> palavra && palavra == "ITEM" && linha >> chave) {
                    chaves.itens.insert(chave);
                }
            }
        } else if (tipo == "CLIENTE" && linha >> chave) {
            // Reading the number stops at the ':' that follows it, so "CLIENTE RETIDO 5: ..."
            // gives 5.
            chaves.clientes.insert(chave);
        } else if (tipo == "BAIRRO" && linha >> chave) {
            chaves.bairros.insert(chave);
        } else if (tipo == "PRODUTO" && linha >> chave) {
            chaves.produtos.insert(chave);
        } else if (tipo == "FOTO" && linha >> chave) {
            chaves.fotos.insert(chave);
        } else if (tipo == "STATUS" && linha >> palavra && linha >> chave) {
            (retido == "CLIENTE" ? chaves.estadosDeClientes : chaves.estadosDeItens).insert(chave);
        }
    }
    q.Close();
    return chaves;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12's char_traits.h: a known false positive
#endif
// Gives the codes in ascending order, separated by commas, for an SQL in-list. An empty set gives
// an empty string, so callers check for emptiness first.
std::string Lista(const std::set<long long>& chaves) {
    std::string lista;
    for (long long chave : chaves) lista += (lista.empty() ? "" : ",") + std::to_string(chave);
    return lista;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The orders set aside because they could not be settled that are still unsettled: their
// items are found online by order code (or are the item, without one) and looked up locally.
std::string NaoAcertadosRetidos(Connection& local, Connection& online,
                                const ChavesRetidas& chaves) {
    // Items without an order code are used as they are; the listed orders are turned into their
    // online item codes.
    std::set<long long> itens = chaves.itensSemCodigo;
    if (!chaves.pedidosNaoAcertados.empty()) {
        Query q(online);
        q.SetText("select codigo from items_atendimento where cod in (" +
                  Lista(chaves.pedidosNaoAcertados) + ")");
        q.Open();
        for (; !q.Eof(); q.Next()) itens.insert(q.FieldByIndex(0).AsInteger());
        q.Close();
    }
    if (itens.empty()) return "0";
    // Locally the online item code is held in id_integracao. Counts the distinct local orders of
    // those items that are still APP orders with no receber.
    return Valor(local, "select count(distinct cod) from items_atendimento where tela = 'APP' "
                        "and receber is null and id_integracao in (" + Lista(itens) + ")");
}

}  // namespace

// Writes the report to `saida` and returns 0 when it found no problem, 1 otherwise.
int TcadMonitorCozimar::Verifica(std::ostream& saida, bool cores) {
    Relatorio relatorio(saida, cores);
    relatorio.Secao("Configuration");
    const std::string arquivo = ArquivoConfiguracao();
    // A missing file is not a problem, because the defaults in LerConfiguracao apply.
    bool existe = std::filesystem::exists(arquivo);
    relatorio.Linha("MONITOR.INI", arquivo + (existe ? "" : " (not found: the defaults apply)"));
    try {
        // Reads every key as the service start does. A strict key that fails ends the check here,
        // before any database is tried.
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
    // Tries local first, then online; both are tried even when the first fails.
    Alcanca(
        local, [this] { return AjustesLocal(); }, relatorio);
    Alcanca(
        online, [this] { return AjustesOnline(); }, relatorio);

    relatorio.Secao("Tables and columns");
    std::map<std::string, std::set<std::string>> porFase;
    for (Lado* lado : {&local, &online}) {
        if (lado->alcancado) {
            ComparaTabelas(*lado,
                           lado == &online ? consultas::Banco::Online : consultas::Banco::Local,
                           relatorio, porFase);
        } else {
            // Not counted again here, because the failed connect already counted as a problem.
            relatorio.Nota(std::string(lado->nome) + " not reached: its tables were not checked");
        }
    }
    bool algum = false;
    std::set<std::string> vistas;
    for (const consultas::Declaracao* declaracao : consultas::Declaracoes()) {
        for (const char* fase : declaracao->fases) {
            // Prints each phase once, in the order phases first appear in the declarations, so
            // findings are grouped by phase.
            if (!vistas.insert(fase).second) continue;
            for (const auto& achado : porFase[fase]) {
                relatorio.Achado(std::string(fase) + ": " + achado);
                algum = true;
            }
        }
    }
    // The all-present note is given only when both sides were compared and nothing was found.
    if (!algum && local.alcancado && online.alcancado) {
        relatorio.Nota("every table and column the phases use is there");
    }

    // Advice only: a slow cycle still works, so it never counts as a problem.
    relatorio.Secao("Indexes");
    bool aconselhou = false;
    for (Lado* lado : {&local, &online}) {
        if (!lado->alcancado) continue;
        const bool ehOnline = lado == &online;
        try {
            for (const auto& c :
                 conselhos::Aconselha(lado->conexao, ehOnline ? consultas::Banco::Online
                                                              : consultas::Banco::Local)) {
                relatorio.Nota(std::string(ehOnline ? "online" : "local") + ", " + c.fase + ", " +
                               std::to_string(c.linhas) + " rows read " + c.quando + ": " +
                               c.comando);
                aconselhou = true;
            }
        } catch (const std::exception& erro) {
            // An advice failure is a note and does not count as a problem.
            relatorio.Nota(std::string(lado->nome) + ": no advice: " + erro.what());
        }
    }
    if (!aconselhou && local.alcancado && online.alcancado) {
        relatorio.Nota("no index is missing for the rows these databases hold");
    }

    relatorio.Secao("Waiting");
    // With neither side reached, this note stands in for every count below.
    if (!local.alcancado && !online.alcancado) relatorio.Nota("nothing can be counted");
    // Skips a side that was not reached. A count that fails is printed as a plain line and does
    // not count as a problem.
    auto conta = [&](const char* rotulo, Lado& lado, const std::string& sql) {
        if (!lado.alcancado) return;
        try {
            relatorio.Linha(rotulo, Valor(lado.conexao, sql));
        } catch (const std::exception& erro) {
            relatorio.Linha(rotulo, std::string("cannot count: ") + erro.what());
        }
    };
    // Orders are the distinct order codes plus one for each item without a code; coalesce turns
    // the NULL sum over no rows into 0. Items with codes 5, 5 and 7 plus two without a code give
    // "4 (5 items)".
    conta("online orders not imported", online,
          "select concat(count(distinct cod) + coalesce(sum(cod is null), 0), ' (', count(*), "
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
          "and id_integracao > 0");
    // Counts the orders that are still APP orders with no receber.
    conta("imported orders not settled", local,
          "select count(distinct cod) from items_atendimento where tela = 'APP' "
          "and receber is null");

    // A row set aside counts while it is still pending: the orders and sign-ups online, the
    // catalogue rows in the ERP (a neighbourhood also through its zone, a product also through
    // a price item the push would select).
    if (local.alcancado) {
        try {
            // The whole held-back block shares one try. A failure adds one cannot-count line in
            // place of the lines not yet written.
            const ChavesRetidas chaves = LeChavesRetidas(local.conexao);
            auto pendentes = [&](Lado& lado, const std::set<long long>& retidas,
                                 const std::string& sql) {
                // With no keys, no query is run.
                if (retidas.empty()) return std::string("0");
                return Valor(lado.conexao, sql + " (" + Lista(retidas) + ")");
            };
            // Held-back orders and sign-ups are checked online, so these lines need that side; the
            // rest are checked locally.
            if (online.alcancado) {
                relatorio.Linha(std::string("order items") + kRotuloRetidos,
                                pendentes(online, chaves.itens,
                                          "select count(*) from items_atendimento where "
                                          "sincronizado = 'N' and codigo in"));
                relatorio.Linha(std::string("orders not settled") + kRotuloRetidos,
                                NaoAcertadosRetidos(local.conexao, online.conexao, chaves));
                relatorio.Linha(std::string("sign-ups") + kRotuloRetidos,
                                pendentes(online, chaves.clientes,
                                          "select count(*) from usuario where sincronizado = "
                                          "'N' and codigo in"));
            }
            relatorio.Linha(std::string("neighbourhoods") + kRotuloRetidos,
                            pendentes(local, chaves.bairros,
                                      "select count(*) from bairro left outer join quadrante on "
                                      "quadrante.codigo = bairro.quadrante where "
                                      "(bairro.sincronizado = 'N' or quadrante.sincronizado = "
                                      "'N') and bairro.codigo in"));
            relatorio.Linha(std::string("products") + kRotuloRetidos,
                            pendentes(local, chaves.produtos,
                                      "select count(*) from produto p where (p.sincronizado = "
                                      "'N' or exists (select 1 from tabela_preco t join "
                                      "items_tabela i on i.tabela = t.codigo where t.marca in "
                                      "(0,1,2,p.marca) and t.modelo = p.modelo and i.produto = "
                                      "p.codigo and i.sincronizado = 'N')) and p.codigo in"));
            relatorio.Linha(std::string("photos") + kRotuloRetidos,
                            pendentes(local, chaves.fotos,
                                      "select count(*) from fotos where sincronizado = 'N' and "
                                      "codigo in"));
            // Customer and order states count while the ERP still has them unsent.
            relatorio.Linha(std::string("customer states") + kRotuloRetidos,
                            pendentes(local, chaves.estadosDeClientes,
                                      "select count(*) from cliente where sincronizado = 'N' and "
                                      "codigo in"));
            relatorio.Linha(std::string("order states") + kRotuloRetidos,
                            pendentes(local, chaves.estadosDeItens,
                                      "select count(*) from items_atendimento where "
                                      "status_integracao = 'A' and codigo in"));
        } catch (const std::exception& erro) {
            relatorio.Linha("rows held back", std::string("cannot count: ") + erro.what());
        }
    }

    // Both connections are closed once every query has run.
    con.Disconnect();
    con_externo.Disconnect();
    relatorio.Secao(relatorio.problemas == 0
                        ? "Result: ready"
                        : "Result: " + std::to_string(relatorio.problemas) +
                              (relatorio.problemas == 1 ? " problem" : " problems"));
    // The exit status follows the same count as the result title.
    return relatorio.problemas == 0 ? 0 : 1;
}
