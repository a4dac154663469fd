// Units into exchange entries and exchange entries into the learner's own units.

#include <algorithm>

#include "content/unit_editor.h"
#include "core/codepage.h"
#include "core/files.h"
#include "core/learner_files.h"
#include "core/markup.h"
#include "core/qa_import.h"
#include "core/text.h"
#include "core/user_ids.h"
#include "exchange/exchange.h"

namespace dyd {

namespace {

// The fields in the order that export and import both walk them; EntryText and FieldName map each
// listed field to its member and its message name.
constexpr std::array<EditorField, kEditorFieldCount> kFields = {
    EditorField::Foreign, EditorField::Native,  EditorField::Synonyms,        EditorField::Plural,
    EditorField::Hint,    EditorField::Comment, EditorField::ExtraTranslation};

// ExtraTranslation and any value the switch does not list fall through to extraTranslation, so a
// member reference is always returned.
std::string& EntryText(ExchangeEntry& e, EditorField field) {
    switch (field) {
        case EditorField::Foreign:
            return e.foreign;
        case EditorField::Native:
            return e.native;
        case EditorField::Synonyms:
            return e.synonyms;
        case EditorField::Plural:
            return e.plural;
        case EditorField::Hint:
            return e.hint;
        case EditorField::Comment:
            return e.comment;
        case EditorField::ExtraTranslation:
            break;
    }
    return e.extraTranslation;
}

// The const overload reuses the mutable one and hands back a const reference, so nothing is
// written through the cast.
const std::string& EntryText(const ExchangeEntry& e, EditorField field) {
    return EntryText(const_cast<ExchangeEntry&>(e), field);
}

// The names of the fields in the messages, as the table's columns call them.
std::string_view FieldName(EditorField field) {
    switch (field) {
        case EditorField::Foreign:
            return "tekst obcy";
        case EditorField::Native:
            return "tekst polski";
        case EditorField::Synonyms:
            return "synonimy";
        case EditorField::Plural:
            return "liczba mnoga";
        case EditorField::Hint:
            return "podpowiedź";
        case EditorField::Comment:
            return "komentarz";
        case EditorField::ExtraTranslation:
            break;
    }
    return "drugie tłumaczenie";
}

// The phrase completes the message "nie ma w kodowaniu ..."; Cp1250 and any unlisted page reach
// the central European wording.
std::string CodePageWord(CodePage page) {
    switch (page) {
        case CodePage::Cp1252:
            return "zachodnioeuropejskim (1252)";
        case CodePage::Cp1251:
            return "cyrylicy (1251)";
        case CodePage::Cp1250:
            break;
    }
    return "środkowoeuropejskim (1250)";
}

// Whether the bytes are one whole UTF-8 character (FromUtf8 names the bytes where it stopped).
bool IsUtf8Character(std::string_view bytes) {
    if (bytes.empty()) {
        return false;
    }
    const auto lead = static_cast<unsigned char>(bytes[0]);
    // The lead byte gives the sequence length: 0xC4 >> 5 is 0x6, so 2; 0xE2 >> 4 is 0xE, so 3;
    // 0xF0 >> 3 is 0x1E, so 4; a continuation byte or 0xF8 and above gives 0.
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    // The stopped-at bytes must be exactly one sequence, e.g. "ą" is C4 85 with length 2; a lone
    // C4 or three bytes fail here.
    if (length == 0 || bytes.size() != length) {
        return false;
    }
    // Each trailing byte must have the form 10xxxxxx, e.g. 0x85 & 0xC0 is 0x80.
    return std::all_of(bytes.begin() + 1, bytes.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; });
}

// The text in the code page, or the reason it cannot be.
std::optional<std::string> Convert(std::string_view utf8, CodePage page, std::string_view field,
                                   std::string* why) {
    std::string bad;
    // The text is trimmed before conversion; on failure bad receives the bytes where FromUtf8
    // stopped.
    std::optional<std::string> bytes = FromUtf8(TrimView(utf8), page, &bad);
    // If bad is not one whole UTF-8 character the input itself is malformed; otherwise that
    // character is missing from the course's code page, and the message quotes it.
    if (!bytes) {
        *why = !IsUtf8Character(bad)
                   ? std::string(field) + ": tekst nie jest poprawnym tekstem UTF-8"
                   : std::string(field) + ": znaku \"" + bad + "\" nie ma w kodowaniu " +
                         CodePageWord(page) + " tego kursu";
    }
    // why is written only on failure, so callers must test the returned optional, not why.
    return bytes;
}

}  // namespace

