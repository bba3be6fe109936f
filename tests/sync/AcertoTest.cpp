// The settlement's arithmetic, without a database: from an order's items to the amount to
// receive and the change.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/Exception.h"
#include "sync/Acerto.h"

namespace {

TEST(AcertoTest, SettlesAnOrderFromItsItems) {
    struct Caso {
        const char* nome;
        std::vector<acerto::Item> itens;  // {total, change-for, fee}
        double receber, troco;
    };
    // receber is the sum of the totals plus the last item's fee alone, replaced by the last item's
    // change-for when that is positive; troco is that change-for minus the bill, else 0. Totals 30
    // and 12.5 with last fee 5 give 47.5; a last change-for of 50 gives 50 and troco 2.5.
    const Caso casos[] = {
        {"no items", {}, 0, 0},
        {"one item, NULL amounts read as 0", {{0, 0, 0}}, 0, 0},
        {"one item with a fee", {{30, 0, 5}}, 35, 0},
        {"several items: totals summed", {{30, 0, 5}, {12.5, 0, 5}}, 47.5, 0},
        {"change-for above the bill", {{30, 0, 5}, {12.5, 50, 5}}, 50, 2.5},
        {"change-for below the bill: negative change", {{30, 40, 5}, {12.5, 40, 5}}, 40, -7.5},
        {"negative change-for counts as none", {{30, 0, 5}, {12.5, -1, 5}}, 47.5, 0},
        {"the last item's fee counts", {{30, 0, 5}, {12.5, 0, 0}}, 42.5, 0},
        {"the last item's change-for counts", {{30, 50, 5}, {12.5, 0, 5}}, 47.5, 0},
    };
    for (const Caso& caso : casos) {
        // Names the case in every failure message.
        SCOPED_TRACE(caso.nome);
        const acerto::Resultado r = acerto::Acerta(caso.itens);
        EXPECT_DOUBLE_EQ(r.receber, caso.receber);
        EXPECT_DOUBLE_EQ(r.troco, caso.troco);
    }
}

TEST(AcertoTest, AmountsThatOverflowAreTheOrdersOwnError) {
    const double grande = std::numeric_limits<double>::max();
    // Each case overflows: max plus max, max plus a max fee, and a change of max minus -max.
    const std::vector<std::vector<acerto::Item>> casos = {
        {{grande, 0, 0}, {grande, 0, 0}},             // the total
        {{grande, 0, grande}},                        // the total plus the fee
        {{-grande, grande, 0}},                       // the change
    };
    for (const auto& itens : casos) {
        try {
            acerto::Acerta(itens);
            ADD_FAILURE() << "settled";
        } catch (const platform::Exception& erro) {
            EXPECT_STREQ(erro.what(), "Invalid floating point value");
            EXPECT_TRUE(platform::IsRowDataError(erro));
        }
    }
}

}  // namespace
