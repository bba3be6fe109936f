// A batch refused for one row's data is halved until the refused units are alone: every other
// unit is written in a batch, in order, and the batches stay few.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/Exception.h"
#include "platform/dataset/WriteInHalves.h"

namespace {

using platform::dataset::WriteInHalves;

// A table that refuses the units in `recusadas`; it records what it was asked.
struct Tabela {
    std::set<std::size_t> recusadas;
    bool semChave = false;              // no batch possible at all
    std::vector<std::size_t> gravadas;  // units written, in order, alone or in a batch
    std::vector<std::size_t> sozinhas;  // units handed to the one-at-a-time path
    int lotes = 0;

    void Escreve(std::size_t n) {
        WriteInHalves(
            0, n,
            [&](std::size_t primeiro, std::size_t ultimo) {
                ++lotes;
                if (semChave) return false;
                for (std::size_t i = primeiro; i < ultimo; ++i)
                    if (recusadas.count(i))
                        throw platform::Exception("Out of range value",
                                                  platform::ErrorKind::RowData);
                for (std::size_t i = primeiro; i < ultimo; ++i) gravadas.push_back(i);
                return true;
            },
            [&](std::size_t i) { sozinhas.push_back(i); });
    }
};

TEST(WriteInHalvesTest, RefusedUnitsEndAloneAndTheRestGoInFewBatchesInOrder) {
    struct Caso {
        const char* nome;
        std::size_t n;
        std::set<std::size_t> recusadas;
    } casos[] = {
        {"nothing refused", 500, {}},
        {"one in the middle", 500, {250}},
        {"the first and the last", 500, {0, 499}},
        {"two side by side", 500, {17, 18}},
        {"a run of ten", 64, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39}},
        {"every unit", 8, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"a single unit refused", 1, {0}},
        {"nothing to write", 0, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Tabela tabela;
        tabela.recusadas = caso.recusadas;
        tabela.Escreve(caso.n);

        std::vector<std::size_t> esperadas;
        for (std::size_t i = 0; i < caso.n; ++i)
            if (!caso.recusadas.count(i)) esperadas.push_back(i);
        EXPECT_EQ(tabela.gravadas, esperadas);
        EXPECT_EQ(tabela.sozinhas,
                  std::vector<std::size_t>(caso.recusadas.begin(), caso.recusadas.end()));
        // Each refused unit costs at most two batches at each level of halving.
        const double niveis = caso.n > 1 ? std::ceil(std::log2(static_cast<double>(caso.n))) : 0;
        EXPECT_LE(tabela.lotes, 1 + static_cast<int>(2 * niveis * caso.recusadas.size()));
    }
}

// Units refused lately go alone in their place, refused again or not, and never cost a batch
// again: the runs between them go in one batch each.
TEST(WriteInHalvesTest, UnitsRefusedLatelyGoAloneWithoutHalving) {
    std::vector<std::size_t> gravadas, sozinhas;
    int lotes = 0;
    const std::set<std::size_t> retidas = {0, 3, 7};
    WriteInHalves(
        0, 10,
        [&](std::size_t primeiro, std::size_t ultimo) {
            ++lotes;
            for (std::size_t i = primeiro; i < ultimo; ++i) gravadas.push_back(i);
            return true;
        },
        [&](std::size_t i) {
            sozinhas.push_back(i);
            gravadas.push_back(i);
        },
        [&](std::size_t i) { return retidas.count(i) > 0; });
    EXPECT_EQ(lotes, 3);  // 1-2, 4-6 and 8-9
    EXPECT_EQ(sozinhas, (std::vector<std::size_t>{0, 3, 7}));
    EXPECT_EQ(gravadas, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(WriteInHalvesTest, UnitsThatCannotGoTogetherGoAloneAndOtherErrorsAreTheCallers) {
    Tabela semChave;
    semChave.semChave = true;
    semChave.Escreve(5);
    EXPECT_EQ(semChave.lotes, 1);
    EXPECT_EQ(semChave.sozinhas, (std::vector<std::size_t>{0, 1, 2, 3, 4}));

    int lotes = 0, sozinhas = 0;
    EXPECT_THROW(WriteInHalves(
                     0, 10,
                     [&](std::size_t, std::size_t) -> bool {
                         ++lotes;
                         throw platform::Exception("Lock wait timeout exceeded");
                     },
                     [&](std::size_t) { ++sozinhas; }),
                 platform::Exception);
    EXPECT_EQ(lotes, 1);
    EXPECT_EQ(sozinhas, 0);
}

}  // namespace