// Numbers outside 1..unitCount are skipped silently, so the list can be shorter than unitNumbers;
// a repeated number yields a repeated entry.
ExchangeList EntriesOfUnits(const CourseDatabase& db, std::span<const int> unitNumbers) {
    ExchangeList list;
    list.title = ToUtf8(db.params.title, CodePage::Cp1250);
    list.language = db.params.language;
    list.entries.reserve(unitNumbers.size());
    for (const int n : unitNumbers) {
        if (n < 1 || n > db.units.unitCount()) {
            continue;
        }
        const Unit& unit = db.units.unit(n);
        // Each editor field is converted from the code page FieldCodePage picks for that field and
        // the unit's kind.
        const EditorFields fields = FieldsOfUnit(unit);
        ExchangeEntry& e = list.entries.emplace_back();
        e.kind = fields.kind;
        e.partOfSpeech = unit.partOfSpeech;
        e.level = unit.level;
        for (const EditorField field : kFields) {
            EntryText(e, field) = ToUtf8(fields[field], FieldCodePage(field, e.kind, db.params));
        }
        if (e.kind == kSentenceUnit) {
            e.plural.clear();  // a sentence's plural column repeats its translation
        }
        e.recording = ToUtf8(unit.recording, CodePage::Cp1250);
        // Only QA units carry an answer recording; other entries leave it empty.
        if (e.kind == kQaUnit) {
            e.answerRecording = ToUtf8(unit.answerRecording, CodePage::Cp1250);
        }
        e.group = ToUtf8(GroupName(db.groups, unit.groupId), CodePage::Cp1250);
    }
    return list;
}

// Numbers 1..unitCount in order, e.g. three units give {1, 2, 3}, so every unit is exported.
ExchangeList EntriesOfDatabase(const CourseDatabase& db) {
    std::vector<int> all(static_cast<std::size_t>(db.units.unitCount()));
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = static_cast<int>(i) + 1;
    }
    return EntriesOfUnits(db, all);
}

