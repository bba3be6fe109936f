/*
 * Shared support for the benchmarks that run the service executable. The seeding functions send
 * their rows through Insere in batched multi-row statements. Sonda wraps one test database and
 * counts each statement it sends, so that RodaServico can take them out of the server's Questions
 * delta. RodaServico writes the service's INI, starts the process, and polls the caller's
 * condition until it holds or the limit passes. It then stops the process with SIGTERM. Seeding
 * must happen before RodaServico, because the service reads what is already there when it starts
 * cold.
 */
#include "bench/Apoio.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/Modulo.h"

namespace bench {
namespace {

using Relogio = std::chrono::steady_clock;

// Rows per statement: 2500 rows go out as statements of 1000, 1000 and 500 rows.
constexpr int kLinhasPorInsert = 1000;

// Runs `linhas` rows as multi-row inserts.
template <typename Linha>
void Insere(teste::BancoTeste& banco, const std::string& cabecalho, int linhas, Linha linha) {
    // Row numbers start at 1 and are passed to `linha`. A statement starts with the header and "
    // values ", and later rows are joined with ", ". When `linhas` is zero or negative, nothing is
    // sent.
    std::string sql;
    for (int i = 1; i <= linhas; ++i) {
        sql += (sql.empty() ? cabecalho + " values " : ", ") + linha(i);
        // The statement is flushed at every 1000th row and at the last row, so no row is left
        // unsent and none is sent twice.
        if (i % kLinhasPorInsert == 0 || i == linhas) {
            banco.Executa(sql);
            sql.clear();
        }
    }
}

}  // namespace

// atoi gives 0 for text that is not a number, and any value of zero or below falls back to
// `padrao`: "abc" and "-5" both give `padrao`, while "250ms" gives 250 because atoi stops at the
// first non-digit.
int Tamanho(const char* nome, int padrao) {
    const char* valor = std::getenv(nome);
    const int n = valor ? std::atoi(valor) : 0;
    return n > 0 ? n : padrao;
}

// The counter goes up before the statement is sent, so a statement that throws is still counted.
long long Sonda::Numero(const std::string& sql) {
    ++enviadas;
    auto valor = banco_.Valor(sql);
    return valor ? std::atoll(valor->c_str()) : 0;
}

void Sonda::Executa(const std::string& sql) {
    ++enviadas;
    banco_.Executa(sql);
}

// The SHOW statement is itself one of the counted probes. The value is column 1 of row 0, and at()
// throws when the status row is absent.
uint64_t Sonda::Perguntas() {
    ++enviadas;
    return std::stoull(banco_.Consulta("SHOW GLOBAL STATUS LIKE 'Questions'").at(0).at(1).value());
}

// Counter products 1 to 10 are given counter 3 when odd and 4 when even. Customers 1 to `clientes`
// get id_internet equal to their code, and each one's online usuario row has the same codigo and
// cod and is already marked 'S'.
void SemeiaLoja(teste::BancoTeste& local, teste::BancoTeste& online, int clientes) {
    local.Executa("insert into parametros (codigo, empresa, tipoatendimento) values (1, 1, 2)");
    local.Executa("insert into parametros_producao (empresa, balcao_naoimprime) values (1, 3)");
    Insere(local, "insert into prodatendbalcao (produto, balcao)", 10,
           [](int p) { return "(" + std::to_string(p) + ", " + (p % 2 ? "3" : "4") + ")"; });
    Insere(local,
           "insert into cliente (codigo, opcao, id_internet, razao, endereco, numero, cep, "
           "bairro, cidade, sincronizado)",
           clientes, [](int c) {
               const std::string n = std::to_string(c);
               return "(" + n + ", 'CLIENTE', " + n + ", 'CLIENTE " + n +
                      "', 'RUA ANTIGA', '0', '00000-000', 1, 1, '1')";
           });
    Insere(online, "insert into usuario (codigo, nome, sincronizado, cod)", clientes, [](int c) {
        const std::string n = std::to_string(c);
        return "(" + n + ", 'Cliente " + n + "', 'S', " + n + ")";
    });
}

void SemeiaPedidos(teste::BancoTeste& online, int primeiro, int pedidos, int clientes) {
    constexpr int kItensPorPedido = 3;
    // With primeiro = 4, primeiroItem is 9, so the rows built here are items 10, 11 and 12 of
    // order 4.
    const int primeiroItem = (primeiro - 1) * kItensPorPedido;
    Insere(online, "insert into enderecos (codigo, rua, numero, cep, complemento, cidade, bairro)",
           pedidos, [&](int i) {
               const std::string n = std::to_string(primeiro + i - 1);
               return "(" + n + ", 'Rua São João " + n + "', '" + n +
                      "', '01000-000', 'Próximo à praça', 9, 5)";
           });
    Insere(online,
           "insert into items_atendimento (codigo, cod, usuario, endereco, produto, nomeproduto, "
           "quantidade, valor, total, data, hora_pedido, obs, obs_pedido, forma_pagto, troco, "
           "taxaentrega, vembuscar, envianota, pedidopago, sincronizado)",
           pedidos * kItensPorPedido, [&](int i) {
               const int item = primeiroItem + i;
               // Item 10 gives (10 - 1) / 3 + 1 = 4. Each order's address code equals the order
               // number, and its customer cycles: with 5 customers, order 6 goes to customer 1.
               const int pedido = (item - 1) / kItensPorPedido + 1;
               // Only the third item of an order (item % 3 == 0) carries troco 100; the other two
               // carry 0. The product is item % 10 + 1, which stays within the products 1 to 10
               // that SemeiaLoja seeds.
               const bool ultimo = item % kItensPorPedido == 0;
               const std::string p = std::to_string(pedido);
               return "(" + std::to_string(item) + ", " + p + ", " +
                      std::to_string((pedido - 1) % clientes + 1) + ", " + p + ", " +
                      std::to_string(item % 10 + 1) + ", 'Pizza Calabresa', 1, 25.5, 25.5, " +
                      "'2024-05-10', '19:30:00', 'sem cebola', 'tocar a campainha', 1, " +
                      (ultimo ? "100" : "0") + ", 6, 'N', 'N', 'N', 'N')";
           });
    Insere(online, "insert into pagamento (pedido, id_pagamento)", pedidos * kItensPorPedido,
           [&](int i) {
               const std::string item = std::to_string(primeiroItem + i);
               return "(" + item + ", 'pg-" + item + "')";
           });
}

void SemeiaCadastros(teste::BancoTeste& online, int n) {
    Insere(online,
           "insert into usuario (codigo, nome, cpf, telefone, email, data, nascimento, token, "
           "sincronizado)",
           n, [](int i) {
               // Codes start at 100001, above the customers that SemeiaLoja seeds.
               const int codigo = 100000 + i;
               char cpf[16];
               // The CPF is 300000000 + codigo * 7, zero-padded to 11 digits. For i = 1 this gives
               // 300700007, written as "00300700007". The step of 7 keeps every code's CPF
               // distinct.
               std::snprintf(cpf, sizeof cpf, "%011d", 300000000 + codigo * 7);
               const std::string c = std::to_string(codigo);
               return "(" + c + ", 'José da Conceição " + c + "', '" + cpf + "', '(11) 9" +
                      std::to_string(10000000 + codigo) + "', 'c" + c +
                      "@example.com', '2024-05-10', '1990-05-10', 'tk" + c + "', 'N')";
           });
}

void SemeiaProdutos(teste::BancoTeste& local, int n) {
    local.Executa(
        "insert into tabela_preco (codigo, marca, modelo, ativa) values (1, 0, 5, 'S'), "
        "(2, 1, 5, 'S'), (3, 2, 5, 'S')");
    // A brand without its register row would publish as brand 0: every table on one row.
    local.Executa(
        "insert into marca (codigo, descricao) values (0, 'PADRAO'), (1, 'BROTO'), "
        "(2, 'GRANDE'), (3, 'PIZZARIA')");
    Insere(local, "insert into produto (codigo, nome, marca, modelo, ativo, sincronizado)", n,
           [](int p) {
               const std::string c = std::to_string(p);
               return "(" + c + ", 'Pizza Portuguesa " + c + "', 3, 5, 'S', 'N')";
           });
    // Row i maps to product (i - 1) / 3 + 1 and table (i - 1) % 3 + 1. For i = 5 that is product 2
    // in table 2, priced 22.
    Insere(local, "insert into items_tabela (tabela, produto, valor, sincronizado)", 3 * n,
           [](int i) {
               const int produto = (i - 1) / 3 + 1, tabela = (i - 1) % 3 + 1;
               return "(" + std::to_string(tabela) + ", " + std::to_string(produto) + ", " +
                      std::to_string(produto * 10 + tabela) + ", 'N')";
           });
}

// One statement through the local probe, so it is subtracted from the service's count. The sum of
// the two pending counts is 0 only when both are 0.
bool Publicado(Bancos& b) {
    return b.sondaLocal.Numero(
               "select (select count(*) from produto where sincronizado = 'N') + (select count(*) "
               "from items_tabela where sincronizado = 'N')") == 0;
}

std::vector<std::string> PrecosOnline(Bancos& b, int produtos, int acrescimo) {
    std::vector<std::string> quebras;
    const auto linhas = b.online.Valor("select count(*) from produtos");
    // Table t carries brand t - 1, so p * 10 + t equals codigo * 10 + marca + 1. Product 2 under
    // brand 1 should read 22 plus `acrescimo`.
    const auto certas = b.online.Valor(
        "select count(distinct codigo, marca) from produtos where valor1 = codigo * 10 + marca "
        "+ 1 + " +
        std::to_string(acrescimo));
    const std::string esperadas = std::to_string(produtos * 3);
    // The results are compared as text with the expected count. An absent value is reported as
    // "0".
    if (linhas != esperadas || certas != esperadas)
        quebras.push_back("prices: " + linhas.value_or("0") + " online rows, " +
                          certas.value_or("0") + " with their price, of " + esperadas);
    if (!Publicado(b)) quebras.push_back("pending: local rows left unpublished");
    return quebras;
}

// VmHWM is given in kB, as in "VmHWM:   123456 kB". atof skips the spaces and stops at " kB", and
// dividing by 1024 gives MB. When the file cannot be opened, the loop never runs and the result is
// 0.
double PicoDeMemoria(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string linha; std::getline(status, linha);) {
        if (linha.rfind("VmHWM:", 0) == 0) return std::atof(linha.c_str() + 6) / 1024.0;
    }
    return 0;
}

