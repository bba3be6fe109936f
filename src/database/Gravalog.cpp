// The activity log: one row of log_monitor per line, stamped by the local server's clock.

#include "Dados.h"
#include "platform/dataset/SqlText.h"

void TcadMonitorCozimar::Gravalog(const std::string& log) {
    // Held for the whole write: the start and stop lines come from the service thread while a
    // cycle may be using the same connection.
    auto vez = con.Lock();
    if (!con.Connected()) con.Connect();
    qlog.Close();
    qlog.SetText(
        "insert into log_monitor(data, hora, monitor, descricao)values(current_date, "
        "current_time, \"MONITORPEDIDOCOZIMAR\"," +
        platform::dataset::QuotedStr(log) + ")");
    qlog.ExecSQL();
}
