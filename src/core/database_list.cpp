/*
 * Lists the course databases under db/ of the program folder, checks the title and code given for
 * a new database, and creates that database. BuildDatabaseList and the checks both use
 * FolderNames, which gives the sorted subfolder names. A folder counts as a database only when it
 * holds a dyda_s.txt. CreateDatabase runs CheckNewDatabase first, clears away what an interrupted
 * creation left, builds the new folder under a temporary name with its parameters file, and only
 * then renames it to the code. The message functions give the Polish texts for each check or
 * leftover.
 */
#include "core/database_list.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/files.h"
#include "core/text.h"

namespace dyd {

namespace {

// Compares the case-folded forms first. When two names fold to the same text, raw byte order
// decides, so the order stays strict and does not depend on the directory order.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const std::string la = LowerAZ(a);
    const std::string lb = LowerAZ(b);
    return la != lb ? la < lb : a < b;
}

// The folder must end in a separator, because names are appended to it directly. A folder that
// cannot be opened gives an empty list, and entries that DirectoryExists rejects are passed over.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || !DirectoryExists(folder + name)) {
            continue;
        }
        names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

// Counts every byte that is not a continuation byte (10xxxxxx). For example, "żółw" is 7 bytes but
// 4 characters. Malformed sequences are counted the same way, without any check.
std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

}  // namespace

DatabaseList BuildDatabaseList(std::string_view programDir) {
    DatabaseList list;
    const std::string db = ResolvePath(programDir, "db/");
    for (const std::string& name : FolderNames(db)) {
        // This compares bytes, not characters, so a two-letter name with a Polish letter still
        // passes.
        if (name.size() < 3) {
            continue;
        }
        const std::optional<std::string> bytes =
            ReadFileBytes(ResolvePath(db + name + "/", kParametersFile));
        if (!bytes) {
            continue;
        }
        const std::vector<std::string_view> lines = SplitLines(*bytes);
        if (lines.empty() || lines[0].empty()) {
            continue;
        }
        // The cap is checked after the validity checks, so skipped counts only real databases
        // beyond the first kMaxDatabases.
        if (static_cast<int>(list.entries.size()) >= kMaxDatabases) {
            ++list.skipped;
            continue;
        }
        list.entries.push_back({std::string(lines[0]), name});
    }
    // The "Nowa baza" entry is always last, so the list is never empty.
    list.entries.push_back({std::string(kNewDatabaseTitle), {}});
    return list;
}

std::string_view CodeCheckMessage(CodeCheck check) {
    switch (check) {
        case CodeCheck::Ok:
            return {};
        case CodeCheck::TitleEmpty:
            return "Proszę wprowadzić nazwę bazy.";
        case CodeCheck::BadLength:
            return "Proszę wprowadzić poprawny kod bazy (od 3 do 15 znaków).";
        case CodeCheck::Exists:
            return "Baza o podanym kodzie już istnieje.";
        case CodeCheck::HasBlank:
            return "Kod bazy nie może zawierać spacji.";
        // BadCharacter falls through to the return below, which also covers any value outside the
        // enum.
        case CodeCheck::BadCharacter:
            break;
    }
    return "Kod bazy może składa się tylko z liter i cyfr.";
}

namespace {

constexpr std::string_view kMakingPrefix = ".nowa-baza-";

// A folder of db/ that holds no database: no parameters file (what a creation that died after
// making the folder leaves), or one that cannot even be listed. Such a folder is not listed, and
// its code is free again.
bool LeftoverFolder(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        // Only a permission error makes an unopenable folder count as a leftover. Any other error,
        // such as a folder that has vanished, makes it count as a database.
        return errno == EACCES || errno == EPERM;
    }
    bool parameters = false;
    while (const dirent* entry = ::readdir(dir)) {
        // The match ignores letter case, so "DYDA_S.TXT" also counts as the parameters file.
        if (EqualsIgnoreCaseAZ(entry->d_name, kParametersFile)) {
            parameters = true;
            break;
        }
    }
    ::closedir(dir);
    return !parameters;
}

bool EmptyFolder(const std::string& folder) {
    // An unopenable folder is reported as not empty, so CreateDatabase moves it aside instead of
    // trying rmdir.
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

// The folder of db/ whose name equals code, letter case aside; empty when there is none.
std::string FolderOfCode(const std::string& db, std::string_view code) {
    // With both "Abc" and "abc" present, the one that sorts first is returned.
    for (const std::string& name : FolderNames(db)) {
        if (EqualsIgnoreCaseAZ(name, code)) {
            return name;
        }
    }
    return {};
}

void RemoveTree(const std::string& path) {
    std::error_code ignored;
    // The error_code overload swallows failures, and a partly removed tree stays as it is.
    std::filesystem::remove_all(path, ignored);
}

}  // namespace

