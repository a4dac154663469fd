/*
 * Takes repetition records and learner units over from an earlier installation of the program into
 * the open course. The account list comes from a "number=name" file, and the path of each
 * account's repetition file depends on the edition. ReadImportSource decodes the file's fixed-size
 * records and drops unused and damaged ones. ApplyImportSource then maps each record to a unit row
 * by id and writes it into the store, either replacing everything or filling only rows without a
 * record. ImportRepetitionFile joins these steps, builds the learner's message and writes the list
 * of ids it could not find, while the learner-units functions append and save the old
 * installation's own units.
 */
#include "core/repetition_import.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/codepage.h"
#include "core/database.h"
#include "core/files.h"
#include "core/learner_files.h"
#include "core/text.h"

namespace dyd {

namespace {

std::string_view EditionName(Edition edition) {
    switch (edition) {
        case Edition::E2001:
            return "2001";
        case Edition::E40:
            return "4.0";
        case Edition::E50:
            return "5.0";
    }
    // A value outside the three editions gives an empty name.
    return {};
}

}  // namespace

// ---- Accounts --------------------------------------------------------------------------------

std::vector<ImportAccount> ParseImportAccounts(std::string_view bytes) {
    std::vector<ImportAccount> accounts;
    for (const std::string_view raw : SplitLines(bytes)) {
        const std::string_view line = TrimView(raw);
        // Lines without "=" are skipped, and both sides are trimmed: "3 = x" gives account 3 named
        // "x".
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            continue;
        }
        // Only a number can name the account's folder: anything else is skipped.
        const std::optional<std::int32_t> number = ParseInt(TrimView(line.substr(0, eq)));
        if (!number || *number <= 0) {
            continue;
        }
        accounts.push_back({*number, Trim(line.substr(eq + 1))});
    }
    return accounts;
}

std::vector<ImportAccount> ReadImportAccounts(std::string_view sourceFolder) {
    // A missing or unreadable file gives an empty list, the same as a file without accounts.
    const std::optional<std::string> bytes = ReadFileBytes(ResolvePath(sourceFolder, "usr.t"));
    return bytes ? ParseImportAccounts(*bytes) : std::vector<ImportAccount>{};
}

