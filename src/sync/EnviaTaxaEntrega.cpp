// The delivery fee push: every neighbourhood flagged as changed, or whose zone is, is written
// into its online fee row with the zone's fee and then marked as sent; a zone is marked once the
// last of its selected neighbourhoods is written, each only while it still holds what was sent. A
// neighbourhood whose own data the online table refuses is set aside for the cycle, still pending
// with its zone, and the push goes on.
//
// The neighbourhoods go by pages, zone by zone. The online rows of a page are read with one
// select and written in a few statements; a batch the online table refuses in part goes again
// in halves, until the refused neighbourhood is alone and is set aside.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Dados.h"
#include "database/Consultas.h"
#include "database/Convencoes.h"
#include "platform/Exception.h"
#include "platform/dataset/BatchWriter.h"
#include "platform/dataset/WriteInHalves.h"
#include "platform/sysutils/SysUtils.h"

namespace {

using platform::dataset::Query;

// A neighbourhood as read, with what its marks need. Without a zone it reads zone 0 and fee 0,
// and goes online that way.
struct Bairro {
    int64_t codigo = 0;
    std::string nome;
    std::optional<int64_t> quadrante;
    double taxa = 0;
    std::string lido;
    std::string quadranteLido;
};

// A zone whose neighbourhoods are being written: marked after the last, unless one was refused.
struct Zona {
    int64_t codigo = 0;
    std::string lido;
    bool recusada = false;
};

void Preenche(Query& online, const Bairro& bairro) {
    online.FieldByName("bairro").SetInteger(bairro.codigo);
    online.FieldByName("nome").SetString(bairro.nome);
    online.FieldByName("quadrante").SetInteger(bairro.quadrante.value_or(0));
    online.FieldByName("taxa").SetFloat(bairro.taxa);
    online.FieldByName("ultima_atualizacao").SetDateTime(platform::Now());
}

std::vector<Bairro> LePagina(Query& selecao) {
    std::vector<Bairro> pagina;
    for (selecao.First(); !selecao.Eof(); selecao.Next()) {
        Bairro bairro;
        bairro.codigo = selecao.FieldByName("codigo").AsInteger();
        bairro.nome = selecao.FieldByName("nome").AsString();
        if (!selecao.FieldByName("quadrante").IsNull())
            bairro.quadrante = selecao.FieldByName("quadrante").AsInteger();
        bairro.taxa = selecao.FieldByName("taxa").AsFloat();
        bairro.lido = selecao.FieldByName("bairro_lido").AsString();
        bairro.quadranteLido = selecao.FieldByName("quadrante_lido").AsString();
        pagina.push_back(std::move(bairro));
    }
    return pagina;
}

}  // namespace

