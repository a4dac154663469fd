/*
 * Reads and writes exercise sets, which are named lists of unit codes kept per language in a
 * shipped file and a learner file in the database folder, one "category=identifier=name=codes"
 * line per set. LoadSet picks the file by the identifier's first character, and FindSetCodes fills
 * a CurrentSet. PrepareSetForSession then optionally adds related sentence codes, maps codes to
 * unit numbers and drops the ones it cannot resolve. SaveSet chains three steps: UserSetsAfterSave
 * reads the learner file, RewriteUserSets builds the new content from those bytes alone, and
 * WriteUserSets replaces the file only while the status is still Written. ParseCodeList and
 * BuildBackgroundList fill a set from a code list file and a list of background images.
 */
#include "core/exercise_sets.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "core/files.h"
#include "core/text.h"

namespace dyd {

namespace {

// Every line written by a learner's save carries this category.
constexpr std::string_view kUserLineCategory = "9";
// "Ćwiczenie usera [" in Windows-1250.
constexpr std::string_view kSavedAgainPrefix = "\xC6wiczenie usera [";

std::string PathIn(const AppPaths& paths, std::string_view name) {
    // An empty name gives an empty path, which ReadOptionalFile treats as an absent file. This is
    // how a language without a shipped file reads as holding no sets.
    return name.empty() ? std::string() : ResolvePath(paths.databaseDir, name);
}

// A missing file, an empty path or a failed read all give empty bytes. exists tells whether bytes
// were read, so an existing empty file reports true with "".
std::string ReadOptionalFile(const std::string& path, bool* exists = nullptr) {
    std::optional<std::string> bytes;
    if (!path.empty() && FileExists(path)) {
        bytes = ReadFileBytes(path);
    }
    if (exists != nullptr) {
        *exists = bytes.has_value();
    }
    return bytes ? std::move(*bytes) : std::string();
}

bool Holds(const CurrentSet& set, std::int32_t code) {
    // Only the first count codes are searched.
    return std::find(set.codes.begin(), set.codes.begin() + set.count, code) !=
           set.codes.begin() + set.count;
}

void AppendCode(CurrentSet& set, std::int32_t code) {
    // Once the set is full, the last slot is overwritten. The count stays the same and the newest
    // code replaces the previous last one.
    if (set.count < kMaxSetUnits) {
        set.codes[static_cast<std::size_t>(set.count++)] = code;
    } else {
        set.codes[kMaxSetUnits - 1] = code;
    }
}

// The identifier of a line (field 2, trimmed and lower-cased); false when the line has no
// field 2.
bool LineIdentifier(const EqualsFields& fields, std::string& id) {
    if (fields.count() < 2) {
        return false;
    }
    id = LowerAZ(fields.trimmed(1));
    return true;
}

bool EndsWithIgnoreCaseAZ(std::string_view text, std::string_view suffix) {
    // The text must be strictly longer than the suffix, so "a.JPG" matches ".jpg" but ".jpg" alone
    // does not.
    return text.size() > suffix.size() &&
           EqualsIgnoreCaseAZ(text.substr(text.size() - suffix.size()), suffix);
}

void AddFolder(const std::string& folder, std::string_view extension,
               std::vector<Background>& entries) {
    std::error_code ec;
    std::vector<std::string> names;
    // Iteration stops quietly at the first error. Hidden names, non-regular files and other
    // extensions are skipped.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (name.empty() || name.front() == '.' || !it->is_regular_file(typeError) ||
            !EndsWithIgnoreCaseAZ(name, extension)) {
            continue;
        }
        names.push_back(name);
    }
    // Names are sorted by byte value so the order does not depend on the directory. The cap counts
    // entries from every folder added before this one.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (entries.size() >= kMaxBackgrounds) {
            return;
        }
        entries.push_back({folder + name, false});
    }
}

}  // namespace

std::string_view ShippedSetFileName(int language) {
    switch (language) {
        case 1:
            return "cwa_s.txt";
        case 2:
            return "cwn_s.txt";
        case 3:
            return "cwf_s.txt";
        case 4:
            return "cwh_s.txt";
        case 5:
            return "cww_s.txt";
        case 6:
            return "cwr_s.txt";
        // Other languages have no shipped file, and PathIn turns the empty name into an empty
        // path.
        default:
            return {};
    }
}

