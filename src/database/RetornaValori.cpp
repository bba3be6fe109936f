// One statement, one value: the first column of the first row, the empty text, or "ERRO".

#include "database/Convencoes.h"
#include "platform/service/EventLog.h"
#include "platform/service/Executable.h"

namespace convencoes {

std::string RetornaValori(platform::dataset::Query& qauxi, const std::string& sql,
                          const std::string& tipo) {
    std::string resultado;
    try {
        qauxi.Close();
        qauxi.SetText(sql);
        if (tipo == "E") {
            qauxi.ExecSQL();
        } else {
            qauxi.Open();
            if (!qauxi.IsEmpty()) {
                resultado = qauxi.FieldByIndex(0).AsString();
            }
        }
    } catch (const std::exception& erro) {
        resultado = "ERRO";
        // Nobody is there to answer a dialog: the message goes to the event log.
        platform::service::ReportError(platform::service::ExecutableFileName(),
                                       std::string("Erro na consulta SQL. ERRO: ") + erro.what());
    }
    qauxi.Close();
    return resultado;
}

}  // namespace convencoes
