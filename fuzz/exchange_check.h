#pragma once

// Files of other trainers, one format to a fuzz target (exchange_kvtml, exchange_tsv,
// exchange_csv): any bytes read in that format. A list read is either whole or empty with its
// errors; a table written reads back the same entries, a KVTML file written reads back without
// errors; an import adds every entry or none.

#include "exchange/exchange.h"
#include "fuzz_support.h"

namespace dyd::fuzz {

inline bool SameTexts(const ExchangeEntry& a, const ExchangeEntry& b) {
    return a.kind == b.kind && a.partOfSpeech == b.partOfSpeech && a.level == b.level &&
           a.foreign == b.foreign && a.native == b.native && a.plural == b.plural &&
           a.synonyms == b.synonyms && a.hint == b.hint && a.comment == b.comment &&
           a.extraTranslation == b.extraTranslation && a.recording == b.recording &&
           a.answerRecording == b.answerRecording && a.group == b.group;
}

// The database imports go into: the user range 90000..99000 and one unit of the course, whose
// id, the largest of five digits, gives the id index its full size once, so that the ids an
// import gives out never make it grow.
inline const CourseDatabase& ImportCourse() {
    static const CourseDatabase db = [] {
        CourseDatabase made;
        made.params.userIdLow = 90000;
        made.params.userIdHigh = 99000;
        made.groups.push_back(DefaultGroup());
        Unit unit;
        unit.unitId = 99999;
        made.units.Append(unit);
        return made;
    }();
    return db;
}

inline void CheckExchange(std::string_view bytes, ExchangeFormat format) {
    const ExchangeReadResult read = ReadExchange(bytes, format, "f");
    Require(read.errors.empty() || read.list.entries.empty(),
            "a file with errors gives no entries");
    if (!read.errors.empty()) {
        return;
    }
    const std::string written = WriteExchange(read.list, format);
    const ExchangeReadResult again = ReadExchange(written, format, "f");
    Require(again.errors.empty(), "a file written reads back without errors");
    Require(again.list.entries.size() == read.list.entries.size(),
            "every entry written reads back");
    if (format != ExchangeFormat::Kvtml) {
        for (std::size_t i = 0; i < again.list.entries.size(); ++i) {
            Require(SameTexts(again.list.entries[i], read.list.entries[i]),
                    "a table written reads back the same entries");
        }
    }

    // Imports go into one database made once, which a run that added units gives back its
    // single course unit before the next import (an import only adds units).
    static CourseDatabase db = ImportCourse();
    if (db.units.unitCount() != ImportCourse().units.unitCount()) {
        db = ImportCourse();
    }
    const int before = db.units.unitCount();
    const ExchangeImportResult imported = ImportEntries(read.list, "f", db, 90001, 99000, {});
    Require(imported.errors.empty()
                ? imported.imported == static_cast<int>(read.list.entries.size()) &&
                      db.units.unitCount() == before + imported.imported
                : imported.imported == 0 && db.units.unitCount() == before,
            "an import adds every entry or none");
}

}  // namespace dyd::fuzz