// The checks run in a fixed order, so a code that is both taken and contains a space reports
// Exists. Length counts the characters of the trimmed code: "ab" gives BadLength, while "żółw"
// passes.
CodeCheck CheckNewDatabase(std::string_view programDir, std::string_view title,
                           std::string_view code) {
    if (TrimView(title).empty()) {
        return CodeCheck::TitleEmpty;
    }
    const std::string_view trimmed = TrimView(code);
    const std::size_t length = Utf8Length(trimmed);
    if (length < 3 || length > 15) {
        return CodeCheck::BadLength;
    }
    const std::string db = ResolvePath(programDir, "db/");
    // A folder matching the code ignoring case blocks it, unless LeftoverFolder reports that
    // folder.
    if (const std::string taken = FolderOfCode(db, trimmed);
        !taken.empty() && !LeftoverFolder(db + taken)) {
        return CodeCheck::Exists;
    }
    if (trimmed.find(' ') != std::string_view::npos) {
        return CodeCheck::HasBlank;
    }
    // Besides ".", "-" and "_", nothing that would make the code a path or a hidden name.
    for (const char c : trimmed) {
        if (c == '.' || c == '-' || c == '_' || c == '/' || c == '\\' ||
            static_cast<unsigned char>(c) < 32) {
            return CodeCheck::BadCharacter;
        }
    }
    return CodeCheck::Ok;
}

bool CreateDatabaseFolder(std::string_view programDir, std::string_view code) {
    const std::string db = ResolvePath(programDir, "db/");
    // When db/ is missing it is made first. The mode 0777 is reduced by the process umask.
    if (!DirectoryExists(db) && ::mkdir(db.c_str(), 0777) != 0) {
        return false;
    }
    // This fails when the folder already exists, because mkdir then returns nonzero.
    return ::mkdir((db + std::string(TrimView(code))).c_str(), 0777) == 0;
}

DatabaseParameters NewDatabaseParameters() {
    DatabaseParameters p;
    p.learnerMade = true;
    p.userIdLow = 1;
    p.userIdHigh = 99000;
    return p;
}

CreateResult CreateDatabase(std::string_view programDir, std::string_view code,
                            const DatabaseParameters& params, CodeCheck* check, std::string* error,
                            std::string* notice) {
    // The check runs before anything touches the disk, and check receives the result even when it
    // is Ok.
    const CodeCheck checked = CheckNewDatabase(programDir, params.title, code);
    if (check != nullptr) {
        *check = checked;
    }
    if (checked != CodeCheck::Ok) {
        return CreateResult::Refused;
    }
    const std::string trimmed(TrimView(code));
    const std::string db = ResolvePath(programDir, "db/");
    if (!DirectoryExists(db) && ::mkdir(db.c_str(), 0777) != 0) {
        return CreateResult::FolderFailed;
    }
    // What a creation that died half-way left: its folder in the making, and a folder of the
    // code without a database in it, which is said and taken out of the way.
    for (const std::string& name : FolderNames(db)) {
        // Codes cannot contain '.', so a name with this prefix never collides with a database
        // code.
        if (name.rfind(kMakingPrefix, 0) == 0) {
            RemoveTree(db + name);
        }
    }
    // After an Ok check, a folder matching the code holds no parameters file or could not be
    // listed.
    if (const std::string leftover = FolderOfCode(db, trimmed); !leftover.empty()) {
        const std::string path = db + leftover;
        if (EmptyFolder(path)) {
            if (::rmdir(path.c_str()) != 0) {
                return CreateResult::FolderFailed;
            }
            if (notice != nullptr) {
                *notice = LeftoverRemovedText(path);
            }
        } else {
            std::string aside;
            // Takes the first name that is free: "<path>.pozostałość", then "-2", "-3" and so on
            // up to "-999". lstat treats any existing entry as taken.
            for (int n = 1; n < 1000 && aside.empty(); ++n) {
                const std::string candidate =
                    path + ".pozostałość" + (n > 1 ? "-" + std::to_string(n) : std::string());
                struct stat st {};
                if (::lstat(candidate.c_str(), &st) != 0) {
                    aside = candidate;
                }
            }
            if (aside.empty() || ::rename(path.c_str(), aside.c_str()) != 0) {
                return CreateResult::FolderFailed;
            }
            if (notice != nullptr) {
                *notice = LeftoverMovedText(path, aside);
            }
        }
    }
    // The database is made whole in a folder of its own and only then takes its name, so that
    // a creation that dies half-way never leaves a folder that holds the code.
    std::string making = db + std::string(kMakingPrefix) + "XXXXXX";
    if (::mkdtemp(making.data()) == nullptr) {
        return CreateResult::FolderFailed;
    }
    // The umask can only be read by setting it, so it is set to 0 and restored at once. mkdtemp
    // makes the folder 0700, and chmod then gives it the mode that mkdir with 0777 would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(making.c_str(), 0777 & ~mask);
    if (!WriteFileAtomically(making + "/" + std::string(kParametersFile),
                             FormatDatabaseParameters(params, trimmed), error)) {
        // Removing the temporary folder here means a failed write leaves no partial database
        // behind.
        RemoveTree(making);
        return CreateResult::WriteFailed;
    }
    if (::rename(making.c_str(), (db + trimmed).c_str()) != 0) {
        // If the rename fails, the finished temporary folder is dropped, so db/ holds no half-made
        // database.
        RemoveTree(making);
        return CreateResult::FolderFailed;
    }
    return CreateResult::Created;
}

std::string LeftoverRemovedText(std::string_view folder) {
    return "Folder " + std::string(folder) +
           " był pusty (pozostałość po przerwanym tworzeniu bazy) i został usunięty.";
}

std::string LeftoverMovedText(std::string_view folder, std::string_view aside) {
    return "Folder " + std::string(folder) +
           " nie zawierał bazy (brak pliku parametrów), więc przeniesiono go do " +
           std::string(aside) + ".";
}

}  // namespace dyd