// Every entry is checked before any is stored: units are appended only if no entry produced an
// error, and they get ids from firstId upward.
ExchangeImportResult ImportEntries(const ExchangeList& list, std::string_view fileName,
                                   CourseDatabase& db, std::int32_t firstId, std::int32_t idLimit,
                                   std::span<const std::int32_t> keptIds) {
    ExchangeImportResult result;
    const std::string file(fileName);
    const auto fail = [&](int line, std::string message) {
        result.errors.push_back({file, line, std::move(message)});
    };
    if (list.entries.empty()) {
        fail(0, std::string(kExchangeNothingMessage));
        return result;
    }
    UnitTable& units = db.units;
    // The sum is taken in 64 bits; e.g. 10 units and 5 entries test 15 against kMaxUnits, and the
    // message names the room left.
    if (units.unitCount() + static_cast<std::int64_t>(list.entries.size()) > kMaxUnits) {
        fail(0, std::string(kAddUnitNoRoomMessage) + " Plik ma " +
                    std::to_string(list.entries.size()) + " jednostek, w bazie jest miejsce na " +
                    std::to_string(kMaxUnits - units.unitCount()) + ".");
        return result;
    }
    // The group a new unit gets without a known group name: the editor's default.
    std::int32_t defaultGroup = 0;
    // The first nonzero group id becomes the default unless a group with kDefaultGroupId exists,
    // which then wins; with no such groups it stays 0.
    for (const Group& g : db.groups) {
        if (g.groupId != 0 && (defaultGroup == 0 || g.groupId == kDefaultGroupId)) {
            defaultGroup = g.groupId;
        }
    }
    // nextId is 64-bit so the search below can step past the 32-bit range without overflow.
    const std::int32_t limit = std::min(idLimit, kLearnerIdEnd);
    std::int64_t nextId = firstId;
    std::vector<Unit> added;
    added.reserve(list.entries.size());
    for (const ExchangeEntry& e : list.entries) {
        // Comparing the error count against this tells whether this entry failed; a failed entry
        // is skipped but later entries are still checked, so all errors are reported at once.
        const std::size_t errorsBefore = result.errors.size();
        EditorFields fields;
        // Any kind other than sentence or QA is imported as a word.
        fields.kind = e.kind == kSentenceUnit || e.kind == kQaUnit ? e.kind : kWordUnit;
        for (const EditorField field : kFields) {
            std::string why;
            // Each failing field adds its own message, so one entry can report several.
            if (std::optional<std::string> bytes =
                    Convert(EntryText(e, field), FieldCodePage(field, fields.kind, db.params),
                            FieldName(field), &why)) {
                fields[field] = std::move(*bytes);
            } else {
                fail(e.line, why);
            }
        }
        // why is shared by both recordings; it is only read after a failed Convert has just
        // overwritten it.
        std::string why;
        const std::optional<std::string> recording =
            Convert(e.recording, CodePage::Cp1250, "nagranie", &why);
        if (!recording) {
            fail(e.line, why);
        }
        // The answer recording is converted for every kind, so a bad one fails even a non-QA
        // entry.
        const std::optional<std::string> answerRecording =
            Convert(e.answerRecording, CodePage::Cp1250, "nagranie odpowiedzi", &why);
        if (!answerRecording) {
            fail(e.line, why);
        }
        fields.groupId = defaultGroup;
        // Group names match only after conversion to Cp1250 and only exactly; an unknown or
        // unconvertible name keeps the default group.
        if (!e.group.empty()) {
            if (const std::optional<std::string> group =
                    FromUtf8(TrimView(e.group), CodePage::Cp1250)) {
                for (const Group& g : db.groups) {
                    if (g.groupId != 0 && g.name == *group) {
                        fields.groupId = g.groupId;
                        break;
                    }
                }
            }
        }
        // Out-of-range values fall back: level 0 becomes 2, and a part of speech outside 1..9
        // becomes kSentencePart for sentences, kOtherPart otherwise.
        fields.level = e.level >= 1 && e.level <= 9 ? e.level : 2;
        fields.partOfSpeech = e.partOfSpeech >= 1 && e.partOfSpeech <= 9 ? e.partOfSpeech
                              : fields.kind == kSentenceUnit             ? kSentencePart
                                                                         : kOtherPart;
        if (recording) {
            fields.recording = *recording;
        }
        // CheckFields runs only on fully converted fields, so it never reports on partial text.
        if (result.errors.size() != errorsBefore) {
            continue;
        }
        for (const std::string& message : CheckFields(fields)) {
            fail(e.line, message);
        }
        if (result.errors.size() != errorsBefore) {
            continue;
        }
        // keptIds must be sorted ascending for binary_search; ids already used by a unit within
        // (0, limit) are skipped too.
        while (std::binary_search(keptIds.begin(), keptIds.end(), nextId) ||
               (nextId > 0 && nextId < limit &&
                units.IndexOfUnitId(static_cast<std::int32_t>(nextId)) != -1)) {
            ++nextId;
        }
        // Ids must lie in (userIdLow, limit); once they run out no later entry can be added, so
        // all other errors are dropped for this single message.
        if (nextId < 1 || nextId >= limit || nextId <= db.params.userIdLow) {
            result.errors.clear();
            fail(0, std::string(kQaNoIdsLeftMessage));
            return result;
        }
        Unit unit;
        // Post-increment makes the next entry's search start one above this id.
        unit.unitId = static_cast<std::int32_t>(nextId++);
        unit.recordingSource = 1;
        StoreFields(fields, unit);
        // The stored kind decides, so only a QA unit keeps its converted answer recording.
        if (unit.unitKind == kQaUnit) {
            unit.answerRecording = *answerRecording;
        }
        // Only sentences get search text; other kinds store it empty.
        unit.searchText =
            unit.unitKind == kSentenceUnit ? SearchTextOf(unit.foreignText) : std::string();
        LearnerLineProblem problem = LearnerLineProblem::None;
        // The unit must be expressible as a learner-file line; the message appends the reason from
        // LearnerLineProblemText.
        if (!FormatLearnerUnitLine(unit, &problem)) {
            fail(e.line,
                 std::string(kUnitNotWritableMessage) + LearnerLineProblemText(problem) + ".");
            continue;
        }
        added.push_back(std::move(unit));
    }
    // With any error nothing is appended and the database is left as it was.
    if (!result.errors.empty()) {
        return result;
    }
    // 1-based number of the first appended unit, e.g. 40 existing units give 41.
    result.firstUnit = units.unitCount() + 1;
    units.Reserve(units.unitCount() + static_cast<int>(added.size()));
    // Appended after the course's sentences, as the editor and the QA import add units: the
    // count of the course's word rows (where its sentences begin) stays.
    for (Unit& unit : added) {
        units.Append(std::move(unit));
    }
    result.imported = static_cast<int>(added.size());
    return result;
}

