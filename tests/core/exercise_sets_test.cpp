/*
 * Tests exercise-set storage and use: saving, overwriting, deleting and counting user sets in the
 * "9=identifier=name=codes" line format, loading sets from the shipped and user files, preparing a
 * set for a session, reading code lists, and listing background pictures. The UserSets fixture
 * gives each test a fresh temporary folder with its database folder, and sends every save through
 * SaveSet with one fixed language. Files are compared byte for byte with CRLF line ends. The fault
 * tests turn on SetWriteFaultForTesting and fork a child, to check that a failed or killed write
 * leaves the earlier file whole.
 */
#include "core/exercise_sets.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>

#include "core/files.h"
#include "core/text.h"
#include "support.h"

namespace dyd {
namespace {

using test::CrLf;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

constexpr int kGerman = 2;  // cwn_s.txt, cwn_su.txt

// The database folder is created here because most tests write set files straight into it before
// any save runs.
AppPaths PathsIn(const TempDir& dir) {
    AppPaths paths;
    paths.programDir = dir.path();
    paths.databaseCode = "niem";
    paths.databaseDir = dir.path() + "db/niem/";
    std::filesystem::create_directories(paths.databaseDir);
    return paths;
}

// Codes go in the given order and count grows by one per code, so callers keep the list within the
// size of the codes array.
CurrentSet SetOf(const std::vector<std::int32_t>& codes) {
    CurrentSet set;
    for (const std::int32_t code : codes) {
        set.codes[static_cast<std::size_t>(set.count++)] = code;
    }
    return set;
}

// Only the first count entries are copied, so values left past count by earlier calls never affect
// a comparison.
std::vector<std::int32_t> Codes(const CurrentSet& set) {
    return {set.codes.begin(), set.codes.begin() + set.count};
}

std::vector<std::int32_t> UnitNumbers(const CurrentSet& set) {
    return {set.unitNumbers.begin(), set.unitNumbers.begin() + set.count};
}

class UserSets : public ::testing::Test {
  protected:
    std::string File() const { return paths.databaseDir + "cwn_su.txt"; }
    SaveSetResult Save(const CurrentSet& set, std::string_view name, std::string_view key,
                       SaveSetMode mode) {
        return SaveSet(paths, kGerman, set, name, key, mode);
    }

