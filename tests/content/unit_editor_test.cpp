/*
 * Checks the unit editor of a course: the field checks and the order of their messages, the
 * captions and code page of each field per unit kind, storing new and edited units in a temporary
 * folder and reading the learner-units file back, ids handed out past kept records and comments,
 * adding groups, attaching recording files and saving composed units as an exercise set. The
 * Course fixture builds the paths, database, repetition store and composed list before the
 * UnitEditor that works on them. Open picks a new or an existing unit, Store takes the filled
 * fields, and PrepareNew readies the next new unit. Attaching takes its free-space, playability
 * and replace answers from hooks that each test sets.
 */
#include "content/unit_editor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/files.h"
#include "core/history.h"
#include "core/learner_files.h"
#include "core/qa_import.h"
#include "core/recording_path.h"
#include "core/user_ids.h"
#include "support.h"

namespace dyd {
namespace {

using test::CrLf;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Turns a UTF-8 literal into Windows-1250 bytes; the optional is taken without a check, so only
// texts that fit that code page may be passed.
std::string Cp1250(std::string_view utf8) {
    return *FromUtf8(utf8, CodePage::Cp1250);
}

// Short name for the sentence on unpaired markers, which several expected messages end with.
std::string Pair() {
    return GapPairText();
}

TEST(UnitEditorChecks, GapMarkers) {
    struct Case {
        const char* sentence;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"I <am> here", {}},
        {"<a> <b> <c>", {}},
        {"I <am here", {"Błąd! " + Pair()}},
        {"<a> <b> <c> <d>", {std::string(kTooManyGapsMessage)}},
        // The scan stops at the faulty character, whose own position is given.
        {"I <<am>> here", {"Błędny znak (numer:4). " + Pair(), "Błąd! " + Pair()}},
        {"I am> here", {"Błędny znak (numer:5). " + Pair(), "Błąd! " + Pair()}},
        {"<a>> <b>", {"Błędny znak (numer:4). " + Pair(), "Błąd! " + Pair()}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckGapMarkers(c.sentence), c.messages) << c.sentence;
    }
    // The pairing sentence itself is checked once here, so the expectations above can be built
    // from Pair.
    EXPECT_EQ(Pair(), "Każdemu oznaczeniu otwierającemu \"<\" musi odpowiadać zamykające \">\".");
}

// Messages come in a fixed order: the "=" one before the missing meaning; a meaning of blanks only
// counts as none, and a sentence without native text or whole translation gets its own message.
TEST(UnitEditorChecks, MessagesInTheirOrder) {
    struct Case {
        const char* what;
        int kind;
        std::vector<std::pair<EditorField, std::string>> texts;
        std::vector<std::string> messages;
    };
    const std::string eq(kEqualsSignMessage);
    const std::string noMeaning(kNoMeaningMessage);
    // A sentence passes with only the whole translation in Synonyms as its meaning; faulty markers
    // stop the checks, so the "=" in Hint is never reported, while an "=" in ExtraTranslation is.
    const Case cases[] = {
        {"a word with its meaning", kWordUnit, {{EditorField::Native, "pies"}}, {}},
        {"\"=\" in the meaning, nothing else", kWordUnit, {{EditorField::Native, "a=b"}}, {eq}},
        {"\"=\" and no meaning", kWordUnit, {{EditorField::Comment, "x=y"}}, {eq, noMeaning}},
        {"a blank meaning", kQaUnit, {{EditorField::Native, "  "}}, {noMeaning}},
        {"a sentence with its translation only",
         kSentenceUnit,
         {{EditorField::Synonyms, "Jestem tu."}},
         {}},
        {"a sentence without any meaning",
         kSentenceUnit,
         {},
         {std::string(kNoSentenceMeaningMessage)}},
        {"bad markers stop the checks",
         kSentenceUnit,
         {{EditorField::Foreign, "I <am here"}, {EditorField::Hint, "a=b"}},
         {"Błąd! " + Pair()}},
        {"\"=\" in a hidden field",
         kWordUnit,
         {{EditorField::Native, "pies"}, {EditorField::ExtraTranslation, "="}},
         {eq}},
        {"no foreign text",
         kWordUnit,
         {{EditorField::Foreign, " "}, {EditorField::Native, "pies"}},
         {std::string(kNoForeignTextMessage)}},
    };
    for (const Case& c : cases) {
        EditorFields f;
        f.kind = c.kind;
        // The default foreign text has one well-formed pair for sentences, so only the faults a
        // case adds are reported.
        f[EditorField::Foreign] = c.kind == kSentenceUnit ? "I <am> here" : "dog";
        for (const auto& [field, text] : c.texts) {
            f[field] = text;
        }
        EXPECT_EQ(CheckFields(f), c.messages) << c.what;
    }
}

// Captions for language 2; language 1 hides the plural field. A sentence reuses the Synonyms field
// for the whole translation and Hint for the wrong answers of the choice test, and a QA unit shows
// only question and answer.
TEST(UnitEditorFields, CaptionsPerKind) {
    const EditorCaptions word = CaptionsOf(kWordUnit, 2);
    EXPECT_EQ(word.foreign, "Słówko:");
    EXPECT_EQ(word.plural, "Liczba mnoga rzeczownika:");
    EXPECT_TRUE(word.pluralShown && word.synonymsShown && word.hintShown);
    EXPECT_FALSE(CaptionsOf(kWordUnit, 1).pluralShown);  // English has no plural field
    const EditorCaptions sentence = CaptionsOf(kSentenceUnit, 2);
    EXPECT_EQ(sentence.native, "Znaczenie (wyróżnienia w znakach < >):");
    EXPECT_EQ(sentence.synonyms, "Tłumaczenie całego zdania:");
    EXPECT_EQ(sentence.hint, "Inne odp. do testu wyboru (niepoprawne):");
    EXPECT_FALSE(sentence.pluralShown);
    const EditorCaptions qa = CaptionsOf(kQaUnit, 2);
    EXPECT_EQ(qa.foreign, "Pytanie (słówko):");
    EXPECT_EQ(qa.native, "Odpowiedź (znaczenie):");
    EXPECT_FALSE(qa.synonymsShown || qa.pluralShown || qa.hintShown);

    // charsetIndex 2 gives Cp1251 as the foreign code page; a word's synonyms use it, while the
    // same field of a sentence holds the Polish translation and stays Cp1250, as the meaning does
    // for any kind.
    DatabaseParameters russian;
    russian.charsetIndex = 2;
    ASSERT_EQ(russian.foreignCodePage(), CodePage::Cp1251);
    EXPECT_EQ(FieldCodePage(EditorField::Synonyms, kWordUnit, russian), CodePage::Cp1251);
    EXPECT_EQ(FieldCodePage(EditorField::Synonyms, kSentenceUnit, russian), CodePage::Cp1250);
    EXPECT_EQ(FieldCodePage(EditorField::Native, kWordUnit, russian), CodePage::Cp1250);
}

// A learner's database in a temporary folder: user ids 1..99000, the default group.
struct Course {
    // Members are built in declaration order, so the editor, declared last, is constructed on
    // ready paths, db, store and composed; units it stores show up in db.units and their numbers
    // in composed.
    TempDir dir;
    AppPaths paths;
    CourseDatabase db;
    RepetitionStore store{100};
    std::vector<int> composed;
    UnitEditor editor{paths, db, store, composed};