// An explicit format wins; otherwise the file name's extension chooses it, and read errors are
// returned unchanged with no import attempted.
ExchangeImportResult ImportExchangeFile(const std::string& path,
                                        std::optional<ExchangeFormat> format, CourseDatabase& db,
                                        std::span<const std::int32_t> keptIds,
                                        std::int32_t firstId) {
    ExchangeImportResult result;
    if (!format) {
        format = ExchangeFormatOfName(path);
    }
    if (!format) {
        result.errors.push_back(
            {path, 0, "nieznany rodzaj pliku: potrzebne rozszerzenie .kvtml, .tsv albo .csv"});
        return result;
    }
    // A missing file and a failed read give the same message.
    const std::optional<std::string> bytes = FileExists(path) ? ReadFileBytes(path) : std::nullopt;
    if (!bytes) {
        result.errors.push_back({path, 0, std::string(kQaFileMissingMessage)});
        return result;
    }
    ExchangeReadResult read = ReadExchange(*bytes, *format, path);
    if (!read.errors.empty()) {
        result.errors = std::move(read.errors);
        return result;
    }
    // New ids are bounded above by the course's userIdHigh.
    return ImportEntries(read.list, path, db, firstId, db.params.userIdHigh, keptIds);
}

ExchangeImportResult ImportExchangeFileIntoDatabase(const std::string& path, CourseDatabase& db,
                                                    const RepetitionStore& store) {
    // If the learner's own units could not be read, the import is refused rather than adding ids
    // that might clash with them.
    if (db.unreadLearnerUnits.failed()) {
        ExchangeImportResult result;
        result.errors.push_back({db.unreadLearnerUnits.file, 0,
                                 "nie można odczytać pliku (" + db.unreadLearnerUnits.reason +
                                     "). " + std::string(kLearnerUnitsLockedMessage)});
        return result;
    }
    const std::vector<std::int32_t> kept = KeptUnitIds(db, store);
    // The kept ids and the first free id come from both the database and the repetition store.
    return ImportExchangeFile(path, std::nullopt, db, kept, NextUserId(db, store));
}

std::string ExchangeImportedText(int count) {
    return "Zaimportowano: " + std::to_string(count) + " jednostek!";
}

}  // namespace dyd
