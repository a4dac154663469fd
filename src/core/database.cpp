#include "core/database.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iterator>
#include <latch>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "core/file_stamps.h"
#include "core/files.h"
#include "core/learner_files.h"
#include "core/markup.h"
#include "core/recording_path.h"
#include "core/text.h"

namespace dyd {

int CharsetOfIndex(std::int32_t charsetIndex) {
    switch (charsetIndex) {
        case 1:
            return 0;
        case 2:
            return 204;
        default:
            return 238;
    }
}

int DatabaseParameters::charset() const {
    return CharsetOfIndex(charsetIndex);
}

std::string NoticeText(LoadNotice notice, std::string_view recordingsFolder) {
    switch (notice) {
        case LoadNotice::UserIdRangeNarrow:
            return "Proszę sprawdzić ograniczenie kodów nowych słówek!";
        case LoadNotice::RecordingsFolderMissing:
            return "Nie mogę znaleźć katalogu z nagraniami dźwiękowymi (" +
                   std::string(recordingsFolder) + "). Program może działać niepoprawnie.";
        case LoadNotice::RecordingsDiscMissing:
            break;
    }
    return "Brak płyty z nagraniami dźwiękowymi. Program może działać niepoprawnie!";
}

LanguageFiles LanguageBaseFiles(std::int32_t language) {
    switch (language) {
        case 1:
            return {"b_sba_50.txt", "b_zda_50.txt", "con_a.txt"};
        case 2:
            return {"b_sbn_50.txt", "b_zdn_50.txt", "con_n.txt"};
        case 3:
            return {"b_sbf_50.txt", "b_zdf_50.txt", "con_f.txt"};
        case 4:
            return {"b_sbh_50.txt", "b_zdh_50.txt", "con_h.txt"};
        case 5:
            return {"b_sbw_50.txt", "b_zdw_50.txt", "con_w.txt"};
        case 6:
            return {"b_sbr_50.txt", "b_zdr_50.txt", "con_r.txt"};
        default:
            return {};
    }
}

void AddLoadProblem(LoadLog* log, std::string_view file, int line, Severity severity,
                    std::string message) {
    if (log != nullptr) {
        log->problems.push_back({std::string(file), line, severity, std::move(message)});
    }
}

std::string RelativeToProgram(const AppPaths& paths, const std::string& full) {
    if (!paths.programDir.empty() &&
        full.compare(0, paths.programDir.size(), paths.programDir) == 0) {
        return full.substr(paths.programDir.size());
    }
    return full;
}

// ---- Parameters ----------------------------------------------------------------------------

namespace {

std::int32_t NumberLine(std::string_view text, LoadLog* log, std::string_view file, int line) {
    const std::optional<std::int32_t> value = IntOrZero(text);
    if (!value) {
        AddLoadProblem(log, file, line, Severity::Error,
                       "wiersz " + std::to_string(line) +
                           " powinien zawierać liczbę, a zawiera \"" + std::string(TrimView(text)) +
                           "\"; przyjęto 0");
        return 0;
    }
    return *value;
}

bool FlagLine(std::string_view text) {
    const std::optional<std::int32_t> value = IntOrZero(text);
    return value && *value == 1;
}

}  // namespace

DatabaseParameters ParseDatabaseParameters(std::string_view bytes, LoadLog* log,
                                           std::string_view fileName) {
    const std::vector<std::string_view> lines = SplitLines(bytes);
    std::array<std::string_view, 19> text{};
    std::string_view previous;
    for (int i = 1; i <= 18; ++i) {
        if (static_cast<std::size_t>(i) <= lines.size()) {
            previous = lines[static_cast<std::size_t>(i - 1)];
        } else if (i == 10) {
            previous = {};
        }
        text[static_cast<std::size_t>(i)] = previous;
    }
    DatabaseParameters p;
    p.title = std::string(text[1]);
    p.language = NumberLine(text[2], log, fileName, 2);
    if (p.language == 0) {
        p.language = 1;
    }
    p.pluralExercises = FlagLine(text[3]);
    p.subtitle = Trim(text[4]);
    p.caseSensitive = FlagLine(text[5]);
    p.learnerMade = FlagLine(text[6]);
    p.dictionaryTitle = Trim(text[7]);
    p.databaseCode = Trim(text[8]);
    p.recordingsPath = Trim(text[9]);
    p.author = Trim(text[10]);
    p.freeText = Trim(text[11]);
    p.nativeLanguage = NumberLine(text[12], log, fileName, 12);
    if (p.nativeLanguage == 0) {
        p.nativeLanguage = 6;
    }
    p.learningMode2 = FlagLine(text[13]);
    p.userIdLow = NumberLine(text[14], log, fileName, 14);
    p.userIdHigh = NumberLine(text[15], log, fileName, 15);
    p.charsetIndex = NumberLine(text[16], log, fileName, 16);
    p.extraNumber = NumberLine(text[17], log, fileName, 17);
    p.discRootPrefix = FlagLine(text[18]);
    return p;
}

std::string FormatDatabaseParameters(const DatabaseParameters& p, std::string_view databaseCode) {
    std::string out;
    const auto line = [&out](std::string_view value) {
        out += value;
        out += "\r\n";
    };
    const auto flag = [&line](bool value) { line(value ? "1" : "0"); };
    line(p.title);
    line(std::to_string(p.language));
    flag(p.pluralExercises);
    line(p.subtitle);
    flag(p.caseSensitive);
    flag(p.learnerMade);
    line(p.dictionaryTitle);
    line(databaseCode);
    line(p.recordingsPath);
    line(p.author);
    line(p.freeText);
    line(std::to_string(p.nativeLanguage));
    flag(p.learningMode2);
    line(std::to_string(p.userIdLow));
    line(std::to_string(p.userIdHigh));
    line(std::to_string(p.charsetIndex));
    line(std::to_string(p.extraNumber));
    flag(p.discRootPrefix);
    return out;
}

std::string FormRecordingsDir(const AppPaths& paths, const DatabaseParameters& params,
                              std::string* discRoot) {
    std::string root = paths.discRoot;
    const std::string& path = params.recordingsPath;
    const bool rootEnds = !root.empty() && (root.back() == '\\' || root.back() == '/');
    const bool pathStarts = !path.empty() && (path.front() == '\\' || path.front() == '/');
    if (!rootEnds && !pathStarts) {
        root += '\\';
    }
    std::string folder = params.discRootPrefix ? root + path : path;
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) {
        folder += '\\';
    }
    if (discRoot != nullptr) {
        *discRoot = root;
    }
    return NativeFolder(paths.programDir, folder);
}