    TempDir dir;
    // Members are set up in declaration order, so dir must stay above paths; PathsIn reads
    // dir.path() and needs it already built.
    AppPaths paths = PathsIn(dir);
};

TEST_F(UserSets, FirstSaveCreatesTheFileAndTheNextSerialFollowsTheHighest) {
    EXPECT_EQ(Save(SetOf({5, 12345}), "Zwierzeta", "207-2", SaveSetMode::Save).status,
              SaveSetStatus::Written);
    // The identifier is the key plus a four-digit serial, and each code is zero-padded to five
    // digits.
    EXPECT_EQ(ReadBytes(File()), CrLf({"9=207-2-0001=Zwierzeta=00005=12345"}));

    WriteBytes(File(),
               CrLf({"9=201-1-0001=A=00001", "9=203-1-0007=B=00002", "9=202-4-0003=C=00003"}));
    // The serials in the file are 1, 7 and 3, so the new line gets 0008. The highest serial counts
    // whatever the key prefix, and the new line goes at the end.
    Save(SetOf({9}), "Nowy", "211-3", SaveSetMode::Save);
    EXPECT_EQ(ReadBytes(File()), CrLf({"9=201-1-0001=A=00001", "9=203-1-0007=B=00002",
                                       "9=202-4-0003=C=00003", "9=211-3-0008=Nowy=00009"}));
}

TEST_F(UserSets, SerialsPastFourDigitsStayUnique) {
    // The serial is read as a number, so after 10000 comes 10001. It keeps its five digits and
    // does not collide with 9999.
    WriteBytes(File(), CrLf({"9=201-1-9999=A=00001", "9=201-1-10000=B=00002"}));
    Save(SetOf({3}), "C", "201-1", SaveSetMode::Save);
    EXPECT_EQ(ReadBytes(File()),
              CrLf({"9=201-1-9999=A=00001", "9=201-1-10000=B=00002", "9=201-1-10001=C=00003"}));
}

TEST_F(UserSets, OverwriteByNameKeepsThePlaceWithANewIdentifier) {
    // Overwrite replaces every line named Dom where it stands. Each takes the new key and codes
    // and a fresh serial after the highest: 3 gives 0004, then 0005. Praca is left alone.
    WriteBytes(File(), CrLf({"9=201-1-0001=Dom=00001", "9=203-2-0002=Praca=00002",
                             "9=201-1-0003=Dom=00004"}));
    EXPECT_EQ(Save(SetOf({7, 8}), "Dom", "205-3", SaveSetMode::Overwrite).status,
              SaveSetStatus::Written);
    EXPECT_EQ(ReadBytes(File()), CrLf({"9=205-3-0004=Dom=00007=00008", "9=203-2-0002=Praca=00002",
                                       "9=205-3-0005=Dom=00007=00008"}));
}

TEST_F(UserSets, DeleteDropsExactlyTheLinesOfTheIdentifier) {
    const std::string kept = "# notatka bez pol";
    // The spaced identifier still matches after trimming, and so does the second 0002 line. The
    // note, the empty line and the 00010 serial stay in place.
    WriteBytes(File(), CrLf({"9=201-1-0001=A=00001", kept, "9= 201-1-0002 =B=00002", "",
                             "9=201-1-00010=C=00003", "9=201-1-0002=B2=00004"}));
    EXPECT_EQ(Save(CurrentSet{}, "", "201-1-0002", SaveSetMode::Delete).status,
              SaveSetStatus::Written);
    EXPECT_EQ(ReadBytes(File()), CrLf({"9=201-1-0001=A=00001", kept, "", "9=201-1-00010=C=00003"}));
}

TEST_F(UserSets, SavingAgainUnderItsOwnIdentifierRewritesTheLineInPlace) {
    WriteBytes(File(), CrLf({"9=201-1-0001=A=00001", "9=202-1-0002=B=00002"}));
    Save(SetOf({3, 4}), "A", "201-1-0001", SaveSetMode::Save);
    // A save whose key is a full existing identifier rewrites that line in place, and the name is
    // stored in this wrapped form.
    const std::string wrapped = "9=201-1-0001= \xC6wiczenie usera [A]=00003=00004";
    EXPECT_EQ(ReadBytes(File()), CrLf({wrapped, "9=202-1-0002=B=00002"}));

    // The name read back already carries the wrapping: it is not wrapped again.
    CurrentSet loaded;
    SessionPlan plan;
    LoadSet(paths, kGerman, "201-1-0001", loaded, plan);
    std::string name;
    const std::string saved = ReadBytes(File());
    for (const std::string_view line : SplitLines(saved)) {
        SetLine fields;
        if (ParseSetLine(line, fields) && fields.identifier == "201-1-0001") {
            name = fields.name;
        }
    }
    // Saving back the name as read from the file gives identical bytes, so the wrapping is applied
    // only once.
    Save(loaded, name, "201-1-0001", SaveSetMode::Save);
    EXPECT_EQ(ReadBytes(File()), CrLf({wrapped, "9=202-1-0002=B=00002"}));
}

TEST_F(UserSets, RefusedSavesLeaveTheFileAsItWas) {
    const std::string before = CrLf({"9=201-1-0001=A=00001"});
    WriteBytes(File(), before);
    struct Case {
        CurrentSet set;
        std::string name;
        SaveSetMode mode;
        SaveSetStatus status;
    };
    // The cases are an empty set in both save modes, a name holding the field separator '=', and a
    // code of 100000, which does not fit five digits.
    const Case cases[] = {
        {CurrentSet{}, "Pusty", SaveSetMode::Save, SaveSetStatus::EmptySet},
        {CurrentSet{}, "A", SaveSetMode::Overwrite, SaveSetStatus::EmptySet},
        {SetOf({1}), "a=b", SaveSetMode::Save, SaveSetStatus::BadName},
        {SetOf({1, 100000}), "Duzy", SaveSetMode::Save, SaveSetStatus::BadCode},
    };
    for (const Case& c : cases) {
        const SaveSetResult result = Save(c.set, c.name, "201-1", c.mode);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_FALSE(result.message.empty());
        // Each refusal carries a message and leaves the file byte-identical.
        EXPECT_EQ(ReadBytes(File()), before) << c.name;
    }
    EXPECT_EQ(Save(CurrentSet{}, "Pusty", "201-1", SaveSetMode::Save).message, kEmptySetMessage);

    // Deleting from a missing file reports Unchanged and does not create the file.
    std::filesystem::remove(File());
    EXPECT_EQ(Save(CurrentSet{}, "", "201-1-0001", SaveSetMode::Delete).status,
              SaveSetStatus::Unchanged);
    EXPECT_FALSE(FileExists(File()));
}

TEST_F(UserSets, TheFileHoldsAtMostTheUserSetLimit) {
    std::string many;
    // Fills the file to exactly kMaxUserSets lines, so a new name would add one line too many.
    for (int i = 1; i <= kMaxUserSets; ++i) {
        many += "9=201-1-" + ZeroPad(4, i) + "=S" + std::to_string(i) + "=00001\r\n";
    }
    WriteBytes(File(), many);
    EXPECT_EQ(Save(SetOf({2}), "Nowy", "201-1", SaveSetMode::Save).status,
              SaveSetStatus::TooManySets);
    EXPECT_EQ(ReadBytes(File()), many);
    // Replacing a set of the same name adds no line and is still allowed.
    EXPECT_EQ(Save(SetOf({2}), "S5", "201-1", SaveSetMode::Save).status, SaveSetStatus::Written);
}

TEST_F(UserSets, LoadFindsTheSetWhateverTheCaseAndSpacesAndReadsAllCodes) {
    CurrentSet big;
    // Fills the set to capacity; the largest code, 10000 + 7 * 299 = 12093, still fits five
    // digits.
    for (int i = 0; i < kMaxSetUnits; ++i) {
        big.codes[static_cast<std::size_t>(i)] = 10000 + i * 7;
    }
    big.count = kMaxSetUnits;
    Save(big, "Duzy", "201-1", SaveSetMode::Save);
    CurrentSet set;
    SessionPlan plan;
    plan.currentKind = 6;
    // The identifier is matched after trimming, and loading resets plan.currentKind to 0.
    LoadSet(paths, kGerman, " 201-1-0001 ", set, plan);
    EXPECT_EQ(Codes(set), Codes(big));
    EXPECT_EQ(plan.currentKind, 0);

    // The shipped file cwn_s.txt is searched along with the user file.
    WriteBytes(paths.databaseDir + "cwn_s.txt",
               CrLf({"7=A01-1-01=Farben=00001=00002", "7=a01-1-01=Drugi=00009",
                     "8=B02-2-02=Zdania=00003=xx   =00004=1"}));
    // Lookup ignores letter case and the first matching line wins, giving {1, 2} rather than the
    // second line's 9.
    LoadSet(paths, kGerman, "a01-1-01", set, plan);
    EXPECT_EQ(Codes(set), (std::vector<std::int32_t>{1, 2}));
    // Steps that hold no number are passed over; a short last step still counts.
    LoadSet(paths, kGerman, "b02-2-02", set, plan);
    EXPECT_EQ(Codes(set), (std::vector<std::int32_t>{3, 4, 1}));
    // An unknown identifier leaves the set empty rather than keeping the previous codes.
    LoadSet(paths, kGerman, "c99", set, plan);
    EXPECT_EQ(set.count, 0);
    LoadSet(paths, 7, "a01-1-01", set, plan);  // no shipped file for this language
    EXPECT_EQ(set.count, 0);

    // More than 300 codes on a line: the first 300 are taken.
    std::string line = "9=201-1-0002=X";
    // Builds 310 codes, 00001 to 00310. Only 300 fit, and the last one kept is 300.
    for (int i = 1; i <= 310; ++i) {
        line += "=" + ZeroPad(5, i);
    }
    FindSetCodes(line, "201-1-0002", set);
    EXPECT_EQ(set.count, kMaxSetUnits);
    EXPECT_EQ(set.codes[kMaxSetUnits - 1], 300);
}

TEST_F(UserSets, NameExistsComparesWithLetterCase) {
    EXPECT_FALSE(SetNameExists(paths, kGerman, "Dom"));
    // Names are compared after trimming spaces. A line with no name field matches nothing, not
    // even the empty name.
    WriteBytes(File(), CrLf({"9=201-1-0001=  Dom  =00001", "9=201-1-0002"}));
    EXPECT_TRUE(SetNameExists(paths, kGerman, "Dom"));
    EXPECT_FALSE(SetNameExists(paths, kGerman, "dom"));
    EXPECT_FALSE(SetNameExists(paths, kGerman, ""));
}

TEST_F(UserSets, SetLinesOfAnyBytesAreRead) {
    // The fixed seed makes every run draw the same bytes. The picks favour separators, digits and
    // line ends so that lines look nearly valid. The loop checks only that nothing fails and that
    // count stays within kMaxSetUnits.
    std::mt19937 random(3);
    CurrentSet set = SetOf({1});
    for (int round = 0; round < 300; ++round) {
        std::string bytes(random() % 200, '\0');
        for (char& c : bytes) {
            const char pick[] = {'=', '2', '0', '\r', '\n', ' ', 'a', static_cast<char>(random())};
            c = pick[random() % sizeof(pick)];
        }
        FindSetCodes(bytes, "2", set);
        SetNameExistsIn(bytes, "a");
        SaveSetResult result;
        RewriteUserSets(bytes, true, SetOf({1}), "a", "2", SaveSetMode::Save, result);
        ParseCodeList(bytes, set);
        EXPECT_LE(set.count, kMaxSetUnits);
    }
}

// ---- A save that fails or dies leaves the previous file whole ----------------------------------

TEST_F(UserSets, FailedOrKilledSaveKeepsThePreviousFile) {
    std::string before;
    for (int i = 1; i <= 30; ++i) {
        before += "9=201-1-" + ZeroPad(4, i) + "=S" + std::to_string(i) + "=00001=00002\r\n";
    }
    WriteBytes(File(), before);
    const CurrentSet set = SetOf({11, 12, 13});
    // Fault points are the first byte, the second, byte 100, one byte short of the old file's
    // size, and past its end.
    for (const std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{100},
                                    before.size() - 1, before.size() + 20}) {
        SetWriteFaultForTesting({WriteFault::Kind::Fail, after});
        const SaveSetResult result = Save(set, "S7", "205-2", SaveSetMode::Overwrite);
        // The fault is cleared right after the save so that the next loop steps and other tests
        // write normally.
        SetWriteFaultForTesting({});
        EXPECT_EQ(result.status, SaveSetStatus::WriteFailed) << after;
        // A failed write reports WriteFailed, with the file path and the text for ENOSPC.
        EXPECT_EQ(result.message,
                  std::string(kSetNotWrittenMessage) + File() + ": " + SystemErrorText(ENOSPC));
        EXPECT_EQ(ReadBytes(File()), before) << after;

        // The child dies from the Kill fault partway through its write. The parent then checks
        // that the file is unchanged and its last set still loads as {1, 2}.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetWriteFaultForTesting({WriteFault::Kind::Kill, after});
            Save(set, "Nowy", "205-2", SaveSetMode::Save);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << after;
        EXPECT_EQ(ReadBytes(File()), before) << after;
        CurrentSet loaded;
        SessionPlan plan;
        LoadSet(paths, kGerman, "201-1-0030", loaded, plan);
        EXPECT_EQ(Codes(loaded), (std::vector<std::int32_t>{1, 2}));
    }
}

// ---- Preparing a set for a session -------------------------------------------------------------

UnitTable UnitsWithIds(std::initializer_list<std::int32_t> ids) {
    // Only unitId is set, since that is all the preparing code is tested on.
    UnitTable units;
    for (const std::int32_t id : ids) {
        Unit u;
        u.unitId = id;
        units.Append(u);
    }
    return units;
}

TEST(PrepareSet, UnknownCodesAreDroppedByFillingHolesFromTheEnd) {
    const UnitTable units = UnitsWithIds({101, 102, 103, 104, 105});
    struct Case {
        std::vector<std::int32_t> codes;
        std::vector<std::int32_t> unitNumbers;
    };
    // Unknown codes are filled by moving the last entry into the hole. In {101,9,103,104,9,105},
    // 105 replaces the first 9, and the trailing 9 is then dropped. Unit numbers are 1-based
    // positions in the table, giving {1,5,3,4}.
    const Case cases[] = {
        {{101, 9, 103, 104, 9, 105}, {1, 5, 3, 4}},
        {{9, 9, 102}, {2}},
        {{9, 8, 7}, {}},
        {{}, {}},
        {{105, 104, 103}, {5, 4, 3}},
    };
    for (const Case& c : cases) {
        CurrentSet set = SetOf(c.codes);
        SessionPlan plan;
        plan.mode = SessionMode::Repetition;
        PrepareSetForSession(set, units, {}, false, plan);
        EXPECT_EQ(UnitNumbers(set), c.unitNumbers);
        EXPECT_TRUE(set.ready);
        // Preparing also marks the set ready and switches a Repetition plan to Learning.
        EXPECT_EQ(plan.mode, SessionMode::Learning);
    }
}

TEST(PrepareSet, RelatedSentencesFollowTheWordsOnceEachWhenAsked) {
    const UnitTable units = UnitsWithIds({101, 102, 60001, 60002, 60003, 70000});
    const std::vector<Relation> relations = {
        {102, 60002, 0}, {101, 60001, 0}, {101, 60002, 0}, {60001, 70000, 0}, {101, 60003, 1}};
    CurrentSet set = SetOf({101, 102, 60001});
    SessionPlan plan;
    PrepareSetForSession(set, units, relations, true, plan);
    // 101 gives 60001 (held), 60002, 60003; 102 gives 60002 again; sentences give nothing.
    EXPECT_EQ(Codes(set), (std::vector<std::int32_t>{101, 102, 60001, 60002, 60003}));
    EXPECT_EQ(UnitNumbers(set), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));

