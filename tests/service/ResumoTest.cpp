// The one-line account of a cycle shown next to the running state.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "Dados.h"
#include "platform/loop/MessageLoop.h"

namespace {

// Each case replaces the module's whole summary and compares the one-line text; the start time and
// the 0.42 s are fixed, so every expected line opens with the same "last cycle 21:05:27, 0.4 s",
// the duration printed to one decimal.
TEST(ResumoTest, SaysWhatCameInWhatWasHeldBackAndWhichPhasesFailed) {
    platform::loop::MessageLoop loop;
    TcadMonitorCozimar modulo(loop, "/nonexistent/");
    std::tm hora{};
    hora.tm_year = 126;
    hora.tm_mon = 11;
    hora.tm_mday = 13;
    hora.tm_hour = 21;
    hora.tm_min = 5;
    hora.tm_sec = 27;
    // -1 leaves daylight saving to mktime, so the local fields above come back as 21:05:27 in the
    // text whatever the zone's rule.
    hora.tm_isdst = -1;
    auto inicio = std::chrono::system_clock::from_time_t(std::mktime(&hora));

    using Resumo = TcadMonitorCozimar::ResumoCiclo;
    const std::string online = "online database: Can't connect to server on '127.0.0.1' (111)";
    const std::string local = "local database: Can't connect to server on '127.0.0.1' (111)";
    // The summary's fields, in order, as the expected texts show: orders, items, customers, rows
    // held back, failed phases with their messages, the error that ended the cycle, and whether
    // more is waiting.
    struct Caso {
        Resumo resumo;
        std::string texto;
    } casos[] = {
        {{}, "last cycle 21:05:27, 0.4 s: nothing in"},
        {{3, 7, 1, 2, {{"photos", online}}, ""},
         "last cycle 21:05:27, 0.4 s: 3 orders (7 items), 1 customer in; 2 rows held back; "
         "1 phase failed: photos (" +
             online + ")"},
        {{1, 1, 0, 1, {{"photos", online}, {"orders", local}}, ""},
         "last cycle 21:05:27, 0.4 s: 1 order (1 item) in; 1 row held back; 2 phases failed: "
         "photos (" +
             online + "), orders (" + local + ")"},
        {{0, 0, 2, 0, {}, ""}, "last cycle 21:05:27, 0.4 s: 2 customers in"},
        {{4, 12, 0, 0, {}, "", true},
         "last cycle 21:05:27, 0.4 s: 4 orders (12 items) in; more waiting, next cycle at once"},
        {{0, 0, 0, 0, {}, "'x' is not a valid integer value"},
         "last cycle 21:05:27, 0.4 s: ended by an error: 'x' is not a valid integer value"},
    };
    for (const auto& caso : casos) {
        modulo.resumo = caso.resumo;
        EXPECT_EQ(modulo.TextoResumo(inicio, 0.42), caso.texto);
    }
}

}  // namespace