bool LoadDatabaseParameters(AppPaths& paths, CourseDatabase& db, LoadLog& log) {
    const std::string file = ResolvePath(paths.databaseDir, kParametersFile);
    const std::optional<std::string> bytes = ReadFileBytes(file);
    if (!bytes) {
        AddLoadProblem(&log, RelativeToProgram(paths, file), 0, Severity::Error,
                       std::string(kParametersMissingMessage));
        return false;
    }
    const std::string name = RelativeToProgram(paths, file);
    log.files.push_back(name);
    db.params = ParseDatabaseParameters(*bytes, &log, name);
    if (!(db.params.userIdLow + 10 < db.params.userIdHigh)) {
        log.notices.push_back(LoadNotice::UserIdRangeNarrow);
    }
    std::string discRoot;
    paths.recordingsDir = FormRecordingsDir(paths, db.params, &discRoot);
    paths.discRoot = discRoot;
    if (!db.params.learnerMade && !FileExistsUnder(paths.recordingsDir, "p.txt")) {
        log.notices.push_back(LoadNotice::RecordingsFolderMissing);
    }
    LoadGroups(paths, db, log);
    db.substitutions.clear();
    const std::string ss =
        ResolvePath(paths.programDir, "ss_" + std::to_string(db.params.language));
    if (const std::optional<std::string> ssBytes = ReadFileBytes(ss)) {
        db.substitutions = ParseSubstitutions(*ssBytes);
        log.files.push_back(RelativeToProgram(paths, ss));
    }
    return true;
}

bool SaveDatabaseParameters(const AppPaths& paths, const DatabaseParameters& params,
                            std::string* error) {
    const std::string folder = ResolvePath(paths.programDir, "db/" + paths.databaseCode + "/");
    return WriteFileAtomically(ResolvePath(folder, kParametersFile),
                               FormatDatabaseParameters(params, paths.databaseCode), error);
}

// ---- Base lines ------------------------------------------------------------------------------

namespace {

char ColumnChar(std::string_view line, std::size_t column) {
    return column <= line.size() ? line[column - 1] : ' ';
}

std::string_view Columns(std::string_view line, std::size_t first, std::size_t count) {
    if (first > line.size()) {
        return {};
    }
    return line.substr(first - 1, count);
}

bool Skip(std::string* why, std::string message) {
    if (why != nullptr) {
        *why = std::move(message);
    }
    return false;
}

// One digit column: a digit gives its value, a blank gives blankValue (when allowed).
bool DigitColumn(char c, int blankValue, bool blankAllowed, int& value) {
    if (c >= '0' && c <= '9') {
        value = c - '0';
        return true;
    }
    if (IsBlankByte(c) && blankAllowed) {
        value = blankValue;
        return true;
    }
    return false;
}

// A piece of a line quoted in a message (messages are UTF-8).
std::string Quoted(std::string_view text) {
    return "\"" + ToUtf8(text, CodePage::Cp1250) + "\"";
}

}  // namespace

namespace {

// Blanks (codes 32 and below) off both ends, as TrimView, in line: a base line has a dozen
// fields to trim.
[[gnu::always_inline]] inline std::string_view TrimBlanks(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && IsBlankByte(*begin)) {
        ++begin;
    }
    while (end > begin && IsBlankByte(end[-1])) {
        --end;
    }
    return {begin, static_cast<std::size_t>(end - begin)};
}

// IntOrZero, with the usual case of a few digits taken at once; kNotANumber where IntOrZero
// gives nothing. A plain integer, not an optional: the optional's two parts stored apart and read
// back as one stalled every line of a course.
constexpr std::int64_t kNotANumber = std::numeric_limits<std::int64_t>::min();

[[gnu::always_inline]] inline std::int64_t SmallIntOrZero(std::string_view text) {
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.size() <= 9) {
        // Nine digits at most stay below 10^9; a byte that is no digit adds nothing (the text
        // then goes to IntOrZero), so the sum never leaves the range whatever the bytes are.
        std::int32_t value = 0;
        bool digits = true;
        for (const char c : trimmed) {
            const auto digit = static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
            const bool isDigit = digit < 10;
            digits = digits && isDigit;
            value = value * 10 + static_cast<std::int32_t>(isDigit ? digit : 0);
        }
        if (digits) {
            return value;
        }
    }
    const std::optional<std::int32_t> value = IntOrZero(trimmed);
    return value ? *value : kNotANumber;
}

// The "="-ended fields of a base line, as EqualsFields cuts them; an absent field is empty.
// Left uninitialised until CutBaseFields sets every field (the absent ones empty): clearing them
// first cost more than cutting a line.
struct BaseFields {
    static constexpr int kMost = 10;
    struct Piece {
        const char* data;
        std::size_t size;
    };
    std::array<Piece, kMost> raw;
    int count;

    std::string_view trimmed(int index) const {
        const Piece& piece = raw[static_cast<std::size_t>(index)];
        return TrimBlanks({piece.data, piece.size});
    }
};

inline void CutBaseFields(std::string_view line, int maxFields, BaseFields& fields) {
    // Sixteen bytes are looked at a time: a base line is a hundred bytes or more in short fields.
    const char* const bytes = line.data();
    const std::size_t size = line.size();
    std::size_t start = 0;
    std::size_t at = 0;
    int count = 0;
#if defined(__SSE2__)
    const __m128i equals = _mm_set1_epi8('=');
    for (; at + 16 <= size && count < maxFields; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        auto marks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, equals)));
        while (marks != 0 && count < maxFields) {
            const std::size_t eq = at + static_cast<std::size_t>(__builtin_ctz(marks));
            fields.raw[static_cast<std::size_t>(count++)] = {bytes + start, eq - start};
            start = eq + 1;
            marks &= marks - 1;
        }
    }