Medida RodaServico(const std::filesystem::path& executavel, teste::BancoTeste& local,
                   teste::BancoTeste& online, const std::map<std::string, std::string>& chaves,
                   Sonda& sondaLocal, Sonda& sondaOnline, const std::function<bool()>& feita,
                   std::chrono::seconds limite, std::chrono::milliseconds passo,
                   const std::function<void()>& aCada, const std::function<void()>& aoIniciar) {
    teste::Processo servico("monitor_bench", executavel);
    // Keys are applied in order: first the connections to both test databases, then the fixed
    // store keys, then the interval from BENCH_INTERVALO_MS. Any key in `chaves` overrides all of
    // them.
    auto ini = teste::ChavesPara(local, online);
    ini["EMPRESA"] = "1";
    ini["SETOR"] = "2";
    ini["USUARIO_IMPORTACAO"] = "3";
    ini["TEMPOPEDIDOCOZIMAR"] = std::to_string(Tamanho("BENCH_INTERVALO_MS", 200));
    for (const auto& [chave, valor] : chaves) ini[chave] = valor;
    servico.EscreveIni(ini);

    Medida medida;
    // The baselines are read before the enviadas snapshot, so these two reads fall outside the
    // subtraction. The closing read and every probe in between fall inside it. Example: the
    // service sends 500 statements, the loop sends 40 probes and the closing read adds 1. The
    // delta is then 541, less 41, which leaves 500.
    const uint64_t localAntes = sondaLocal.Perguntas();
    const uint64_t onlineAntes = sondaOnline.Perguntas();
    const uint64_t sondasLocal = sondaLocal.enviadas, sondasOnline = sondaOnline.enviadas;
    if (aoIniciar) aoIniciar();
    // The clock starts before Inicia, so the measured seconds include the service's start-up.
    const auto inicio = Relogio::now();
    servico.Inicia();
    const auto prazo = inicio + limite;
    // The loop ends at the deadline, when the process exits, or when `feita` holds.
    while (Relogio::now() < prazo && servico.Vivo()) {
        servico.Mensagens();  // a full notify queue would block the service
        // VmHWM is a high-water mark, so the reading taken after the loop covers the whole run.
        // The max keeps an earlier value if a later read returns 0.
        medida.picoMB = std::max(medida.picoMB, PicoDeMemoria(servico.Pid()));
        if (aCada) aCada();
        if (feita()) {
            medida.concluida = true;
            break;
        }
        std::this_thread::sleep_for(passo);
    }
    // Seconds are taken at the end of the loop, so they include up to one `passo` of polling delay
    // but not the stop.
    medida.segundos = std::chrono::duration<double>(Relogio::now() - inicio).count();
    // The closing reads count themselves (one each) besides the probes sent in between.
    medida.perguntasLocal =
        sondaLocal.Perguntas() - localAntes - (sondaLocal.enviadas - sondasLocal);
    medida.perguntasOnline =
        sondaOnline.Perguntas() - onlineAntes - (sondaOnline.enviadas - sondasOnline);
    medida.picoMB = std::max(medida.picoMB, PicoDeMemoria(servico.Pid()));
    // concluida stays false here unless `feita` had already held.
    if (!servico.Vivo())
        std::fprintf(stderr, "the service ended early:\n%s\n", servico.Erros().c_str());
    // SIGTERM lets the service end its cycle at a row boundary. The benchmark then waits up to 60
    // s for it to exit.
    servico.Sinal(SIGTERM);
    servico.EsperaFim(std::chrono::seconds(60));
    return medida;
}

// Only the count and the first broken check are reported: two failures give "2 broken, first: …".
std::string Resultado(const std::vector<std::string>& quebras) {
    if (quebras.empty()) return "ok";
    std::string texto = std::to_string(quebras.size()) + " broken, first: " + quebras.front();
    return texto;
}

}  // namespace bench
