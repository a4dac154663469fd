/*
 * Finds the folder that holds the installation marker, either beside the program or in the package
 * data folder, and decides where the program reads and writes. The installation itself is used
 * when it lies beside the program and can be written. Otherwise the user's data folder is used,
 * and SyncUserLayer mirrors the installation there with private folders and symbolic links to the
 * installed files. A manifest in that folder records what the installation held at the last sync,
 * so later starts remove links of files that are gone, retarget links when the installation moved,
 * and leave the user's replacements alone. ChooseWorkFolder runs FindInstallation and then
 * WorkFolderFor, which tries FolderWritable, UserDataFolder, SameFolder and SyncUserLayer in that
 * order.
 */
#include "core/install_layer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "core/paths.h"
#include "core/text.h"

#ifndef DYDAKTOR_PACKAGE_DATA
// Used when the build defines no other value; FindInstallation resolves a relative value against
// the program's folder.
#define DYDAKTOR_PACKAGE_DATA "../share/dydaktor"
#endif

namespace dyd {

namespace {

// An empty path stays empty rather than becoming "/"; for example "/opt/d" becomes "/opt/d/" and
// "/opt/d/" is returned unchanged.
std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') {
        dir.push_back('/');
    }
    return dir;
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder as the system names it (symbolic links and ".." resolved), ending in "/"; the path
// itself when it cannot be resolved.
std::string RealFolder(const std::string& dir) {
    // realpath with a null buffer allocates the result with malloc, which is why it is released
    // with std::free after copying.
    if (char* real = ::realpath(dir.c_str(), nullptr)) {
        std::string out(real);
        std::free(real);
        return WithSlash(out);
    }
    return WithSlash(dir);
}

std::string Failure(std::string_view what, const std::string& path, int code) {
    return std::string(what) + " " + path + ": " + SystemErrorText(code);
}

// What an installation holds: relative paths, folders ending in "/", in sorted order.
using Listing = std::map<std::string, bool>;  // path -> is a folder

// Walks the folder depth first and adds every visible entry under root + relative, where relative
// is empty or ends in "/". A folder that cannot be opened adds nothing and reports nothing. For
// root "/i/" holding "db/x.txt", the walk adds "db/" as a folder and "db/x.txt" as a file.
void ListFolder(const std::string& root, const std::string& relative, Listing& out) {
    DIR* dir = ::opendir((root + relative).c_str());
    if (dir == nullptr) {
        return;
    }
    // The names are gathered and the handle is closed before descending, so only one directory
    // handle is open at a time.
    std::vector<std::pair<std::string, bool>> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        // Hidden entries are the running program's own (locks, temporary files of a write).
        if (name.empty() || name.front() == '.' ||
            name.find_first_of("\r\n") != std::string_view::npos) {
            // Names holding a line break are skipped because the manifest keeps one path per line
            // and could not record them.
            continue;
        }
        bool folder = entry->d_type == DT_DIR;
        // Some file systems report DT_UNKNOWN. Links are checked with stat, so a link to a folder
        // is listed as a folder and walked into.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            folder = IsFolder(root + relative + std::string(name));
        }
        entries.emplace_back(std::string(name), folder);
    }
    ::closedir(dir);
    for (const auto& [name, folder] : entries) {
        if (folder) {
            out.emplace(relative + name + "/", true);
            ListFolder(root, relative + name + "/", out);
        } else {
            out.emplace(relative + name, false);
        }
    }
}

struct Manifest {
    std::string install;
    Listing entries;
};

// A missing or empty file gives nullopt. The first line, trimmed, is the installation folder. Each
// later line, stripped of trailing CR and LF, is an entry, and a trailing "/" marks it as a
// folder. Blank lines are dropped and duplicate lines collapse in the map.
std::optional<Manifest> ReadManifest(const std::string& path) {
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    const std::vector<std::string_view> lines = SplitLines(*bytes);
    if (lines.empty()) {
        return std::nullopt;
    }
    Manifest manifest;
    manifest.install = std::string(TrimView(lines[0]));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            manifest.entries.emplace(std::string(line), line.back() == '/');
        }
    }
    return manifest;
}

// Writes the inverse of ReadManifest. The folder flag is not written because the path's trailing
// "/" already carries it.
std::string FormatManifest(const std::string& install, const Listing& entries) {
    std::string out = install + "\r\n";
    for (const auto& [path, folder] : entries) {
        out += path;
        out += "\r\n";
    }
    return out;
}

// readlink does not terminate its result. A result that fills the whole 4096-byte buffer may be
// truncated and is rejected, as is any path that is not a link.
std::optional<std::string> LinkTarget(const std::string& path) {
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
        return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(n));
    return target;
}

}  // namespace

std::string_view PackageDataFromProgram() {
    return DYDAKTOR_PACKAGE_DATA;
}