#endif
    for (; at < size && count < maxFields; ++at) {
        if (bytes[at] == '=') {
            fields.raw[static_cast<std::size_t>(count++)] = {bytes + start, at - start};
            start = at + 1;
        }
    }
    fields.count = count;
    for (int rest = count; rest < BaseFields::kMost; ++rest) {
        fields.raw[static_cast<std::size_t>(rest)] = {bytes, 0};
    }
}

// Fills a row that holds nothing yet; the row is left untouched when the line is skipped.
// With an arena the longer texts are kept in it (the table's own arena), else each owns its bytes.
BaseLineResult FillBaseLine(std::string_view line, BaseLineFormat format, Unit& unit,
                            std::string* why, TextArena* arena = nullptr) {
    const bool older = format == BaseLineFormat::OlderLearner;
    const std::string_view groupText = Columns(line, 1, 2);
    const std::int64_t group = SmallIntOrZero(groupText);
    if (group == kNotANumber) {
        Skip(why, "numer grupy (kolumny 1-2) nie jest liczbą: " + Quoted(groupText));
        return BaseLineResult::Skipped;
    }
    int source = 0;
    if (!DigitColumn(ColumnChar(line, 4), 0, true, source)) {
        Skip(why, "źródło nagrania (kolumna 4) nie jest cyfrą: " +
                      Quoted(std::string(1, ColumnChar(line, 4))));
        return BaseLineResult::Skipped;
    }
    const std::string_view idText = Columns(line, 5, 5);
    const std::int64_t id = SmallIntOrZero(idText);
    if (id == kNotANumber) {
        Skip(why, "identyfikator (kolumny 5-9) nie jest liczbą: " + Quoted(idText));
        return BaseLineResult::Skipped;
    }
    int level = 0;
    if (!DigitColumn(ColumnChar(line, 11), older ? 0 : 2, !older, level)) {
        Skip(why,
             "poziom (kolumna 11) nie jest cyfrą: " + Quoted(std::string(1, ColumnChar(line, 11))));
        return BaseLineResult::Skipped;
    }
    if (level == 0 && !older) {
        level = 2;
    }
    int part = 0;
    if (!DigitColumn(ColumnChar(line, 12), 0, !older, part)) {
        Skip(why, "część mowy (kolumna 12) nie jest cyfrą: " +
                      Quoted(std::string(1, ColumnChar(line, 12))));
        return BaseLineResult::Skipped;
    }
    if (part == 0 && !older) {
        part = 4;
    }

    BaseFields fields;
    CutBaseFields(line, older ? 9 : 10, fields);
    std::string_view recording = fields.trimmed(5);
    if (source == 0 || source == 2) {
        const std::int64_t number = SmallIntOrZero(recording);
        if (number == kNotANumber) {
            Skip(why, "numer nagrania (pole 6) nie jest liczbą: " + Quoted(recording));
            return BaseLineResult::Skipped;
        }
        if (number <= 0) {
            recording = {};
        }
    }

    unit.groupId = static_cast<std::int32_t>(group);
    unit.recordingSource = static_cast<std::uint8_t>(source);
    unit.unitId = static_cast<std::int32_t>(id);
    unit.level = level;
    unit.partOfSpeech = part;
    const auto put = [arena](UnitText& to, std::string_view text) {
        if (arena != nullptr) {
            to.AssignKept(text, *arena);
        } else {
            to.assign(text);
        }
    };
    // The foreign text runs from column 14 to the blank before the first "=".
    const std::size_t firstEq = fields.count > 0 ? fields.raw[0].size : line.find('=');
    if (firstEq != std::string_view::npos && firstEq >= 14) {
        put(unit.foreignText, TrimBlanks(line.substr(13, firstEq - 14)));
    }
    put(unit.nativeText, fields.trimmed(1));
    put(unit.plural, fields.trimmed(2));
    put(unit.synonyms, fields.trimmed(3));
    put(unit.comment, fields.trimmed(4));
    put(unit.recording, recording);
    put(unit.answerRecording, fields.trimmed(6));
    put(unit.hint, fields.trimmed(7));
    const std::string_view marker = fields.trimmed(8);
    if (older) {
        unit.unitKind = marker == "s" ? kQaUnit : kWordUnit;
        return unit.unitId >= 1 ? BaseLineResult::Row : BaseLineResult::NoRow;
    }
    if (marker == "z") {
        unit.unitKind = kSentenceUnit;
        unit.sentenceTranslation.ShareKept(unit.plural);
        unit.distractors.ShareKept(unit.hint);
    } else if (marker == "q") {
        unit.unitKind = kQaUnit;
        unit.sentenceTranslation.ShareKept(unit.plural);
    } else if (marker == "qs") {
        unit.unitKind = kQaUnit;
    } else {
        unit.unitKind = kWordUnit;
    }
    put(unit.extraTranslation, fields.trimmed(9));
    return unit.unitId >= 1 ? BaseLineResult::Row : BaseLineResult::NoRow;
}

}  // namespace

BaseLineResult ParseBaseLine(std::string_view line, BaseLineFormat format, Unit& unit,
                             std::string* why) {
    Unit fresh;
    const BaseLineResult result = FillBaseLine(line, format, fresh, why);
    if (result != BaseLineResult::Skipped) {
        unit = std::move(fresh);
    }
    return result;
}

