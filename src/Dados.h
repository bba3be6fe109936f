#pragma once
// The service module: the one object of the program. It owns the cycle timer, both database
// connections, every statement object and the configuration, and every operation of the
// service is one of its methods (the phases live in sync/, one file each).

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dataset/Connection.h"
#include "platform/dataset/Query.h"
#include "platform/loop/MessageLoop.h"
#include "platform/loop/Timer.h"
#include "platform/service/Notifier.h"
#include "platform/service/ServiceApplication.h"
#include "sync/Acerto.h"

class TcadMonitorCozimar {
  public:
    // `pasta` is the folder that holds MONITOR.INI, with its trailing '/'; the service passes the
    // executable's folder.
    TcadMonitorCozimar(platform::loop::MessageLoop& loop, std::string pasta);

    // Identity and handlers handed to the service application.
    platform::service::ServiceDefinition Definicao();

    // --- service host (service/) ---
    void ServiceStart(bool& Started);
    void ServiceStop(bool& Stopped);
    void TimerTimer();
    bool inicializavariaveis();
    void LerConfiguracao();  // every key of MONITOR.INI into its field, as the start reads them
    platform::dataset::ConnectionSettings AjustesLocal() const;   // from the fields read
    platform::dataset::ConnectionSettings AjustesOnline() const;  // (throw for a bad port)
    void RelerConfiguracao();  // the four keys read at start and again at every cycle
    std::string ArquivoConfiguracao() const;
    // A warning when MONITOR.INI can be read by every user of the machine; empty otherwise.
    std::string AvisoConfiguracao() const;

    // The operator's check (/CHECK): reads MONITOR.INI, reaches both databases, compares their
    // tables with what the phases need and counts what is waiting, writing nothing anywhere.
    // Prints the report on `saida`; returns the exit status, 0 when all is well.
    int Verifica(std::ostream& saida, bool cores);

    // The one-line account of the last cycle that the service manager shows next to "running".
    std::string TextoResumo(std::chrono::system_clock::time_point inicio, double segundos) const;
    void PublicaResumo(std::chrono::system_clock::time_point inicio);

    // --- database conventions (database/), over this module's statement objects ---
    void Gravalog(const std::string& log);
    std::string RetornaValori(const std::string& sql, const std::string& tipo);
    int32_t retornaNumeroNota();

    // --- the cycle (sync/) ---
    void Sincroniza();
    void EnviaParametros();         // store parameters push
    void EnviaTaxaEntrega();        // delivery fee push
    void EnviaProdutos();           // product catalogue push
    void EnviaFotos();              // photo push
    void RecebeClientes();          // customer import
    void AtualizaStatusClientes();  // customer state push
    void AtualizaStatusPedidos();   // order status push
    void RecebePedidos();           // order import, with the settlement of each order
    // Order settlement: settles `itens` and writes the result into local order `cod`.
    void fechaPedido(int32_t cod, const std::vector<acerto::Item>& itens);
    // The message pump, once per row in the long phases. Once the service is stopping it ends
    // the phase there, at a row boundary, by throwing Parada (in the order import only at
    // EntrePedidos, so that no order is left half imported).
    void ProcessaMensagens();
    void EntrePedidos();  // the order import's boundary between two whole orders
    // Asked by a phase between two whole units of its work (a page, an order, a zone, a
    // product): true once the phase has worked for `tempoPorFase`. The phase then leaves the
    // rest pending, and the cycle counts as leaving work for the next one.
    bool FaseEsgotada();
    // Ends the cycle early because the service is stopping; not an error, so no phase's
    // containment takes it for a failure.
    struct Parada {};

    // Components. Public so that tests can look at and drive them the way the cycle does.
    platform::loop::MessageLoop& loop;
    platform::loop::Timer Timer;
    platform::dataset::Connection con;          // local ERP database
    platform::dataset::Connection con_externo;  // online-ordering database

