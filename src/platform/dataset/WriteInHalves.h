#pragma once
// Writes a run of units (rows, or groups of rows that go together) in batches, so that a unit
// the table refuses for its own data costs a few batches instead of a statement for every row
// around it. A batch refused for one row's data is split in two halves, each written the same
// way, until the refused unit is alone; that one goes to the caller's one-at-a-time path, which
// can set it aside. A refused unit in a batch of n costs about 2·log2(n) batches, where going
// one by one would cost n round trips: on a slow link, seconds instead of minutes.

#include <cstddef>
#include <exception>

#include "platform/Exception.h"

namespace platform::dataset {

// `batch(first, last)` writes units [first, last) together and returns true; it returns false,
// having written nothing, when they cannot go together at all (each then goes alone). It throws
// what the server answers: an error of one row's data (IsRowDataError) splits the batch, any
// other goes to the caller. Whatever a refused batch wrote already is written again, with the
// same values, by its halves. `alone(i)` writes unit i by itself. Units are written in their order,
// so a later unit that writes the same row as an earlier one leaves its own values, as one after
// the other would.
template <class Batch, class Alone>
void WriteInHalves(std::size_t first, std::size_t last, Batch&& batch, Alone&& alone) {
    if (first >= last) return;
    bool written = false;
    try {
        written = batch(first, last);
    } catch (const std::exception& error) {
        if (!IsRowDataError(error)) throw;
        if (last - first == 1) {
            alone(first);
            return;
        }
        const std::size_t middle = first + (last - first) / 2;
        WriteInHalves(first, middle, batch, alone);
        WriteInHalves(middle, last, batch, alone);
        return;
    }
    if (!written)
        for (std::size_t i = first; i < last; ++i) alone(i);
}

// The same, where `refusedLately(i)` tells a unit the table refused lately: such a unit goes
// straight to `alone`, in its place, and the runs between them go in batches. Units that stay
// refused cycle after cycle then cost their own statements only, never the halving again.
template <class Batch, class Alone, class RefusedLately>
void WriteInHalves(std::size_t first, std::size_t last, Batch&& batch, Alone&& alone,
                   RefusedLately&& refusedLately) {
    std::size_t run = first;
    for (std::size_t i = first; i < last; ++i) {
        if (!refusedLately(i)) continue;
        WriteInHalves(run, i, batch, alone);
        alone(i);
        run = i + 1;
    }
    WriteInHalves(run, last, batch, alone);
}

}  // namespace platform::dataset
