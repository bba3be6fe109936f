// The photo push: every photo flagged as changed is copied column by column into the online row
// of the same code, under whichever of its columns the online table also has, stamped, and
// marked as sent locally once the online row is written. A photo whose own data the online table
// refuses is set aside for the cycle, still pending, and the push goes on with the next.

#include <cctype>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "Dados.h"
#include "database/Consultas.h"
#include "database/Convencoes.h"
#include "platform/CaseInsensitive.h"
#include "platform/Exception.h"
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

}  // namespace

void TcadMonitorCozimar::EnviaFotos() {
    qfotos.Close();
    qfotos.SetText(consultas::kFotosAlteradas);
    qfotos.Open();
    qfotos.First();
    while (!qfotos.Eof()) {
        try {
            qexterno.Close();
            qexterno.SetText("select * from fotos where codigo = " +
                             std::to_string(qfotos.FieldByName("codigo").AsInteger()));
            qexterno.Open();
            qexterno.Edit();

            // The online table may hold fewer or more columns than the local one: only namesakes
            // are copied, and an empty value stays empty online.
            for (std::size_t i = 0; i < qfotos.FieldCount(); ++i) {
                const platform::dataset::Field& origem = qfotos.FieldByIndex(i);
                platform::dataset::Field* destino = ColunaDeMesmoNome(qexterno, origem.FieldName());
                if (!destino) continue;
                if (origem.IsNull())
                    destino->Clear();
                else
                    destino->SetString(origem.AsString());
            }

            qexterno.FieldByName("ultima_atualizacao").SetDateTime(platform::Now());
            qexterno.Post();

            // Marked only once the online row is written: a refused or failed write leaves the
            // photo pending for the next cycle instead of losing it.
            qfotos.Edit();
            qfotos.FieldByName("sincronizado").SetString("S");
            qfotos.Post();
        } catch (const std::exception& erro) {
            // Only a refusal of this photo's own data is set aside: it would fail again every
            // cycle and hold back every photo behind it. Anything else ends the phase.
            if (!platform::IsRowDataError(erro)) throw;
            qexterno.Cancel();
            qfotos.Cancel();
            Retem(convencoes::kFotoRetida + qfotos.FieldByName("codigo").AsString() + ": " +
                  erro.what());
        }

        qfotos.Next();
    }
    qfotos.Close();
    qexterno.Close();
}
