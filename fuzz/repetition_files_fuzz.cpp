// A learner's repetition file and its copy list. Any bytes are read; what is written from them
// reads back the same.

#include "core/repetitions.h"
#include "fuzz_support.h"

using namespace dyd;

namespace {

// Six units, with ids 3, 6, ... 18, made once.
const UnitTable& Units() {
    static const UnitTable units = [] {
        UnitTable table;
        for (int id = 1; id <= 6; ++id) {
            Unit unit;
            unit.unitId = id * 3;
            table.Append(unit);
        }
        return table;
    }();
    return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::Bytes(data, size);

    // Stores with room for the units of the table and one more, made once (a parse clears every
    // record it holds). A file of more records than that, which the reader cuts, takes 512 bytes.
    static RepetitionStore store(7);
    static RepetitionStore again(7);
    ParseRepetitionFile(bytes, Units(), store);
    int written = 0;
    const std::string records = FormatRepetitionFile(store, Units().unitCount(), &written);
    ParseRepetitionFile(records, Units(), again);
    int writtenAgain = 0;
    fuzz::Require(FormatRepetitionFile(again, Units().unitCount(), &writtenAgain) == records,
                  "repetition records read back the same");

    const std::vector<CopyListEntry> copies = ParseCopyList(bytes);
    const std::string list = FormatCopyList(copies);
    fuzz::Require(FormatCopyList(ParseCopyList(list)) == list, "the copy list reads back the same");
    return 0;
}
