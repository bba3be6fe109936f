// The activity log: one row of log_monitor per line, stamped by the local server's clock.

#include "database/Convencoes.h"
#include "platform/dataset/SqlText.h"

namespace convencoes {

void Gravalog(platform::dataset::Query& qlog, const std::string& log) {
    // Set and run as one step under the connection's lock: the start and stop lines come from
    // the service thread while a cycle may be using the same connection. Running connects the
    // connection when it is not connected.
    qlog.ExecSQL(
        "insert into log_monitor(data, hora, monitor, descricao)values(current_date, "
        "current_time, \"MONITORPEDIDOCOZIMAR\"," +
        platform::dataset::QuotedStr(log) + ")");
}

}  // namespace convencoes
