// The photo push: every photo flagged as changed is copied column by column into the online row
// of the same code, under whichever of its columns the online table also has, stamped, and
// marked as sent locally once the online row is written. A photo whose own data the online table
// refuses is set aside for the cycle, still pending, and the push goes on with the next.
//
// The photos go by pages, by code. The online rows of a page are read with one select and
// written in a few statements; a batch the online table refuses in part goes again in halves,
// until the refused photo is alone and is set aside.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Dados.h"
#include "database/Consultas.h"
#include "database/Convencoes.h"
#include "platform/CaseInsensitive.h"
#include "platform/Exception.h"
#include "platform/dataset/BatchWriter.h"
#include "platform/dataset/WriteInHalves.h"
#include "platform/sysutils/SysUtils.h"

namespace {

// The column of the open row set `consulta` named `nome` (without regard to case), or nullptr.
platform::dataset::Field* ColunaDeMesmoNome(platform::dataset::Query& consulta,
                                            std::string_view nome) {
    for (std::size_t i = 0; i < consulta.FieldCount(); ++i) {
        platform::dataset::Field& coluna = consulta.FieldByIndex(i);
        if (platform::EqualsIgnoringCase(coluna.FieldName(), nome)) return &coluna;
    }
    return nullptr;
}

// Copies the current local photo of `local` into the online row being edited, and stamps it.
// The online table may hold fewer or more columns than the local one: only namesakes are
// copied, and an empty value stays empty online.
void Copia(platform::dataset::Query& local, platform::dataset::Query& online) {
    const platform::dataset::Field& lida = local.FieldByName("foto_lida");
    for (std::size_t i = 0; i < local.FieldCount(); ++i) {
        const platform::dataset::Field& origem = local.FieldByIndex(i);
        if (&origem == &lida) continue;
        platform::dataset::Field* destino = ColunaDeMesmoNome(online, origem.FieldName());
        if (!destino) continue;
        if (origem.IsNull())
            destino->Clear();
        else
            destino->SetString(origem.AsString());
    }
    online.FieldByName("ultima_atualizacao").SetDateTime(platform::Now());
}

}  // namespace

void TcadMonitorCozimar::EnviaFotos() {
    auto codigo = [this] { return qfotos.FieldByName("codigo").AsInteger(); };

    // Marked only once the online row is written: a refused or failed write leaves the photo
    // pending for the next cycle instead of losing it; and only while it still holds what was
    // sent, so an edit made meanwhile goes next cycle.
    auto marca = [&] {
        qauxi.SetText(consultas::kMarcaFoto);
        qauxi.ParamByName("codigo").SetInteger(codigo());
        qauxi.ParamByName("lido").SetString(qfotos.FieldByName("foto_lida").AsString());
        qauxi.ExecSQL();
    };

    // Puts the page on its row `linha` (0 is the first read).
    auto vaiPara = [&](std::size_t linha) {
        qfotos.First();
        for (std::size_t i = 0; i < linha && !qfotos.Eof(); ++i) qfotos.Next();
    };

    // Rows [primeiro, ultimo) of the page in one select and a few writes, then marked. False,
    // with nothing written, when the online table has no key to update its rows by; throws what
    // the online table refuses.
    auto enviaEmLote = [&](std::size_t primeiro, std::size_t ultimo) {
        std::string codigos;
        vaiPara(primeiro);
        for (std::size_t i = primeiro; i < ultimo && !qfotos.Eof(); ++i, qfotos.Next())
            codigos += (codigos.empty() ? "" : ", ") + std::to_string(codigo());
        qexterno.SetText(consultas::kFotosExt + codigos + ")");
        qexterno.Open();
        platform::dataset::BatchWriter lote(qexterno);
        if (!lote.CanUpdate()) return false;
        std::map<int64_t, std::size_t> online;
        std::size_t indice = 0;
        for (qexterno.First(); !qexterno.Eof(); qexterno.Next(), ++indice) {
            if (!qexterno.FieldByName("codigo").IsNull())
                online.try_emplace(qexterno.FieldByName("codigo").AsInteger(), indice);
        }
        // A code read twice leaves its last copy online, so only the last is written.
        std::map<int64_t, std::size_t> ultima;
        vaiPara(primeiro);
        for (indice = primeiro; indice < ultimo && !qfotos.Eof(); ++indice, qfotos.Next())
            ultima[codigo()] = indice;
        vaiPara(primeiro);
        for (indice = primeiro; indice < ultimo && !qfotos.Eof(); ++indice, qfotos.Next()) {
            if (ultima[codigo()] != indice) continue;
            auto existente = online.find(codigo());
            if (existente != online.end())
                lote.Edit(existente->second);
            else
                lote.Append();
            Copia(qfotos, qexterno);
            lote.Take();
        }
        lote.Flush();
        qexterno.Close();
        vaiPara(primeiro);
        for (indice = primeiro; indice < ultimo && !qfotos.Eof(); ++indice, qfotos.Next()) marca();
        return true;
    };

    // Row `linha` of the page by itself, its online row read by its code and posted.
    auto enviaSo = [&](std::size_t linha) {
        vaiPara(linha);
        try {
            qexterno.SetText(consultas::kFotoExt);
            qexterno.ParamByName("codigo").SetInteger(codigo());
            qexterno.Open();
            qexterno.Edit();
            Copia(qfotos, qexterno);
            qexterno.Post();
            marca();
        } catch (const std::exception& erro) {
            // Only a refusal of this photo's own data is set aside: it would fail again
            // every cycle and hold back every photo behind it. Anything else ends the phase.
            if (!platform::IsRowDataError(erro)) throw;
            qexterno.Cancel();
            Retem(convencoes::kFotoRetida + qfotos.FieldByName("codigo").AsString(), erro.what());
        }
    };

    int64_t depois = std::numeric_limits<int64_t>::min();
    for (;;) {
        qfotos.Close();
        qfotos.SetText(consultas::kFotos);
        qfotos.ParamByName("depois").SetInteger(depois);
        qfotos.ParamByName("quantos").SetInteger(static_cast<int64_t>(linhasPorPagina));
        qfotos.Open();
        std::size_t lidas = 0;
        std::vector<bool> retidas;
        for (qfotos.First(); !qfotos.Eof(); qfotos.Next(), ++lidas) {
            depois = codigo();
            retidas.push_back(
                RetidoHaPouco(convencoes::kFotoRetida + qfotos.FieldByName("codigo").AsString()));
        }
        if (lidas == 0) break;

        // A row refused for its own data splits its batch until it is alone, so that only
        // that photo is set aside.
        platform::dataset::WriteInHalves(0, lidas, enviaEmLote, enviaSo,
                                         [&](std::size_t i) { return retidas[i]; });
        if (lidas < linhasPorPagina || FaseEsgotada()) break;
    }
    qfotos.Close();
    qexterno.Close();
}