// The folder beside the program is tried first and returned unresolved. For example, folder
// "/usr/bin/" with "../share/dydaktor" is checked as "/usr/bin/../share/dydaktor" and returned by
// RealFolder as "/usr/share/dydaktor/". The result is empty when neither place holds the marker.
InstallationPlace FindInstallation(std::string_view programFolder, std::string_view packageData) {
    const std::string folder = WithSlash(std::string(programFolder));
    if (FileExistsUnder(folder, kInstallMarker)) {
        return {folder, true};
    }
    if (!packageData.empty()) {
        const std::string data = packageData.front() == '/' ? std::string(packageData)
                                                            : folder + std::string(packageData);
        if (FileExistsUnder(data, kInstallMarker)) {
            return {RealFolder(data), false};
        }
    }
    return {};
}

bool FolderWritable(const std::string& folder) {
    const char* forced = std::getenv(kReadOnlyInstallVariable);
    if (forced != nullptr && std::string_view(forced) == "1") {
        return false;
    }
    // The probe name begins with ".", so ListFolder would skip it if it were ever left behind.
    std::string probe = WithSlash(folder) + ".dydaktor-zapis.XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

namespace {

// Takes group and other permissions off what the user owns in a folder and below it; links are
// left alone (they point to the installation's files, which are everybody's).
void TightenTree(const std::string& path, uid_t owner) {
    struct stat st {};
    // lstat does not follow links. An entry of another owner is skipped together with everything
    // below it.
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode) || st.st_uid != owner) {
        return;
    }
    // The mask keeps the owner bits and the set-id and sticky bits, so 0755 becomes 0700 and 0644
    // becomes 0600.
    if ((st.st_mode & 077) != 0) {
        ::chmod(path.c_str(), st.st_mode & 07700);
    }
    if (!S_ISDIR(st.st_mode)) {
        return;
    }
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        TightenTree(WithSlash(path) + name, owner);
    }
}

}  // namespace

// Trailing slashes are removed but a lone "/" is kept. The call returns false for anything that is
// not a folder owned by the effective user.
bool MakePrivate(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return false;
    }
    if ((st.st_mode & 077) == 0) {
        return false;  // private already: nothing below it is walked
    }
    // An earlier version made it readable by everyone: what it holds is tightened once.
    TightenTree(path, st.st_uid);
    return true;
}

std::string UserDataFolder() {
    // Only absolute values are accepted; a relative XDG_DATA_HOME falls through to HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return WithSlash(xdg) + "dydaktor/";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return WithSlash(home) + ".local/share/dydaktor/";
    }
    return {};
}