    platform::dataset::Query qlog;
    platform::dataset::Query qparametros;
    platform::dataset::Query qtaxaentrega;
    platform::dataset::Query qproduto;
    platform::dataset::Query qpedidostatus;
    platform::dataset::Query qnumero_nota;
    platform::dataset::Query qfotos;
    platform::dataset::Query query1;
    platform::dataset::Query qauxi;
    platform::dataset::Query qauxi2;
    platform::dataset::Query qauxbusca;
    platform::dataset::Query qparametrosext;
    platform::dataset::Query qtaxaext;
    platform::dataset::Query qprodutoext;
    platform::dataset::Query qexterno;
    platform::dataset::Query qusuarioext;
    platform::dataset::Query qpedidoext;
    platform::dataset::Query qaux;
    platform::dataset::Query qretoma;     // local: the order recovery's searches
    platform::dataset::Query qretomaext;  // online: the order recovery's searches

    // Configuration, read at start; tempo, _tipoatendimento, hora_inicial and hora_final are
    // read again at every cycle.
    std::string host, banco, porta, usuario, senha;
    std::string hostint, bancoint, portaint, usuarioint, senhaint;
    int32_t _empresa = 0, _usuario = 0, tempo = 0, _setor = 0, _tipoatendimento = 0;
    std::string hora_inicial, hora_final;
    platform::dataset::TlsSettings ssl, sslint;  // SSL_* keys of each connection

    // Values one cycle hands from phase to phase; reset at the start of every cycle.
    int32_t tipoatendimento = 0;
    std::string _cpf;
    int32_t cod_sistema = 0;

    // What the cycle in progress (or the last one) brought in, for the service's status line;
    // reset at the start of every cycle.
    struct ResumoCiclo {
        int pedidos = 0;   // local orders that received items
        int itens = 0;     // items stored
        int clientes = 0;  // sign-ups imported
        int retidos = 0;   // rows set aside for their own data
        // The phases that failed, in the order they ran: the short name ("photos") and why,
        // with the database that failed ("online database: <client message>").
        struct Falha {
            const char* fase;
            std::string motivo;
        };
        std::vector<Falha> falhas;
        std::string erro;       // an error that ended the cycle outside every phase
        bool restante = false;  // a phase left part of its backlog for the next cycle
    };
    ResumoCiclo resumo;

    // Order recovery. An import that ends early (a failure, a killed process, an order held
    // back) can leave an online order partly stored or its local order unsettled; the next
    // import searches for such orders first. A new process searches too, since it cannot know
    // how the last one ended.
    bool retomarPedidos = true;
    // An online order: the items sharing its code, or an item without a code alone (nothing
    // can tell which items such an item belongs with, so it is an order of its own).
    struct PedidoOnline {
        std::optional<int64_t> cod;
        int64_t item = 0;  // the item of an order without a code; 0 for an order with one
        static PedidoOnline De(std::optional<int64_t> cod, int64_t item) {
            return cod ? PedidoOnline{cod, 0} : PedidoOnline{std::nullopt, item};
        }
        auto operator<=>(const PedidoOnline&) const = default;
        // How the activity log names it: "500", or "ITEM 12" for an item without a code.
        std::string Texto() const;
    };
    struct PedidoRetomado {
        int32_t numero = 0;               // the local order number its stored items carry
        std::vector<acerto::Item> itens;  // all of its online items, in item order
    };
    std::map<PedidoOnline, PedidoRetomado> retomados;
    // The online orders this process imported lately, by code: an item of one of them that
    // shows up pending later (a site that writes an order's items one by one, caught half-way)
    // belongs under the same number, so its cycle searches first. Bounded: late items follow
    // their order within seconds.
    std::set<int64_t> pedidosRecentes;
    std::deque<int64_t> ordemDosRecentes;