    // Language 2, user ids 1 to 99000 and the default group, whose id a new unit gets (99 below).
    Course() {
        paths.programDir = dir.path();
        paths.databaseDir = dir.path() + "db/own/";
        paths.userDir = dir.path() + "1/";
        paths.databaseCode = "own";
        std::filesystem::create_directories(paths.databaseDir);
        std::filesystem::create_directories(paths.userDir);
        db.params.language = 2;
        db.params.userIdLow = 1;
        db.params.userIdHigh = 99000;
        db.groups.push_back(DefaultGroup());
    }

    // Starts from the editor's current fields so that what the editor prepared carries over, then
    // sets kind, level, part of speech and the given texts; PrepareNew runs only after a stored
    // unit, so a refused one leaves the editor as it was.
    UnitEditor::StoreResult Add(int kind,
                                std::initializer_list<std::pair<EditorField, std::string>> texts,
                                int level = 2, int part = kOtherPart) {
        EditorFields f = editor.fields();
        f.kind = kind;
        f.level = level;
        f.partOfSpeech = part;
        for (const auto& [field, text] : texts) {
            f[field] = text;
        }
        UnitEditor::StoreResult r = editor.Store(f);
        if (r.stored) {
            editor.PrepareNew();
        }
        return r;
    }
};

TEST(UnitEditor, NewUnitsAreWrittenAsTheLearnerUnitsFileSays) {
    Course c;
    c.editor.Open(0);
    // Open(0) starts a new unit, placed in the default group.
    EXPECT_EQ(c.editor.fields().groupId, 99);
    // The next user id is raised by one more: the first unit of an empty range gets 3.
    EXPECT_EQ(c.editor.preparedId(), 3);
    // The recording target is named after the prepared id, in the wav folder of the database.
    EXPECT_EQ(c.editor.RecordingTarget(), c.paths.databaseDir + "wav/3.wav");
    EditorFields word = c.editor.fields();
    // The blanks around " dog " do not reach the file, whose line holds "dog".
    word[EditorField::Foreign] = " dog ";
    word[EditorField::Native] = "pies";
    word[EditorField::Plural] = "dogs";
    word.recording = "3.wav";
    ASSERT_TRUE(c.editor.Store(word).stored);
    c.editor.PrepareNew();
    // Ids go up in twos: 3, then 5, then 7 for the QA unit.
    EXPECT_EQ(c.editor.preparedId(), 5);
    ASSERT_TRUE(c.Add(kSentenceUnit,
                      {{EditorField::Foreign, "I <am> here"},
                       {EditorField::Native, "jestem"},
                       {EditorField::Synonyms, "Jestem tutaj."},
                       {EditorField::Hint, "is/are"}},
                      2, 5)
                    .stored);
    ASSERT_TRUE(c.Add(kQaUnit,
                      {{EditorField::Foreign, "capital of France?"},
                       {EditorField::Native, "Paris"},
                       {EditorField::Comment, "geo"}},
                      1, 4)
                    .stored);
    // Each stored new unit is appended to the composed list by its unit number.
    EXPECT_EQ(c.composed, (std::vector<int>{1, 2, 3}));

    // Lines are compared byte for byte with CR LF ends; the sentence's translation and Hint text
    // and the QA unit's comment all come out in their lines.
    const SaveLearnerUnitsResult saved = SaveLearnerUnits(c.paths, c.db.units);
    ASSERT_TRUE(saved.written) << saved.error;
    EXPECT_EQ(ReadBytes(c.paths.databaseDir + "sbusr.txt"),
              CrLf({"99 100003 24 dog = pies =dogs= =  =3.wav = == n = =",
                    "99 100005 25 I <am> here = jestem =Jestem tutaj.= =  = = =is/are= z =  =",
                    "99 100007 14 capital of France? = Paris == = geo = = == q = ="}));

    // Read back, the units are the ones stored.
    CourseDatabase back;
    // Read with the same parameters, the sentence's Hint text returns as distractors and its
    // Synonyms text as sentenceTranslation.
    back.params = c.db.params;
    LoadLog log;
    LoadDatabase(c.paths, back, log);
    ASSERT_EQ(back.units.unitCount(), 3);
    EXPECT_EQ(back.units.unit(2).distractors, "is/are");
    EXPECT_EQ(back.units.unit(2).sentenceTranslation, "Jestem tutaj.");
    EXPECT_EQ(back.units.unit(3).unitKind, kQaUnit);
    EXPECT_EQ(back.units.unit(1).recording, "3.wav");
}

// A sentence written with its translation and wrong answers in both of their fields; Open(1) shows
// the wrong answers in Hint and the translation in Synonyms, and storing the fields unchanged must
// put them back into distractors and sentenceTranslation.
TEST(UnitEditor, EditingASentenceKeepsItsWrongAnswers) {
    Course c;
    Unit sentence;
    sentence.unitId = 40;
    sentence.recordingSource = 1;
    sentence.unitKind = kSentenceUnit;
    sentence.level = 3;
    sentence.partOfSpeech = 5;
    sentence.groupId = 99;
    sentence.foreignText = "I <am> here";
    sentence.nativeText = "jestem";
    sentence.sentenceTranslation = sentence.plural = "Jestem tu.";
    sentence.distractors = sentence.hint = "is/are";
    sentence.comment = "k";
    c.db.units.Append(sentence);
    c.editor.Open(1);
    EXPECT_TRUE(c.editor.editMode());
    EXPECT_EQ(c.editor.fields()[EditorField::Hint], "is/are");
    EXPECT_EQ(c.editor.fields()[EditorField::Synonyms], "Jestem tu.");
    // An existing unit's recording target is named by its own id 40, not by a prepared one.
    EXPECT_EQ(c.editor.RecordingTarget(), c.paths.databaseDir + "wav/40.wav");
    const UnitEditor::StoreResult r = c.editor.Store(c.editor.fields());
    ASSERT_TRUE(r.stored);
    // Editing stores in place: still unit 1, no unit appended, composed untouched, the editor out
    // of edit mode with editedUnit -1, and level and comment as they were.
    EXPECT_EQ(r.unitNumber, 1);
    EXPECT_EQ(c.db.units.unitCount(), 1);
    EXPECT_TRUE(c.composed.empty());
    EXPECT_EQ(c.editor.editedUnit(), -1);
    const Unit& u = c.db.units.unit(1);
    EXPECT_EQ(u.distractors, "is/are");
    EXPECT_EQ(u.sentenceTranslation, "Jestem tu.");
    EXPECT_EQ(u.level, 3);
    EXPECT_EQ(u.comment, "k");
}

// A refused store adds no unit. The message only begins with kUnitNotWritableMessage, hence the
// prefix check with rfind at position 0.
TEST(UnitEditor, RefusesWhatWouldNotBeWrittenBack) {
    Course c;
    c.editor.Open(0);
    // A line break cannot be written into a line.
    const UnitEditor::StoreResult broken =
        c.Add(kWordUnit, {{EditorField::Foreign, "do\ng"}, {EditorField::Native, "pies"}});
    EXPECT_FALSE(broken.stored);
    ASSERT_EQ(broken.messages.size(), 1U);
    EXPECT_EQ(broken.messages[0].rfind(kUnitNotWritableMessage, 0), 0U) << broken.messages[0];
    EXPECT_EQ(c.db.units.unitCount(), 0);

    // Ids at the end of the range are refused, never given twice.
    c.db.params.userIdHigh = 12;
    // With the range ending at 12 and id 10 present, the prepared id is 12, one past the next free
    // id 11 as with the empty range; 12 is the end of the range, and storing is refused with the
    // no-ids message alone.
    Unit last;
    last.unitId = 10;
    last.foreignText = "x";
    c.db.units.Append(last);
    c.editor.PrepareNew();
    EXPECT_EQ(c.editor.preparedId(), 12);
    const UnitEditor::StoreResult noId =
        c.Add(kWordUnit, {{EditorField::Foreign, "dog"}, {EditorField::Native, "pies"}});
    EXPECT_EQ(noId.messages, std::vector<std::string>{std::string(kNoIdsLeftMessage)});
    EXPECT_EQ(c.db.units.unitCount(), 1);

    // A full table.
    c.db.params.userIdHigh = 99000;
    // The high end is raised first so that the id check passes, then the table is filled to
    // kMaxUnits and a valid word is refused for lack of room.
    while (c.db.units.unitCount() < kMaxUnits) {
        Unit u;
        u.unitId = 50000 + c.db.units.unitCount();
        c.db.units.Append(u);
    }
    c.editor.PrepareNew();
    EXPECT_EQ(
        c.Add(kWordUnit, {{EditorField::Foreign, "dog"}, {EditorField::Native, "pies"}}).messages,
        std::vector<std::string>{"Brak miejsca (maksymalna liczba jednostek to 25000)!"});
}

// 81003 is kept by a comment line and 81005 by an orphan record; KeptUnitIds gathers both in
// rising order, NextUserId goes past them and the table's 81002 to 81006, and the editor's
// prepared id is one more, 81007.
TEST(UnitEditor, NewIdsPassOverKeptRecordsAndComments) {
    Course c;
    Unit own;
    own.unitId = 81002;
    own.foreignText = "a";
    c.db.params.userIdLow = 81000;
    c.db.units.Append(own);
    RepetitionRecord kept;
    kept.unitId = 81005;  // a unit the learner-units file did not bring back
    c.store.orphans.push_back(kept);
    c.db.keptCommentLines.push_back("81003=komentarz=0=");
    EXPECT_EQ(KeptUnitIds(c.db, c.store), (std::vector<std::int32_t>{81003, 81005}));
    EXPECT_EQ(NextUserId(c.db, c.store), 81006);
    c.editor.Open(0);
    EXPECT_EQ(c.editor.preparedId(), 81007);

    // The QA import counts from the same id, and passes over kept ids met on the way.
    TempDir files;
    WriteBytes(files.path() + "qa.txt", CrLf({"Q: a", "A: b", "Q: c", "A: d"}));
    // The QA import gives its two units 81006 and 81007, starting from NextUserId itself.
    const QaImportResult imported =
        ImportQaFileIntoDatabase(files.path() + "qa.txt", c.db, c.store);
    ASSERT_EQ(imported.imported, 2);
    EXPECT_EQ(c.db.units.unit(2).unitId, 81006);
    EXPECT_EQ(c.db.units.unit(3).unitId, 81007);
    const std::vector<std::int32_t> keptIds{11};
    UnitTable table;
    // The range starts at 10 and 11 is kept; "Q:" with nothing after it and the blank line add no
    // unit, so two are imported and the second gets 12, passing over 11.
    ASSERT_EQ(ImportQaBytes(CrLf({"Q: a", "Q:", "", "Q: b"}), table, 10, 99000, keptIds).imported,
              2);
    EXPECT_EQ(table.unit(2).unitId, 12);
}

// New group ids come from 60 to 98: ids below 60 and 99 are ignored, the one after the highest in
// range is given ({60, 61, 70} gives 71), and 0 means none is left once 98 is used.
TEST(UnitEditorGroups, NewGroupIds) {
    const auto groups = [](std::initializer_list<std::int32_t> ids) {
        std::vector<Group> out;
        for (const std::int32_t id : ids) {
            out.push_back(Group{id, 1, "", "g" + std::to_string(id), ""});
        }
        return out;
    };
    EXPECT_EQ(NewGroupId(groups({})), 60);
    EXPECT_EQ(NewGroupId(groups({5, 99})), 60);
    EXPECT_EQ(NewGroupId(groups({60, 61, 99, 70, 59})), 71);
    EXPECT_EQ(NewGroupId(groups({97})), 98);
    EXPECT_EQ(NewGroupId(groups({98})), 0);
}

TEST(UnitEditorGroups, AddingWritesTheGroupFile) {
    Course c;
    // A group with all its fields filled is put first, so the file must follow table order.
    Group hidden{7, 0, "Tag", "Stara", "extra"};
    c.db.groups.insert(c.db.groups.begin(), hidden);
    const std::string name = Cp1250("Zwierzęta");
    // The blanks around the name are dropped; the new group gets 60 and is written after the
    // default group 99, the whole file rewritten with CR LF lines.
    AddGroupResult r = AddGroup(c.paths, c.db, " " + name + " ");
    ASSERT_TRUE(r.added) << r.message;
    EXPECT_EQ(r.groupId, 60);
    EXPECT_EQ(ReadBytes(c.paths.databaseDir + "gt_s.txt"),
              CrLf({"7= 1 =Tag=Stara=", "99= 1 =Users=" + Cp1250("Własne...") + "=",
                    "60= 1 ==" + name + "="}));

    struct Case {
        const char* what;
        std::string name;
        std::string message;
    };
    // A blank name is refused with an empty message; a name already present and one with "=" get
    // their own messages.
    const Case refused[] = {
        {"empty", "  ", ""},
        {"taken", name, std::string(kGroupExistsMessage)},
        {"with =", "a=b", std::string(kGroupNameEqualsMessage)},
    };
    for (const Case& k : refused) {
        r = AddGroup(c.paths, c.db, k.name);
        EXPECT_FALSE(r.added) << k.what;
        EXPECT_EQ(r.message, k.message) << k.what;
    }
    EXPECT_EQ(c.db.groups.size(), 3U);

    // A group file that cannot be written leaves the table as it was.
    AppPaths gone = c.paths;
    // A database folder that does not exist makes the write fail; the message starts with
    // kGroupsNotSavedMessage and the group is not kept in the table.
    gone.databaseDir = c.dir.path() + "missing/";
    r = AddGroup(gone, c.db, "Nowa");
    EXPECT_FALSE(r.added);
    EXPECT_EQ(r.message.rfind(kGroupsNotSavedMessage, 0), 0U);
    EXPECT_EQ(c.db.groups.size(), 3U);

    // At 100 groups no more may be added.
    while (c.db.groups.size() < 100) {
        c.db.groups.push_back(Group{1, 1, "", "n" + std::to_string(c.db.groups.size()), ""});
    }
    EXPECT_EQ(AddGroup(c.paths, c.db, "Ostatnia").message, kGroupsFullMessage);
}

TEST(UnitEditorRecordings, AttachingAFile) {
    Course c;
    TempDir elsewhere;
    const std::string source = elsewhere.path() + "kot.wav";
    // The explicit length keeps the zero bytes inside the text.
    WriteBytes(source, std::string("RIFF\0\1\2\3WAVE", 12));
    int asked = 0;
    AttachHooks hooks;
    // The hooks answer for free space, whether the file plays, and whether to replace; asked
    // counts the replace questions.
    hooks.freeBytes = [](const std::string&) { return std::optional<std::uint64_t>(5000000); };
    hooks.playable = [](const std::string&) { return true; };
    bool replace = false;
    hooks.confirmReplace = [&] {
        ++asked;
        return replace;
    };
    // The copy keeps the chosen name in the database's wav folder, and with no file there yet no
    // question is asked.
    AttachResult r = AttachRecordingFile(c.paths, source, hooks, "3.wav");
    ASSERT_EQ(r.status, AttachStatus::Attached) << r.message;
    EXPECT_EQ(r.name, "kot.wav");
    EXPECT_EQ(r.message, kRecordingCopiedMessage);
    const std::string target = c.paths.databaseDir + "wav/kot.wav";
    EXPECT_EQ(ReadBytes(target), ReadBytes(source));
    EXPECT_EQ(asked, 0);

    // An existing file is replaced only when the learner says so.
    WriteBytes(source, "RIFF-new");
    // The target exists now: declining leaves its old bytes, agreeing copies the new ones, two
    // questions in all.
    r = AttachRecordingFile(c.paths, source, hooks, "3.wav");
    EXPECT_EQ(r.status, AttachStatus::Declined);
    EXPECT_EQ(ReadBytes(target), std::string("RIFF\0\1\2\3WAVE", 12));
    replace = true;
    EXPECT_EQ(AttachRecordingFile(c.paths, source, hooks, "3.wav").status, AttachStatus::Attached);
    EXPECT_EQ(ReadBytes(target), "RIFF-new");
    EXPECT_EQ(asked, 2);

    // Refusals change nothing.
    hooks.playable = [](const std::string&) { return false; };
    // A file the playable hook rejects is refused with the unreadable-sound message.
    r = AttachRecordingFile(c.paths, elsewhere.path() + "kot.wav", hooks, "3.wav");
    EXPECT_EQ(r.status, AttachStatus::Refused);
    EXPECT_EQ(r.message, kUnreadableSoundMessage);
    // 999999 free bytes are too few where 5000000 were enough; the message names the first three
    // characters of programDir.
    hooks.freeBytes = [](const std::string&) { return std::optional<std::uint64_t>(999999); };
    r = AttachRecordingFile(c.paths, source, hooks, "3.wav");
    EXPECT_EQ(r.message, "Za mało wolnego miejsca na dysku twardym (" +
                             c.paths.programDir.substr(0, 3) + ").");
    // With both hooks empty the copy gets as far as the folder: a plain file named plik stands
    // where the database folder would be, so the wav folder cannot be created and the target keeps
    // its bytes.
    hooks.freeBytes = {};
    hooks.playable = {};
    AppPaths blocked = c.paths;
    blocked.databaseDir = c.dir.path() + "plik/";
    WriteBytes(c.dir.path() + "plik", "x");
    r = AttachRecordingFile(blocked, source, hooks, "3.wav");
    EXPECT_EQ(r.message, kCannotCreateDirectory);
    EXPECT_EQ(ReadBytes(target), "RIFF-new");
}

// A file whose name the unit's recording field could not name as the file system does (Polish
// letters, "=", blanks at its ends) is copied under the unit's id instead, so that the unit finds
// it; the learner still sees the name he chose.
TEST(UnitEditorRecordings, ANameTheUnitCannotHoldIsCopiedUnderTheUnitsId) {
    Course c;
    c.editor.Open(0);
    TempDir elsewhere;
    AttachHooks hooks;
    hooks.freeBytes = [](const std::string&) { return std::optional<std::uint64_t>(5000000); };
    int asked = 0;
    hooks.confirmReplace = [&asked] {
        ++asked;
        return true;
    };
    struct Case {
        std::string chosen;  // UTF-8, as the file system holds it
        std::string kept;    // what the unit refers to
    };
    // The unit's own name is built from the prepared id, which an empty fresh course prepares too,
    // so the unit stored in each round gets that same id.
    const std::string unitName = std::to_string(c.editor.preparedId()) + ".wav";
    // Only the first name is kept as chosen; the others, with Polish or Cyrillic letters, "=" or a
    // leading blank, go under the unit's name, and chosenName and the message tell the learner
    // what was chosen.
    const Case cases[] = {
        {"dog-1 (UK).wav", "dog-1 (UK).wav"},
        {"żółw.wav", unitName},
        {"a=b.wav", unitName},
        {" dog.wav", unitName},
        {"Владимир.wav", unitName},
    };
    for (const Case& k : cases) {
        const std::string source = elsewhere.path() + k.chosen;
        WriteBytes(source, "RIFF" + k.chosen);
        const AttachResult r = AttachRecordingFile(c.paths, source, hooks, unitName);
        ASSERT_EQ(r.status, AttachStatus::Attached) << k.chosen;
        EXPECT_EQ(r.name, k.kept) << k.chosen;
        EXPECT_EQ(r.chosenName, k.kept == k.chosen ? "" : k.chosen);
        EXPECT_EQ(r.message, k.kept == k.chosen ? std::string(kRecordingCopiedMessage)
                                                : RecordingCopiedAsText(unitName, k.chosen));
        // Stored and read back, the unit's recording is the copied file.
        EditorFields f = c.editor.fields();
        f[EditorField::Foreign] = "turtle";
        f[EditorField::Native] = Cp1250("żółw");
        f.recording = r.name;
        CourseDatabase back;
        {
            // Each round stores one unit in a fresh course writing to c's folders, so the file
            // read back holds just that unit; the block ends the fresh course before the reading.
            Course fresh;
            fresh.paths = c.paths;
            fresh.editor.Open(0);
            ASSERT_TRUE(fresh.editor.Store(f).stored);
            ASSERT_TRUE(SaveLearnerUnits(fresh.paths, fresh.db.units).written);
            back.params = fresh.db.params;
        }
        LoadLog log;
        LoadDatabase(c.paths, back, log);
        ASSERT_EQ(back.units.unitCount(), 1);
        // RecordingPath must lead to this round's bytes, the chosen name written after RIFF.
        const std::string path = RecordingPath(c.paths, back.units.unit(1));
        EXPECT_EQ(ReadBytes(path), "RIFF" + k.chosen) << k.chosen;
    }
    EXPECT_EQ(asked, 3);  // the unit's own file was replaced, with the learner's word
}

// While the learner-units file cannot be read, no unit of the learner's is stored: it could
// never be written, and a new one could take the id of a unit in the unread file.
TEST(UnitEditor, NothingIsStoredWhileTheLearnerUnitsFileCannotBeRead) {
    Course c;
    // The learner-units file is marked unread with its path and a reason; the refusal message
    // names that path.
    c.db.unreadLearnerUnits = {c.paths.databaseDir + "sbusr.txt", "brak uprawnień do odczytu"};
    c.editor.Open(0);
    const UnitEditor::StoreResult r =
        c.Add(kWordUnit, {{EditorField::Foreign, "dog"}, {EditorField::Native, "pies"}});
    EXPECT_FALSE(r.stored);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].find(c.paths.databaseDir + "sbusr.txt"), std::string::npos);
    EXPECT_EQ(c.db.units.unitCount(), 0);
    // The SaveLearnerUnits taking the whole database refuses too, and no file is created.
    EXPECT_FALSE(SaveLearnerUnits(c.paths, c.db).written);
    EXPECT_FALSE(std::filesystem::exists(c.paths.databaseDir + "sbusr.txt"));
}