// The steps run in order: make the folders, list the installation, read the manifest, remove stale
// entries, add new ones, and finally write the manifest. The fail helper keeps only the first
// error but marks every failure.
LayerSync SyncUserLayer(const std::string& installDir, const std::string& layerDir) {
    LayerSync sync;
    const std::string install = WithSlash(installDir);
    const std::string layer = WithSlash(layerDir);
    const auto fail = [&sync](std::string message) {
        sync.ok = false;
        if (sync.error.empty()) {
            sync.error = std::move(message);
        }
    };

    // The user's folder and the folders above it that are missing: a learner's data is his
    // alone, so they are made for him only (as the XDG base directory rules ask).
    std::string made;
    // The search starts at index 1 to skip the leading "/". Each prefix ending before a "/" is
    // made in turn, so "/h/a/d/" makes "/h", then "/h/a", then "/h/a/d". An existing folder keeps
    // its mode.
    for (std::size_t slash = layer.find('/', 1); slash != std::string::npos;
         slash = layer.find('/', slash + 1)) {
        made = layer.substr(0, slash);
        if (::mkdir(made.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
            fail(Failure("Nie można utworzyć katalogu", made, errno));
            return sync;
        }
    }
    MakePrivate(layer);
    // mkdir accepts EEXIST, so a file of the same name would pass that loop; this check catches
    // it.
    if (!IsFolder(layer)) {
        fail(Failure("Nie można utworzyć katalogu", layer, ENOTDIR));
        return sync;
    }

    Listing now;
    ListFolder(install, "", now);
    const std::string manifestPath = layer + std::string(kLayerManifest);
    const std::optional<Manifest> before = ReadManifest(manifestPath);
    // The stored folder is compared as text, so the same installation reached by another spelling
    // also counts as moved.
    const bool moved = before && before->install != install;
    // The object is static so that the reference below stays valid when there is no manifest.
    static const Listing kNothing;
    const Listing& was = before ? before->entries : kNothing;

    // Links of files that left the installation, or that point to where it was before.
    for (auto it = was.rbegin(); it != was.rend(); ++it) {
        // Reverse sorted order visits "a/b" before "a/", so a folder's links are removed before
        // rmdir tries the folder.
        const auto& [path, folder] = *it;
        const std::string at = layer + path;
        const bool stays = now.count(path) != 0;
        // rmdir fails on a folder that is not empty, so a folder in which the user keeps files
        // survives.
        if (folder) {
            if (!stays) {
                ::rmdir(at.c_str());  // only when the user keeps nothing in it
            }
            continue;
        }
        if (stays && !moved) {
            continue;
        }
        const std::optional<std::string> target = LinkTarget(at);
        // Only a link whose target is exactly the old installation path plus the entry is the
        // program's own. A non-empty manifest listing means before is set here.
        if (!target || *target != before->install + path) {
            continue;  // the user's own file, or a link of his
        }
        // The new link is made under a hidden name in the same folder and renamed over the old
        // one, so the path never goes missing. For "db/x.txt" the temporary name is layer +
        // "db/.dydaktor-link"; any leftover from an earlier failure is removed first.
        if (stays) {
            // The installation moved: the link follows it.
            const std::string temp =
                layer +
                (path.rfind('/') == std::string::npos ? std::string()
                                                      : path.substr(0, path.rfind('/') + 1)) +
                ".dydaktor-link";
            ::unlink(temp.c_str());
            if (::symlink((install + path).c_str(), temp.c_str()) != 0 ||
                ::rename(temp.c_str(), at.c_str()) != 0) {
                fail(Failure("Nie można utworzyć dowiązania", at, errno));
                ::unlink(temp.c_str());
            }
            continue;
        }
        if (::unlink(at.c_str()) == 0) {
            ++sync.removed;
        }
    }

    // What the installation gained: its folders as real folders, its files as links, wherever
    // the user's folder has nothing of that name yet.
    for (const auto& [path, folder] : now) {
        // Entries already known are skipped unless the installation moved, so a file the user
        // deleted is not brought back.
        if (was.count(path) != 0 && !moved) {
            continue;  // known before: what the user did with it stays
        }
        const std::string at = layer + path;
        struct stat st {};
        // A folder is checked without its trailing "/" so that a link of that name is not
        // followed. Any existing entry of the name, even a dangling link, prevents creation and is
        // not counted.
        if (::lstat((folder ? at.substr(0, at.size() - 1) : at).c_str(), &st) == 0) {
            continue;
        }
        if (folder) {
            // EEXIST is still counted as linked, since the entry exists afterwards.
            if (::mkdir(at.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
                fail(Failure("Nie można utworzyć katalogu", at, errno));
                continue;
            }
        } else if (::symlink((install + path).c_str(), at.c_str()) != 0 && errno != EEXIST) {
            fail(Failure("Nie można utworzyć dowiązania", at, errno));
            continue;
        }
        ++sync.linked;
    }

    // The manifest is only updated after full success, so entries that failed stay unrecorded and
    // are tried again at the next start. An identical manifest is not rewritten.
    if (sync.ok) {
        const std::string manifest = FormatManifest(install, now);
        const std::optional<std::string> old = ReadFileBytes(manifestPath);
        std::string error;
        if ((!old || *old != manifest) && !WriteFileAtomically(manifestPath, manifest, &error)) {
            fail(error);
        }
    }
    return sync;
}

WorkFolder ChooseWorkFolder(std::string_view programFolder, std::string_view packageData) {
    return WorkFolderFor(FindInstallation(programFolder, packageData));
}

// Both paths must exist as folders before their resolved forms are compared.
bool SameFolder(const std::string& a, const std::string& b) {
    return IsFolder(a) && IsFolder(b) && RealFolder(a) == RealFolder(b);
}

// The order is: no installation, then a writable installation beside the program, then no user
// folder, then a user folder that is the installation itself, then the layered user folder.
WorkFolder WorkFolderFor(const InstallationPlace& place) {
    WorkFolder work;
    if (place.dir.empty()) {
        return work;
    }
    work.installDir = place.dir;
    if (place.besideProgram && FolderWritable(place.dir)) {
        work.dir = place.dir;
        return work;
    }
    const std::string user = UserDataFolder();
    if (user.empty()) {
        work.error =
            "Nie można ustalić katalogu danych użytkownika: brak zmiennych HOME i "
            "XDG_DATA_HOME.";
        return work;
    }
    // Layering a folder over itself would replace installed files with links to themselves.
    if (SameFolder(user, place.dir)) {
        // The package went to the user's own data folder: it is his to write.
        if (FolderWritable(place.dir)) {
            work.dir = place.dir;
            return work;
        }
        work.error = "Katalog danych " + user + " jest tylko do odczytu.";
        return work;
    }
    const LayerSync sync = SyncUserLayer(place.dir, user);
    if (!sync.ok) {
        work.error = sync.error;
        return work;
    }
    work.dir = user;
    work.layered = true;
    return work;
}

// For example, "/opt/d/bin/ds" splits into folder "/opt/d/bin/" and name "ds", and the result is
// work.dir + "ds". A bare name is looked for in "./".
std::string ProgramFileInWorkFolder(std::string_view programFile, std::string_view packageData,
                                    std::string* error) {
    const std::string file = SlashPath(programFile);
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : file.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const WorkFolder work = ChooseWorkFolder(folder, packageData);
    if (work.installDir.empty()) {
        return file;
    }
    if (work.dir.empty()) {
        if (error != nullptr) {
            *error = work.error;
        }
        return {};
    }
    return work.dir + name;
}

}  // namespace dyd