    // Rows set aside are reported when first held, when their message changes, after
    // `intervaloRetido` while still held, and once by each new process.
    std::chrono::steady_clock::duration intervaloRetido = std::chrono::hours(12);
    // A phase with a long backlog works on it for at most this long in a cycle: the phases after
    // it, the order import last, never wait behind it, and the next cycle starts at once.
    std::chrono::steady_clock::duration tempoPorFase = std::chrono::seconds(3);
    // How many rows a phase reads at a time: each page is read whole and released before the
    // next, so memory does not grow with the backlog. A page never splits what is marked as one
    // (an online order, a zone with its neighbourhoods, a product with its rows), so it may hold
    // more rows than this.
    std::size_t linhasPorPagina = 500;
    uint64_t ciclo = 0;  // cycles run by this process

    // Where the status line goes; the service host connects it while the service runs.
    platform::service::StatusSummary linhaDeEstado;
    // Why the last start could not connect ("local database: <client message>"), or empty.
    std::string falhaConexao;

  private:
    bool ExecutaFase(void (TcadMonitorCozimar::*fase)(), const char* nomeCurto,
                     const std::function<void(const std::exception&)>& trata);
    // True while the order import runs: a stop then waits for the end of a whole order.
    bool soEntrePedidos_ = false;
    // Set as each phase begins; a phase run on its own (a test) counts from the module's birth.
    std::chrono::steady_clock::time_point inicioDaFase_ = std::chrono::steady_clock::now();

    void RecebeCliente();  // the customer import's work on its current online account
    // The order import's steps (sync/RecebePedidos.cpp, sync/RetomaPedidos.cpp).
    // A page of the selection: the orders it holds whole, from its first row up to the order
    // `cauda` (left for the next page, since the page may end inside it), and the last of them.
    struct PaginaPedidos {
        std::optional<PedidoOnline> cauda;
        std::optional<PedidoOnline> ultimo;
        bool cheia = false;  // rows may follow it
    };
    PaginaPedidos LePaginaPedidos(const std::optional<PedidoOnline>& depois);
    bool NaPagina(const PaginaPedidos& pagina);  // the selection's current row is the page's
    bool TemItemDePedidoRecente(const PaginaPedidos& pagina);
    // Finds the orders an earlier import left unfinished: those of the page being imported, and
    // (RetomaNaoAcertados) those of the local items that were never settled.
    void RetomaPedidos(const PaginaPedidos& pagina);
    void RetomaNaoAcertados();
    void RetomaItens(const std::vector<int64_t>& pedidos, const std::vector<int64_t>& itens);
    bool ImportaSelecao(const PaginaPedidos& pagina);  // false once the phase's time is over
    void MarcaItens();  // marks online the items stored since the last marks
    void ImportaItem(int64_t codigo, bool novoPedido, const PedidoOnline& pedido,
                     std::vector<acerto::Item>& itens);
    int32_t NumeroDoPedido(const PedidoOnline& pedido);
    void FechaPedidoAtual(const PedidoOnline& pedido, const std::vector<acerto::Item>& itens);
    void RetemPedido(const PedidoOnline& pedido, int64_t codigo, const std::string& motivo);
    void AcertaOuRetem(const PedidoOnline& pedido, int32_t numero,
                       const std::vector<acerto::Item>& itens);
    // The items stored (or found stored) and not yet marked online, with their orders; marked
    // in batches once their page is done, or at a stop.
    struct ItemAMarcar {
        int64_t codigo;
        PedidoOnline pedido;
    };
    std::vector<ItemAMarcar> aMarcar_;
    std::size_t itensNaFase_ = 0;  // items stored or found stored by the import under way
    // Sets a row aside for this cycle and counts it; its line `chave` (a kind's beginning and
    // the row's key) ": " `motivo` is written as the rule above `intervaloRetido` says.
    void Retem(const std::string& chave, const std::string& motivo);
    // Whether the row of line `chave` was set aside in this cycle or the one before: it is
    // written alone rather than refused again inside a batch.
    bool RetidoHaPouco(const std::string& chave) const;
    struct AvisoRetido {
        std::string motivo;
        std::chrono::steady_clock::time_point escrito;
        uint64_t ciclo = 0;  // the last cycle that held it
    };
    std::map<std::string, AvisoRetido> avisosRetidos;  // by the line's beginning
    uint64_t cicloPodado = 0;
    std::string pasta_;
};
