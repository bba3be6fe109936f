#pragma once
// The operator's check's index advice: which indexes a database with a long history lacks for
// the statements of an idle cycle and of an order import, told as statements an admin can run.

#include <string>
#include <vector>

#include "database/Necessidades.h"
#include "platform/dataset/Connection.h"

namespace conselhos {

// Tables with fewer rows than this are read whole faster than an index pays for itself.
inline constexpr long long kLinhasMinimas = 10000;

struct Conselho {
    std::string fase;     // the phase whose statement scans
    long long linhas;     // the rows the server's plan expects to examine per run
    std::string quando;   // "each cycle", "per imported item"
    std::string comando;  // CREATE INDEX ...; runnable as printed
};

// Asks the server behind `conexao` (the side `banco`) how it would run every declared statement
// of an idle cycle and of an import, and advises one index for each table of at least
// kLinhasMinimas rows that a statement would read whole for want of it. Reads only: EXPLAIN,
// counts and the catalogue, never ANALYZE. Throws the server's message.
std::vector<Conselho> Aconselha(platform::dataset::Connection& conexao, consultas::Banco banco);

}  // namespace conselhos
