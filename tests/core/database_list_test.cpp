/*
 * Tests the list of course databases and the creation of new ones, each against its own temporary
 * program folder. BuildDatabaseList scans the db/ subfolders that hold a dyda_s.txt in any letter
 * case and ends the list with an entry with an empty code. CheckNewDatabase runs its title and
 * code checks in a fixed order. CreateDatabaseFolder, SaveDatabaseParameters and CreateDatabase
 * write a database that the list then shows. The last test forks a child whose creation is killed
 * part-way, then checks that the code stays free and that leftover folders are handled.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/database_list.h"
#include "core/files.h"
#include "support.h"

#include <filesystem>

namespace dyd {
namespace {

using test::CrLf;
using test::TempDir;
using test::WriteBytes;

// Seven entries are written but only three databases are listed: ab (a two-character code), pusta
// (empty first line), brak (no parameters file) and the plain file plik.txt are left out. None of
// them counts as skipped. The order abc, Alfa, zeta ignores letter case, since byte order would
// put "Alfa" first.
TEST(DatabaseList, ListsFoldersWithATitleThenNewDatabase) {
    TempDir dir;
    const std::string db = dir.path() + "db/";
    WriteBytes(db + "zeta/dyda_s.txt", CrLf({"Zeta", "1"}));
    WriteBytes(db + "Alfa/DYDA_S.TXT", CrLf({" Alfa ", "2"}));
    WriteBytes(db + "abc/dyda_s.txt", CrLf({"Trzy znaki"}));
    WriteBytes(db + "ab/dyda_s.txt", CrLf({"Za krótka"}));
    WriteBytes(db + "pusta/dyda_s.txt", CrLf({"", "1"}));
    WriteBytes(db + "brak/b_sba_50.txt", "");
    WriteBytes(db + "plik.txt", "not a folder");
    const DatabaseList list = BuildDatabaseList(dir.path());
    ASSERT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(list.entries[0].code, "abc");
    EXPECT_EQ(list.entries[1].code, "Alfa");
    EXPECT_EQ(list.entries[1].title, " Alfa ");  // the first line as it stands
    EXPECT_EQ(list.entries[2].code, "zeta");
    EXPECT_EQ(list.entries[3].title, "Nowa baza");
    EXPECT_EQ(list.entries[3].code, "");
    EXPECT_EQ(list.skipped, 0);
}

// Fifty-three folders give 50 databases plus the trailing new-database entry, which makes 51. The
// three left over are counted in skipped. A program folder without db/ still yields that single
// trailing entry.
TEST(DatabaseList, HoldsFiftyDatabases) {
    TempDir dir;
    for (int i = 0; i < 53; ++i) {
        WriteBytes(dir.path() + "db/base" + std::to_string(100 + i) + "/dyda_s.txt", CrLf({"T"}));
    }
    const DatabaseList list = BuildDatabaseList(dir.path());
    EXPECT_EQ(list.entries.size(), 51u);
    EXPECT_EQ(list.skipped, 3);
    EXPECT_EQ(BuildDatabaseList(dir.path() + "nowhere/").entries.size(), 1u);
}

// The cases show the order of the checks. A blank title wins even with a good code. Length comes
// next and is counted after trimming and in characters: "  ab  " is 2 long and fails, 15 passes,
// 16 fails, and "żółw" is 4. Then comes existence, which ignores case, then blanks, then any
// character other than a letter or digit.
TEST(DatabaseList, NewDatabaseChecksInTheirOrder) {
    TempDir dir;
    WriteBytes(dir.path() + "db/Istnieje/dyda_s.txt", CrLf({"T"}));
    struct Case {
        const char* title;
        const char* code;
        CodeCheck expected;
    };
    const Case cases[] = {
        {"", "abcd", CodeCheck::TitleEmpty},
        {"   ", "abcd", CodeCheck::TitleEmpty},
        {"Tytuł", "ab", CodeCheck::BadLength},
        {"Tytuł", "abcdefghijklmnop", CodeCheck::BadLength},
        {"Tytuł", "  ab  ", CodeCheck::BadLength},
        {"Tytuł", "istnieje", CodeCheck::Exists},
        {"Tytuł", "ISTNIEJE", CodeCheck::Exists},
        {"Tytuł", "a b c", CodeCheck::HasBlank},
        {"Tytuł", "ab.cd", CodeCheck::BadCharacter},
        {"Tytuł", "ab-cd", CodeCheck::BadCharacter},
        {"Tytuł", "ab_cd", CodeCheck::BadCharacter},
        {"Tytuł", "ab/cd", CodeCheck::BadCharacter},
        {"Tytuł", "..\\x", CodeCheck::BadCharacter},
        {"Tytuł", "Ab12", CodeCheck::Ok},
        {"Tytuł", "abc", CodeCheck::Ok},
        {"Tytuł", "abcdefghijklmno", CodeCheck::Ok},
        {"Tytuł", "żółw", CodeCheck::Ok},  // four letters, eight bytes
    };
    // The streamed code names the failing case in the test output.
    for (const Case& c : cases) {
        EXPECT_EQ(CheckNewDatabase(dir.path(), c.title, c.code), c.expected) << c.code;
    }
    EXPECT_EQ(CodeCheckMessage(CodeCheck::Exists), "Baza o podanym kodzie już istnieje.");
    EXPECT_EQ(CodeCheckMessage(CodeCheck::BadCharacter),
              "Kod bazy może składa się tylko z liter i cyfr.");
}

TEST(DatabaseList, CreatedDatabaseIsListedWithItsParameters) {
    TempDir dir;
    ASSERT_TRUE(CreateDatabaseFolder(dir.path(), "Ab12"));
    // A second creation of the same folder reports failure instead of reusing it.
    EXPECT_FALSE(CreateDatabaseFolder(dir.path(), "Ab12"));
    AppPaths paths;
    paths.programDir = dir.path();
    paths.databaseCode = "Ab12";
    DatabaseParameters p;
    p.title = "Moja baza";
    p.learnerMade = true;
    p.userIdLow = 1;
    p.userIdHigh = 99000;
    ASSERT_TRUE(SaveDatabaseParameters(paths, p));
    const std::string bytes = test::ReadBytes(dir.path() + "db/Ab12/dyda_s.txt");
    EXPECT_EQ(bytes, CrLf({"Moja baza", "1", "0", "", "0", "1", "", "Ab12", "", "", "", "6", "0",
                           "1", "99000", "0", "0", "0"}));
    const DatabaseList list = BuildDatabaseList(dir.path());
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].code, "Ab12");
    // The existence check ignores case against the folder Ab12.
    EXPECT_EQ(CheckNewDatabase(dir.path(), "T", "ab12"), CodeCheck::Exists);
}

TEST(DatabaseList, CreateDatabaseLeavesNothingBehindWhenRefused) {
    TempDir dir;
    // NewDatabaseParameters leaves the title empty, so the first attempt is refused at the title
    // check.
    DatabaseParameters p = NewDatabaseParameters();
    CodeCheck check = CodeCheck::Ok;
    EXPECT_EQ(CreateDatabase(dir.path(), "nowa", p, &check), CreateResult::Refused);
    EXPECT_EQ(check, CodeCheck::TitleEmpty);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "db/nowa"));

    p.title = "Nowa";
    EXPECT_EQ(CreateDatabase(dir.path(), "no-wa", p, &check), CreateResult::Refused);
    EXPECT_EQ(check, CodeCheck::BadCharacter);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "db/no-wa"));

    // The blanks around " nowa " are trimmed, so the folder and the stored databaseCode are both
    // "nowa". The learner-made flag and the range 1..99000 come from NewDatabaseParameters.
    ASSERT_EQ(CreateDatabase(dir.path(), " nowa ", p, &check), CreateResult::Created);
    EXPECT_EQ(check, CodeCheck::Ok);
    const DatabaseParameters back =
        ParseDatabaseParameters(test::ReadBytes(dir.path() + "db/nowa/dyda_s.txt"));
    EXPECT_EQ(back.title, "Nowa");
    EXPECT_TRUE(back.learnerMade);
    EXPECT_EQ(back.userIdLow, 1);
    EXPECT_EQ(back.userIdHigh, 99000);
    EXPECT_EQ(back.databaseCode, "nowa");
}

// A creation that dies half-way never leaves a folder that holds the code; a folder of the code
// without a database in it (left by an earlier version, or by hand) does not block the code: it
// is said, and an empty one removed, any other moved aside with what it holds.
TEST(DatabaseList, ACreationThatDiedLeavesTheCodeFree) {
    TempDir dir;
    DatabaseParameters p = NewDatabaseParameters();
    p.title = "Nowa";
    // The child does the creation so that its death by signal does not end the test process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child is expected to die by a signal during CreateDatabase. _exit is reached only if
        // it does not, and WIFSIGNALED below catches that case.
        SetWriteFaultForTesting({WriteFault::Kind::Kill, 10});
        CreateDatabase(dir.path(), "nowa", p);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // After the dead creation only the trailing new-database entry is listed.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "db/nowa"));
    EXPECT_EQ(BuildDatabaseList(dir.path()).entries.size(), 1u);

    // Pusta differs from the code pusta only in case, and it holds no parameters file. stara holds
    // a foreign file and no parameters file either.
    std::filesystem::create_directories(dir.path() + "db/Pusta");
    WriteBytes(dir.path() + "db/stara/notatki.txt", "moje");
    for (const char* code : {"nowa", "pusta", "stara"}) {
        EXPECT_EQ(CheckNewDatabase(dir.path(), "T", code), CodeCheck::Ok) << code;
    }
    std::string notice;
    ASSERT_EQ(CreateDatabase(dir.path(), "nowa", p, nullptr, nullptr, &notice),
              CreateResult::Created);
    // A code with no leftover folder gives an empty notice.
    EXPECT_EQ(notice, "");
    ASSERT_EQ(CreateDatabase(dir.path(), "pusta", p, nullptr, nullptr, &notice),
              CreateResult::Created);
    // The empty leftover is removed, and the notice names it by its own spelling Pusta.
    EXPECT_EQ(notice, LeftoverRemovedText(dir.path() + "db/Pusta"));
    ASSERT_EQ(CreateDatabase(dir.path(), "stara", p, nullptr, nullptr, &notice),
              CreateResult::Created);
    const std::string aside = dir.path() + "db/stara.pozostałość";
    // The non-empty leftover is renamed beside the new folder, and its file survives the move.
    EXPECT_EQ(notice, LeftoverMovedText(dir.path() + "db/stara", aside));
    EXPECT_EQ(test::ReadBytes(aside + "/notatki.txt"), "moje");
    std::vector<std::string> codes;
    for (const DatabaseEntry& entry : BuildDatabaseList(dir.path()).entries) {
        codes.push_back(entry.code);
    }
    // The moved-aside folder has no parameters file, so it is not listed. The three new databases
    // come first in order, then the trailing entry.
    EXPECT_EQ(codes, (std::vector<std::string>{"nowa", "pusta", "stara", ""}));
    // Nothing of the dead creation is left in db/.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "db")) {
        // No name in db/ starts with a dot, so nothing hidden is left by the killed creation.
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
    // A folder with its parameters file is a database, whatever it holds.
    EXPECT_EQ(CheckNewDatabase(dir.path(), "T", "NOWA"), CodeCheck::Exists);
}

}  // namespace
}  // namespace dyd
