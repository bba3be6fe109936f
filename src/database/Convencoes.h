#pragma once
// The conventions every phase shares, over the statement objects they need: the activity-log
// line, the one-shot statement and the next order number. The service module's methods of the
// same names call these with its own statement objects.

#include <cstdint>
#include <string>

#include "platform/dataset/Query.h"

namespace convencoes {

// How the activity-log lines about rows set aside for their own data begin; each is followed
// by the row's key and the message. The operator's check reads them back.
inline constexpr const char* kPedidoRetido = "PEDIDO RETIDO ";
inline constexpr const char* kClienteRetido = "CLIENTE RETIDO ";
inline constexpr const char* kBairroRetido = "BAIRRO RETIDO ";
inline constexpr const char* kProdutoRetido = "PRODUTO RETIDO ";
inline constexpr const char* kFotoRetida = "FOTO RETIDA ";
inline constexpr const char* kStatusClienteRetido = "STATUS CLIENTE RETIDO ";  // local code
inline constexpr const char* kStatusItemRetido = "STATUS ITEM RETIDO ";        // local item code

// Writes `log` as one row of log_monitor through `qlog` (on the local connection), stamped by
// that server's clock; connects first when needed. Thread-safe for `qlog`: the text is set and
// run under the connection's lock. Throws the database's message on failure.
void Gravalog(platform::dataset::Query& qlog, const std::string& log);

// Runs `sql` on `qauxi`: as a command when `tipo` is exactly "E" (the result is empty), else as
// a query whose result is the first column of the first row as text (empty when there is none).
// Never throws: a failure gives "ERRO" and an event-log entry. Leaves `qauxi` closed.
std::string RetornaValori(platform::dataset::Query& qauxi, const std::string& sql,
                          const std::string& tipo);

// Inserts a numero_nota row of type PEDIDO through `qnumero_nota` (its fixed text) and returns
// the number the database generated for it. Throws when none was generated.
int32_t retornaNumeroNota(platform::dataset::Query& qnumero_nota);

}  // namespace convencoes