std::string_view UserSetFileName(int language) {
    switch (language) {
        case 1:
            return "cwa_su.txt";
        case 2:
            return "cwn_su.txt";
        case 3:
            return "cwf_su.txt";
        case 4:
            return "cwh_su.txt";
        case 5:
            return "cww_su.txt";
        case 6:
            return "cwr_su.txt";
        // Every other language shares this one learner file.
        default:
            return "cw_su.txt";
    }
}

std::string ShippedSetFilePath(const AppPaths& paths, int language) {
    return PathIn(paths, ShippedSetFileName(language));
}

std::string UserSetFilePath(const AppPaths& paths, int language) {
    return PathIn(paths, UserSetFileName(language));
}

std::string_view SetCategoryName(int category) {
    switch (category) {
        case 80:
            return "Słówka - ćwiczenia";
        case 81:
            return "Zdania - ćwiczenia";
        case 82:
            return "Ćwiczenie użytkownika";
        default:
            return {};
    }
}

bool ParseSetLine(std::string_view line, SetLine& out) {
    const EqualsFields fields(line, 3);
    if (fields.count() < 3) {
        return false;
    }
    out.category = fields.trimmed(0);
    out.identifier = fields.trimmed(1);
    out.name = fields.trimmed(2);
    const std::string_view rest = fields.rest();
    // codes starts one character before what EqualsFields leaves as the rest, so it keeps the
    // leading "=" of the stored code list.
    out.codes = line.substr(line.size() - rest.size() - 1);
    return true;
}

// The first line whose identifier matches, ignoring letter case and surrounding blanks, decides
// the result, and a match returns true even with no codes. For example, "=00012=00345" gives the
// codes 12 and 345.
bool FindSetCodes(std::string_view fileBytes, std::string_view key, CurrentSet& set) {
    set.count = 0;
    const std::string wanted = LowerAZ(TrimView(key));
    for (const std::string_view line : SplitLines(fileBytes)) {
        const EqualsFields fields(line, 3);
        std::string id;
        if (!LineIdentifier(fields, id) || id != wanted) {
            continue;
        }
        if (fields.count() < 3) {
            return true;  // the line holds no codes
        }
        // From the third "=" on: "=" and five digits per code.
        std::string_view codes = line.substr(line.size() - fields.rest().size() - 1);
        while (!codes.empty() && set.count < kMaxSetUnits) {
            const std::optional<std::int32_t> code =
                ParseInt(TrimView(codes.substr(1, std::min<std::size_t>(5, codes.size() - 1))));
            if (code) {
                set.codes[static_cast<std::size_t>(set.count++)] = *code;
            }
            codes.remove_prefix(std::min<std::size_t>(6, codes.size()));
        }
        return true;
    }
    return false;
}

void LoadSet(const AppPaths& paths, int language, std::string_view identifier, CurrentSet& set,
             SessionPlan& plan) {
    // The plan kind and the set are reset first, so a missing file or an unknown identifier leaves
    // an empty set.
    plan.currentKind = 0;
    set.count = 0;
    const std::string_view id = TrimView(identifier);
    // Identifiers starting with '2' are looked up in the learner file, and all others in the
    // shipped file.
    const std::string path = !id.empty() && id.front() == '2' ? UserSetFilePath(paths, language)
                                                              : ShippedSetFilePath(paths, language);
    bool exists = false;
    const std::string bytes = ReadOptionalFile(path, &exists);
    if (exists) {
        FindSetCodes(bytes, id, set);
    }
}

bool SetNameExistsIn(std::string_view fileBytes, std::string_view name) {
    for (const std::string_view line : SplitLines(fileBytes)) {
        const EqualsFields fields(line, 3);
        // Names are compared byte for byte, letter case included, unlike identifiers.
        if (fields.count() == 3 && fields.trimmed(2) == name) {
            return true;
        }
    }
    return false;
}