    // With the flag false no related codes are added.
    set = SetOf({101, 102});
    PrepareSetForSession(set, units, relations, false, plan);
    EXPECT_EQ(Codes(set), (std::vector<std::int32_t>{101, 102}));

    Settings settings;
    // Mode 2 with proposals on asks for sentences, and mode 1 does not. A true second argument
    // asks for them in mode 1 too.
    settings.learningMode = 2;
    settings.proposeSentenceExercises = true;
    EXPECT_TRUE(WantsRelatedSentences(settings, false));
    settings.learningMode = 1;
    EXPECT_FALSE(WantsRelatedSentences(settings, false));
    EXPECT_TRUE(WantsRelatedSentences(settings, true));
}

TEST(PrepareSet, AFullSetReplacesItsLastEntryWithEachFurtherSentence) {
    UnitTable units;
    CurrentSet set;
    // Fills the set with codes 1 to 300 so it is already full before any relation is added.
    for (int i = 1; i <= kMaxSetUnits; ++i) {
        set.codes[static_cast<std::size_t>(set.count++)] = i;
    }
    const std::vector<Relation> relations = {{1, 60001, 0}, {1, 60002, 0}};
    SessionPlan plan;
    PrepareSetForSession(set, units, relations, true, plan);
    // Code 1 relates to 60001 and then 60002. Each replaces the last entry in turn, so 299 stays
    // second to last and 60002 ends last.
    EXPECT_EQ(set.codes[kMaxSetUnits - 2], 299);
    EXPECT_EQ(set.codes[kMaxSetUnits - 1], 60002);
    // The unit table is empty, so every code is dropped as unknown.
    EXPECT_EQ(set.count, 0);  // no unit holds these codes
}