void TcadMonitorCozimar::EnviaTaxaEntrega() {
    // Neighbourhoods [primeiro, ultimo) in one select and a few writes. False when the online
    // table has no key to update its rows by; throws what the online table refuses.
    auto enviaEmLote = [&](const std::vector<Bairro>& bairros, std::size_t primeiro,
                           std::size_t ultimo) {
        std::string codigos;
        for (std::size_t i = primeiro; i < ultimo; ++i)
            codigos += (codigos.empty() ? "" : ", ") + std::to_string(bairros[i].codigo);
        qtaxaext.Close();
        qtaxaext.SetText(consultas::kTaxasExt + codigos + ")");
        qtaxaext.Open();
        platform::dataset::BatchWriter lote(qtaxaext);
        if (!lote.CanUpdate()) return false;
        std::map<int64_t, std::size_t> online;
        std::size_t indice = 0;
        for (qtaxaext.First(); !qtaxaext.Eof(); qtaxaext.Next(), ++indice) {
            if (!qtaxaext.FieldByName("bairro").IsNull())
                online.try_emplace(qtaxaext.FieldByName("bairro").AsInteger(), indice);
        }
        for (std::size_t i = primeiro; i < ultimo; ++i) {
            const Bairro& bairro = bairros[i];
            ProcessaMensagens();
            auto existente = online.find(bairro.codigo);
            if (existente != online.end())
                lote.Edit(existente->second);
            else
                lote.Append();
            Preenche(qtaxaext, bairro);
            lote.Take();
        }
        lote.Flush();
        qtaxaext.Close();
        return true;
    };

    // One neighbourhood by itself; false when it is set aside.
    auto enviaSo = [&](const Bairro& bairro) {
        ProcessaMensagens();
        qtaxaext.SetText(consultas::kTaxaExt);
        try {
            qtaxaext.Close();
            qtaxaext.ParamByName("bairro").SetInteger(bairro.codigo);
            qtaxaext.Open();
            qtaxaext.Edit();
            Preenche(qtaxaext, bairro);
            qtaxaext.Post();
            qtaxaext.Close();
            return true;
        } catch (const std::exception& erro) {
            // Only a refusal of this neighbourhood's own data is set aside: it would fail
            // again every cycle and, ending the cycle, hold back every order. Its zone stays
            // pending too. Anything else ends the phase.
            if (!platform::IsRowDataError(erro)) throw;
            qtaxaext.Cancel();
            qtaxaext.Close();
            Retem(convencoes::kBairroRetido + std::to_string(bairro.codigo), erro.what());
            return false;
        }
    };

    // Marked only once the online row is written, so a failure leaves them pending, and only
    // while they still hold what was sent: an edit made meanwhile leaves them pending for the
    // next cycle.
    auto marcaBairro = [this](const Bairro& bairro) {
        qauxi.SetText(consultas::kMarcaBairro);
        qauxi.ParamByName("codigo").SetInteger(bairro.codigo);
        qauxi.ParamByName("lido").SetString(bairro.lido);
        qauxi.ExecSQL();
    };
    // A zone flagged as changed stays pending until every one of its neighbourhoods is online:
    // marked after the first, a failure on a later one would leave that one with the old fee
    // until the zone is edited again.
    auto marcaZona = [this](const Zona& zona) {
        if (zona.recusada) return;
        qauxi.SetText(consultas::kMarcaQuadrante);
        qauxi.ParamByName("codigo").SetInteger(zona.codigo);
        qauxi.ParamByName("lido").SetString(zona.lido);
        qauxi.ExecSQL();
    };

    // Where the last page ended, and the zone it ended in when that zone filled the page alone
    // (it goes on in the next page).
    int64_t comZona = -1, ultimoQuadrante = 0, ultimoBairro = 0;
    std::optional<Zona> aberta;
    for (;;) {
        qtaxaentrega.Close();
        qtaxaentrega.ParamByName("comzona").SetInteger(comZona);
        qtaxaentrega.ParamByName("quadrante").SetInteger(ultimoQuadrante);
        qtaxaentrega.ParamByName("codigo").SetInteger(ultimoBairro);
        qtaxaentrega.ParamByName("quantos").SetInteger(static_cast<int64_t>(linhasPorPagina));
        qtaxaentrega.Open();
        std::vector<Bairro> pagina = LePagina(qtaxaentrega);
        qtaxaentrega.Close();
        const bool cheia = pagina.size() >= linhasPorPagina;

        // A full page may end inside a zone: that zone is left whole to the next page, unless
        // it fills this one alone.
        if (cheia && !pagina.empty() && pagina.back().quadrante) {
            std::size_t inicio = pagina.size();
            while (inicio > 0 && pagina[inicio - 1].quadrante == pagina.back().quadrante) --inicio;
            if (inicio > 0) pagina.resize(inicio);
        }
        if (aberta && (pagina.empty() || pagina.front().quadrante != aberta->codigo)) {
            marcaZona(*aberta);
            aberta.reset();
        }
        if (pagina.empty()) break;
        comZona = pagina.back().quadrante ? 1 : 0;
        ultimoQuadrante = pagina.back().quadrante.value_or(0);
        ultimoBairro = pagina.back().codigo;

        // A row refused for its own data splits its batch until it is alone, so that only
        // that neighbourhood is set aside.
        std::set<int64_t> recusados;
        platform::dataset::WriteInHalves(
            0, pagina.size(),
            [&](std::size_t primeiro, std::size_t ultimo) {
                return enviaEmLote(pagina, primeiro, ultimo);
            },
            [&](std::size_t i) {
                if (!enviaSo(pagina[i])) recusados.insert(pagina[i].codigo);
            },
            [&](std::size_t i) {
                return RetidoHaPouco(convencoes::kBairroRetido + std::to_string(pagina[i].codigo));
            });

        for (std::size_t i = 0; i < pagina.size(); ++i) {
            const Bairro& bairro = pagina[i];
            const bool recusado = recusados.count(bairro.codigo) > 0;
            if (!recusado) marcaBairro(bairro);
            // A neighbourhood without a zone sent no zone's fee, so it marks none.
            if (!bairro.quadrante) continue;
            if (!aberta) aberta = Zona{*bairro.quadrante, bairro.quadranteLido, false};
            aberta->recusada = aberta->recusada || recusado;
            const bool ultimoDaZona =
                i + 1 < pagina.size() ? pagina[i + 1].quadrante != bairro.quadrante : !cheia;
            if (ultimoDaZona || (i + 1 == pagina.size() && i + 1 < linhasPorPagina)) {
                marcaZona(*aberta);
                aberta.reset();
            }
        }
        if (!cheia || (!aberta && FaseEsgotada())) break;
    }
    if (aberta) marcaZona(*aberta);
}