bool SetNameExists(const AppPaths& paths, int language, std::string_view name) {
    return SetNameExistsIn(ReadOptionalFile(UserSetFilePath(paths, language)), name);
}

std::string SavedAgainName(std::string_view name) {
    // A set loaded back from the catalogue already carries the wrapping; saving it again keeps
    // it once rather than nesting it deeper at every save.
    if (name.size() > kSavedAgainPrefix.size() && name.starts_with(kSavedAgainPrefix) &&
        name.back() == ']') {
        return std::string(name);
    }
    return std::string(kSavedAgainPrefix) + std::string(name) + "]";
}

// Returns the number formed by the trailing digits: "K-0042" gives 42, and an identifier with no
// trailing digits gives 0.
std::int64_t SetSerial(std::string_view identifier) {
    identifier = TrimView(identifier);
    std::size_t start = identifier.size();
    while (start > 0 && identifier[start - 1] >= '0' && identifier[start - 1] <= '9') {
        --start;
    }
    std::int64_t serial = 0;
    for (std::size_t i = start; i < identifier.size(); ++i) {
        if (serial > (std::int64_t{1} << 56)) {
            break;  // far beyond any serial given out; keeps the sum in range
        }
        serial = serial * 10 + (identifier[i] - '0');
    }
    return serial;
}

std::string RewriteUserSets(std::string_view fileBytes, bool fileExists, const CurrentSet& set,
                            std::string_view name, std::string_view key, SaveSetMode mode,
                            SaveSetResult& result) {
    // The result is built from fileBytes alone. Every refusal returns those bytes unchanged, with
    // a status and a message.
    result = {};
    name = TrimView(name);
    const auto refuse = [&](SaveSetStatus status, std::string_view message) {
        result.status = status;
        result.message = message;
        return std::string(fileBytes);
    };
    if (mode != SaveSetMode::Delete) {
        if (set.count <= 0) {
            return refuse(SaveSetStatus::EmptySet, kEmptySetMessage);
        }
        if (std::any_of(name.begin(), name.end(),
                        [](char c) { return c == '=' || static_cast<unsigned char>(c) < 32; })) {
            return refuse(SaveSetStatus::BadName, kBadSetNameMessage);
        }
    }
    std::string codes;
    for (int i = 0; i < std::min(set.count, kMaxSetUnits); ++i) {
        const std::int32_t code = set.codes[static_cast<std::size_t>(i)];
        // This check applies in every mode, Delete included. Each code becomes "=" plus five
        // digits, so 12 becomes "=00012".
        if (code < 0 || code > 99999) {
            return refuse(SaveSetStatus::BadCode, kBadSetCodeMessage);
        }
        codes += '=';
        codes += ZeroPad(5, code);
    }
    const auto setLine = [&](std::string_view id, std::string_view lineName) {
        std::string line(kUserLineCategory);
        line += '=';
        line += id;
        line += '=';
        line += lineName;
        line += codes;
        line += "\r\n";
        return line;
    };
    const std::string prefix = std::string(key) + "-";

    // Without a file, only Save produces content: one line whose identifier is key + "-0001". Any
    // other mode gives Unchanged with empty content.
    if (!fileExists) {
        if (mode != SaveSetMode::Save) {
            result.status = SaveSetStatus::Unchanged;
            return {};
        }
        return setLine(prefix + ZeroPad(4, 1), name);
    }

    const std::vector<std::string_view> lines = SplitLines(fileBytes);
    std::int64_t serial = 0;
    int setLines = 0;
    // serial ends as the largest trailing number among all identifiers, so after "K-0007" the next
    // new identifier is "K-0008". setLines counts the lines that have a third field, against
    // kMaxUserSets.
    for (const std::string_view line : lines) {
        const EqualsFields fields(line, 3);
        if (fields.count() >= 2) {
            serial = std::max(serial, SetSerial(fields.raw(1)));
        }
        setLines += fields.count() == 3 ? 1 : 0;
    }
    const std::string matchKey = LowerAZ(TrimView(key));
    std::string out;
    out.reserve(fileBytes.size() + codes.size() + 64);
    bool matched = false;
    for (const std::string_view line : lines) {
        const EqualsFields fields(line, 3);
        std::string id;
        // A line whose identifier matches key is dropped in every mode but Save. In Save it is
        // rewritten under key, with the wrapped name after a space.
        if (LineIdentifier(fields, id) && id == matchKey) {
            matched = true;
            if (mode == SaveSetMode::Save) {
                out += setLine(key, " " + SavedAgainName(name));
            }
        } else if (mode != SaveSetMode::Delete && fields.count() == 3 &&
                   fields.trimmed(2) == name) {
            matched = true;
            out += setLine(prefix + ZeroPad(4, ++serial), name);
        } else {
            out += line;
            // Copied lines get CR LF, so the output always uses CR LF whatever the input used.
            out += "\r\n";
        }
    }
    if (mode == SaveSetMode::Save && !matched) {
        // The limit applies only when a new line would be appended, and a refusal here discards
        // the rebuilt text.
        if (setLines >= kMaxUserSets) {
            return refuse(SaveSetStatus::TooManySets, kTooManySetsMessage);
        }
        out += setLine(prefix + ZeroPad(4, ++serial), name);
    }
    return out;
}

