// The browser's rules without its window: the six filter boxes, the description of a unit, the
// count line, composing with its limit, the clipboard text, deleting an own unit and what
// closing saves.

#include "content/browser.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/datetime.h"
#include "core/exercise_sets.h"
#include "core/files.h"
#include "core/history.h"
#include "core/learner_files.h"
#include "core/login.h"
#include "core/text.h"
#include "core/user_ids.h"
#include "support.h"

namespace dyd {
namespace {

// Turns a UTF-8 literal into the Windows-1250 bytes the course keeps; the optional is taken
// without a check, so only texts whose every character exists in that code page may be passed.
std::string Cp1250(std::string_view utf8) {
    return *FromUtf8(utf8, CodePage::Cp1250);
}

// Builds a unit with only the fields the browser looks at; own sets recordingSource to 1, and the
// two units built that way are the ones the Own filter returns below.
Unit MakeUnit(std::int32_t id, int kind, int part, int level, int group, std::string foreign,
              std::string native, bool own = false) {
    Unit unit;
    unit.unitId = id;
    unit.unitKind = kind;
    unit.partOfSpeech = part;
    unit.level = level;
    unit.groupId = group;
    unit.foreignText = std::move(foreign);
    unit.nativeText = std::move(native);
    unit.recordingSource = own ? 1 : 0;
    return unit;
}

// A learnt record whose first and last dates are the same fixed day, the one the descriptions
// print as the first learning; trash sets inTrash to 1, the mark the InTrash filter and the
// restore button follow.
RepetitionRecord Learnt(std::int32_t id, int repetitions, int interval, bool trash = false) {
    RepetitionRecord r;
    r.unitId = id;
    r.firstDate = DayNumber(2024, 3, 5);
    r.lastDate = r.firstDate;
    r.repetitionNo = repetitions;
    r.interval = interval;
    r.inTrash = trash ? 1 : 0;
    return r;
}

// Six units of two groups; records on 2, 3, 4 and 5.
struct Fixture {
    // Units are addressed by their 1-based position in append order, the numbers in the trailing
    // comments and in every expected list.
    CourseDatabase db;
    // Records are looked up by the same unit number as the table; units 1 and 6 get no record here
    // and count as never learnt.
    RepetitionStore store{100};

