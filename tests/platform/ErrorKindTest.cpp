// How a server's refusal is read: a failure that may pass at the next try ends the phase and
// the next cycle retries; one row's own (its data, or a rule of the table) sets that row aside.

#include <gtest/gtest.h>

#include "platform/Exception.h"

namespace {

using platform::ErrorKind;

// Runs platform::KindOfServerError over a table of server error numbers and their SQLSTATE. Each
// case must come out Transient (the phase ends and the next cycle retries) or RowData (only that
// row is set aside).
TEST(ErrorKindTest, PassingFailuresAndRowRefusalsAreToldApart) {
    // A case holds a label printed on failure, the server's numeric error, its SQLSTATE text and
    // the kind expected.
    struct Caso {
        const char* nome;
        unsigned int codigo;
        const char* sqlstate;
        ErrorKind esperado;
    };
    // Two rows share 1213 with "40001" under different labels; only the number and SQLSTATE reach
    // the function, so both must be Transient. A missing table, a column left out and an empty
    // SQLSTATE are all expected Transient too, not row faults.
    const Caso casos[] = {
        {"lock wait timeout", 1205, "HY000", ErrorKind::Transient},
        {"deadlock", 1213, "40001", ErrorKind::Transient},
        {"Galera certification failure", 1213, "40001", ErrorKind::Transient},
        {"statement killed", 1317, "70100", ErrorKind::Transient},
        {"connection killed", 1927, "70100", ErrorKind::Transient},
        {"statement time limit", 1969, "70100", ErrorKind::Transient},
        {"server gone away", 2006, "HY000", ErrorKind::Transient},
        {"connection lost", 2013, "HY000", ErrorKind::Transient},
        {"cannot connect", 2003, "HY000", ErrorKind::Transient},
        {"server shutting down", 1053, "08S01", ErrorKind::Transient},
        {"server read-only", 1290, "HY000", ErrorKind::Transient},
        {"read-only transaction", 1792, "25006", ErrorKind::Transient},
        {"Galera node not ready", 1047, "08S01", ErrorKind::Transient},
        {"too many connections", 1040, "08004", ErrorKind::Transient},
        {"table missing", 1146, "42S02", ErrorKind::Transient},
        {"column left out without a default", 1364, "HY000", ErrorKind::Transient},
        {"no SQLSTATE", 2000, "", ErrorKind::Transient},
        {"out of range", 1264, "22003", ErrorKind::RowData},
        {"data too long", 1406, "22001", ErrorKind::RowData},
        {"NULL into NOT NULL", 1048, "23000", ErrorKind::RowData},
        {"duplicate key", 1062, "23000", ErrorKind::RowData},
        {"CHECK constraint", 4025, "23000", ErrorKind::RowData},
        {"incorrect value for the column", 1366, "HY000", ErrorKind::RowData},
        {"incorrect value of a function", 1525, "HY000", ErrorKind::RowData},
        {"a trigger's rule", 1644, "45000", ErrorKind::RowData},
    };
    // EXPECT rather than ASSERT, so every mismatching case is reported in one run, each tagged by
    // its label.
    for (const Caso& caso : casos) {
        EXPECT_EQ(platform::KindOfServerError(caso.codigo, caso.sqlstate), caso.esperado)
            << caso.nome;
    }
}

}  // namespace