std::string UserSetsAfterSave(const AppPaths& paths, int language, const CurrentSet& set,
                              std::string_view name, std::string_view key, SaveSetMode mode,
                              SaveSetResult& result) {
    const std::string path = UserSetFilePath(paths, language);
    const FileRead before = ReadFileChecked(path);
    // Here the file exists but could not be read. The status becomes Unreadable and the content is
    // empty, which SaveSet then does not write.
    if (before.failed()) {
        // Rewriting it from nothing would drop every set it holds.
        result = {};
        result.status = SaveSetStatus::Unreadable;
        result.message =
            UnreadableFileText(path, before.error) + std::string(kSetsFileUnreadableAdvice);
        return {};
    }
    return RewriteUserSets(before.bytes, before.read(), set, name, key, mode, result);
}

void WriteUserSets(const AppPaths& paths, int language, std::string_view content,
                   SaveSetResult& result) {
    const std::string path = UserSetFilePath(paths, language);
    std::string error;
    // result changes only on failure, so on success it keeps the status RewriteUserSets gave.
    if (!WriteFileAtomically(path, content, &error)) {
        result.status = SaveSetStatus::WriteFailed;
        result.message = std::string(kSetNotWrittenMessage) + error;  // the path and the reason
    }
}

SaveSetResult SaveSet(const AppPaths& paths, int language, const CurrentSet& set,
                      std::string_view name, std::string_view key, SaveSetMode mode) {
    SaveSetResult result;
    const std::string after = UserSetsAfterSave(paths, language, set, name, key, mode, result);
    // Refused, Unchanged and Unreadable results all leave the file untouched.
    if (result.status == SaveSetStatus::Written) {
        WriteUserSets(paths, language, after, result);
    }
    return result;
}

bool WantsRelatedSentences(const Settings& settings, bool attachExampleSentences) {
    // In learning mode 2 the setting decides, and in other modes the caller's flag does.
    return settings.learningMode == 2 ? settings.proposeSentenceExercises : attachExampleSentences;
}

