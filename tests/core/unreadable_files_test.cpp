// Files that are there but cannot be read (no permission, a folder in their place): each is said
// once at the login with its name and the reason, and nothing the program saves later writes
// over it from a state that never held what it holds. The tests run as the superuser, who reads
// any file, so the reads are made to fail through the read seam.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/datetime.h"
#include "core/exercise_sets.h"
#include "core/files.h"
#include "core/history.h"
#include "core/learner_files.h"
#include "core/login.h"
#include "core/qa_import.h"
#include "core/settings.h"
#include "core/users.h"
#include "support.h"

namespace dyd {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Reads of paths ending in `end` fail as a file without read permission does, while it lives.
class Unreadable {
  public:
    explicit Unreadable(std::string end) {
        SetReadFaultForTesting([end = std::move(end)](const std::string& path) {
            return EndsWith(path, end) ? EACCES : 0;
        });
    }
    ~Unreadable() { SetReadFaultForTesting({}); }
    Unreadable(const Unreadable&) = delete;
    Unreadable& operator=(const Unreadable&) = delete;
};

TEST(UnreadableFiles, AReadTellsAMissingFileFromOneThatCannotBeRead) {
    TempDir dir;
    EXPECT_EQ(ReadFileChecked(dir.path() + "brak.txt").status, FileRead::Status::Missing);
    WriteBytes(dir.path() + "jest.txt", "abc");
    const FileRead read = ReadFileChecked(dir.path() + "jest.txt");
    EXPECT_TRUE(read.read());
    EXPECT_EQ(read.bytes, "abc");
    std::filesystem::create_directories(dir.path() + "folder.txt");
    const FileRead folder = ReadFileChecked(dir.path() + "folder.txt");
    EXPECT_TRUE(folder.failed());
    EXPECT_EQ(folder.error, SystemReadErrorText(EISDIR));
    {
        const Unreadable fault("jest.txt");
        const FileRead denied = ReadFileChecked(dir.path() + "jest.txt");
        EXPECT_TRUE(denied.failed());
        EXPECT_EQ(denied.error, "brak uprawnień do odczytu (Permission denied)");
        EXPECT_FALSE(ReadFileBytes(dir.path() + "jest.txt").has_value());
    }
    EXPECT_EQ(ReadFileBytes(dir.path() + "jest.txt"), "abc");
}

struct Installation {
    TempDir dir;
    FixedClock clock{DayNumber(2026, 12, 10) + 0.5};
    AppPaths programPaths;

    Installation() {
        test::CopyFixture("mini", dir.path());
        WriteBytes(dir.path() + "usr.t", "1=Ola\r\n2=Ewa\r\n");
        // The learner's own sets, and a history that lists them.
        WriteBytes(dir.path() + "db/angtest/cwa_su.txt",
                   test::CrLf({"9=201-1-0001=Pierwszy=90001", "9=201-1-0002=Drugi=90002",
                               "9=260-2-0003=Trzeci=90001=90002"}));
        programPaths.programDir = dir.path();
        programPaths.languageDir = std::string(kLanguageDir);
        LearnerSession session;
        EXPECT_EQ(LogIn(session).status, LoginStatus::Opened);
    }