TEST(CodeList, TenHeaderLinesThenEachPositiveCodeOnce) {
    std::string bytes;
    // The first ten lines are skipped even though they hold a number.
    for (int i = 0; i < 10; ++i) {
        bytes += "naglowek 99\r\n";
    }
    // 5 is kept. 0, the repeated " 5 ", the empty line, "abc" and -3 are dropped. 7 is kept. The
    // earlier {1, 2} are replaced, not added to.
    bytes += CrLf({"5", "0", " 5 ", "", "abc", "-3", "7"});
    CurrentSet set = SetOf({1, 2});
    ParseCodeList(bytes, set);
    EXPECT_EQ(Codes(set), (std::vector<std::int32_t>{5, 7}));

    TempDir dir;
    WriteBytes(dir.path() + "slow.txt", bytes);
    SessionPlan plan;
    plan.currentKind = 3;
    // Reading the list from a file gives the same codes and resets plan.currentKind.
    ReadCodeList(dir.path() + "slow.txt", set, plan);
    EXPECT_EQ(Codes(set), (std::vector<std::int32_t>{5, 7}));
    EXPECT_EQ(plan.currentKind, 0);
}

TEST(Backgrounds, ProgramPicturesJpegFirstThenTheDisc) {
    TempDir dir;
    AppPaths paths;
    paths.programDir = dir.path() + "prog/";
    paths.discRoot = dir.path() + "disc/";
    // The JPG is listed although its extension is uppercase. The hidden jpg, the txt file and the
    // folder named folder.bmp are left out.
    for (const std::string f :
         {"prog/Cw_Tla_S/b.bmp", "prog/Cw_Tla_S/a.JPG", "prog/Cw_Tla_S/.ukryty.jpg",
          "prog/Cw_Tla_S/opis.txt", "disc/cw_tla_s/c.bmp"}) {
        WriteBytes(dir.path() + f, "x");
    }
    std::filesystem::create_directories(dir.path() + "prog/Cw_Tla_S/folder.bmp");
    struct Fixed final : Random {
        // Below always returns its highest allowed value, so the order checked below is
        // repeatable.
        int Below(int n) override { return n - 1; }
    } random;
    BackgroundList list;
    BuildBackgroundList(paths, random, list);
    // Program JPEGs come first, then program bitmaps, then the disc folder. The disc entry starts
    // unused, and current equals the number of entries.
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0].path, dir.path() + "prog/Cw_Tla_S/a.JPG");
    EXPECT_EQ(list.entries[1].path, dir.path() + "prog/Cw_Tla_S/b.bmp");
    EXPECT_EQ(list.entries[2].path, dir.path() + "disc/cw_tla_s/c.bmp");
    EXPECT_FALSE(list.entries[2].used);
    EXPECT_EQ(list.current, 3);

    // A disc root that names the program's own folder does not list it twice.
    paths.discRoot = paths.programDir;
    // With both roots the same, only the program folder's two pictures are listed.
    BuildBackgroundList(paths, random, list);
    EXPECT_EQ(list.entries.size(), 2u);
    paths.programDir = dir.path() + "pusty/";
    paths.discRoot.clear();
    // A missing folder and no disc root give an empty list with current 0.
    BuildBackgroundList(paths, random, list);
    EXPECT_TRUE(list.entries.empty());
    EXPECT_EQ(list.current, 0);
}

}  // namespace
}  // namespace dyd