void PrepareSetForSession(CurrentSet& set, const UnitTable& units,
                          const std::vector<Relation>& relations, bool addRelatedSentences,
                          SessionPlan& plan) {
    // The count is clamped first, because it indexes the fixed-size arrays below.
    set.count = std::clamp(set.count, 0, kMaxSetUnits);
    if (addRelatedSentences) {
        // The related ids of every word code, in relation-table order.
        std::unordered_map<std::int32_t, std::vector<std::int32_t>> related;
        for (int i = 0; i < set.count; ++i) {
            const std::int32_t code = set.codes[static_cast<std::size_t>(i)];
            // Only codes below 60000 gather related ids.
            if (code < 60000) {
                related.try_emplace(code);
            }
        }
        for (const Relation& relation : relations) {
            const auto it = related.find(relation.unitId);
            if (it != related.end()) {
                it->second.push_back(relation.relatedId);
            }
        }
        std::vector<std::int32_t> collected;
        for (int i = 0; i < set.count; ++i) {
            const auto it = related.find(set.codes[static_cast<std::size_t>(i)]);
            if (it == related.end()) {
                continue;
            }
            for (const std::int32_t id : it->second) {
                // Past kMaxSetUnits, each further id overwrites the last collected one.
                if (collected.size() < kMaxSetUnits) {
                    collected.push_back(id);
                } else {
                    collected.back() = id;
                }
            }
        }
        for (const std::int32_t code : collected) {
            // A related id already in the set is not added twice. AppendCode overwrites the last
            // slot once the set is full.
            if (!Holds(set, code)) {
                AppendCode(set, code);
            }
        }
    }
    for (int i = 0; i < set.count; ++i) {
        const int n = units.IndexOfUnitId(set.codes[static_cast<std::size_t>(i)]);
        // A result of 0 or below marks the entry as unresolved.
        set.unitNumbers[static_cast<std::size_t>(i)] = n > 0 ? n : 0;
    }
    // Drop the unresolved entries: the last resolved entries move into the holes.
    auto& u = set.unitNumbers;
    int j = 0;
    int n = set.count - 1;  // 0-based index of the last entry
    while (j < n) {
        if (u[static_cast<std::size_t>(j)] != 0) {
            ++j;
            continue;
        }
        if (u[static_cast<std::size_t>(n)] != 0) {
            u[static_cast<std::size_t>(j)] = u[static_cast<std::size_t>(n)];
        }
        u[static_cast<std::size_t>(n)] = 0;
        --n;
    }
    // The loop stops at j == n without testing that slot, so a remaining zero there is dropped
    // here.
    if (n >= 0 && u[static_cast<std::size_t>(n)] == 0) {
        --n;
    }
    set.count = n + 1;
    set.ready = true;
    plan.mode = SessionMode::Learning;
}

void ParseCodeList(std::string_view bytes, CurrentSet& set) {
    set.count = 0;
    const std::vector<std::string_view> lines = SplitLines(bytes);
    // The first ten lines are skipped. Later lines with a positive code not already in the set are
    // added in file order, up to kMaxSetUnits.
    for (std::size_t i = 10; i < lines.size() && set.count < kMaxSetUnits; ++i) {
        const std::optional<std::int32_t> code = IntOrZero(lines[i]);
        if (code && *code > 0 && !Holds(set, *code)) {
            AppendCode(set, *code);
        }
    }
}

void ReadCodeList(const std::string& path, CurrentSet& set, SessionPlan& plan) {
    plan.currentKind = 0;
    // A missing or unreadable file leaves the set empty.
    ParseCodeList(ReadOptionalFile(path), set);
}

void BuildBackgroundList(const AppPaths& paths, Random& random, BackgroundList& list) {
    list.entries.clear();
    const std::string programFolder = ResolvePath(paths.programDir, "cw_tla_s") + "/";
    // The order is .jpg files of cw_tla_s, then its .bmp files, then the .bmp files of the disc
    // folder.
    AddFolder(programFolder, ".jpg", list.entries);
    AddFolder(programFolder, ".bmp", list.entries);
    if (!paths.discRoot.empty()) {
        std::string root = paths.discRoot;
        if (root.back() != '\\' && root.back() != '/') {
            // A root without a separator gets a backslash before NativeFolder turns it into a
            // native path.
            root += '\\';
        }
        const std::string discFolder = NativeFolder(paths.programDir, root + "cw_tla_s");
        std::error_code ec;
        // When equivalence cannot be decided, the error makes the result false, so the disc folder
        // is still read.
        if (!std::filesystem::equivalent(discFolder, programFolder, ec)) {
            AddFolder(discFolder, ".bmp", list.entries);
        }
    }
    const int n = static_cast<int>(list.entries.size());
    // 0 marks an empty list. Otherwise current is one more than random.Below(n).
    list.current = n > 0 ? random.Below(n) + 1 : 0;
}

}  // namespace dyd