    LoginResult LogIn(LearnerSession& session) const {
        return Login(programPaths, "angtest", 1, "Ola", clock, session);
    }
};

// Whatever the program would write next over the file; true when it was written.
using Save = std::function<bool(LearnerSession&, const Installation&)>;

TEST(UnreadableFiles, AreSaidOnceAtTheLoginAndNeverWrittenOver) {
    struct Case {
        const char* file;  // relative to the installation
        Save save;
    };
    const Case cases[] = {
        {"db/angtest/cwa_su.txt",
         [](LearnerSession& s, const Installation& in) {
             // The sets it holds are not taken for deleted by the login's merge.
             EXPECT_EQ(s.history.count(), 5);
             CurrentSet set;
             set.count = 1;
             set.codes[0] = 90001;
             const SaveSetAndSyncResult saved = SaveSetAndSync(
                 s.paths, 1, set, "Nowy", "201-1", SaveSetMode::Save, in.clock.Now(), s.history);
             EXPECT_EQ(saved.save.status, SaveSetStatus::Unreadable);
             EXPECT_EQ(SaveSet(s.paths, 1, set, {}, "201-1-0001", SaveSetMode::Delete).status,
                       SaveSetStatus::Unreadable);
             return SyncUserSets(s.paths, 1, in.clock.Now(), s.history).removed > 0;
         }},
        {"1/angtest",
         [](LearnerSession& s, const Installation& in) {
             std::string error;
             const bool result = SaveHistoryFile(s.paths, s.history, &error);
             EXPECT_FALSE(error.empty());
             return result || SyncUserSets(s.paths, 1, in.clock.Now(), s.history).saved;
         }},
        {"db/angtest/sbusr.txt",
         [](LearnerSession& s, const Installation&) {
             const QaImportResult imported =
                 ImportQaFileIntoDatabase(s.paths.databaseDir + "cwa_s.txt", s.db, s.repetitions);
             EXPECT_EQ(imported.status, QaImportStatus::LearnerUnitsUnreadable);
             EXPECT_EQ(imported.imported, 0);
             return SaveLearnerUnits(s.paths, s.db).written;
         }},
        {"db/angtest/gt_s.txt",
         [](LearnerSession& s, const Installation&) {
             s.db.groups.push_back({61, 1, "", "Nowa", ""});
             return SaveGroups(s.paths, s.db);
         }},
        {"1/angtestkom.txt",
         [](LearnerSession& s, const Installation&) {
             s.db.units.unit(1).userComment = "nowy";
             s.db.commentsDirty = true;
             return SaveComments(s.paths, s.db);
         }},
    };
    for (const Case& c : cases) {
        const Installation in;
        const std::string path = in.dir.path() + c.file;
        const std::string before = ReadBytes(path);
        ASSERT_FALSE(before.empty()) << c.file;
        LearnerSession session;
        bool written = true;
        {
            const Unreadable fault(c.file);
            const LoginResult result = in.LogIn(session);
            ASSERT_EQ(result.status, LoginStatus::Opened) << c.file;
            int said = 0;
            for (const std::string& message : result.messages) {
                if (message.find(path) != std::string::npos) {
                    ++said;
                    EXPECT_NE(message.find("brak uprawnień do odczytu"), std::string::npos)
                        << message;
                }
            }
            EXPECT_EQ(said, 1) << c.file;
            written = c.save(session, in);
        }
        EXPECT_FALSE(written) << c.file;
        EXPECT_EQ(ReadBytes(path), before) << c.file;
    }
}

TEST(UnreadableFiles, CorrectionsAreNotWrittenOverWithTheSettings) {
    const Installation in;
    WriteBytes(in.dir.path() + std::string(kCorrectionModeFile), "");
    const std::string path = in.dir.path() + "db/angtest/korekta_dane.txt";
    const std::string before = ReadBytes(path);
    LearnerSession session;
    const Unreadable fault("korekta_dane.txt");
    ASSERT_EQ(in.LogIn(session).status, LoginStatus::Opened);
    ASSERT_TRUE(session.db.correctionMode);
    session.db.units.unit(2).corrected = 1;
    const SaveSettingsResult saved = SaveSettings(session.paths, session.settings, session.db);
    EXPECT_FALSE(saved.correctionsWritten);
    EXPECT_TRUE(saved.settingsWritten);
    EXPECT_NE(saved.error.find(path), std::string::npos) << saved.error;
    EXPECT_EQ(ReadBytes(path), before);
}

TEST(UnreadableFiles, TheLearnerListIsSaidAndNotRewritten) {
    const Installation in;
    const std::string path = in.dir.path() + "usr.t";
    const Unreadable fault("usr.t");
    UserList list = LoadUserList(in.dir.path());
    EXPECT_TRUE(list.unreadable);
    EXPECT_TRUE(list.users.empty());
    const std::string said = UserListProblemMessage(list, in.dir.path());
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_NE(said.find("brak uprawnień do odczytu"), std::string::npos) << said;
    const AddUserResult added = AddUser(in.dir.path(), list, "Nowy");
    EXPECT_EQ(added.status, AddUserStatus::Unreadable);
    EXPECT_EQ(ReadBytes(path), "1=Ola\r\n2=Ewa\r\n");
    // A list damaged past reading is said too, instead of an empty list without a word.
    WriteBytes(path, std::string("\x01\x02garbage\xff\r\n", 12));
    SetReadFaultForTesting({});
    list = LoadUserList(in.dir.path());
    EXPECT_TRUE(list.users.empty());
    EXPECT_FALSE(UserListProblemMessage(list, in.dir.path()).empty());
}

}  // namespace
}  // namespace dyd