    Fixture() {
        // Group 1's name is stored as the course's Windows-1250 bytes, while the expected
        // descriptions below spell it in UTF-8; group 2's name is plain ASCII.
        db.groups = {Group{1, 1, "", Cp1250("Zwierzęta"), ""}, Group{2, 1, "", "Dom", ""}};
        db.units.Append(MakeUnit(101, kWordUnit, kNoun, 1, 1, "dog", "pies"));   // 1
        db.units.Append(MakeUnit(102, kWordUnit, kVerb, 2, 1, "run", "biec"));   // 2
        db.units.Append(MakeUnit(103, kWordUnit, kNoun, 2, 2, "house", "dom"));  // 3
        db.units.Append(MakeUnit(201, kSentenceUnit, kSentencePart, 3, 2, "I am.", "Jestem."));
        db.units.Append(MakeUnit(90001, kQaUnit, kOtherPart, 1, 1, "Q?", "A", true));  // 5
        db.units.Append(MakeUnit(90002, kWordUnit, kNoun, 1, 2, "cat", "kot", true));  // 6
        // The first three units are counted as the course's words by hand; the sentence and the
        // two own units after them are not.
        db.units.wordUnitCount = 3;
        // The counters are picked against the thresholds: unit 2 (6 repetitions, interval 11)
        // passes MoreThan5 and LongInterval, unit 3 (11, in trash) passes MoreThan10 and InTrash
        // but not LongInterval, unit 4 (1, 1) passes none, unit 5 (12, 30) passes all three
        // counters.
        store.record(2) = Learnt(102, 6, 11);
        store.record(3) = Learnt(103, 11, 4, true);
        store.record(4) = Learnt(201, 1, 1);
        store.record(5) = Learnt(90001, 12, 30);
    }
};

// Expected lists are unit numbers in table order; boxes chosen together keep only units that pass
// each one, so group 1, level 2 and verbs leave unit 2 alone, and group 2 with the QA kind leaves
// nothing because the one QA unit is in group 1.
TEST(BrowserFilter, EveryBoxAndTheirCombination) {
    const Fixture f;
    struct Case {
        const char* what;
        BrowserFilter filter;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"nothing chosen", {}, {1, 2, 3, 4, 5, 6}},
        {"group", {.groupId = 2}, {3, 4, 6}},
        {"level", {.level = 1}, {1, 5, 6}},
        {"part of speech", {.partOfSpeech = kNoun}, {1, 3, 6}},
        {"unit kind", {.unitKind = kSentenceUnit}, {4}},
        {"learnt", {.learnt = LearntFilter::Yes}, {2, 3, 4, 5}},
        {"never learnt", {.learnt = LearntFilter::No}, {1, 6}},
        {"own", {.other = OtherFilter::Own}, {5, 6}},
        {"in trash", {.other = OtherFilter::InTrash}, {3}},
        {"more than 5", {.other = OtherFilter::MoreThan5}, {2, 3, 5}},
        {"more than 10", {.other = OtherFilter::MoreThan10}, {3, 5}},
        {"interval above 10", {.other = OtherFilter::LongInterval}, {2, 5}},
        {"own and never learnt", {.learnt = LearntFilter::No, .other = OtherFilter::Own}, {6}},
        {"group 1, level 2, verbs", {.groupId = 1, .level = 2, .partOfSpeech = kVerb}, {2}},
        {"nothing fits", {.groupId = 2, .unitKind = kQaUnit}, {}},
    };
    // The case name is streamed into the failure so that a broken case names itself.
    for (const Case& c : cases) {
        EXPECT_EQ(FilterUnits(f.db.units, f.store, c.filter), c.expected) << c.what;
    }
}

TEST(BrowserFilter, RecordConditionsNeedALearntRecord) {
    // A record reset to "not learnt" keeps its counters but no longer counts.
    Fixture f;
    // Clearing unitId marks the record not learnt while its 11 repetitions and trash mark stay;
    // unit 3 then drops out of InTrash and MoreThan10 and joins the never-learnt units 1 and 6.
    f.store.record(3).unitId = 0;
    EXPECT_EQ(FilterUnits(f.db.units, f.store, {.other = OtherFilter::InTrash}),
              std::vector<int>{});
    EXPECT_EQ(FilterUnits(f.db.units, f.store, {.other = OtherFilter::MoreThan10}),
              std::vector<int>{5});
    EXPECT_EQ(FilterUnits(f.db.units, f.store, {.learnt = LearntFilter::No}),
              (std::vector<int>{1, 3, 6}));
}

// Without a search the count is printed alone whatever the language; with one, 1 takes "raz" and
// any other count, zero included, takes "razy", and the query is quoted for languages 1 and 2 but
// left out for 3 and 6.
TEST(BrowserTexts, CountLine) {
    struct Case {
        int count;
        bool searched;
        const char* query;
        int language;
        const char* expected;
    };
    const Case cases[] = {
        {25000, false, "", 1, "25000 jednostek"},
        {0, false, "", 3, "0 jednostek"},
        {1, true, "dog", 1, "Szukaj - słowo \"dog\" wystąpiło 1 raz."},
        {2, true, "dog", 2, "Szukaj - słowo \"dog\" wystąpiło 2 razy."},
        {0, true, "kot", 1, "Szukaj - słowo \"kot\" wystąpiło 0 razy."},
        {1, true, "chat", 3, "Szukaj - słowo wystąpiło 1 raz."},
        {5, true, "chat", 6, "Szukaj - słowo wystąpiło 5 razy."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GridCountText(c.count, c.searched, c.query, c.language), c.expected);
    }
}

// Each description is the meaning, then a line of part of speech, kind, level, id and group ending
// in a space, then the repetition line only for a learnt record, then the comment with no line end
// after it.
TEST(BrowserTexts, DescriptionOfUnits) {
    Fixture f;
    // A sentence translation for unit 4 and a comment for unit 3, both in course bytes: the
    // sentence shows its translation in place of "Jestem.", and the comment follows the repetition
    // line.
    f.db.units.unit(4).sentenceTranslation = Cp1250("Ja jestem (całe zdanie).");
    f.db.units.unit(3).userComment = Cp1250("mój dom");
    // Never learnt: no repetition line; the group name in Polish.
    EXPECT_EQ(UnitDescription(f.db, f.store, 1),
              "pies\nRzeczownik, typ: Słówka, poziom: 1, Id: 101, grupa: Zwierzęta \n");
    // A sentence shows its whole translation.
    EXPECT_EQ(UnitDescription(f.db, f.store, 4),
              "Ja jestem (całe zdanie).\nZdanie, typ: Zdania, poziom: 3, Id: 201, grupa: Dom \n"
              "Powtórki: 1, interwał: 1, pierwsza nauka: 2024-03-05\n");
    // In the trash, with a comment.
    EXPECT_EQ(UnitDescription(f.db, f.store, 3),
              "dom\nRzeczownik, typ: Słówka, poziom: 2, Id: 103, grupa: Dom \n"
              "Powtórki: 11, interwał: 4, pierwsza nauka: 2024-03-05 [Kosz]\nmój dom");
    // A learnt QA unit of group 1 with no comment, so its text ends with the repetition line's
    // line end.
    EXPECT_EQ(UnitDescription(f.db, f.store, 5),
              "A\nRóżne, typ: tryb QA, poziom: 1, Id: 90001, grupa: Zwierzęta \n"
              "Powtórki: 12, interwał: 30, pierwsza nauka: 2024-03-05\n");
}

// Reset is offered only for a learnt record, so unit 1's empty record gets none; restore only for
// a record in the trash, which unit 3's is.
TEST(BrowserTexts, RepetitionButtonsFollowTheRecord) {
    const Fixture f;
    EXPECT_FALSE(RepetitionButtonsFor(f.store.record(1)).reset);
    EXPECT_TRUE(RepetitionButtonsFor(f.store.record(2)).reset);
    EXPECT_FALSE(RepetitionButtonsFor(f.store.record(2)).restore);
    EXPECT_TRUE(RepetitionButtonsFor(f.store.record(3)).restore);
}

// The clipboard text is the notice and a CR LF, then one "foreign = native" line with CR LF for
// each chosen unit, in the order chosen, here unit 3 before unit 1.
TEST(BrowserTexts, ClipboardHasNoticeAndGrowsWithoutLimit) {
    Fixture f;
    // A comma inside the meaning is copied as it stands, with no splitting of the line.
    f.db.units.unit(1).nativeText = Cp1250("pies, piesek");
    const std::vector<int> two = {3, 1};
    EXPECT_EQ(ClipboardText(f.db.units, two, CodePage::Cp1252),
              std::string(kClipboardNotice) + "\r\nhouse = dom\r\ndog = pies, piesek\r\n");
    // 300 long lines come out whole, far past any fixed buffer.
    CourseDatabase big;
    std::vector<int> all;
    for (int i = 1; i <= 300; ++i) {
        big.units.Append(MakeUnit(i, kWordUnit, kNoun, 1, 1, std::string(40, 'a'), "b"));
        all.push_back(i);
    }
    const std::string text = ClipboardText(big.units, all, CodePage::Cp1252);
    // Each line is 40 letters, " = " (3), "b" (1) and CR LF (2), 46 bytes; with the notice and its
    // CR LF the total is the notice's size plus 2 plus 300 × 46 = 13800.
    EXPECT_EQ(text.size(), kClipboardNotice.size() + 2 + 300 * (40 + 3 + 1 + 2));
    // The last 46 bytes are exactly the 300th line, so nothing was cut from the end.
    EXPECT_EQ(text.substr(text.size() - 46), std::string(40, 'a') + " = b\r\n");
}

// The chosen rows are merged into the composed list: rows already listed (2 and 5) and the deleted
// row 4 are passed over, and the rest are appended after the existing entries in the order chosen.
TEST(BrowserCompose, SkipsPresentAndDeletedUnitsInOrder) {
    Fixture f;
    // An id of 0 marks a deleted unit, the same mark DeleteOwnUnit leaves below.
    f.db.units.SetUnitId(4, 0);  // deleted
    std::vector<int> composed = {2, 5};
    // Five rows chosen, two already listed, one deleted: two are added, in grid order.
    const std::vector<int> selected = {1, 2, 3, 4, 5};
    const ComposeResult result = AddToComposed(f.db.units, selected, composed);
    EXPECT_EQ(result.added, 2);
    EXPECT_FALSE(result.limitHit);
    EXPECT_EQ(composed, (std::vector<int>{2, 5, 1, 3}));
}

// Counting toward 300: 298 go in first; of the next six, 1 is already listed, 299 and 300 fill the
// list, and 301 to 303 are refused, which is what sets limitHit.
TEST(BrowserCompose, StopsAtThreeHundred) {
    CourseDatabase db;
    for (int i = 1; i <= 305; ++i) {
        db.units.Append(MakeUnit(i, kWordUnit, kNoun, 1, 1, "w", "s"));
    }
    std::vector<int> composed;
    std::vector<int> first(298);
    for (int i = 0; i < 298; ++i) {
        first[static_cast<std::size_t>(i)] = i + 1;
    }
    EXPECT_FALSE(AddToComposed(db.units, first, composed).limitHit);
    // Two fit, three are left out; units already listed do not count as refused.
    const std::vector<int> more = {1, 299, 300, 301, 302, 303};
    const ComposeResult result = AddToComposed(db.units, more, composed);
    EXPECT_EQ(result.added, 2);
    EXPECT_TRUE(result.limitHit);
    ASSERT_EQ(composed.size(), 300u);
    EXPECT_EQ(composed.back(), 300);
    // At the limit, choosing only a unit already listed refuses nothing, so limitHit stays false.
    const std::vector<int> present = {5};
    EXPECT_FALSE(AddToComposed(db.units, present, composed).limitHit);
}

// Unit 5 has id 90001, inside the learner's range 90000 to 99000 set here; deleting it clears its
// text and id, drops it from the id lookup and marks both the repetition and the comment files as
// changed.
TEST(BrowserOwnUnits, DeletedUnitLeavesNothingForItsId) {
    Fixture f;
    f.db.params.userIdLow = 90000;
    f.db.params.userIdHigh = 99000;
    f.db.units.unit(5).userComment = "moje";
    f.db.units.unit(6).userComment = "kot";
    const DeleteResult result = DeleteOwnUnit(f.db, f.store, 5);
    EXPECT_TRUE(result.repetitionsChanged);
    EXPECT_TRUE(result.commentsChanged);
    EXPECT_TRUE(f.db.commentsDirty);
    EXPECT_EQ(f.db.units.unit(5).unitId, 0);
    EXPECT_EQ(f.db.units.unit(5).foreignText, "");
    EXPECT_EQ(f.db.units.IndexOfUnitId(90001), -1);
    // The files written at closing: the unit and its comment are gone, its record is not written.
    EXPECT_EQ(FormatComments(f.db.units), "90002=kot=0=\r\n");
    // Unit 6's comment alone is left in the comments text; the learner-units text loses the
    // deleted question but keeps the cat.
    std::vector<RefusedUnit> refused;
    const std::string learnerUnits = FormatLearnerUnits(f.db.units, &refused);
    EXPECT_EQ(learnerUnits.find("Q?"), std::string::npos);
    EXPECT_NE(learnerUnits.find("cat"), std::string::npos);
    int written = 0;
    // Three records are written, those of units 2, 3 and 4; unit 5's record goes with its id.
    const std::string records = FormatRepetitionFile(f.store, f.db.units.unitCount(), &written);
    EXPECT_EQ(written, 3);
    // A unit that later receives the freed id inherits no record from the file.
    f.db.units.Append(MakeUnit(90001, kWordUnit, kNoun, 1, 1, "new", "nowy", true));
    RepetitionStore loaded(100);
    const RepetitionParseCounts counts = ParseRepetitionFile(records, f.db.units, loaded);
    EXPECT_EQ(counts.placed, 3);
    EXPECT_EQ(loaded.record(7).unitId, 0);
}

// Saving again a set loaded from the shipped sets makes it the learner's own set, found in the
// catalogue afterwards, and never takes over a set of the learner's with the same name unasked.
TEST(BrowserSets, SavingAShippedSetAgainMakesTheLearnersOwn) {
    test::TempDir dir;
    AppPaths paths;
    paths.programDir = dir.path();
    paths.databaseDir = dir.path() + "db/ang/";
    paths.databaseCode = "ang";
    std::filesystem::create_directories(paths.databaseDir);
    Fixture f;
    // The learner's set file for learner 1 starts with one set, "Zwierzęta 1" under key
    // 203-2-0004, merged into the history so that its name and its number 0004 are known when
    // saving.
    const std::string file = UserSetFilePath(paths, 1);
    test::WriteBytes(file, test::CrLf({"9=203-2-0004=Zwierzęta 1=00001"}));
    ExerciseHistory history;
    MergeUserSets(test::ReadBytes(file), 45000, history);
    CurrentSet set;
    set.name = "Zwierzęta 1";
    set.setKey = "107-3";  // a shipped identifier: group 07, level 3
    const std::vector<int> composed{1, 2};

    // The callback is the question about taking over a set of the same name; it counts its calls
    // and answers no.
    int asked = 0;
    SaveAgainResult r =
        SaveComposedAgain(paths, 1, f.db.units, composed, set, history, 45000, [&asked] {
            ++asked;
            return false;
        });
    // Declined: nothing is saved, the question came once, and the file is byte for byte as before.
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(test::ReadBytes(file), test::CrLf({"9=203-2-0004=Zwierzęta 1=00001"}));

    // Under a new name no question comes up, so no callback is passed; the key's leading 1 becomes
    // 2 while group 07 and level 3 stay, and the set number 0005 follows the 0004 already in the
    // file.
    set.name = "Ptaki";
    r = SaveComposedAgain(paths, 1, f.db.units, composed, set, history, 45000, nullptr);
    ASSERT_TRUE(r.saved) << r.message;
    EXPECT_EQ(set.setKey, "207-3");
    const std::string id = "207-3-0005";
    // The new line is appended after the old one: 9, the id, the name, then each unit's id padded
    // to five digits, all joined by "=".
    EXPECT_EQ(test::ReadBytes(file),
              test::CrLf({"9=203-2-0004=Zwierzęta 1=00001",
                          "9=" + id + "=Ptaki=" + ZeroPad(5, f.db.units.unit(1).unitId) + "=" +
                              ZeroPad(5, f.db.units.unit(2).unitId)}));
    // The catalogue entry takes its group and level from the key.
    ASSERT_EQ(history.records.back().id, id);
    EXPECT_EQ(history.records.back().group, "07");
    EXPECT_EQ(history.records.back().level, 3);
    // Loaded from the catalogue, it gives the units saved.
    CurrentSet loaded;
    SessionPlan plan;
    // LoadSet finds the set by its id and fills count with the two units saved.
    LoadSet(paths, 1, id, loaded, plan);
    EXPECT_EQ(loaded.count, 2);
}

TEST(BrowserClosing, WritesWhatChanged) {
    test::TempDir dir;
    LearnerSession session;
    session.paths.databaseDir = dir.path() + "db/";
    session.paths.userDir = dir.path() + "1/";
    session.paths.databaseCode = "moja";
    std::filesystem::create_directories(session.paths.databaseDir);
    std::filesystem::create_directories(session.paths.userDir);
    Fixture f;
    // The session gets its own copies of the fixture's course and records, and the saves below
    // work on those.
    session.db = f.db;
    session.repetitions = f.store;
    // The clock is fixed, so nothing saved depends on when the test runs.
    const FixedClock clock(46000.5);

    // Nothing changed: nothing written.
    EXPECT_TRUE(SaveBrowserChanges(session, {}, clock).complete());
    // With no marks in the change set and commentsDirty unset, no learner-units file appears and
    // the learner's folder stays empty.
    EXPECT_FALSE(std::filesystem::exists(session.paths.databaseDir + "sbusr.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(session.paths.userDir));

    // The comment edit is marked by commentsDirty on the database, while the learner-units and
    // repetition marks travel in the flags passed to each save.
    session.db.units.unit(6).userComment = "kot";
    session.db.commentsDirty = true;
    // A write that fails keeps its mark for the next try, and says which file and why.
    SetWriteFaultForTesting({WriteFault::Kind::Fail, 0});
    // Every write fails while the fault is set; it is cleared right after this save so that the
    // later saves and reads work.
    const BrowserSaveResult failed =
        SaveBrowserChanges(session, {.repetitions = false, .userUnits = true}, clock);
    SetWriteFaultForTesting({});
    EXPECT_FALSE(failed.complete());
    // Two failures, one for the learner-units file and one for the comments file; none for the
    // repetition file, whose mark is off.
    ASSERT_EQ(failed.failures.size(), 2u);
    EXPECT_NE(failed.failures[0].find("sbusr.txt"), std::string::npos) << failed.failures[0];
    EXPECT_NE(failed.failures[1].find("komentarzy"), std::string::npos) << failed.failures[1];
    // What failed comes back marked in unsaved, and commentsDirty stays set, so passing the marks
    // again retries the same files.
    EXPECT_TRUE(failed.unsaved.userUnits);
    EXPECT_FALSE(failed.unsaved.repetitions);
    EXPECT_TRUE(session.db.commentsDirty);
    EXPECT_FALSE(std::filesystem::exists(session.paths.databaseDir + "sbusr.txt"));

    // With the fault gone both marks are passed; each file then holds exactly what the formatting
    // functions give for the same session, and commentsDirty is cleared.
    const BrowserSaveResult saved =
        SaveBrowserChanges(session, {.repetitions = true, .userUnits = true}, clock);
    EXPECT_TRUE(saved.complete());
    EXPECT_TRUE(saved.notes.empty());
    EXPECT_FALSE(saved.unsaved.userUnits || saved.unsaved.repetitions);
    EXPECT_EQ(test::ReadBytes(session.paths.databaseDir + "sbusr.txt"),
              FormatLearnerUnits(session.db.units, nullptr));
    EXPECT_EQ(test::ReadBytes(session.paths.userDir + CommentsFileName("moja")),
              "90002=kot=0=\r\n");
    int written = 0;
    EXPECT_EQ(test::ReadBytes(session.paths.userDir + RepetitionFileName(session.paths, ".p")),
              FormatRepetitionFile(session.repetitions, session.db.units.unitCount(), &written));
    // Four records, those of units 2, 3, 4 and 5, since no unit was deleted here.
    EXPECT_EQ(written, 4);
    EXPECT_FALSE(session.db.commentsDirty);
}

}  // namespace
}  // namespace dyd