void UnscrambleLineInto(std::string_view storedLine, std::string& plain) {
    plain.clear();
    const std::string_view line = TrimView(storedLine);
    if (line.size() <= 14) {
        return;
    }
    const std::string_view body = line.substr(10, line.size() - 14);
    const std::size_t pairs = body.size() / 2;
    plain.resize(pairs);
    const auto* in = reinterpret_cast<const unsigned char*>(body.data());
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen pairs at a time: the leaders in the low bytes of the 16-bit lanes, the bytes in
    // the high ones; a leader other than "0" means the byte was shifted.
    const __m128i low = _mm_set1_epi16(0x00FF);
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i offset = _mm_set1_epi8(static_cast<char>(kScrambleOffset));
    for (; i + 16 <= pairs; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i + 16));
        const __m128i leaders = _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low));
        const __m128i bytes = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        const __m128i shifted = _mm_andnot_si128(_mm_cmpeq_epi8(leaders, zero), offset);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(bytes, shifted));
    }
#endif
    for (; i < pairs; ++i) {
        const unsigned char second = in[2 * i + 1];
        out[i] = in[2 * i] == '0' ? second : static_cast<unsigned char>(second - kScrambleOffset);
    }
}

std::string UnscrambleLine(std::string_view storedLine) {
    std::string plain;
    UnscrambleLineInto(storedLine, plain);
    return plain;
}

std::string ScrambleLine(std::string_view plainLine) {
    if (plainLine.empty()) {
        return {};
    }
    // Filler and pair leaders come from fixed alphabets, chosen by a running sum of the line so
    // that the same line always scrambles the same way.
    static constexpr std::string_view kFiller =
        "QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm";
    static constexpr std::string_view kLeader = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    unsigned sum = 0;
    for (const char c : plainLine) {
        sum = sum * 31 + static_cast<unsigned char>(c);
    }
    std::string out;
    out.reserve(plainLine.size() * 2 + 14);
    for (int i = 0; i < 10; ++i) {
        out.push_back(kFiller[(sum + static_cast<unsigned>(i) * 7) % kFiller.size()]);
    }
    for (std::size_t i = 0; i < plainLine.size(); ++i) {
        const auto c = static_cast<unsigned char>(plainLine[i]);
        const auto shifted = static_cast<unsigned char>(c + kScrambleOffset);
        // A shifted byte that a reader would take for a line end or trim stays plain.
        const bool keepPlain =
            shifted == '\n' || shifted == '\r' || shifted == 0x1A || shifted == 0;
        if (keepPlain) {
            out.push_back('0');
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(kLeader[(sum + i) % kLeader.size()]);
            out.push_back(static_cast<char>(shifted));
        }
    }
    for (int i = 0; i < 4; ++i) {
        out.push_back(kFiller[(sum / 3 + static_cast<unsigned>(i) * 11) % kFiller.size()]);
    }
    return out;
}

bool ParseRelationLine(std::string_view line, Relation& relation, std::string* why) {
    // The three fields as CutFields gives them, without a vector per line.
    const std::size_t first = line.find('=');
    const std::size_t second = first == std::string_view::npos ? first : line.find('=', first + 1);
    const std::size_t third =
        second == std::string_view::npos ? second : line.find('=', second + 1);
    const std::string_view id = line.substr(0, first);
    const std::string_view related = first == std::string_view::npos
                                         ? std::string_view()
                                         : line.substr(first + 1, second - first - 1);
    const std::string_view flag = second == std::string_view::npos
                                      ? std::string_view()
                                      : line.substr(second + 1, third - second - 1);
    const std::int64_t idNumber = SmallIntOrZero(id);
    const std::int64_t relatedNumber = SmallIntOrZero(related);
    const std::int64_t flagNumber = SmallIntOrZero(flag);
    if (idNumber == kNotANumber || relatedNumber == kNotANumber || flagNumber == kNotANumber) {
        return Skip(why, "pola relacji muszą być liczbami: " + Quoted(line));
    }
    relation.unitId = static_cast<std::int32_t>(idNumber);
    relation.relatedId = static_cast<std::int32_t>(relatedNumber);
    relation.flag = flagNumber == 1 ? 1 : 0;
    return true;
}

std::vector<Substitution> ParseSubstitutions(std::string_view bytes) {
    std::vector<Substitution> pairs;
    for (const std::string_view line : SplitLines(bytes)) {
        if (pairs.size() >= static_cast<std::size_t>(kMaxSubstitutions)) {
            break;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            continue;
        }
        pairs.push_back({std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))});
    }
    return pairs;
}

// ---- Loading -------------------------------------------------------------------------------

namespace {

// A base file, read before any rows are appended.
// A file's bytes, read into room that may be made beforehand, so that a thread that reads
// takes nothing from the heap (and no byte is cleared before it is read).
class FileBytes {
  public:
    explicit operator bool() const { return exists_; }
    std::string_view operator*() const { return {data_.get(), size_}; }

    // Room for a file of size bytes and the probe at its end.
    void MakeRoom(std::size_t size) {
        if (room_ < size + 1) {
            data_.reset(new char[size + 1]);
            room_ = size + 1;
        }
    }

    // The file's bytes, to its end even when it has grown; false when it cannot be read.
    bool Read(const std::string& path) {
        exists_ = false;
        size_ = 0;
        error_ = 0;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error_ = errno == ENOENT || errno == ENOTDIR ? 0 : errno;
            return false;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            error_ = S_ISDIR(st.st_mode) ? EISDIR : errno;
            ::close(fd);
            return false;
        }
        if (const int fault = ReadFaultFor(path); fault != 0) {
            error_ = fault;
            ::close(fd);
            return false;
        }
        MakeRoom(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
        for (;;) {
            if (size_ == room_) {
                std::unique_ptr<char[]> larger(new char[room_ * 2]);
                std::memcpy(larger.get(), data_.get(), size_);
                data_ = std::move(larger);
                room_ *= 2;
            }
            const ssize_t n = ::read(fd, data_.get() + size_, room_ - size_);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                error_ = errno;
                ::close(fd);
                size_ = 0;
                return false;
            }
            if (n == 0) {
                break;
            }
            size_ += static_cast<std::size_t>(n);
        }
        ::close(fd);
        exists_ = true;
        return true;
    }

    // Why the last Read failed for a file that is there; 0 when it was read or is missing.
    int error() const { return error_; }

  private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t room_ = 0;
    bool exists_ = false;
    int error_ = 0;
};

