#pragma once

// Reading whole files and replacing files atomically.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dyd {

// The bytes of a file; nothing when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::string& path);

// How reading a file went. A file that is not there differs from one that is there but cannot be
// read (no permission, a folder in its place, an I/O error): a program that rewrites a file it
// could not read would replace the learner's data with a state that never held it.
struct FileRead {
    enum class Status { Read, Missing, Failed };
    Status status = Status::Missing;
    std::string bytes;  // when read
    std::string error;  // when failed: the system's reason, in Polish (SystemReadErrorText)

    bool read() const { return status == Status::Read; }
    bool failed() const { return status == Status::Failed; }
};
FileRead ReadFileChecked(const std::string& path);

// A file that exists but could not be read, kept by whoever holds the data it should have
// given: while it is set, nothing rewrites that file from the data in memory.
struct ReadFailure {
    std::string file;    // the full path
    std::string reason;  // SystemReadErrorText

    bool failed() const { return !file.empty(); }
    // "Nie można odczytać pliku <file> (<reason>)."
    std::string Text() const;
};
ReadFailure FailureOf(const std::string& path, const FileRead& read);

// "Nie można odczytać pliku <file> (<reason>)."
std::string UnreadableFileText(std::string_view file, std::string_view reason);

bool FileExists(const std::string& path);
// When the file was last written, as a local day number with time; nothing when it is missing.
std::optional<double> FileModifiedDay(const std::string& path);
bool DirectoryExists(const std::string& path);

// Writes content to a temporary file in the folder of path, flushes it to disk and renames it
// over path, so that a crash or a full disk leaves either the old file or the new one, never a
// cut or missing file. On failure returns false, leaves path as it was and, when error is given,
// says why.
bool WriteFileAtomically(const std::string& path, std::string_view content,
                         std::string* error = nullptr);

// A system error for the learner: a Polish sentence for the common causes (no space left, no
// permission, a missing folder), then the system's own text in parentheses.
std::string SystemErrorText(int code);
// The same for a file that could not be read ("brak uprawnień do odczytu", ...).
std::string SystemReadErrorText(int code);

// Removes what an atomic write that died before its rename leaves behind: files named
// "." + name + "." + six letters or digits (its temporary name) in folder. Call it only while no
// other copy of the program may be writing there. Returns the names removed.
std::vector<std::string> RemoveLeftoverTempFiles(const std::string& folder);

// The same in every folder of an installation that the program writes: programDir, the learner
// folders (named by number) and the database folders under db/.
std::vector<std::string> RemoveInstallationLeftovers(const std::string& programDir);

// A seam for tests of what survives a failed save: the atomic writes that follow fail as a full
// disk would (Fail), or the process dies (Kill), once afterBytes bytes of the new content have
// been written. Kind None turns it off.
struct WriteFault {
    enum class Kind { None, Fail, Kill };
    Kind kind = Kind::None;
    std::size_t afterBytes = 0;
};
void SetWriteFaultForTesting(WriteFault fault);

// A seam for tests of files that cannot be read (the tests run as the superuser, who reads any
// file): while set, every read of a path for which fault gives an error number other than 0
// fails with that error, as an unreadable file would. An empty function turns it off.
void SetReadFaultForTesting(std::function<int(const std::string& path)> fault);
// The error a read of path is to fail with under the seam above; 0 when none.
int ReadFaultFor(const std::string& path);

}  // namespace dyd
