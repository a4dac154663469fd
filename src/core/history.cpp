/*
 * Reads, writes and edits the fixed-size history records kept for one learner. A file's bytes go
 * through ParseHistory and DecodeRecord into an ExerciseHistory, and come back through
 * EncodeHistoryRecord and FormatHistory. FormatHistory leaves out blank records, so blanking a
 * record deletes it at the next save. Login (OpenHistoryAtLogin) reads the working file, merges
 * the user set file into the catalogue, then saves; StoreSetResult and LatestResultText work on
 * the records in memory. The unreadable flag set at load stops every save path from writing the
 * working file, until RestoreHistoryCopy replaces the store.
 */
#include "core/history.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <unordered_map>

#include "core/datetime.h"
#include "core/exercise_sets.h"
#include "core/files.h"
#include "core/repetitions.h"
#include "core/session_plan.h"
#include "core/text.h"

namespace dyd {

namespace {

// Field offsets of a record.
constexpr std::size_t kIdAt = 0;
// Each text field is a length byte followed by its characters: the id takes bytes 0..25, the name
// 26..91 and the group 113..125. Bytes 95, 105..107 and 126..127 belong to no field and are
// carried through the record's image.
constexpr std::size_t kNameAt = 26;
constexpr std::size_t kKindAt = 92;
constexpr std::size_t kKeyAt = 93;
constexpr std::size_t kLevelAt = 94;
constexpr std::size_t kWhenAt = 96;
constexpr std::size_t kPercentAt = 104;
constexpr std::size_t kCountAt = 108;
constexpr std::size_t kCompleteAt = 112;
constexpr std::size_t kGroupAt = 113;

using Image = std::array<std::uint8_t, kHistoryRecordSize>;

// The length byte is capped at max, so a damaged length never reads past its field; with max 25, a
// length byte of 200 reads 25 characters.
std::string ReadShortString(const std::uint8_t* bytes, std::size_t at, std::size_t max) {
    const std::size_t length = std::min<std::size_t>(bytes[at], max);
    return std::string(reinterpret_cast<const char*>(bytes + at + 1), length);
}

// Only length characters are copied; the bytes after them in the field keep what the image held.
void WriteShortString(Image& image, std::size_t at, std::size_t max, std::string_view text) {
    const std::size_t length = std::min(text.size(), max);
    image[at] = static_cast<std::uint8_t>(length);
    std::memcpy(image.data() + at + 1, text.data(), length);
}

// Builds the value from the highest address down, so bytes 0x34 0x12 with size 2 give 0x1234.
std::uint64_t ReadLe(const std::uint8_t* bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

// Writes the low byte first, the inverse of ReadLe.
void WriteLe(Image& image, std::size_t at, int size, std::uint64_t value) {
    for (int i = 0; i < size; ++i) {
        image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The whole record is kept in image before the fields are taken from it, so EncodeHistoryRecord
// can give back the bytes no field covers.
HistoryRecord DecodeRecord(const std::uint8_t* bytes) {
    HistoryRecord r;
    std::memcpy(r.image.data(), bytes, kHistoryRecordSize);
    r.id = ReadShortString(bytes, kIdAt, kHistoryIdMax);
    r.name = ReadShortString(bytes, kNameAt, kHistoryNameMax);
    r.kind = bytes[kKindAt];
    r.key = bytes[kKeyAt];
    r.level = bytes[kLevelAt];
    // The date is the eight bytes taken as the bit pattern of a double.
    r.when = std::bit_cast<double>(ReadLe(bytes, kWhenAt, 8));
    r.percent = bytes[kPercentAt];
    // The four bytes are read as unsigned, then reinterpreted as a signed count.
    r.count = static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLe(bytes, kCountAt, 4)));
    r.complete = bytes[kCompleteAt];
    r.group = ReadShortString(bytes, kGroupAt, kHistoryGroupMax);
    return r;
}

std::string Cut(std::string_view text, std::size_t max) {
    return std::string(text.substr(0, std::min(text.size(), max)));
}

// The form in which ids are stored and compared.
std::string StoredId(std::string_view id) {
    return Cut(LowerAZ(TrimView(id)), kHistoryIdMax);
}

// The one test used everywhere here to tell user sets (first character '2') from shipped sets.
bool IsUserSetId(std::string_view id) {
    return !id.empty() && id.front() == '2';
}

// Clearing the id makes blank() true; the record stays in place until DropBlankRecords or
// FormatHistory leaves it out.
void Blank(HistoryRecord& r) {
    r.id.clear();
    r.group.clear();
    r.key = 0;
}

void DropBlankRecords(ExerciseHistory& history) {
    std::erase_if(history.records, [](const HistoryRecord& r) { return r.blank(); });
}

// Room for `wanted` more records, dropping blank records first when the store is short of it.
// Returns how many of them fit.
int MakeRoom(ExerciseHistory& history, int wanted) {
    // Blank records are dropped only when room is short, so indices stay put while there is room.
    // Example: 6999 records, 2 of them blank, wanting 3: 7002 exceeds 7000, so the blanks go, 6997
    // remain and all 3 fit. The clamp gives 0 when the store is already at the limit.
    if (history.count() + wanted > kMaxHistoryRecords) {
        DropBlankRecords(history);
    }
    return std::clamp(kMaxHistoryRecords - history.count(), 0, wanted);
}

// A missing path and a failed read both give empty bytes, so the caller cannot tell them apart.
std::string ReadOptionalFile(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    std::optional<std::string> bytes = ReadFileBytes(path);
    return bytes ? std::move(*bytes) : std::string();
}

// The working file is written only when its bytes change: a login that merges nothing leaves the
// file as it is, without paying for a write flushed to disk. stored, when given, holds the file's
// bytes as they are.
void SaveWorkingFile(const AppPaths& paths, const ExerciseHistory& history,
                     HistorySaveResult& result, const std::string* stored = nullptr) {
    if (history.unreadable) {
        // What is in memory lacks what the file holds.
        SaveHistoryFile(paths, history, &result.error);
        result.saved = false;
        return;
    }
    const std::string path = HistoryFilePath(paths);
    const std::string content = FormatHistory(history);
    std::optional<std::string> read;
    // Without stored bytes the file is read here; if that read fails, stored stays null and the
    // file is written.
    if (stored == nullptr) {
        read = ReadFileBytes(path);
        stored = read ? &*read : nullptr;
    }
    // Equal bytes count as saved without touching the disk.
    if (stored != nullptr && *stored == content) {
        result.saved = true;
        return;
    }
    result.saved = WriteFileAtomically(path, content, &result.error);
}

// Texts are joined by a newline; the first text goes in without one.
void AppendMessage(std::string& message, std::string_view text) {
    if (!message.empty()) {
        message += '\n';
    }
    message += text;
}

// Kinds 1..18 for results, the categories for catalogue entries; dates of years 1..9999.
bool PlausibleRecord(const HistoryRecord& r) {
    // Result kinds 19..79 count as implausible here, though StoreSetResult accepts them.
    const bool kind =
        (r.kind >= 1 && r.kind <= 18) || (r.kind >= kFirstCategory && r.kind <= kUserSetCategory);
    return kind && r.percent <= 100 && r.complete <= 1 && r.when >= -693593.0 && r.when < 2958466.0;
}

}  // namespace

std::string CatalogueBuiltText(int count) {
    return "Zbudowano cw_info, jest " + std::to_string(count) + " cwiczen.";
}

// The working file is the database code resolved against the user directory, with no extension.
std::string HistoryFilePath(const AppPaths& paths) {
    return ResolvePath(paths.userDir, paths.databaseCode);
}

std::string HistoryCopyFilePath(const AppPaths& paths) {
    return ResolvePath(paths.userDir, paths.databaseCode + ".cwinfok");
}

// Only whole records are decoded, and trailing bytes are counted in partialTailBytes. Blank and
// implausible records are counted but kept, so a damaged file is reported while still loading what
// it can.
ExerciseHistory ParseHistory(std::string_view bytes, HistoryParseReport* report) {
    ExerciseHistory history;
    HistoryParseReport local;
    const std::size_t whole = bytes.size() / kHistoryRecordSize;
    history.records.reserve(std::min<std::size_t>(whole, kMaxHistoryRecords));
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (std::size_t i = 0; i < whole; ++i) {
        HistoryRecord record = DecodeRecord(data + i * kHistoryRecordSize);
        if (record.blank()) {
            ++local.blankRecords;
        } else if (!PlausibleRecord(record)) {
            ++local.implausibleRecords;
        }
        // Past the limit, each further record overwrites the last one kept, so the store ends with
        // the file's final record. From a file of 7002 records, records 1..6999 and 7002 remain.
        if (history.count() < kMaxHistoryRecords) {
            history.records.push_back(std::move(record));
        } else {
            ++local.overflowRecords;
            history.records.back() = std::move(record);
        }
    }
    local.partialTailBytes = bytes.size() % kHistoryRecordSize;
    if (report != nullptr) {
        *report = local;
    }
    return history;
}

// Starting from the image keeps the bytes no field covers; a record built in memory has them zero.
std::array<std::uint8_t, kHistoryRecordSize> EncodeHistoryRecord(const HistoryRecord& r) {
    Image image = r.image;
    WriteShortString(image, kIdAt, kHistoryIdMax, r.id);
    WriteShortString(image, kNameAt, kHistoryNameMax, r.name);
    image[kKindAt] = r.kind;
    image[kKeyAt] = r.key;
    image[kLevelAt] = r.level;
    WriteLe(image, kWhenAt, 8, std::bit_cast<std::uint64_t>(r.when));
    image[kPercentAt] = r.percent;
    WriteLe(image, kCountAt, 4, static_cast<std::uint32_t>(r.count));
    image[kCompleteAt] = r.complete;
    WriteShortString(image, kGroupAt, kHistoryGroupMax, r.group);
    return image;
}

std::string FormatHistory(const ExerciseHistory& history) {
    std::string out;
    out.reserve(history.records.size() * kHistoryRecordSize);
    // Two passes keep store order inside each group, with shipped sets first and user sets after.
    for (const bool userSets : {false, true}) {
        for (const HistoryRecord& r : history.records) {
            if (!r.blank() && IsUserSetId(r.id) == userSets) {
                const Image image = EncodeHistoryRecord(r);
                out.append(reinterpret_cast<const char*>(image.data()), image.size());
            }
        }
    }
    return out;
}

HistoryLoadResult LoadHistory(const AppPaths& paths, ExerciseHistory& history) {
    // Of the reading, only the load result and the records are kept; the raw bytes are discarded.
    HistoryReading read = ReadHistory(paths);
    history = std::move(read.history);
    return read.load;
}

HistoryReading ReadHistory(const AppPaths& paths) {
    HistoryReading read;
    const std::string path = HistoryFilePath(paths);
    FileRead file = ReadFileChecked(path);
    // A file that exists but fails to read marks the history unreadable, which blocks every later
    // save of the working file.
    if (file.failed()) {
        read.load.state = HistoryFileState::Unreadable;
        read.load.error = std::move(file.error);
        read.history.unreadable = true;
        return read;
    }
    // A missing file leaves the state Missing and the store empty.
    if (!file.read()) {
        return read;
    }
    read.load.state = HistoryFileState::Loaded;
    read.history = ParseHistory(file.bytes, &read.load.report);
    read.bytes = std::move(file.bytes);
    return read;
}

bool SaveHistory(const std::string& path, const ExerciseHistory& history, std::string* error) {
    return WriteFileAtomically(path, FormatHistory(history), error);
}

bool SaveHistoryFile(const AppPaths& paths, const ExerciseHistory& history, std::string* error) {
    // The guard lives only here; SaveHistory writes whatever it is given, and RestoreHistoryCopy
    // calls it directly.
    if (history.unreadable) {
        if (error != nullptr) {
            *error = "nie nadpisuję pliku " + HistoryFilePath(paths) +
                     ", którego nie udało się odczytać przy logowaniu";
        }
        return false;
    }
    return SaveHistory(HistoryFilePath(paths), history, error);
}

std::uint8_t LevelOfSetId(std::string_view id, std::uint8_t whenShort) {
    // Example: id "21ab3x" gives level 3, "21abx" gives 0, and "21ab" with whenShort 1 gives 1.
    if (id.size() < 5) {
        return whenShort;
    }
    const char c = id[4];
    return c >= '0' && c <= '9' ? static_cast<std::uint8_t>(c - '0') : 0;
}

HistoryRecord MakeCatalogueEntry(std::string_view id, std::string_view name, std::uint8_t category,
                                 double now) {
    HistoryRecord r;
    // The id is trimmed, passed through LowerAZ and cut to 25 characters before the level and
    // group are taken from it.
    r.id = StoredId(id);
    r.name = Cut(TrimView(name), kHistoryNameMax);
    r.kind = category;
    // User set entries whose ids are shorter than five characters get level 1; the other
    // categories get 0.
    r.level = LevelOfSetId(r.id, category == kUserSetCategory ? 1 : 0);
    r.when = now;
    // The group is the id's second and third characters, so "21xyz" gives "1x"; a one-character id
    // gets no group.
    r.group = r.id.size() > 1 ? r.id.substr(1, 2) : std::string();
    return r;
}

SyncUserSetsResult MergeUserSets(std::string_view userSetFileBytes, double now,
                                 ExerciseHistory& history) {
    SyncUserSetsResult result;
    // Every user set id already in the store starts as not listed; the file's lines then mark the
    // ones they name.
    std::unordered_map<std::string, bool> seen;  // user set id -> listed in the file
    for (const HistoryRecord& r : history.records) {
        if (IsUserSetId(r.id)) {
            seen.emplace(r.id, false);
        }
    }
    std::vector<HistoryRecord> fresh;
    for (const std::string_view line : SplitLines(userSetFileBytes)) {
        SetLine fields;
        if (!ParseSetLine(TrimView(line), fields)) {
            // A line that fails to parse counts as damaged only when it has text, so empty lines
            // are passed over.
            result.damagedLines += TrimView(line).empty() ? 0 : 1;
            continue;
        }
        // Only user identifiers: a line of another origin could never be found again among the
        // user sets and would be added anew at every merge.
        HistoryRecord entry =
            MakeCatalogueEntry(fields.identifier, fields.name, kUserSetCategory, now);
        if (!IsUserSetId(entry.id)) {
            continue;
        }
        // A set already in the store, or one listed twice in the file, is only marked as listed;
        // only its first unseen occurrence becomes a new entry.
        const auto [it, inserted] = seen.emplace(entry.id, true);
        if (!inserted) {
            it->second = true;
            continue;
        }
        fresh.push_back(std::move(entry));
    }
    for (HistoryRecord& r : history.records) {
        // When any line is damaged, nothing is blanked. Otherwise every record of an unlisted set
        // is blanked, result entries as well as its catalogue entry, and removed grows by one per
        // record.
        if (result.damagedLines == 0 && IsUserSetId(r.id) && !seen.at(r.id)) {
            Blank(r);
            ++result.removed;
        }
    }
    // Blanking comes first so MakeRoom can reclaim the freed records for the new entries. Entries
    // that still do not fit are the last ones in file order and are counted in refused.
    const int room = MakeRoom(history, static_cast<int>(fresh.size()));
    for (int i = 0; i < room; ++i) {
        history.records.push_back(std::move(fresh[static_cast<std::size_t>(i)]));
    }
    result.added = room;
    result.refused = static_cast<int>(fresh.size()) - room;
    if (result.refused > 0) {
        result.message = kHistoryFullForSetsMessage;
    }
    return result;
}

namespace {

// Declared ahead so SyncUserSets can call it; OpenHistoryAtLogin passes it the working file's
// bytes that it already read.
SyncUserSetsResult SyncUserSetsWith(const AppPaths& paths, int language, double now,
                                    ExerciseHistory& history, const std::string* stored);

}  // namespace

SyncUserSetsResult SyncUserSets(const AppPaths& paths, int language, double now,
                                ExerciseHistory& history) {
    return SyncUserSetsWith(paths, language, now, history, nullptr);
}

namespace {

SyncUserSetsResult SyncUserSetsWith(const AppPaths& paths, int language, double now,
                                    ExerciseHistory& history, const std::string* stored) {
    const std::string file = UserSetFilePath(paths, language);
    const FileRead sets = ReadFileChecked(file);
    if (sets.failed()) {
        // Merging nothing would take every set of the file for deleted and drop its results.
        SyncUserSetsResult result;
        result.setsUnreadable = true;
        result.message = UnreadableFileText(file, sets.error) + std::string(kSetsUnreadableAdvice);
        // The store as it stands is still saved, unless its bytes match the file.
        SaveWorkingFile(paths, history, result, stored);
        return result;
    }
    SyncUserSetsResult result = MergeUserSets(sets.bytes, now, history);
    if (result.damagedLines > 0) {
        AppendMessage(result.message, "Pominięto uszkodzone wiersze pliku zestawów " + file + ": " +
                                          std::to_string(result.damagedLines) +
                                          ". Wyniki zestawów, których w nim nie ma, zostają.");
    }
    SaveWorkingFile(paths, history, result, stored);
    return result;
}

}  // namespace

SaveSetAndSyncResult SaveSetAndSync(const AppPaths& paths, int language, const CurrentSet& set,
                                    std::string_view name, std::string_view key, SaveSetMode mode,
                                    double now, ExerciseHistory& history) {
    SaveSetAndSyncResult result;
    // The bytes the user set file would hold after the save; they are written below only once the
    // catalogue has room for them.
    const std::string after = UserSetsAfterSave(paths, language, set, name, key, mode, result.save);
    if (result.save.status != SaveSetStatus::Written) {
        return result;
    }
    // The merge the sync will make, tried on a copy first.
    ExerciseHistory trial = history;
    // The copy is merged with the same bytes and time, so a refusal here foretells the real
    // sync's; on refusal the store and the file are left untouched.
    if (MergeUserSets(after, now, trial).refused > 0) {
        result.save.status = SaveSetStatus::CatalogueFull;
        result.save.message = kCatalogueFullForSetMessage;
        return result;
    }
    WriteUserSets(paths, language, after, result.save);
    // WriteUserSets may change the status; the sync then reads the user set file from disk instead
    // of using after.
    if (result.save.status == SaveSetStatus::Written) {
        result.sync = SyncUserSets(paths, language, now, history);
    }
    return result;
}

BuildCatalogueResult CatalogueFromShippedSets(std::string_view shippedSetFileBytes, double now,
                                              ExerciseHistory& history) {
    BuildCatalogueResult result;
    // Earlier records, results included, are dropped before any line is read.
    history.records.clear();
    bool full = false;
    for (const std::string_view line : SplitLines(shippedSetFileBytes)) {
        SetLine fields;
        if (!ParseSetLine(TrimView(line), fields)) {
            continue;
        }
        HistoryRecord entry = MakeCatalogueEntry(
            fields.identifier, fields.name,
            fields.category == "7" ? kWordSetCategory : kSentenceSetCategory, now);
        // An identifier that is empty after trimming gives a blank entry, which is skipped.
        if (entry.blank()) {
            continue;
        }
        // At the limit the loop stops, so lines past the 7000th entry are neither read nor
        // counted.
        if (history.count() >= kMaxHistoryRecords) {
            full = true;
            break;
        }
        history.records.push_back(std::move(entry));
    }
    result.count = history.count();
    result.message = CatalogueBuiltText(result.count);
    if (full) {
        AppendMessage(result.message, kHistoryFullForSetsMessage);
    }
    return result;
}

BuildCatalogueResult BuildShippedCatalogue(const AppPaths& paths, int language, double now,
                                           ExerciseHistory& history) {
    // A missing or unreadable shipped file gives an empty catalogue, which is still saved over the
    // working file.
    BuildCatalogueResult result = CatalogueFromShippedSets(
        ReadOptionalFile(ShippedSetFilePath(paths, language)), now, history);
    SaveWorkingFile(paths, history, result);
    return result;
}

LoginHistoryResult OpenHistoryAtLogin(const AppPaths& paths, int language, double now,
                                      ExerciseHistory& history, HistoryReading* read) {
    LoginHistoryResult result;
    HistoryReading readNow;
    // Without a prior reading, the file is read here and readNow holds it for the rest of the
    // call.
    if (read == nullptr) {
        readNow = ReadHistory(paths);
        read = &readNow;
    }
    result.load = read->load;
    history = std::move(read->history);
    // A working file cut, filled with other bytes or emptied while its copy holds results is
    // damaged; the copy is kept for the learner to restore.
    history.damaged = result.load.state == HistoryFileState::Unreadable ||
                      result.load.report.damaged() ||
                      (result.load.state == HistoryFileState::Loaded && history.count() == 0 &&
                       GoodHistoryCopyDate(paths).has_value());
    if (result.load.state == HistoryFileState::Unreadable) {
        // Saving now would replace the learner's results with an empty store.
        result.message = std::string(kHistoryUnreadableMessage) + HistoryFilePath(paths) + " (" +
                         result.load.error +
                         "). Wyniki ćwiczeń z tej sesji nie zostaną w nim "
                         "zapisane.";
        return result;
    }
    // The overflow message takes precedence over the damaged message, although overflow also marks
    // the history damaged.
    if (result.load.report.overflowRecords > 0) {
        result.message = kHistoryTooLargeMessage;
    } else if (history.damaged) {
        result.message = std::string(kHistoryDamagedMessage) + HistoryFilePath(paths);
    }
    // An empty store, whether from a missing file or a file with no whole records, is saved at
    // once. If that save fails, the login ends before any merge, with the reason in error.
    if (history.count() == 0) {
        result.profileCreated = true;
        if (!SaveHistory(HistoryFilePath(paths), history, &result.error)) {
            return result;
        }
    }
    // The message is set aside because assigning sync below overwrites every SyncUserSetsResult
    // field, message included.
    std::string message = std::move(result.message);
    // The file holds the bytes read unless the empty store was just saved over it.
    const bool storedKnown =
        result.load.state == HistoryFileState::Loaded && !result.profileCreated;
    SyncUserSetsResult sync =
        SyncUserSetsWith(paths, language, now, history, storedKnown ? &read->bytes : nullptr);
    AppendMessage(message, sync.message);
    // Copies the sync's counts, flags, save outcome and error into the base part of result; load
    // and profileCreated stay as they were.
    static_cast<SyncUserSetsResult&>(result) = std::move(sync);
    result.message = std::move(message);
    return result;
}

std::optional<std::string> GoodHistoryCopyDate(const AppPaths& paths) {
    // A copy counts as good only when it parses with at least one record, reports no damage and
    // has a known modification day; that day is what is shown.
    const std::string path = HistoryCopyFilePath(paths);
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    HistoryParseReport report;
    const ExerciseHistory copy = ParseHistory(*bytes, &report);
    if (copy.count() == 0 || report.damaged()) {
        return std::nullopt;
    }
    const std::optional<double> modified = FileModifiedDay(path);
    if (!modified) {
        return std::nullopt;
    }
    return FormatDateTime(*modified);
}

std::string HistoryRestoreQuestion(std::string_view dateTime) {
    return "Wczytać historię ćwiczeń z kopii z " + std::string(dateTime) + "?";
}

RestoreHistoryResult RestoreHistoryCopy(const AppPaths& paths, ExerciseHistory& history) {
    RestoreHistoryResult result;
    const std::optional<std::string> bytes = ReadFileBytes(HistoryCopyFilePath(paths));
    HistoryParseReport report;
    // The copy parses into a fresh ExerciseHistory, so its damaged and unreadable flags are false.
    ExerciseHistory copy = bytes ? ParseHistory(*bytes, &report) : ExerciseHistory{};
    if (!bytes || report.damaged()) {
        result.message =
            "Kopia historii ćwiczeń jest niedostępna lub uszkodzona: " + HistoryCopyFilePath(paths);
        return result;
    }
    std::string error;
    // SaveHistory is called directly, bypassing the unreadable guard, so a restore can write over
    // a file that failed to load. The store is replaced only after that write succeeds.
    if (!SaveHistory(HistoryFilePath(paths), copy, &error)) {
        result.message = "Nie udało się zapisać historii ćwiczeń (" + error + ").";
        return result;
    }
    history = std::move(copy);
    result.restored = true;
    result.message =
        "Wczytano historię ćwiczeń z kopii: " + std::to_string(history.count()) + " wpisów.";
    return result;
}

StoreResultStatus StoreSetResult(ExerciseHistory& history, double now, int percent,
                                 std::string_view setId, int stepId, std::uint8_t key,
                                 bool complete) {
    const std::string id = StoredId(setId);
    // Kinds 80 and above are catalogue categories, so stepId must be 1..79.
    if (id.empty() || stepId < 1 || stepId >= kFirstCategory) {
        return StoreResultStatus::NoSuchSet;
    }
    const auto kind = static_cast<std::uint8_t>(stepId);
    const auto fill = [&](HistoryRecord& r) {
        r.when = now;
        r.percent = static_cast<std::uint8_t>(std::clamp(percent, 0, 100));
        r.complete = complete ? 1 : 0;
    };
    auto& records = history.records;
    // The search runs from the end. A match takes the new date, percent and completion, and its
    // count stops at the int32 maximum.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (it->id == id && it->kind == kind && it->key == key) {
            fill(*it);
            if (it->count < std::numeric_limits<std::int32_t>::max()) {
                ++it->count;
            }
            return StoreResultStatus::Updated;
        }
    }
    // The set's last record decides what happens: a catalogue entry becomes the result entry in
    // place, while any other record means a new record is appended, which needs room.
    const auto last = std::find_if(records.rbegin(), records.rend(),
                                   [&](const HistoryRecord& r) { return r.id == id; });
    if (last == records.rend()) {
        return StoreResultStatus::NoSuchSet;
    }
    const bool append = !last->catalogueEntry();
    if (append && MakeRoom(history, 1) == 0) {
        return StoreResultStatus::Full;
    }
    // Every record of the set moves to the end, in its order, so that the set forms one run
    // after its latest result.
    const auto ofSet = [&](const HistoryRecord& r) { return r.id == id; };
    // Example: with records A1 B A2 C and set A, the run holds A1 A2, the rest close up to B C,
    // and the store becomes B C A1 A2.
    const auto first = std::find_if(records.begin(), records.end(), ofSet);
    std::vector<HistoryRecord> run;
    std::copy_if(first, records.end(), std::back_inserter(run), ofSet);
    records.erase(std::remove_if(first, records.end(), ofSet), records.end());
    std::move(run.begin(), run.end(), std::back_inserter(records));
    if (append) {
        // The appended record copies the set's name, level and group from the set's last record;
        // its kind, key and results are set below.
        const HistoryRecord& from = records.back();
        HistoryRecord r;
        r.id = from.id;
        r.name = from.name;
        r.level = from.level;
        r.group = from.group;
        records.push_back(std::move(r));
    }
    // This is either the appended record or, for a catalogue entry, that entry itself, which is no
    // longer a catalogue entry once its kind is set.
    HistoryRecord& r = records.back();
    r.kind = kind;
    r.key = key;
    fill(r);
    r.count = 1;
    return StoreResultStatus::Added;
}