struct BaseFile {
    std::string file;
    std::string relative;
    bool scrambled = false;
    bool sentences = false;
    FileBytes bytes;              // nothing when the file does not exist
    std::int32_t fileIndex = -1;  // in LoadLog::files
};

struct RelationFile {
    std::string file;
    std::string relative;
    FileBytes bytes;
    std::int32_t fileIndex = -1;
    int lineCount = 0;
};

// Plain names in the database folder resolved as ResolvePath does (an entry that differs in
// letter case only stands in for a missing one), the folder listed at most once for all of them.
class FolderNames {
  public:
    explicit FolderNames(std::string_view folder) : folder_(folder) {
        if (!folder_.empty() && folder_.back() != '/') {
            folder_.push_back('/');
        }
    }

    std::string Resolve(std::string_view name) {
        std::string direct = folder_ + std::string(name);
        NoteFileLookedAt(direct);
        struct stat st {};
        if (::stat(direct.c_str(), &st) == 0) {
            return direct;
        }
        if (!listed_) {
            listed_ = true;
            const std::string folder = folder_.empty() ? std::string(".") : folder_;
            NoteFileLookedAt(folder);
            if (DIR* dir = ::opendir(folder.c_str())) {
                while (const dirent* entry = ::readdir(dir)) {
                    entries_.emplace_back(entry->d_name);
                }
                ::closedir(dir);
            }
        }
        for (const std::string& entry : entries_) {
            if (EqualsIgnoreCaseAZ(entry, name)) {
                return folder_ + entry;
            }
        }
        return direct;
    }

  private:
    std::string folder_;
    bool listed_ = false;
    std::vector<std::string> entries_;
};

// The line that starts at `at`, as SplitLines cuts it; `at` moves to the next one.
inline std::string_view NextLine(std::string_view bytes, std::size_t& at) {
    const char* const begin = bytes.data() + at;
    const std::size_t left = bytes.size() - at;
    const auto* end = static_cast<const char*>(std::memchr(begin, '\n', left));
    std::size_t length = end == nullptr ? left : static_cast<std::size_t>(end - begin);
    at += end == nullptr ? length : length + 1;
    if (length > 0 && begin[length - 1] == '\r') {
        --length;
    }
    return {begin, length};
}

// How many lines NextLine finds in bytes.
int CountLines(std::string_view bytes) {
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t ends = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    // Each byte lane counts its line ends (a match is -1) for up to 255 blocks, then the lanes
    // are summed.
    const __m128i newline = _mm_set1_epi8('\n');
    while (at + 16 <= size) {
        __m128i lanes = _mm_setzero_si128();
        for (int block = 0; block < 255 && at + 16 <= size; ++block, at += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(chunk, newline));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        ends += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; at < size; ++at) {
        ends += data[at] == '\n' ? 1 : 0;
    }
    if (size > 0 && data[size - 1] != '\n') {
        ++ends;
    }
    return static_cast<int>(ends);
}

// Turns the stored lines of base files into rows. One per thread: it keeps the longer texts in
// its arena and reuses its buffers from line to line.
struct ReaderBuffers {
    std::string unscrambled;
    std::string search;
    std::string why;
};

class BaseLineReader {
  public:
    // The buffers may come with room made elsewhere, so that the thread that reads takes
    // nothing from the heap.
    explicit BaseLineReader(TextArena& arena, ReaderBuffers buffers = {})
        : arena_(arena), buffers_(std::move(buffers)) {}

    // Fills row, constructed empty, from a stored line of base; true when the line makes a
    // row. A line that makes none but deserves a word adds it to problems.
    bool Read(std::string_view raw, const BaseFile& base, int lineNumber, Unit& row,
              std::vector<LoadProblem>& problems) {
        std::string_view line = TrimBlanks(raw);
        if (base.scrambled) {
            UnscrambleLineInto(line, buffers_.unscrambled);
            line = TrimBlanks(buffers_.unscrambled);
        }
        if (line.size() < 8) {
            if (!line.empty() || (base.scrambled && !TrimBlanks(raw).empty())) {
                problems.push_back({base.relative, lineNumber, Severity::Warning,
                                    "wiersz krótszy niż 8 znaków pominięto"});
            }
            return false;
        }
        switch (FillBaseLine(line, BaseLineFormat::Current, row, &buffers_.why, &arena_)) {
            case BaseLineResult::Skipped:
                problems.push_back({base.relative, lineNumber, Severity::Error,
                                    "wiersz pominięto: " + buffers_.why});
                return false;
            case BaseLineResult::NoRow:
                problems.push_back({base.relative, lineNumber, Severity::Warning,
                                    "identyfikator mniejszy niż 1: wiersz nie tworzy jednostki"});
                return false;
            case BaseLineResult::Row:
                break;
        }
        if (base.sentences || row.unitKind == kSentenceUnit) {
            // The search copy is made while the row is at hand; it is the same text that
            // BuildSearchTexts gives (a learner's own sentence comes with the words).
            SearchTextInto(row.foreignText, buffers_.search);
            row.searchText.AssignKept(buffers_.search, arena_);
        }
        return true;
    }

  private:
    TextArena& arena_;
    ReaderBuffers buffers_;
};

// Appends the rows of one base file; nothing when the file does not exist.
void AppendBaseFile(const BaseFile& base, BaseLineReader& reader, CourseDatabase& db,
                    LoadLog& log) {
    if (!base.bytes) {
        return;
    }
    UnitTable& units = db.units;
    const std::string_view bytes = *base.bytes;
    int lineNumber = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::string_view raw = NextLine(bytes, at);
        ++lineNumber;
        if (units.unitCount() >= kMaxUnits) {
            if (!log.unitCapacityReached) {
                log.unitCapacityReached = true;
                AddLoadProblem(&log, base.relative, lineNumber, Severity::Error,
                               "baza ma już 25000 jednostek; dalsze wiersze pominięto");
            }
            return;
        }
        Unit* row = units.BeginAppend();
        if (reader.Read(raw, base, lineNumber, *row, log.problems)) {
            units.CommitAppend();
            log.origins.push_back({base.fileIndex, lineNumber});
        } else {
            units.CancelAppend();
        }
    }
}

