// Repetition files and learner units of earlier editions.

#include <array>

#include "core/repetition_import.h"
#include "fuzz_support.h"

using namespace dyd;

namespace {

// Forty units with ids 1..40 and one with the largest five-digit id, as a course has, made
// once. The last one gives the table's id index its full size at once, so that no learner unit
// read makes it grow.
const UnitTable& Units() {
    static const UnitTable units = [] {
        UnitTable table;
        table.Reserve(41);
        for (int id = 1; id <= 41; ++id) {
            Unit unit;
            unit.unitId = id <= 40 ? id : 99999;
            table.Append(unit);
        }
        return table;
    }();
    return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::Bytes(data, size);
    const UnitTable& units = Units();
    // A store with room for the units of the table only, made once; an import without keep
    // starts it afresh.
    static RepetitionStore store(64);
    // The tables the learner units of each edition are appended to, made once. A table that a
    // run added units to is made the original again before the next run reads into it (the
    // readers only add units, so one that kept its count is unchanged).
    static std::array<UnitTable, 3> appended{units, units, units};
    std::size_t at = 0;
    for (const Edition edition : {Edition::E2001, Edition::E40, Edition::E50}) {
        for (const bool keep : {false, true}) {
            ImportRepetitionRecords(bytes, edition, keep, units, store);
        }
        UnitTable& table = appended[at++];
        if (table.unitCount() != units.unitCount()) {
            table = units;
        }
        AppendEarlierLearnerUnits(bytes, edition, table);
        fuzz::Require(table.unitCount() <= kMaxUnits, "earlier learner units respect the capacity");
    }
    ParseImportAccounts(bytes);
    return 0;
}