std::string NormalizeSourceFolder(std::string_view typed) {
    std::string folder = SlashPath(TrimView(typed));
    // A slash is added only when the path does not already end in one, so an empty entry becomes
    // "/".
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string NoAccountsMessage(Edition edition) {
    return "Nie wykryto kont użytkownika w programie Dydaktor " +
           std::string(EditionName(edition)) + "!";
}

std::string NoInstallationQuestion(Edition edition) {
    return "Nie wykryto zainstalowanego programu Dydaktor " + std::string(EditionName(edition)) +
           " - Słownictwo! Czy chcesz podać ścieżkę dostępu?";
}

std::string FolderPrompt(Edition edition) {
    return "Podaj ścieżkę dostępu do programu w wersji " + std::string(EditionName(edition));
}

std::string AccountRepetitionFile(Edition edition, std::string_view sourceFolder,
                                  std::int32_t accountNumber, std::string_view databaseCode) {
    const std::string account = std::to_string(accountNumber) + "/";
    // Edition 5.0 keeps one file per database in the account's folder, named by the database code;
    // the earlier editions keep a single p.b there.
    if (edition == Edition::E50) {
        return ResolvePath(sourceFolder, account + std::string(databaseCode) + ".p");
    }
    return ResolvePath(sourceFolder, account + "p.b");
}

// ---- Records ---------------------------------------------------------------------------------

ImportSource ReadImportSource(std::string_view bytes, Edition edition) {
    ImportSource source;
    source.edition = edition;
    ImportCounts& counts = source.counts;
    const bool current = edition == Edition::E50;
    // Bytes that do not fill a whole record are not read. With three records and 5 bytes more,
    // three records are decoded, cutBytes is 5 and damaged is 1.
    const std::size_t size = current ? kRecordSize : kEarlierRecordSize;
    const std::size_t whole = bytes.size() / size;
    counts.cutBytes = bytes.size() % size;
    if (counts.cutBytes > 0) {
        ++counts.damaged;
    }
    source.records.reserve(whole);
    for (std::size_t i = 0; i < whole; ++i) {
        // The first 40 bytes (unitId to factor) have the same layout in both editions.
        char buffer[kRecordSize] = {};
        std::memcpy(buffer, bytes.data() + i * size, size);
        RepetitionRecord read = DecodeRecord(buffer);
        // An id of 0 or less marks a slot that was never learnt; it counts as notLearnt, not as
        // damage.
        if (read.unitId <= 0) {
            ++counts.notLearnt;
            continue;
        }
        if (!current) {
            // In the earlier layout the two flags sit at bytes 55 and 56, so they are read from
            // the raw buffer over what DecodeRecord set, and reserved[0] is zeroed.
            read.knownFlag = static_cast<std::uint8_t>(buffer[55]);
            read.inTrash = static_cast<std::uint8_t>(buffer[56]);
            read.reserved[0] = 0;
        }
        // PlausibleRecord runs after the flags are fixed up, so it judges the record as it will be
        // stored.
        if (!PlausibleRecord(read)) {
            ++counts.damaged;
            continue;
        }
        source.records.push_back(read);
    }
    return source;
}

namespace {

// The caller passes done below total, so total is at least 1. For example, 1 of 8 is 12.5 and
// rounds to 12, and 3 of 8 is 37.5 and rounds to 38.
int ProgressPosition(std::size_t done, std::size_t total) {
    // Halves to even, as every rounding of the program.
    return static_cast<int>(
        std::nearbyint(100.0 * static_cast<double>(done) / static_cast<double>(total)));
}

}  // namespace

ImportCounts ApplyImportSource(const ImportSource& source, bool keep, const UnitTable& units,
                               RepetitionStore& store, const ImportProgress& progress) {
    ImportCounts counts = source.counts;
    // Without keep, every existing record is wiped and the high-water mark restarts, so only the
    // imported rows end up with records.
    if (!keep) {
        ResetAllRepetitions(store);
        store.recordHighWater = 0;
    }
    // Edition 5.0 records carry kMarkedKinds kind marks and earlier ones kEarlierMarkedKinds. Only
    // that many are copied and turned into chosen flags.
    const int marked = source.edition == Edition::E50 ? kMarkedKinds : kEarlierMarkedKinds;
    const std::size_t total = source.records.size();
    for (std::size_t i = 0; i < total; ++i) {
        // The callback fires every kImportProgressStep records, never at record 0, and once more
        // with 100 after the loop when there was any record.
        if (progress && i > 0 && i % kImportProgressStep == 0) {
            progress(ProgressPosition(i, total));
        }
        const RepetitionRecord& read = source.records[i];
        const int u = units.IndexOfUnitId(read.unitId);
        // A record whose unit id is not in the table, or whose row lies past the store's capacity,
        // is added to missingList as " - id". That list is the body of the missing-units report.
        if (u < 1 || u > store.capacity()) {
            ++counts.missing;
            counts.missingList += " - " + std::to_string(read.unitId);
            continue;
        }
        // The high-water mark grows to the highest row touched, kept rows included.
        store.recordHighWater = std::max(store.recordHighWater, u);
        RepetitionRecord& r = store.record(u);
        // With keep, a row that already has a record keeps it, and the imported one is dropped.
        if (keep && r.unitId >= 1) {
            ++counts.kept;
            continue;
        }
        r.unitId = read.unitId;
        r.firstDate = read.firstDate;
        r.lastDate = read.lastDate;
        r.repetitionNo = read.repetitionNo;
        r.interval = read.interval;
        r.previousInterval = read.previousInterval;
        r.factor = read.factor;
        for (int k = 0; k < marked; ++k) {
            r.kindMarks[static_cast<std::size_t>(k)] = read.kindMarks[static_cast<std::size_t>(k)];
        }
        r.knownFlag = read.knownFlag;
        r.inTrash = read.inTrash;
        r.reserved[0] = read.reserved[0];
        // Records are copied even with an interval of 0, but only those with a positive interval
        // count as imported.
        if (r.interval > 0) {
            ++counts.imported;
        }
        KindFlags& chosen = store.chosenKinds[static_cast<std::size_t>(u)];
        // chosenKinds is indexed by kind from 1, while kindMarks is indexed from 0. A mark at or
        // above kChosenMarkOffset means the kind was chosen: the offset is taken off and the flag
        // set, so kChosenMarkOffset + 2 is stored as 2 with the flag on. Flags of kinds past
        // marked are not touched.
        for (int k = 1; k <= marked; ++k) {
            std::uint8_t& mark = r.kindMarks[static_cast<std::size_t>(k - 1)];
            chosen[static_cast<std::size_t>(k)] = mark >= kChosenMarkOffset;
            if (mark >= kChosenMarkOffset) {
                mark = static_cast<std::uint8_t>(mark - kChosenMarkOffset);
            }
        }
    }
    if (progress && total > 0) {
        progress(100);
    }
    return counts;
}

ImportCounts ImportRepetitionRecords(std::string_view bytes, Edition edition, bool keep,
                                     const UnitTable& units, RepetitionStore& store) {
    // The same steps without a progress callback.
    return ApplyImportSource(ReadImportSource(bytes, edition), keep, units, store);
}

std::string MissingReportFileName(Edition edition, std::string_view databaseCode) {
    // Edition 2001 shares the 4.0 file name.
    return std::string(edition == Edition::E50 ? "import_powtorek_50_kody_brakujacych_"
                                               : "import_powtorek_40_kody_brakujacych_") +
           std::string(databaseCode) + ".txt";
}

std::string FormatMissingReport(std::string_view missingList) {
    // The heading is plain Polish text; it always converts.
    std::string out = FromUtf8(kMissingReportHeading, CodePage::Cp1250).value_or(std::string{});
    // Windows line ends go before and after the list, whose entries each start with " - ".
    out += "\r\n";
    out += missingList;
    out += "\r\n";
    return out;
}

ImportResult ImportRepetitionFile(const std::string& path, Edition edition, bool keep,
                                  const AppPaths& paths, const UnitTable& units,
                                  RepetitionStore& store, const ImportProgress& progress) {
    ImportResult result;
    // Checking existence first lets the message tell a missing file from one that could not be
    // read.
    if (!FileExists(path)) {
        result.message = "Brak pliku z powtórkami [" + path + "].";
        return result;
    }
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        result.message = "Nie można odczytać pliku z powtórkami [" + path + "].";
        return result;
    }
    const ImportSource source = ReadImportSource(*bytes, edition);
    if (source.records.empty()) {
        // Without a single record to take over, an import would only delete the learner's own.
        result.counts = source.counts;
        result.message = source.counts.damaged > 0
                             ? "Plik z powtórkami [" + path +
                                   "] jest uszkodzony i nie zawiera żadnej powtórki do "
                                   "zaimportowania. Powtórki nie zostały zmienione."
                             : "Plik z powtórkami [" + path +
                                   "] nie zawiera żadnych powtórek. Powtórki nie zostały "
                                   "zmienione.";
        return result;
    }
    result.done = true;
    result.counts = ApplyImportSource(source, keep, units, store, progress);
    if (!keep) {
        // After a full replacement, every record in the store comes from the imported file, so its
        // earlier unreadable and damaged marks are cleared; with keep they stay.
        store.liveFileUnreadable = false;
        store.damaged = false;
    }
    const ImportCounts& c = result.counts;
    result.message = "Zaimportowano powtórki: " + std::to_string(c.imported) +
                     " jednostek, pozostawiono nienadpisanych: " + std::to_string(c.kept) +
                     " jednostek.";
    if (c.damaged > 0) {
        result.message +=
            " Pominięto uszkodzone rekordy pliku z powtórkami: " + std::to_string(c.damaged) + ".";
    }
    if (c.missing > 0) {
        std::string error;
        // A failed report write does not undo the import: reportError is set, and the message
        // still points the learner to the folder.
        if (!WriteFileAtomically(
                ResolvePath(paths.userDir, MissingReportFileName(edition, paths.databaseCode)),
                FormatMissingReport(c.missingList), &error)) {
            result.reportError =
                "Nie udało się zapisać listy nieodnalezionych jednostek (" + error + ").";
        }
        result.message += " Indeksy (kody) nieodnalezionych jednostek (" +
                          std::to_string(c.missing) +
                          ") znajdują się w pliku, w katalogu: " + paths.userDir;
    }
    return result;
}