// The relations of the relation files, and what their reading met.
struct RelationsRead {
    std::vector<Relation> relations;
    std::vector<UnitOrigin> origins;
    std::vector<LoadProblem> problems;
    bool capacityReached = false;
};

// The usual relation line, three numbers of plain digits each ended by "=" (the last "=" may
// be missing), read in one pass; false for any other, which ParseRelationLine then reads.
inline bool ReadPlainRelation(std::string_view line, Relation& relation) {
    const char* p = line.data();
    const char* const end = p + line.size();
    std::int32_t numbers[3] = {};
    for (int k = 0; k < 3; ++k) {
        const char* const first = p;
        std::int32_t value = 0;
        while (p < end && p - first < 9 &&
               static_cast<unsigned>(static_cast<unsigned char>(*p) - '0') < 10) {
            value = value * 10 + (*p - '0');
            ++p;
        }
        if (p == first || (p < end && *p != '=') || (p == end && k < 2)) {
            return false;
        }
        numbers[k] = value;
        if (p < end) {
            ++p;
        }
    }
    relation.unitId = numbers[0];
    relation.relatedId = numbers[1];
    relation.flag = numbers[2] == 1 ? 1 : 0;
    return true;
}

void AppendRelationFile(const RelationFile& file, RelationsRead& read) {
    if (!file.bytes) {
        return;
    }
    const std::string_view bytes = *file.bytes;
    std::string why;
    int lineNumber = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::string_view raw = NextLine(bytes, at);
        ++lineNumber;
        if (read.relations.size() >= static_cast<std::size_t>(kMaxRelations)) {
            if (!read.capacityReached) {
                read.capacityReached = true;
                read.problems.push_back({file.relative, lineNumber, Severity::Error,
                                         "baza ma już 25000 relacji; dalsze wiersze pominięto"});
            }
            return;
        }
        const std::string_view line = TrimBlanks(raw);
        if (line.size() < 8) {
            if (!line.empty()) {
                read.problems.push_back({file.relative, lineNumber, Severity::Warning,
                                         "wiersz krótszy niż 8 znaków pominięto"});
            }
            continue;
        }
        Relation relation;
        if (!ReadPlainRelation(line, relation) && !ParseRelationLine(line, relation, &why)) {
            read.problems.push_back(
                {file.relative, lineNumber, Severity::Error, "wiersz pominięto: " + why});
            continue;
        }
        read.relations.push_back(relation);
        read.origins.push_back({file.fileIndex, lineNumber});
    }
}

// Base files of this many bytes or more are read on two threads when the machine has them.
constexpr std::size_t kTwoThreadBytes = std::size_t{256} << 10;
// The stretches the two threads take in turn: small enough that both finish at about the same
// time, large enough that taking one costs nothing.
constexpr std::size_t kChunkBytes = std::size_t{48} << 10;

// A stretch of a base file's lines and the rows they go to.
struct BaseChunk {
    const BaseFile* base = nullptr;
    std::size_t begin = 0;  // at the start of a line
    std::size_t end = 0;    // just after a line end, or the end of the file
    int lines = 0;
    int firstLine = 1;
    int firstSlot = 0;
    std::vector<LoadProblem> problems;
};

// The stretches of a read base file, each with its line count.
void CutIntoChunks(const BaseFile& base, std::vector<BaseChunk>& chunks) {
    const std::string_view bytes = *base.bytes;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = std::min(bytes.size(), at + kChunkBytes);
        if (end < bytes.size()) {
            const std::size_t eol = bytes.find('\n', end - 1);
            end = eol == std::string_view::npos ? bytes.size() : eol + 1;
        }
        BaseChunk& chunk = chunks.emplace_back();
        chunk.base = &base;
        chunk.begin = at;
        chunk.end = end;
        chunk.lines = CountLines(bytes.substr(at, end - at));
        at = end;
    }
}

// Reads a chunk's lines into their rows, each constructed here: the row of a line that makes
// none is left empty and its keep flag unset.
void ReadChunk(BaseChunk& chunk, Unit* slots, std::uint8_t* keep, std::int32_t* ids,
               UnitOrigin* origins, BaseLineReader& reader) {
    const std::string_view bytes = (*chunk.base->bytes).substr(0, chunk.end);
    int lineNumber = chunk.firstLine;
    int slot = chunk.firstSlot;
    for (std::size_t at = chunk.begin; at < bytes.size(); ++lineNumber, ++slot) {
        const std::string_view raw = NextLine(bytes, at);
        Unit* row = ::new (static_cast<void*>(slots + slot)) Unit();
        if (reader.Read(raw, *chunk.base, lineNumber, *row, chunk.problems)) {
            keep[slot] = 1;
            ids[slot] = row->unitId;
            origins[slot] = {chunk.base->fileIndex, lineNumber};
        }
    }
}

// The files of a database and what reading them gives.
struct DatabaseFiles {
    std::vector<BaseFile> bases;  // the word files, then the sentence files
    int wordFiles = 0;
    std::vector<RelationFile> relations;
};

// Gives each file that exists its place in the log's list, in the order its rows come.
void ListFiles(DatabaseFiles& files, LoadLog& log) {
    for (BaseFile& base : files.bases) {
        if (base.bytes) {
            base.fileIndex = static_cast<std::int32_t>(log.files.size());
            log.files.push_back(base.relative);
        }
    }
    for (RelationFile& file : files.relations) {
        if (file.bytes) {
            file.fileIndex = static_cast<std::int32_t>(log.files.size());
            log.files.push_back(file.relative);
        }
    }
}

void TakeRelations(RelationsRead& read, CourseDatabase& db, LoadLog& log) {
    log.problems.insert(log.problems.end(), std::make_move_iterator(read.problems.begin()),
                        std::make_move_iterator(read.problems.end()));
    db.relations = std::move(read.relations);
    log.relationOrigins = std::move(read.origins);
    log.relationCapacityReached = read.capacityReached;
}