std::string_view StoreResultMessage(StoreResultStatus status) {
    return status == StoreResultStatus::Full ? kHistoryFullMessage : std::string_view();
}

std::optional<int> ExerciseResultPercent(int right, int wrong, int stepCount, int planned,
                                         int finished) {
    // A result is recorded when at least two rows finished, or when the single planned row
    // finished; one finished row out of two planned gives nothing.
    if (!(finished > 1 || (finished == 1 && planned == 1))) {
        return std::nullopt;
    }
    const long double total =
        static_cast<long double>(stepCount) * planned + static_cast<long double>(wrong);
    if (total <= 0) {
        return std::nullopt;
    }
    // Extended precision, rounded half to even, as the percentages have always been computed.
    const long double percent = static_cast<long double>(right) / total * 100.0L;
    // The clamp keeps the cast within int even when right is far beyond total.
    return static_cast<int>(std::nearbyint(std::clamp(percent, -1.0e9L, 1.0e9L)));
}

std::string LatestResultText(const ExerciseHistory& history, std::string_view setId) {
    const std::string id = StoredId(setId);
    std::string text;
    // Starting at minus infinity lets any valid date win the first comparison.
    double latest = -std::numeric_limits<double>::infinity();
    // Catalogue entries have count 0 and are skipped, as are dates outside the range, NaN
    // included. A later record with an equal date replaces the text.
    for (const HistoryRecord& r : history.records) {
        // Dates outside years 1..9999 cannot be shown; such a record is damaged.
        if (r.blank() || r.id != id || r.count <= 0 || !(r.when >= -693593.0) ||
            !(r.when < 2958466.0) || r.when < latest) {
            continue;
        }
        latest = r.when;
        // A result that is not complete gets "!" after the percent sign, and the text always ends
        // with a space.
        text = "Ostatnio: " + FormatDate(r.when) + " " + std::string(KindName(r.kind)) + " " +
               std::to_string(r.percent) + " %" + (r.complete != 1 ? "!" : "") + " ";
    }
    return text;
}

}  // namespace dyd
