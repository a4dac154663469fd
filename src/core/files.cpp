/*
 * Reads whole files so that a missing file differs from an unreadable one, replaces files through
 * a temporary file, fsync and rename, and turns error numbers into Polish text for the learner.
 * ReadFileChecked and WriteFileAtomically each consult a test seam kept in the file's globals:
 * ReadFaultFor for reads, the write-fault atomics for writes. RemoveLeftoverTempFiles and
 * RemoveInstallationLeftovers delete the temporary files that a write which died before its rename
 * leaves behind, matching the names WriteFileAtomically builds for mkstemp.
 */
#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "core/clock.h"
#include "core/file_stamps.h"
#include "core/paths.h"

namespace dyd {

namespace {

// Guards gReadFault; gReadFaultSet lets ReadFaultFor skip this lock entirely while no seam is set.
std::mutex gReadFaultMutex;
std::function<int(const std::string&)> gReadFault;
std::atomic<bool> gReadFaultSet{false};

}  // namespace

void SetReadFaultForTesting(std::function<int(const std::string& path)> fault) {
    const std::lock_guard<std::mutex> lock(gReadFaultMutex);
    // The flag is taken from fault before the move, because the moved-from function can no longer
    // be tested.
    gReadFaultSet = static_cast<bool>(fault);
    gReadFault = std::move(fault);
}

int ReadFaultFor(const std::string& path) {
    // The fast path for normal runs: one relaxed load and no locking when the seam is off.
    if (!gReadFaultSet.load(std::memory_order_relaxed)) {
        return 0;
    }
    const std::lock_guard<std::mutex> lock(gReadFaultMutex);
    return gReadFault ? gReadFault(path) : 0;
}

FileRead ReadFileChecked(const std::string& path) {
    NoteFileLookedAt(path);
    FileRead result;
    // Clears the bytes so that a Failed result never carries partly read data.
    const auto fail = [&result](int code) {
        result.status = FileRead::Status::Failed;
        result.error = SystemReadErrorText(code);
        result.bytes.clear();
        return std::move(result);
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        // A missing file, or a path component that is not a folder, returns the default result:
        // Missing, with no bytes and no error.
        if (code == ENOENT || code == ENOTDIR) {
            return result;
        }
        return fail(code);
    }
    struct stat st {};
    // Opening a folder read-only succeeds, so it is caught here and reported as EISDIR; when fstat
    // itself fails, st stays zeroed, S_ISDIR is false and errno is used.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int code = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return fail(code);
    }
    // The seam is checked only after a real open, so a missing file still reads as Missing under
    // it.
    if (const int fault = ReadFaultFor(path); fault != 0) {
        ::close(fd);
        return fail(fault);
    }
    // Read straight into a string of the file's size. Its end is found by a read into a small
    // buffer, so that the string is neither grown nor copied; a file that grows meanwhile is
    // read to its end.
    std::string& bytes = result.bytes;
    // Sized from fstat; a size of 0 or less starts empty and the whole content arrives through the
    // probe.
    bytes.assign(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0, '\0');
    std::size_t used = 0;
    for (;;) {
        char probe[4096];
        // Example: for a 10000-byte file, reads fill the string until used is 10000, and then a
        // read into probe returning 0 ends the loop; had the file grown by 500 bytes, those arrive
        // in probe and are appended.
        const bool full = used == bytes.size();
        char* target = full ? probe : bytes.data() + used;
        const std::size_t room = full ? sizeof probe : bytes.size() - used;
        const ssize_t n = ::read(fd, target, room);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int code = errno;
            ::close(fd);
            return fail(code);
        }
        if (n == 0) {
            break;
        }
        // Only a probe read needs copying; any other read already landed inside bytes.
        if (full) {
            bytes.append(probe, static_cast<std::size_t>(n));
        }
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Trims the string when the file shrank between fstat and the reads.
    bytes.resize(used);
    result.status = FileRead::Status::Read;
    return result;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
    FileRead read = ReadFileChecked(path);
    // Missing and Failed both give nothing here; callers that must tell them apart use
    // ReadFileChecked.
    if (!read.read()) {
        return std::nullopt;
    }
    return std::move(read.bytes);
}

std::string UnreadableFileText(std::string_view file, std::string_view reason) {
    return "Nie można odczytać pliku " + std::string(file) + " (" + std::string(reason) + ").";
}

std::string ReadFailure::Text() const {
    return UnreadableFileText(file, reason);
}

// For Read or Missing the file stays empty, so failed() is false.
ReadFailure FailureOf(const std::string& path, const FileRead& read) {
    ReadFailure failure;
    if (read.failed()) {
        failure.file = path;
        failure.reason = read.error;
    }
    return failure;
}

bool FileExists(const std::string& path) {
    NoteFileLookedAt(path);
    struct stat st {};
    // stat follows links, so a link to a file counts as a file.
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    NoteFileLookedAt(path);
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// The Polish cause of a system error, for a write or for a read, and the system's own text.
std::string ErrorText(int code, bool reading) {
    // The default cause, kept wherever a case has no text for this direction; example: EACCES when
    // reading gives "brak uprawnień do odczytu (" + strerror text + ")".
    std::string_view cause = "błąd systemu";
    switch (code) {
        case ENOSPC:
        case EDQUOT:
            cause = reading ? cause : "brak miejsca na dysku";
            break;
        case EACCES:
        case EPERM:
            cause = reading ? "brak uprawnień do odczytu" : "brak uprawnień do zapisu";
            break;
        case EROFS:
            cause = reading ? cause : "brak uprawnień do zapisu";
            break;
        case ENOENT:
        case ENOTDIR:
            cause = "folder nie istnieje";
            break;
        case EISDIR:
            cause = reading ? "w miejscu pliku jest folder" : cause;
            break;
        case EIO:
            cause = reading ? "błąd odczytu dysku" : cause;
            break;
        default:
            break;
    }
    return std::string(cause) + " (" + std::strerror(code) + ")";
}

}  // namespace