// ---- Learner units ---------------------------------------------------------------------------

LearnerUnitsImport AppendEarlierLearnerUnits(std::string_view bytes, Edition edition,
                                             UnitTable& units) {
    LearnerUnitsImport result;
    const BaseLineFormat format =
        edition == Edition::E50 ? BaseLineFormat::Current : BaseLineFormat::OlderLearner;
    for (const std::string_view raw : SplitLines(bytes)) {
        const std::string_view line = TrimView(raw);
        // Trimmed lines shorter than 8 bytes are passed over without being counted; longer ones
        // that do not parse as a row count as skipped.
        if (line.size() < 8) {
            continue;
        }
        Unit unit;
        if (ParseBaseLine(line, format, unit) != BaseLineResult::Row) {
            ++result.skipped;
            continue;
        }
        // The older format keeps a level or part of speech of 0, which the current one cannot
        // write: the unit gets what the current format reads for 0, so that it is written to
        // the learner units and is still there at the next login.
        if (unit.level == 0) {
            unit.level = 2;
        }
        if (unit.partOfSpeech == 0) {
            unit.partOfSpeech = kOtherPart;
        }
        // Taking the same units over twice must not give them two rows.
        if (units.IndexOfUnitId(unit.unitId) >= 1) {
            ++result.alreadyPresent;
            continue;
        }
        // A failed Append is counted as no room, and later lines are still tried.
        if (!units.Append(std::move(unit))) {
            ++result.noRoom;
        } else {
            ++result.added;
        }
    }
    return result;
}