// Three words with ids 3, 5 and 7 are saved as "Moje" in group 99 at level 3; the set line has key
// 299-3-0001 and the ids padded to five digits.
TEST(UnitEditorSets, AddedUnitsSavedAsASet) {
    Course c;
    c.editor.Open(0);
    for (const char* word : {"dog", "cat", "cow"}) {
        ASSERT_TRUE(
            c.Add(kWordUnit, {{EditorField::Foreign, word}, {EditorField::Native, "x"}}).stored);
    }
    ExerciseHistory history;
    c.db.params.language = 1;
    c.paths.databaseCode = "ang";
    SaveComposedResult r = SaveComposedAsSet(c.paths, 1, c.db.units, c.composed, "Moje", 99, 3,
                                             nullptr, history, 45000);
    ASSERT_TRUE(r.saved) << r.message;
    EXPECT_EQ(r.message, "Ćwiczenie \"Moje\" zapisano.");
    const std::string file = UserSetFilePath(c.paths, 1);
    EXPECT_EQ(ReadBytes(file), CrLf({"9=299-3-0001=Moje=00003=00005=00007"}));
    ASSERT_FALSE(history.records.empty());

    // The same name again: kept unless the learner agrees to replace it.
    r = SaveComposedAsSet(
        c.paths, 1, c.db.units, {1}, "Moje", 99, 1, [] { return false; }, history, 45000);
    // Saving under the same name asks first; declining keeps the file, while agreeing replaces the
    // old line rather than adding one, with level 1 and the next number 0002.
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.message, kSetNotSavedMessage);
    EXPECT_EQ(ReadBytes(file), CrLf({"9=299-3-0001=Moje=00003=00005=00007"}));
    r = SaveComposedAsSet(
        c.paths, 1, c.db.units, {1}, "Moje", 99, 1, [] { return true; }, history, 45000);
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(ReadBytes(file), CrLf({"9=299-1-0002=Moje=00003"}));
}