// The files read and their lines turned into rows on this thread alone, in turn.
void LoadOnOneThread(DatabaseFiles& files, CourseDatabase& db, LoadLog& log) {
    int lines = 0;
    for (const BaseFile& base : files.bases) {
        lines += base.bytes ? CountLines(*base.bytes) : 0;
    }
    db.units.Reserve(std::min(kMaxUnits, lines));
    BaseLineReader reader(db.units.keptTexts());
    for (int k = 0; k < files.wordFiles; ++k) {
        AppendBaseFile(files.bases[static_cast<std::size_t>(k)], reader, db, log);
    }
    db.units.wordUnitCount = db.units.unitCount();
    for (std::size_t k = static_cast<std::size_t>(files.wordFiles); k < files.bases.size(); ++k) {
        AppendBaseFile(files.bases[k], reader, db, log);
    }
    RelationsRead relations;
    for (const RelationFile& file : files.relations) {
        AppendRelationFile(file, relations);
    }
    TakeRelations(relations, db, log);
}

// Reads the files and turns their lines into rows on this thread and another. Both read files
// and count their lines first; then each line has its row (the rows of lines that make none
// are dropped at the end), and the two take stretches of lines in turn, the relation files
// being one of them. False, with every file read and nothing else done, when the lines are
// more than the table holds: the lines past its capacity are then left out in turn.
bool LoadOnTwoThreads(DatabaseFiles& files, std::size_t baseBytes, CourseDatabase& db,
                      LoadLog& log) {
    const std::size_t fileCount = files.bases.size() + files.relations.size();
    std::vector<std::vector<BaseChunk>> chunksOf(files.bases.size());
    std::atomic<std::size_t> nextFile{0};
    const auto readFiles = [&] {
        for (std::size_t k = nextFile++; k < fileCount; k = nextFile++) {
            if (k < files.bases.size()) {
                BaseFile& base = files.bases[k];
                if (base.bytes.Read(base.file)) {
                    CutIntoChunks(base, chunksOf[k]);
                }
            } else {
                RelationFile& file = files.relations[k - files.bases.size()];
                file.lineCount = file.bytes.Read(file.file) ? CountLines(*file.bytes) : 0;
            }
        }
    };

    // What the other thread keeps is taken from the heap here, so that it is in the heap the
    // rest of the database is in: the blocks for its texts (about half of them) and the room
    // for the relations and the reader's buffers.
    TextArena otherTexts;
    RelationsRead relations;
    ReaderBuffers otherBuffers;

    std::latch read(1);     // the other thread has read its files
    std::latch planned(1);  // the rows are planned (or there is nothing more to do)
    bool together = false;  // set before planned opens
    std::vector<BaseChunk*> work;
    Unit* slots = nullptr;
    std::vector<std::uint8_t> keep;
    std::vector<std::int32_t> ids;
    std::vector<UnitOrigin> origins;
    // This thread takes the stretches from the first on, the other thread the relation files
    // and then the stretches from the last back, until they meet: each goes through memory in
    // one direction, and neither waits for the other at the end.
    std::mutex workMutex;
    std::size_t front = 0;
    std::size_t back = 0;
    const auto readRows = [&](BaseLineReader& reader, bool fromFront) {
        if (!fromFront) {
            for (const RelationFile& file : files.relations) {
                AppendRelationFile(file, relations);
            }
        }
        for (;;) {
            BaseChunk* chunk = nullptr;
            {
                const std::lock_guard lock(workMutex);
                if (front == back) {
                    return;
                }
                chunk = fromFront ? work[front++] : work[--back];
            }
            ReadChunk(*chunk, slots, keep.data(), ids.data(), origins.data(), reader);
        }
    };

    std::exception_ptr otherFailed;
    int totalLines = 0;
    {
        std::jthread other([&] {
            bool counted = false;
            try {
                readFiles();
                counted = true;
                read.count_down();
                planned.wait();
                if (together) {
                    BaseLineReader reader(otherTexts, std::move(otherBuffers));
                    readRows(reader, false);
                }
            } catch (...) {
                otherFailed = std::current_exception();
                if (!counted) {
                    read.count_down();
                }
            }
        });
        // The other thread goes on (or ends) once the rows are planned, whichever way this
        // thread leaves.
        struct Open {
            std::latch& latch;
            bool done = false;
            void operator()() {
                if (!done) {
                    done = true;
                    latch.count_down();
                }
            }
            ~Open() { (*this)(); }
        } openPlanned{planned};
        // While the other thread starts and reads.
        otherTexts.Prime(baseBytes / 2);
        otherBuffers.unscrambled.reserve(1024);
        otherBuffers.search.reserve(1024);
        otherBuffers.why.reserve(256);

        readFiles();
        read.wait();
        if (otherFailed) {
            std::rethrow_exception(otherFailed);
        }
        ListFiles(files, log);
        std::size_t relationRoom = 0;
        for (const RelationFile& file : files.relations) {
            relationRoom += static_cast<std::size_t>(file.lineCount);
        }
        for (std::size_t k = 0; k < files.bases.size(); ++k) {
            int firstLine = 1;
            for (BaseChunk& chunk : chunksOf[k]) {
                chunk.firstLine = firstLine;
                chunk.firstSlot = totalLines;
                firstLine += chunk.lines;
                totalLines += chunk.lines;
                work.push_back(&chunk);
            }
        }
        if (totalLines > kMaxUnits) {
            return false;
        }
        relationRoom = std::min(relationRoom, static_cast<std::size_t>(kMaxRelations));
        relations.relations.reserve(relationRoom);
        relations.origins.reserve(relationRoom);
        slots = db.units.BeginFill(totalLines);
        keep.assign(static_cast<std::size_t>(totalLines), 0);
        ids.resize(static_cast<std::size_t>(totalLines));
        origins.resize(static_cast<std::size_t>(totalLines));
        back = work.size();
        together = true;
        openPlanned();
        BaseLineReader reader(db.units.keptTexts());
        readRows(reader, true);
    }
    if (otherFailed) {
        std::rethrow_exception(otherFailed);
    }

    db.units.keptTexts().Adopt(std::move(otherTexts));
    db.units.EndFill(totalLines, keep.data(), ids.data());
    const int wordSlots = [&] {
        int slotsOfWords = 0;
        for (int k = 0; k < files.wordFiles; ++k) {
            for (const BaseChunk& chunk : chunksOf[static_cast<std::size_t>(k)]) {
                slotsOfWords += chunk.lines;
            }
        }
        return slotsOfWords;
    }();
    if (db.units.unitCount() == totalLines) {  // every line made a row
        log.origins = std::move(origins);
        db.units.wordUnitCount = wordSlots;
    } else {
        log.origins.reserve(static_cast<std::size_t>(db.units.unitCount()));
        int wordRows = 0;
        for (int i = 0; i < totalLines; ++i) {
            if (keep[static_cast<std::size_t>(i)] != 0) {
                log.origins.push_back(origins[static_cast<std::size_t>(i)]);
                wordRows += i < wordSlots ? 1 : 0;
            }
        }
        db.units.wordUnitCount = wordRows;
    }
    for (BaseChunk* chunk : work) {
        log.problems.insert(log.problems.end(), std::make_move_iterator(chunk->problems.begin()),
                            std::make_move_iterator(chunk->problems.end()));
    }
    // The relations' problems come after every base file's, as when the files are read in turn.
    TakeRelations(relations, db, log);
    return true;
}

}  // namespace