LearnerUnitsImport ImportLearnerUnits(std::string_view folder, Edition edition,
                                      const AppPaths& paths, UnitTable& units) {
    const std::optional<std::string> bytes = ReadFileBytes(ResolvePath(folder, kLearnerUnitsFile));
    if (!bytes) {
        // Without the file, nothing is imported and no error is reported.
        return {};
    }
    LearnerUnitsImport result = AppendEarlierLearnerUnits(*bytes, edition, units);
    // The learner-units file is rewritten only when something was added; otherwise saved stays
    // false.
    if (result.added > 0) {
        const SaveLearnerUnitsResult saved = SaveLearnerUnits(paths, units);
        result.saved = saved.written;
        if (!saved.written) {
            result.error = "Nie udało się zapisać słówek użytkownika (" + saved.error + ").";
        } else if (!saved.refused.empty()) {
            result.error = "Nie zapisano " + std::to_string(saved.refused.size()) +
                           " słówek użytkownika, których nie da się zapisać w pliku.";
        }
    }
    return result;
}

LearnerUnitsImport ImportLearnerUnits(std::string_view folder, Edition edition,
                                      const AppPaths& paths, CourseDatabase& db) {
    // When the learner-units file could not be read at loading, nothing is added, and the message
    // says why.
    if (db.unreadLearnerUnits.failed()) {
        LearnerUnitsImport result;
        result.error =
            NotRewrittenText(db.unreadLearnerUnits) + " " + std::string(kLearnerUnitsLockedMessage);
        return result;
    }
    return ImportLearnerUnits(folder, edition, paths, db.units);
}

}  // namespace dyd
