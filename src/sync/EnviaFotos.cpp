// The photo push: every photo flagged as changed is copied column by column into the online row
// of the same code, under whichever of its columns the online table also has, stamped, and
// marked as sent locally once the online row is written.

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

#include "Dados.h"
#include "platform/CaseInsensitive.h"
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
    qfotos.SetText(
        "select codigo, data, cliente, produto, url, sincronizado from fotos "
        "where sincronizado = \"N\"");
    qfotos.Open();
    qfotos.First();
    while (!qfotos.Eof()) {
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

        qfotos.Next();
    }
    qfotos.Close();
    qexterno.Close();
}