void LoadDatabase(const AppPaths& paths, CourseDatabase& db, LoadLog& log, LoadThreads threads) {
    db.units.Clear();
    db.relations.clear();
    log.origins.clear();
    log.relationOrigins.clear();
    const LanguageFiles language = LanguageBaseFiles(db.params.language);
    DatabaseFiles files;
    FolderNames folder(paths.databaseDir);
    const auto addBase = [&](std::string_view name, bool scrambled, bool sentences) {
        BaseFile& base = files.bases.emplace_back();
        base.file = folder.Resolve(name);
        base.relative = RelativeToProgram(paths, base.file);
        base.scrambled = scrambled;
        base.sentences = sentences;
    };
    if (!language.words.empty()) {
        addBase(language.words, false, false);
    }
    addBase("b_sb_50s.txt", true, false);
    addBase("b_sb_50ss.txt", false, false);
    const auto learnerUnitsIndex = static_cast<std::ptrdiff_t>(files.bases.size());
    addBase(kLearnerUnitsFile, false, false);
    files.wordFiles = static_cast<int>(files.bases.size());
    if (!language.sentences.empty()) {
        addBase(language.sentences, false, true);
    }
    addBase("b_sb_50z.txt", true, true);
    addBase("b_sb_50zz.txt", false, true);
    const auto addRelations = [&](std::string_view name) {
        RelationFile& file = files.relations.emplace_back();
        file.file = folder.Resolve(name);
        file.relative = RelativeToProgram(paths, file.file);
    };
    if (!language.relations.empty()) {
        addRelations(language.relations);
    }
    addRelations("con2.txt");
    addRelations("con3.txt");

    // Every file is noted for the login's stamps here, on the thread that may keep them, before
    // any thread reads it.
    for (const BaseFile& base : files.bases) {
        NoteFileLookedAt(base.file);
    }
    for (const RelationFile& file : files.relations) {
        NoteFileLookedAt(file.file);
    }

    // Two threads when there is work for two. Their files' room is made here, so that it comes
    // from the heap the rest of the database is in.
    std::size_t baseBytes = 0;
    bool twoThreads = threads == LoadThreads::Two;
    if (threads != LoadThreads::One && std::thread::hardware_concurrency() >= 2) {
        const auto sizeOf = [](const std::string& path) {
            struct stat st {};
            return ::stat(path.c_str(), &st) == 0 && st.st_size > 0
                       ? static_cast<std::size_t>(st.st_size)
                       : std::size_t{0};
        };
        for (BaseFile& base : files.bases) {
            const std::size_t size = sizeOf(base.file);
            baseBytes += size;
            base.bytes.MakeRoom(size);
        }
        for (RelationFile& file : files.relations) {
            file.bytes.MakeRoom(sizeOf(file.file));
        }
        twoThreads = twoThreads || baseBytes >= kTwoThreadBytes;
    }
    const bool loaded = twoThreads && LoadOnTwoThreads(files, baseBytes, db, log);
    if (!loaded) {
        if (!twoThreads) {
            for (BaseFile& base : files.bases) {
                base.bytes.Read(base.file);
            }
            for (RelationFile& file : files.relations) {
                file.bytes.Read(file.file);
            }
            ListFiles(files, log);
        }
        LoadOnOneThread(files, db, log);
    }

    // Files that are there but could not be read are said at the login; the learner-units file
    // is then never written from the table, which lacks its units.
    db.unreadLearnerUnits = {};
    for (const BaseFile& base : files.bases) {
        if (base.bytes.error() != 0) {
            log.unreadable.push_back({base.file, SystemReadErrorText(base.bytes.error())});
            if (base.file == files.bases[static_cast<std::size_t>(learnerUnitsIndex)].file) {
                db.unreadLearnerUnits = log.unreadable.back();
            }
        }
    }
    for (const RelationFile& file : files.relations) {
        if (file.bytes.error() != 0) {
            log.unreadable.push_back({file.file, SystemReadErrorText(file.bytes.error())});
        }
    }

    if (db.units.wordUnitCount > 1) {
        const std::string first = RecordingPath(paths, db.units.unit(1));
        if (!first.empty() && !FileExists(first)) {
            log.notices.push_back(LoadNotice::RecordingsDiscMissing);
        }
    }

    LoadComments(paths, db, log);
    db.correctionMode = FileExistsUnder(paths.programDir, kCorrectionModeFile);
    if (db.correctionMode) {
        LoadCorrections(paths, db, log);
    }
}

}  // namespace dyd