std::string SystemErrorText(int code) {
    return ErrorText(code, false);
}

std::string SystemReadErrorText(int code) {
    return ErrorText(code, true);
}

namespace {

std::atomic<int> gFaultKind{0};
std::atomic<std::size_t> gFaultAfter{0};

// Always returns false so that callers can return it directly.
bool Fail(std::string* error, const std::string& what, int code) {
    if (error != nullptr) {
        *error = what + ": " + SystemErrorText(code);
    }
    return false;
}

// Examples: "a.txt" gives ".", "/a" gives "/", "/x/y.txt" gives "/x".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void SetWriteFaultForTesting(WriteFault fault) {
    // Kind and byte count are two separate atomics, not updated together.
    gFaultAfter = fault.afterBytes;
    gFaultKind = static_cast<int>(fault.kind);
}

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* error) {
    const std::string folder = FolderOf(path);
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary file sits in the same folder, so the final rename stays on one file system;
    // "/d/sets.txt" gives "/d/.sets.txt.XXXXXX".
    std::string temp = folder + "/." + name + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return Fail(error, path, errno);
    }
    // Keep the permissions of the file being replaced; a new file, or one that replaces a link
    // to an installed file, gets the usual ones, but never more than its folder grants: a file
    // in a folder that only its owner may enter (a learner's data) is his alone as well.
    struct stat old {};
    mode_t mode = 0644;
    // lstat does not follow a link: the rename replaces the link itself, so a link gets the mode
    // of a new file instead of its target's.
    if (::lstat(path.c_str(), &old) == 0 && !S_ISLNK(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and restored at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // Example: with umask 022 the mode is 0644; inside a folder with no group or other bits it
        // drops to 0600.
        mode = 0666 & ~mask;
        struct stat parent {};
        if (::stat(folder.c_str(), &parent) == 0 && (parent.st_mode & 077) == 0) {
            mode &= 0600;
        }
    }
    ::fchmod(fd, mode);

    const char* data = content.data();
    std::size_t left = content.size();
    const auto fault = static_cast<WriteFault::Kind>(gFaultKind.load());
    if (fault != WriteFault::Kind::None) {
        // Under a seam only the first afterBytes bytes are written before the seam acts.
        left = std::min(left, gFaultAfter.load());
    }
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int code = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return Fail(error, path, code);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // Dies with the temporary file still on disk, which is what RemoveLeftoverTempFiles later
    // removes.
    if (fault == WriteFault::Kind::Kill) {
        ::raise(SIGKILL);
    }
    if (fault == WriteFault::Kind::Fail) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(error, path, ENOSPC);
    }
    // Data reaches the disk before the rename, so the name never points at a file whose content
    // was not stored.
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(error, path, code);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return Fail(error, path, code);
    }
    // On failure the temporary file is removed and the old file at path is untouched.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return Fail(error, path, code);
    }
    // Flushes the folder so that the rename itself survives a crash; errors here are ignored
    // because the file has already been replaced.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::optional<double> FileModifiedDay(const std::string& path) {
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(path, ec);
    if (ec) {
        return std::nullopt;
    }
    const auto system = std::chrono::file_clock::to_sys(modified);
    // LocalDayNumber receives whole seconds since the epoch; fractions are dropped by the cast.
    return LocalDayNumber(
        std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count());
}

namespace {

bool IsLeftoverTempName(std::string_view name) {
    constexpr std::size_t kSuffix = 6;  // mkstemp's XXXXXX
    // Needs at least nine characters: a leading ".", one name character, ".", then six suffix
    // characters; ".sets.txt.a1B2c3" matches.
    if (name.size() < 1 + 1 + 1 + kSuffix || name.front() != '.' ||
        name[name.size() - kSuffix - 1] != '.') {
        return false;
    }
    const std::string_view suffix = name.substr(name.size() - kSuffix);
    return std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

}  // namespace

std::vector<std::string> RemoveLeftoverTempFiles(const std::string& folder) {
    std::vector<std::string> removed;
    std::error_code ec;
    // An error opening or advancing the iterator ends the loop, so an unreadable folder yields
    // what was found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // Only regular files are removed; a failed remove is skipped without being reported.
        if (IsLeftoverTempName(name) && it->is_regular_file(typeError) &&
            std::filesystem::remove(it->path(), typeError)) {
            removed.push_back(it->path().string());
        }
    }
    return removed;
}

std::vector<std::string> RemoveInstallationLeftovers(const std::string& programDir) {
    // Scans programDir, its subfolders named only by digits, and every subfolder of its db folder.
    std::vector<std::string> folders{programDir};
    std::error_code ec;
    for (std::filesystem::directory_iterator it(programDir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (it->is_directory(typeError) && !name.empty() &&
            std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            folders.push_back(it->path().string());
        }
    }
    std::error_code dbError;
    for (std::filesystem::directory_iterator it(ResolvePath(programDir, "db"), dbError), end;
         !dbError && it != end; it.increment(dbError)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            folders.push_back(it->path().string());
        }
    }
    std::vector<std::string> removed;
    for (const std::string& folder : folders) {
        std::vector<std::string> here = RemoveLeftoverTempFiles(folder);
        removed.insert(removed.end(), here.begin(), here.end());
    }
    return removed;
}

}  // namespace dyd