// A set the catalogue has no room for would be in the set file but never listed, loaded or
// deleted: it is not saved, and the learner is told what to do.
TEST(UnitEditorSets, NoSetIsSavedThatTheFullCatalogueCouldNotList) {
    // The catalogue is filled to kMaxHistoryRecords entries; the save is refused before anything
    // is written, so no set file exists and the count stays.
    Course c;
    c.editor.Open(0);
    ASSERT_TRUE(
        c.Add(kWordUnit, {{EditorField::Foreign, "dog"}, {EditorField::Native, "pies"}}).stored);
    c.db.params.language = 1;
    ExerciseHistory history;
    for (int i = 0; i < kMaxHistoryRecords; ++i) {
        history.records.push_back(
            MakeCatalogueEntry("101-" + std::to_string(i), "S", kWordSetCategory, 45000));
    }
    const std::string file = UserSetFilePath(c.paths, 1);
    SaveComposedResult r = SaveComposedAsSet(c.paths, 1, c.db.units, c.composed, "Moje", 99, 2,
                                             nullptr, history, 45000);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.message, kCatalogueFullForSetMessage);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(history.count(), kMaxHistoryRecords);
    // With room made, the same save goes through and the set is listed.
    history.records.pop_back();
    // With one entry removed the set is saved and listed last, its number starting at 0001 since
    // the file did not exist.
    r = SaveComposedAsSet(c.paths, 1, c.db.units, c.composed, "Moje", 99, 2, nullptr, history,
                          45000);
    ASSERT_TRUE(r.saved) << r.message;
    EXPECT_EQ(history.records.back().id, "299-2-0001");
}

}  // namespace
}  // namespace dyd
