/*
 * Keeps the installation's learner list in usr.t and the numbered learner folders beside it.
 * ParseUserList and FormatUserList turn the file's bytes into a UserList and back, keeping lines
 * that give no entry so that a rewrite loses none. AddUser takes an exclusive flock through
 * UserListLock, reads the list again, checks the name, picks a number above every listed number
 * and every numeric folder, and writes the file atomically. EnsureUserDir makes the learner's
 * folder private, and the message functions turn list problems into UTF-8 text for the login
 * window.
 */
#include "core/users.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/codepage.h"
#include "core/files.h"
#include "core/install_layer.h"
#include "core/paths.h"
#include "core/text.h"

namespace dyd {

namespace {

// Written after every entry and every kept line, whatever line ends the file that was read used.
constexpr std::string_view kCrLf = "\r\n";

// ParseUserList uses this so that when a number repeats, only its first line becomes an entry.
bool HasNumber(const UserList& list, std::int32_t number) {
    return std::any_of(list.users.begin(), list.users.end(),
                       [number](const UserEntry& user) { return user.number == number; });
}

// The number stays 0 and the message is the fixed text; callers may append a reason in
// parentheses.
AddUserResult Refused(AddUserStatus status, std::string_view message) {
    AddUserResult result;
    result.status = status;
    result.message = std::string(message);
    return result;
}

// An exclusive flock on the lock file beside usr.t for as long as it lives. The kernel lets the
// lock go when the process ends, however it ends, so a crash never blocks the next copy. When the
// lock file cannot be made (a read-only folder), the list is changed without it: the write of
// usr.t then fails the same way and says why.
class UserListLock {
  public:
    // Adds a slash only when programDir is non-empty and lacks one, so an empty programDir gives a
    // path relative to the working directory.
    explicit UserListLock(std::string_view programDir) {
        std::string path(programDir);
        if (!path.empty() && path.back() != '/') {
            path += '/';
        }
        path += kUserListLockFile;
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0) {
            // flock waits until other copies let go; a signal interrupting the wait (EINTR)
            // retries, and any other error ends the loop without the lock.
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~UserListLock() {
        if (fd_ >= 0) {
            ::close(fd_);  // closing the only descriptor releases the lock
        }
    }
    // Exactly one object owns the descriptor, so it is closed once.
    UserListLock(const UserListLock&) = delete;
    UserListLock& operator=(const UserListLock&) = delete;

  private:
    // -1 when open failed; the destructor then has nothing to close.
    int fd_ = -1;
};

}  // namespace

// An error opening or stepping through the folder ends the scan with the highest found so far, and
// entries whose type cannot be read are skipped. Only all-digit names count: "12" gives 12, while
// "12a" and "-3" are skipped.
std::int32_t HighestUserFolder(std::string_view programDir) {
    std::int32_t highest = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(std::string(programDir), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        if (name.empty() ||
            !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        const std::optional<std::int32_t> number = ParseInt(name);
        if (number && *number > highest) {
            highest = *number;
        }
    }
    return highest;
}

UserList ParseUserList(std::string_view bytes) {
    UserList list;
    for (const std::string_view raw : SplitLines(bytes)) {
        const std::string_view line = TrimView(raw);
        if (line.empty()) {
            continue;
        }
        const std::size_t eq = line.find('=');
        std::optional<std::int32_t> number;
        if (eq != std::string_view::npos) {
            number = ParseInt(TrimView(line.substr(0, eq)));
        }
        // Example: " 3 = Ala " gives {3, "Ala"}; a later "3=Ola", a "0=Ola" or an "x=Ola" goes to
        // keptLines, as does every line once 50 entries exist.
        if (!number || *number < 1 || HasNumber(list, *number) || list.full()) {
            list.keptLines.emplace_back(line);
            continue;
        }
        list.users.push_back({*number, Trim(line.substr(eq + 1))});
    }
    return list;
}

// Kept lines always come after the entries, so after a rewrite they sit at the end of the file,
// whatever their place before.
std::string FormatUserList(const UserList& list) {
    std::string out;
    for (const UserEntry& user : list.users) {
        out += std::to_string(user.number);
        out += '=';
        out += user.name;
        out += kCrLf;
    }
    for (const std::string& line : list.keptLines) {
        out += line;
        out += kCrLf;
    }
    return out;
}

// A failed read marks the list unreadable and keeps the reason; a successful read is parsed;
// otherwise the result is an empty list.
UserList LoadUserList(std::string_view programDir) {
    const FileRead read = ReadFileChecked(ResolvePath(programDir, kUserListFile));
    if (read.failed()) {
        UserList list;
        list.unreadable = true;
        list.readError = read.error;
        return list;
    }
    return read.read() ? ParseUserList(read.bytes) : UserList{};
}

std::string UserListProblemMessage(const UserList& list, std::string_view programDir) {
    if (list.unreadable) {
        return UnreadableFileText(ResolvePath(programDir, kUserListFile), list.readError) +
               " Lista uczniów jest pusta i nie można dodać nowego ucznia, dopóki plik nie da się "
               "odczytać. Sprawdź jego uprawnienia i uruchom program ponownie.";
    }
    return SkippedUserLinesMessage(list, programDir);
}

// The lock is held from the reread to the write, so two copies adding at once cannot take the same
// number. list is replaced by the reread even when the add is refused, so the caller sees the file
// as it now is.
AddUserResult AddUser(std::string_view programDir, UserList& list, std::string_view name) {
    const UserListLock lock(programDir);
    list = LoadUserList(programDir);
    if (list.unreadable) {
        AddUserResult refused = Refused(AddUserStatus::Unreadable, kUserListUnreadableMessage);
        refused.message += " (" + list.readError + ")";
        return refused;
    }
    if (list.full()) {
        return Refused(AddUserStatus::ListFull, kUserListFullMessage);
    }
    const std::string_view trimmed = TrimView(name);
    // Lengths count bytes of the Windows-1250 name, one byte per character, after trimming: "  A "
    // is 1 and too short.
    if (static_cast<int>(trimmed.size()) < kMinUserNameLength) {
        return Refused(AddUserStatus::TooShort, kUserNameTooShortMessage);
    }
    if (static_cast<int>(trimmed.size()) > kMaxUserNameLength) {
        return Refused(AddUserStatus::TooLong, kUserNameTooLongMessage);
    }
    if (std::any_of(trimmed.begin(), trimmed.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 32; })) {
        return Refused(AddUserStatus::BadCharacter, kUserNameControlMessage);
    }
    // Names are compared only as LowerAZ folds them, so "ala" and "ALA" clash.
    const std::string lowered = LowerAZ(trimmed);
    for (const UserEntry& user : list.users) {
        if (LowerAZ(user.name) == lowered) {
            return Refused(AddUserStatus::Duplicate, kDuplicateUserMessage);
        }
    }
    // Kept in 64 bits so that highest + 1 cannot overflow before the check. Folders 1 and 7 on
    // disk, with listed numbers 3 and 5, give the new number 8.
    std::int64_t highest = HighestUserFolder(programDir);
    for (const UserEntry& user : list.users) {
        highest = std::max<std::int64_t>(highest, user.number);
    }
    if (highest >= std::numeric_limits<std::int32_t>::max()) {
        return Refused(AddUserStatus::NoNumber, kNoUserNumberMessage);
    }

    // The new entry goes into a copy, so a failed write leaves list as it was read from the file.
    UserList grown = list;
    const auto number = static_cast<std::int32_t>(highest + 1);
    grown.users.push_back({number, std::string(trimmed)});
    std::string reason;
    if (!WriteFileAtomically(ResolvePath(programDir, kUserListFile), FormatUserList(grown),
                             &reason)) {
        AddUserResult result = Refused(AddUserStatus::WriteFailed, kUserListNotSavedMessage);
        result.message += " (" + reason + ")";
        return result;
    }
    // list takes the new learner only after the write succeeds; status stays Added.
    list = std::move(grown);
    AddUserResult result;
    result.number = number;
    return result;
}

// When FromUtf8 fails, the offending text comes back in bad. If LooksLikeUtf8 accepts it, it is
// quoted in the message; otherwise a general message is given. message may be null when only the
// conversion is wanted.
std::optional<std::string> UserNameFromUtf8(std::string_view utf8, std::string* message) {
    std::string bad;
    std::optional<std::string> bytes = FromUtf8(utf8, CodePage::Cp1250, &bad);
    if (!bytes && message != nullptr) {
        if (LooksLikeUtf8(bad)) {
            *message = "Znak \u201E" + bad +
                       "\u201D nie może być użyty w identyfikatorze. Proszę wprowadzić inny.";
        } else {
            *message = "Identyfikator zawiera niepoprawne znaki. Proszę wprowadzić inny.";
        }
    }
    return bytes;
}

// Shows at most the first 40 bytes of the first kept line, with control bytes replaced by '?',
// converted from Windows-1250 for display. The path joins programDir and the file name with no
// slash added, so programDir should already end in one here.
std::string SkippedUserLinesMessage(const UserList& list, std::string_view programDir) {
    if (list.keptLines.empty()) {
        return {};
    }
    std::string first = list.keptLines.front().substr(0, 40);
    for (char& c : first) {
        if (static_cast<unsigned char>(c) < 32) {
            c = '?';
        }
    }
    return "Pominięto wiersze listy uczniów, które nie opisują ucznia (" +
           std::to_string(list.keptLines.size()) + "), pierwszy: \u201E" +
           ToUtf8(first, CodePage::Cp1250) + "\u201D. Plik: " + std::string(programDir) +
           std::string(kUserListFile) + " (wiersze zostają w pliku).";
}

// Follows the same slash rule as the lock path: "base" and 5 give "base/5/".
std::string UserDirOf(std::string_view programDir, std::int32_t number) {
    std::string dir(programDir);
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    dir += std::to_string(number);
    dir += '/';
    return dir;
}

// An existing folder is not an error. If it is owned by the effective user and has any group or
// other bits, st_mode & 07700 clears them and keeps the owner and special bits, so 0755 becomes
// 0700. DirectoryExists also catches a path that exists as a file; the error then has no system
// reason.
EnsureUserDirResult EnsureUserDir(std::string_view programDir, std::int32_t number) {
    EnsureUserDirResult result;
    const std::string dir = UserDirOf(programDir, number);
    std::error_code code;
    // The learner's repetitions, history and settings are his: others may not enter the folder.
    if (::mkdir(dir.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
        code = std::error_code(errno, std::generic_category());
    } else if (struct stat st{}; ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                                 st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) {
        ::chmod(dir.c_str(), st.st_mode & 07700);  // made readable by an earlier version
    }
    if (code || !DirectoryExists(dir)) {
        result.error = "Nie można utworzyć katalogu użytkownika " + dir;
        if (code) {
            result.error += ": " + SystemErrorText(code.value());
        }
        result.error += ".";
        return result;
    }
    result.userDir = dir;
    return result;
}

}  // namespace dyd
