/*
 * Tests the course-database layer. ParseBaseLine turns a line of fixed columns and "=" fields into
 * a Unit, ParseRelationLine reads relation lines, ScrambleLine and UnscrambleLine convert lines,
 * and the parameters file is parsed and written back. LoadDatabase then fills the unit table,
 * relations, substitutions and groups from fixture or generated folders. Loads go through
 * OpenWith, which requires LoadDatabaseParameters to succeed before LoadDatabase runs; Open also
 * builds search texts. Two-thread and one-thread loads are compared whole through the text
 * Everything renders. Last come UnitTable lookup, labels, the next user id and the capacity limit.
 */
#include <gtest/gtest.h>

#include "core/codepage.h"
#include "core/database.h"
#include "core/learner_files.h"
#include "core/markup.h"
#include "core/text.h"
#include "support.h"

namespace dyd {
namespace {

using test::CrLf;
using test::TempDir;
using test::WriteBytes;

// ---- Base lines ------------------------------------------------------------------------------

TEST(BaseLine, DogLineFillsEveryColumnAndField) {
    Unit u;
    // Worked example of the columns. "01" is the group. In "128656" the first digit 1 is the
    // recording source and 28656 is the unit id. "21" gives level 2 and part of speech 1. Then
    // come the trimmed "=" fields: dog, pies, dogs, hound, an empty comment, recording 28656, and
    // marker n for a word.
    ASSERT_EQ(ParseBaseLine("01 128656 21 dog = pies =dogs= hound= = 28656 = = = n = =",
                            BaseLineFormat::Current, u),
              BaseLineResult::Row);
    EXPECT_EQ(u.groupId, 1);
    EXPECT_EQ(u.recordingSource, 1);
    EXPECT_EQ(u.unitId, 28656);
    EXPECT_EQ(u.level, 2);
    EXPECT_EQ(u.partOfSpeech, 1);
    EXPECT_EQ(u.foreignText, "dog");
    EXPECT_EQ(u.nativeText, "pies");
    EXPECT_EQ(u.plural, "dogs");
    EXPECT_EQ(u.synonyms, "hound");
    EXPECT_EQ(u.comment, "");
    EXPECT_EQ(u.recording, "28656");
    EXPECT_EQ(u.unitKind, kWordUnit);
}

// One expected outcome per line. For Skipped results only the result is compared and the other
// columns are placeholders.
struct LineCase {
    const char* line;
    BaseLineResult result;
    const char* foreign;
    const char* native;
    int level;
    int part;
    int kind;
    const char* recording;
};

TEST(BaseLine, ColumnAndFieldRules) {
    // Each row reads: line, result, foreign text, native text, level, part of speech, kind and
    // recording. "30" shows a level of 3 with its part of speech 0 read as 4.
    const LineCase cases[] = {
        // The character before the first "=" is a separator, never text.
        {"01 128656 21 dog= pies =dogs= hound= = 28656 = = = n = =", BaseLineResult::Row, "do",
         "pies", 2, 1, kWordUnit, "28656"},
        // Four "=": the first four fields only.
        {"01 128656 21 dog = pies =dogs= hound= comment", BaseLineResult::Row, "dog", "pies", 2, 1,
         kWordUnit, ""},
        // Five zeros in the id columns: no row.
        {"01 100000 21 dog = pies = = = = = = = n = =", BaseLineResult::NoRow, "dog", "pies", 2, 1,
         kWordUnit, ""},
        // Source 0 and 2: recording 0 or blank is emptied, a number is kept as written.
        {"01 028656 21 dog = pies = = = = 0 = = = n = =", BaseLineResult::Row, "dog", "pies", 2, 1,
         kWordUnit, ""},
        {"01 228656 21 dog = pies = = = =  = = = n = =", BaseLineResult::Row, "dog", "pies", 2, 1,
         kWordUnit, ""},
        {"01 028656 21 dog = pies = = = = 00123 = = = n = =", BaseLineResult::Row, "dog", "pies", 2,
         1, kWordUnit, "00123"},
        // Source 1 keeps any recording text.
        {"01 128656 21 dog = pies = = = = dog.wav = = = n = =", BaseLineResult::Row, "dog", "pies",
         2, 1, kWordUnit, "dog.wav"},
        // Level blank or 0 reads as 2, part of speech 0 or blank as 4.
        {"01 128656  0 dog = pies = = = = = = = n = =", BaseLineResult::Row, "dog", "pies", 2, 4,
         kWordUnit, ""},
        {"01 128656 30 dog = pies = = = = = = = n = =", BaseLineResult::Row, "dog", "pies", 3, 4,
         kWordUnit, ""},
        // Kind markers.
        {"05 128656 35 I <go>. = idę =Idę.= = = = = wrong = z = =", BaseLineResult::Row, "I <go>.",
         "idę", 3, 5, kSentenceUnit, ""},
        {"05 128656 35 Q? = A =third= = = = = = q = =", BaseLineResult::Row, "Q?", "A", 3, 5,
         kQaUnit, ""},
        {"05 128656 35 Q? = A =third= = = = = = qs = =", BaseLineResult::Row, "Q?", "A", 3, 5,
         kQaUnit, ""},
        {"05 128656 35 Q? = A =third= = = = = = Z = =", BaseLineResult::Row, "Q?", "A", 3, 5,
         kWordUnit, ""},
        // Numeric columns that are not numbers skip the line.
        {"x1 128656 21 dog = pies = = = = = = = n = =", BaseLineResult::Skipped, "", "", 0, 0, 0,
         ""},
        {"01 x28656 21 dog = pies = = = = = = = n = =", BaseLineResult::Skipped, "", "", 0, 0, 0,
         ""},
        {"01 1286a6 21 dog = pies = = = = = = = n = =", BaseLineResult::Skipped, "", "", 0, 0, 0,
         ""},
        {"01 128656 2x dog = pies = = = = = = = n = =", BaseLineResult::Skipped, "", "", 0, 0, 0,
         ""},
        {"01 128656 x1 dog = pies = = = = = = = n = =", BaseLineResult::Skipped, "", "", 0, 0, 0,
         ""},
        {"01 028656 21 dog = pies = = = = 12a = = = n = =", BaseLineResult::Skipped, "", "", 0, 0,
         0, ""},
        // Short line: the missing columns are blanks.
        {"01 12865", BaseLineResult::Row, "", "", 2, 4, kWordUnit, ""},
    };
    for (const LineCase& c : cases) {
        // SCOPED_TRACE labels any failure with the line under test.
        SCOPED_TRACE(c.line);
        Unit u;
        ASSERT_EQ(ParseBaseLine(c.line, BaseLineFormat::Current, u), c.result);
        // A skipped line has nothing to compare beyond its result.
        if (c.result == BaseLineResult::Skipped) {
            continue;
        }
        EXPECT_EQ(u.foreignText, c.foreign);
        EXPECT_EQ(u.nativeText, c.native);
        EXPECT_EQ(u.level, c.level);
        EXPECT_EQ(u.partOfSpeech, c.part);
        EXPECT_EQ(u.unitKind, c.kind);
        EXPECT_EQ(u.recording, c.recording);
    }
}

// The number fields of base and relation lines: a trimmed decimal integer within 32 bits, an
// optional sign, empty as 0; anything else is not a number. Short fields of bytes that are no
// digits ("kawiarnia", "\xFF" x 9) once had those bytes summed as digits past the int range.
TEST(BaseLine, NumberFieldsAreTrimmedIntegersWithin32Bits) {
    // read tells whether ParseRelationLine accepts the line. The three numbers are compared only
    // when it does.
    struct RelationCase {
        const char* line;
        bool read;
        std::int32_t unitId;
        std::int32_t relatedId;
        int flag;
    };
    // A missing or empty third field gives a flag of 0. Only the number 1 sets the flag, so "2"
    // and "-1" give 0 while "01" gives 1. An empty first field reads as 0.
    const RelationCase relations[] = {
        {"10001=10003=1", true, 10001, 10003, 1},
        {" 10001 =\t10003 = 1 =", true, 10001, 10003, 1},
        {"10001=10003=", true, 10001, 10003, 0},
        {"10001=10003", true, 10001, 10003, 0},
        {"10001=10003=2", true, 10001, 10003, 0},
        {"=10003=1", true, 0, 10003, 1},
        {"000000007=999999999=01", true, 7, 999999999, 1},
        {"1234567890=2147483647=1", true, 1234567890, 2147483647, 1},
        {"-2147483648=+17=-1", true, -2147483648, 17, 0},
        {"2147483648=10003=1", false, 0, 0, 0},
        {"10001=99999999999999999999=1", false, 0, 0, 0},
        {"1 2=10003=1", false, 0, 0, 0},
        {"12a=10003=1", false, 0, 0, 0},
        {"+=10003=1", false, 0, 0, 0},
        {"10001=kawiarnia=1", false, 0, 0, 0},
        {"10001=z\xB3" "a grupa=1", false, 0, 0, 0},
        {"10001=10003=\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", false, 0, 0, 0},
        {"10001=10003=!!!!!!!!!", false, 0, 0, 0},
    };
    for (const RelationCase& c : relations) {
        SCOPED_TRACE(c.line);
        // The relation starts with values no case expects, so any field the parser leaves
        // unwritten shows up as a mismatch.
        Relation relation{-1, -1, 9};
        ASSERT_EQ(ParseRelationLine(c.line, relation), c.read);
        if (c.read) {
            EXPECT_EQ(relation.unitId, c.unitId);
            EXPECT_EQ(relation.relatedId, c.relatedId);
            EXPECT_EQ(relation.flag, c.flag);
        }
    }

    // The group columns, the id columns and the recording of sources 0 and 2 by the same rule.
    struct ColumnsCase {
        const char* line;
        BaseLineResult result;
        std::int32_t group;
        std::int32_t id;
        const char* recording;
    };
    // "7  0 0042" reads as group "7 " = 7, source 0 and id " 0042" = 42. "-1 2+0042" gives group
    // -1 and id 42 and keeps the recording "+12" as written. A negative id such as -42 gives
    // NoRow, yet the fields are still filled. With source 2, "-5" is emptied.
    const ColumnsCase columns[] = {
        {"7  0 0042 21 dog = pies = = = = 2147483647 = = = n = =", BaseLineResult::Row, 7, 42,
         "2147483647"},
        {"0  2   42 21 dog = pies = = = = -5 = = = n = =", BaseLineResult::Row, 0, 42, ""},
        {"-1 2+0042 21 dog = pies = = = = +12 = = = n = =", BaseLineResult::Row, -1, 42, "+12"},
        {"01 0-0042 21 dog = pies = = = = 1 = = = n = =", BaseLineResult::NoRow, 1, -42, "1"},
        {"01 028656 21 dog = pies = = = = 2147483648 = = = n = =", BaseLineResult::Skipped, 0, 0,
         ""},
        {"01 028656 21 dog = pies = = = = \xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF = = = n = =",
         BaseLineResult::Skipped, 0, 0, ""},
    };
    for (const ColumnsCase& c : columns) {
        SCOPED_TRACE(c.line);
        Unit u;
        ASSERT_EQ(ParseBaseLine(c.line, BaseLineFormat::Current, u), c.result);
        if (c.result != BaseLineResult::Skipped) {
            EXPECT_EQ(u.groupId, c.group);
            EXPECT_EQ(u.unitId, c.id);
            EXPECT_EQ(u.recording, c.recording);
        }
    }
}

TEST(BaseLine, SentenceAndQaCopyTheirFields) {
    // For a sentence (marker z), the third field fills both sentenceTranslation and plural. The
    // eighth field fills both distractors and hint, the seventh is the answer recording, and the
    // tenth is the extra translation. Anything after the tenth field is ignored.
    Unit s;
    ASSERT_EQ(ParseBaseLine("05 128700 35 I <like> dogs. = lubię =Lubię psy.= syn= kom = 1 = a.wav "
                            "=love#hate= z = extra = ignored = more",
                            BaseLineFormat::Current, s),
              BaseLineResult::Row);
    EXPECT_EQ(s.sentenceTranslation, "Lubię psy.");
    EXPECT_EQ(s.plural, "Lubię psy.");
    EXPECT_EQ(s.distractors, "love#hate");
    EXPECT_EQ(s.hint, "love#hate");
    EXPECT_EQ(s.synonyms, "syn");
    EXPECT_EQ(s.comment, "kom");
    EXPECT_EQ(s.answerRecording, "a.wav");
    EXPECT_EQ(s.extraTranslation, "extra");

    Unit q;
    // For a question (marker q), the eighth field goes to hint only, and distractors stay empty.
    ASSERT_EQ(ParseBaseLine("03 128660 25 Name? = Anna =Jak masz na imię?= = = = = tip = q = My "
                            "name =",
                            BaseLineFormat::Current, q),
              BaseLineResult::Row);
    EXPECT_EQ(q.sentenceTranslation, "Jak masz na imię?");
    EXPECT_EQ(q.distractors, "");
    EXPECT_EQ(q.hint, "tip");
    EXPECT_EQ(q.extraTranslation, "My name");

    // The tenth field needs its closing "=".
    Unit w;
    ParseBaseLine("01 128656 21 dog = pies = = = = = = = n = no end", BaseLineFormat::Current, w);
    EXPECT_EQ(w.extraTranslation, "");
}

TEST(BaseLine, OlderLearnerFormat) {
    // In the older learner format the marker s gives a question. Level 0 and part of speech 0 are
    // kept without defaults. The third and tenth fields are not copied, but the hint is read.
    Unit u;
    ASSERT_EQ(ParseBaseLine("99 181250 00 Q? = A =third= = = = = hint= s = extra =",
                            BaseLineFormat::OlderLearner, u),
              BaseLineResult::Row);
    EXPECT_EQ(u.unitKind, kQaUnit);
    EXPECT_EQ(u.level, 0);  // taken as written
    EXPECT_EQ(u.partOfSpeech, 0);
    EXPECT_EQ(u.sentenceTranslation, "");
    EXPECT_EQ(u.extraTranslation, "");
    EXPECT_EQ(u.hint, "hint");

    ASSERT_EQ(
        ParseBaseLine("99 181250 21 dog = pies = = = = = = = n =", BaseLineFormat::OlderLearner, u),
        BaseLineResult::Row);
    EXPECT_EQ(u.unitKind, kWordUnit);
    // A blank level is a conversion error in the older format.
    EXPECT_EQ(
        ParseBaseLine("99 181250  1 dog = pies = = = = = = = n =", BaseLineFormat::OlderLearner, u),
        BaseLineResult::Skipped);
}

// ---- Scrambling --------------------------------------------------------------------------

TEST(Scramble, RoundTripsEveryByteAndStaysOneLine) {
    // Every byte from 1 to 255 except LF and CR.
    std::string allBytes;
    for (int b = 1; b < 256; ++b) {
        if (b != '\n' && b != '\r') {
            allBytes.push_back(static_cast<char>(b));
        }
    }
    const std::string lines[] = {
        "01 428661 16 quickly = szybko = = fast = = 28661 = = = n = =",
        "  blanks at both ends  ",
        "x",
        allBytes,
        std::string("\x03\x06\xF9\xFA", 4),  // shift onto LF, CR, 0 and 1
    };
    for (const std::string& plain : lines) {
        const std::string stored = ScrambleLine(plain);
        // Each plain byte becomes two stored characters, plus 10 leading and 4 trailing fillers.
        // For "x" that makes 2 + 14 = 16.
        EXPECT_EQ(stored.size(), plain.size() * 2 + 14);
        EXPECT_EQ(stored.find('\n'), std::string::npos);
        EXPECT_EQ(stored.find('\r'), std::string::npos);
        // A stored line has no blank at either end, so trimming a read line leaves it intact.
        EXPECT_EQ(TrimView(stored), stored);
        EXPECT_EQ(UnscrambleLine(stored), plain);
        EXPECT_EQ(ScrambleLine(plain), stored);  // deterministic
    }
    EXPECT_EQ(ScrambleLine(""), "");
    EXPECT_EQ(UnscrambleLine(""), "");
}

TEST(Scramble, UnscramblesByTheStoredRules) {
    // 10 filler characters, pairs, 4 filler characters; "0" keeps the next byte as it is.
    const std::string stored = std::string("ABCDEFGHIJ") + "0a" + "1" + char('b' + 7) + "0c" + "9" +
                               char('d' + 7) + "X" + "WXYZ";
    EXPECT_EQ(UnscrambleLine(stored), "abcd");
    // Shorter than 30 characters: fewer than 8 plain characters, so the loader skips it.
    EXPECT_LT(UnscrambleLine(std::string(29, 'A')).size(), 8u);
    // Fourteen characters are only filler, so nothing remains.
    EXPECT_EQ(UnscrambleLine("0123456789ABCD"), "");
}

// ---- Parameters ----------------------------------------------------------------------------

TEST(Parameters, ReadsEveryLineAndWritesTheSameBytes) {
    // The fixture's parameters file must parse without problems and write back byte for byte.
    const std::string bytes = test::ReadBytes(test::Fixture("mini/db/angtest/dyda_s.txt"));
    LoadLog log;
    const DatabaseParameters p = ParseDatabaseParameters(bytes, &log);
    EXPECT_TRUE(log.problems.empty());
    // Text fields keep the file's bytes, so they are converted from Cp1250 before being compared.
    EXPECT_EQ(ToUtf8(p.title, CodePage::Cp1250), "Angielski próbny");
    EXPECT_EQ(p.language, 1);
    EXPECT_EQ(ToUtf8(p.subtitle, CodePage::Cp1250), "Słówka i zdania");
    EXPECT_EQ(p.recordingsPath, "db\\angtest\\nagrania\\");
    EXPECT_EQ(ToUtf8(p.author, CodePage::Cp1250), "Zespół Dydaktora");
    EXPECT_EQ(p.nativeLanguage, 7);
    EXPECT_EQ(p.userIdLow, 90000);
    EXPECT_EQ(p.userIdHigh, 99000);
    EXPECT_EQ(p.charset(), 238);
    // Formatting with the folder code reproduces the original bytes exactly.
    EXPECT_EQ(FormatDatabaseParameters(p, "angtest"), bytes);
}

TEST(Parameters, ShortFileRepeatsItsLastLineButLineTenIsEmpty) {
    // Nine lines: line 10 reads empty and lines 11-18 repeat it.
    DatabaseParameters p = ParseDatabaseParameters(
        CrLf({"Tytuł", "2", "1", " Pod ", "1", "0", "Słownik", "kod", " nagr\\ "}));
    EXPECT_EQ(p.language, 2);
    EXPECT_TRUE(p.pluralExercises);
    EXPECT_EQ(p.subtitle, "Pod");
    EXPECT_TRUE(p.caseSensitive);
    EXPECT_EQ(p.recordingsPath, "nagr\\");
    EXPECT_EQ(p.author, "");
    EXPECT_EQ(p.nativeLanguage, 6);
    EXPECT_FALSE(p.learningMode2);
    EXPECT_EQ(p.userIdLow, 0);
    EXPECT_EQ(p.userIdHigh, 0);
    EXPECT_FALSE(p.discRootPrefix);

    // Five lines: lines 6 to 9 repeat line 5.
    p = ParseDatabaseParameters(CrLf({"T", "0", "0", "", "1"}));
    EXPECT_EQ(p.language, 1);
    EXPECT_TRUE(p.learnerMade);
    EXPECT_EQ(p.recordingsPath, "1");

    // A title keeps its blanks; flags are true only for the number 1.
    p = ParseDatabaseParameters(CrLf({" Tytuł ", "1", "2", "", "01", "x"}));
    EXPECT_EQ(p.title, " Tytuł ");
    EXPECT_FALSE(p.pluralExercises);
    EXPECT_TRUE(p.caseSensitive);
    EXPECT_FALSE(p.learnerMade);
}

TEST(Parameters, CharsetIndexAndBadNumbers) {
    // Indexes 0, 3 and -1 all give 238, 1 gives 0 and 2 gives 204.
    const std::pair<int, int> charsets[] = {{0, 238}, {1, 0}, {2, 204}, {3, 238}, {-1, 238}};
    for (const auto& [index, charset] : charsets) {
        EXPECT_EQ(CharsetOfIndex(index), charset);
    }
    LoadLog log;
    const DatabaseParameters p = ParseDatabaseParameters(
        CrLf({"T", "angielski", "0", "", "0", "0", "", "", "", "", "", "6", "0", "1", "zzz", "2"}),
        &log, "db/x/dyda_s.txt");
    EXPECT_EQ(p.language, 1);
    EXPECT_EQ(p.userIdHigh, 0);
    EXPECT_EQ(p.charset(), 204);
    ASSERT_EQ(log.problems.size(), 2u);
    EXPECT_EQ(log.problems[0].line, 2);
    EXPECT_EQ(log.problems[1].line, 15);
}

TEST(Parameters, RecordingsFolder) {
    struct Case {
        const char* disc;
        const char* path;
        bool prefix;
        const char* expected;
    };
    // Backslashes become slashes and a trailing slash is added. A relative path goes under
    // programDir whether or not the disc prefix is set. An absolute path is kept, and an empty
    // path gives "/".
    const Case cases[] = {
        {"D:\\", "db\\ang\\nagr", false, "/inst/db/ang/nagr/"},
        {"D:\\", "db\\ang\\nagr\\", true, "/inst/db/ang/nagr/"},
        {"E:", "nagr", true, "/inst/nagr/"},
        {"", "/media/cd/nagr", false, "/media/cd/nagr/"},
        {"", "", false, "/"},
    };
    for (const Case& c : cases) {
        AppPaths paths;
        paths.programDir = "/inst/";
        paths.discRoot = c.disc;
        DatabaseParameters p;
        p.recordingsPath = c.path;
        p.discRootPrefix = c.prefix;
        EXPECT_EQ(FormRecordingsDir(paths, p), c.expected) << c.disc << " " << c.path;
    }
}

// ---- Loading ---------------------------------------------------------------------------------

struct Opened {
    AppPaths paths;
    CourseDatabase db;
    LoadLog log;
};

// Builds databaseDir as programDir + "db/" + code + "/". A learner folder is set only when a user
// is named. The parameters must load before LoadDatabase, which also fills paths.recordingsDir.
Opened OpenWith(LoadThreads threads, const std::string& programDir, const std::string& code,
                const std::string& user = "") {
    Opened o;
    o.paths.programDir = programDir;
    o.paths.databaseCode = code;
    o.paths.databaseDir = programDir + "db/" + code + "/";
    if (!user.empty()) {
        o.paths.userDir = programDir + user + "/";
    }
    EXPECT_TRUE(LoadDatabaseParameters(o.paths, o.db, o.log));
    LoadDatabase(o.paths, o.db, o.log, threads);
    return o;
}

// Adds BuildSearchTexts after the load. OpenWith leaves it out, so the thread comparison sees only
// what the load itself sets.
Opened Open(const std::string& programDir, const std::string& code, const std::string& user = "") {
    Opened o = OpenWith(LoadThreads::Automatic, programDir, code, user);
    BuildSearchTexts(o.db.units);
    return o;
}

TEST(LoadDatabase, FillsTablesInFileOrder) {
    const Opened o = Open(test::Fixture("mini/"), "angtest", "1");
    const UnitTable& units = o.db.units;
    EXPECT_TRUE(o.log.notices.empty());
    EXPECT_TRUE(o.log.problems.empty());
    ASSERT_EQ(units.unitCount(), 15);
    EXPECT_EQ(units.wordUnitCount, 11);
    // Word file, scrambled companion, plain companion, learner units, then the sentences.
    const std::int32_t order[] = {28656, 28657, 28658, 28659, 28660, 28661, 28662, 90001,
                                  90002, 90003, 90004, 28700, 28701, 28702, 28703};
    // Unit indexes start at 1. Both unit(n) and IndexOfUnitId agree with the file order.
    for (int n = 1; n <= units.unitCount(); ++n) {
        EXPECT_EQ(units.unit(n).unitId, order[n - 1]) << n;
        EXPECT_EQ(units.IndexOfUnitId(order[n - 1]), n);
    }
    EXPECT_EQ(units.unit(6).foreignText, "quickly");
    EXPECT_EQ(units.unit(14).foreignText, "We <run>   every   day.");
    // The search text is lower-cased, the gap markers are dropped and runs of blanks are collapsed
    // to one.
    EXPECT_EQ(units.unit(14).searchText, "we run every day.");
    EXPECT_EQ(units.unit(1).searchText, "");  // word rows have none
    ASSERT_EQ(o.db.relations.size(), 3u);
    EXPECT_EQ(o.db.relations[0].relatedId, 28700);
    EXPECT_EQ(o.db.relations[0].flag, 1);
    EXPECT_EQ(o.db.relations[2].unitId, 28662);
    ASSERT_EQ(o.db.substitutions.size(), 2u);
    EXPECT_EQ(o.db.substitutions[1].key, "grey");
    EXPECT_EQ(o.db.groups.size(), 7u);
    EXPECT_FALSE(o.db.correctionMode);
    EXPECT_EQ(o.paths.recordingsDir, test::Fixture("mini/db/angtest/nagrania/"));

    // The learner's comments and kind switches.
    // "#" in the comments file stands for the "=" the learner typed.
    EXPECT_EQ(ToUtf8(units.unit(1).userComment, CodePage::Cp1250), "Mój komentarz =1");
    // Override 1 gives a word, and override 3 turns unit 8 into a question.
    EXPECT_EQ(units.unit(5).userKindOverride, 1);
    EXPECT_EQ(units.unit(5).unitKind, kWordUnit);
    EXPECT_EQ(units.unit(8).userKindOverride, 3);
    EXPECT_EQ(units.unit(8).unitKind, kQaUnit);
}

TEST(LoadDatabase, RussianForeignTextsAndPolishTranslations) {
    const Opened o = Open(test::Fixture("mini/"), "rostest");
    const UnitTable& units = o.db.units;
    ASSERT_EQ(units.unitCount(), 4);
    // Foreign texts use the code page the parameters choose, Cp1251 here. Native texts stay
    // Cp1250.
    const CodePage foreign = o.db.params.foreignCodePage();
    EXPECT_EQ(foreign, CodePage::Cp1251);
    EXPECT_EQ(ToUtf8(units.unit(1).foreignText, foreign), "собака");
    EXPECT_EQ(ToUtf8(units.unit(1).synonyms, foreign), "пёс");
    EXPECT_EQ(ToUtf8(units.unit(3).nativeText, CodePage::Cp1250), "czytać");
    EXPECT_EQ(ToUtf8(units.unit(4).foreignText, foreign), "Я <читаю> книгу.");
    // The markers go, but the Cyrillic capital stays as written.
    EXPECT_EQ(ToUtf8(units.unit(4).searchText, foreign), "Я читаю книгу.");
    // A learner-made database is not checked for its recordings folder.
    EXPECT_TRUE(o.log.notices.empty());
}

TEST(LoadDatabase, DamagedLinesAreSkippedAndTheLoadGoesOn) {
    TempDir dir;
    WriteBytes(dir.path() + "ds50.ini", "");
    const std::string db = dir.path() + "db/abcd/";
    WriteBytes(db + "DYDA_S.TXT",
               CrLf({"T", "1", "0", "", "0", "1", "", "", "", "", "", "", "0", "90000", "90005"}));
    WriteBytes(db + "b_sba_50.txt", CrLf({"01 110001 21 one = jeden = = = = = = = n = =",
                                          "01 1100x2 21 two = dwa = = = = = = = n = =", "short",
                                          "01 110003 21 three = trzy = = = = = = = n = =",
                                          "01 000004 21 four = cztery = = = = x = = = n = ="}));
    // "abc" is the third error. The last line has no flag, so its flag reads 0.
    WriteBytes(db + "con_a.txt", CrLf({"10001=10003=1", "abc=10003=0", "10003=10001"}));
    Opened o = Open(dir.path(), "abcd");
    ASSERT_EQ(o.db.units.unitCount(), 2);
    EXPECT_EQ(o.db.units.unit(2).foreignText, "three");
    ASSERT_EQ(o.db.relations.size(), 2u);
    EXPECT_EQ(o.db.relations[1].unitId, 10003);
    EXPECT_EQ(o.db.relations[1].relatedId, 10001);
    EXPECT_EQ(o.db.relations[1].flag, 0);
    int errors = 0;
    for (const LoadProblem& p : o.log.problems) {
        errors += p.severity == Severity::Error ? 1 : 0;
    }
    EXPECT_EQ(errors, 3);
    EXPECT_EQ(o.log.problems.front().file, "db/abcd/b_sba_50.txt");
    EXPECT_EQ(o.log.problems.front().line, 2);
    // The range 90000..90005 is narrower than 11; no group file gives the default group.
    ASSERT_EQ(o.log.notices.size(), 1u);
    EXPECT_EQ(o.log.notices[0], LoadNotice::UserIdRangeNarrow);
    ASSERT_EQ(o.db.groups.size(), 1u);
    EXPECT_EQ(o.db.groups[0].groupId, 99);
    EXPECT_EQ(ToUtf8(o.db.groups[0].name, CodePage::Cp1250), "Własne...");
}

TEST(LoadDatabase, LanguagesWithoutBaseFilesReadOnlyTheCompanions) {
    // Both languages are tried. Of the five unit files and two relation files, only three units
    // (two of them words) and one relation load.
    for (const char* language : {"7", "8"}) {
        TempDir dir;
        const std::string db = dir.path() + "db/abcd/";
        WriteBytes(db + "dyda_s.txt", CrLf({"T", language, "0", "", "0", "1"}));
        for (const char* name :
             {"b_sba_50.txt", "b_zda_50.txt", "b_sb_50ss.txt", "b_sb_50zz.txt", "sbusr.txt"}) {
            WriteBytes(db + name, CrLf({"01 110001 21 x = y = = = = = = = n = ="}));
        }
        WriteBytes(db + "con_a.txt", CrLf({"10001=10001=1"}));
        WriteBytes(db + "con3.txt", CrLf({"10001=10001=0"}));
        const Opened o = Open(dir.path(), "abcd");
        EXPECT_EQ(o.db.units.unitCount(), 3);
        EXPECT_EQ(o.db.units.wordUnitCount, 2);
        EXPECT_EQ(o.db.relations.size(), 1u);
    }
}

TEST(LoadDatabase, StopsAtCapacityAndReportsIt) {
    TempDir dir;
    const std::string db = dir.path() + "db/full/";
    WriteBytes(db + "dyda_s.txt", CrLf({"T", "1", "0", "", "0", "1"}));
    std::string words;
    std::string relations;
    // kMaxUnits + 5 word lines and as many relation lines overfill both tables.
    for (int i = 1; i <= kMaxUnits + 5; ++i) {
        words += "01 1" + ZeroPad(5, i) + " 21 w = s = = = = = = = n = =\r\n";
        relations += ZeroPad(5, i) + "=" + ZeroPad(5, i) + "=0\r\n";
    }
    WriteBytes(db + "b_sba_50.txt", words);
    WriteBytes(db + "b_zda_50.txt", CrLf({"05 199999 35 Not <loaded>. = nie = = = = = = = z = ="}));
    WriteBytes(db + "con_a.txt", relations);
    const Opened o = Open(dir.path(), "full");
    EXPECT_EQ(o.db.units.unitCount(), kMaxUnits);
    // The sentence file finds the table full, so every loaded unit is a word.
    EXPECT_EQ(o.db.units.wordUnitCount, kMaxUnits);
    EXPECT_EQ(o.db.relations.size(), static_cast<std::size_t>(kMaxRelations));
    EXPECT_TRUE(o.log.unitCapacityReached);
    EXPECT_TRUE(o.log.relationCapacityReached);
    // Ids equal their line numbers. The last id that fits is found at its own index, and the first
    // one past capacity is absent.
    EXPECT_EQ(o.db.units.IndexOfUnitId(25000), 25000);
    EXPECT_EQ(o.db.units.IndexOfUnitId(25001), -1);
}

// ---- Reading on two threads -----------------------------------------------------------------

// Everything a load gives, as text, so that two loads can be compared whole.
std::string Everything(const Opened& o) {
    std::string out;
    // A fold expression ends each part with "|" and each record with a newline, so parts cannot
    // run together.
    const auto add = [&out](const auto&... parts) {
        ((out += parts, out += '|'), ...);
        out += '\n';
    };
    const UnitTable& units = o.db.units;
    add("units", std::to_string(units.unitCount()), std::to_string(units.wordUnitCount));
    for (int n = 1; n <= units.unitCount(); ++n) {
        const Unit& u = units.unit(n);
        add(std::to_string(u.unitId), std::to_string(u.unitKind), std::to_string(u.partOfSpeech),
            std::to_string(u.level), std::to_string(u.groupId), std::to_string(u.userKindOverride),
            std::to_string(u.fileKind), std::to_string(u.recordingSource), u.foreignText.str(),
            u.nativeText.str(), u.recording.str(), u.answerRecording.str(), u.plural.str(),
            u.synonyms.str(), u.comment.str(), u.hint.str(), u.extraTranslation.str(),
            u.sentenceTranslation.str(), u.distractors.str(), u.searchText.str(),
            u.userComment.str(), std::to_string(units.IndexOfUnitId(u.unitId)));
    }
    for (const Relation& r : o.db.relations) {
        add("relation", std::to_string(r.unitId), std::to_string(r.relatedId),
            std::to_string(r.flag));
    }
    for (const LoadProblem& p : o.log.problems) {
        add("problem", p.file, std::to_string(p.line),
            p.severity == Severity::Error ? "error" : "warning", p.message);
    }
    // Origins, files, notices and capacity flags are included too, so a difference in order or
    // reporting between two loads also shows.
    for (const UnitOrigin& origin : o.log.origins) {
        add("origin", std::to_string(origin.file), std::to_string(origin.line));
    }
    for (const UnitOrigin& origin : o.log.relationOrigins) {
        add("relation origin", std::to_string(origin.file), std::to_string(origin.line));
    }
    for (const std::string& file : o.log.files) {
        add("file", file);
    }
    for (const LoadNotice notice : o.log.notices) {
        add("notice", std::to_string(static_cast<int>(notice)));
    }
    add("capacity", o.log.unitCapacityReached ? "units" : "", o.log.relationCapacityReached ? "relations" : "");
    return out;
}

// A course of some hundred kilobytes a file, so that its files are read in several stretches,
// with every kind of line a loader meets: damaged lines, blank and short ones, lines ended by
// LF alone, a last line without an end, scrambled companions, learner units, sentences with gap
// markers and odd spacing, and relation lines of every form.
void WriteMixedCourse(const std::string& programDir, int words) {
    const std::string db = programDir + "db/mix/";
    WriteBytes(db + "dyda_s.txt", CrLf({"T", "1", "0", "", "0", "1"}));
    std::string wordFile;
    for (int i = 1; i <= words; ++i) {
        const std::string id = ZeroPad(5, i);
        std::string line = "01 1" + id + " 21 word" + std::to_string(i) +
                           " = slowo numer " + std::to_string(i) +
                           " =plural= syn= Komentarz dosc dlugi, by trafil do areny " + id +
                           " =" + id + " = =hint= n = extra =";
        // Every 97 lines five damaged forms recur. For example, i = 5 gives the id "000x5", which
        // is not a number. The other forms are an empty line, a short line, a zero id and
        // recording x12.
        switch (i % 97) {
            case 5: line = "01 1" + id.substr(0, 3) + "x" + id.substr(4) + " 21 bad = zly = = = = = = = n = ="; break;
            case 11: line = ""; break;
            case 17: line = "  short "; break;
            case 23: line = "01 000000 21 zero id = zero = = = = = = = n = ="; break;
            case 29: line = "01 1" + id + " 21 rec = nagranie = = = = x12 = = = n = ="; break;
            default: break;
        }
        // Every thirteenth line ends with LF alone.
        wordFile += line + (i % 13 == 0 ? "\n" : "\r\n");
    }
    WriteBytes(db + "b_sba_50.txt", wordFile);
    std::string scrambled;
    for (int i = 1; i <= words / 4; ++i) {
        scrambled += ScrambleLine("02 2" + ZeroPad(5, i) + " 31 scrambled" + std::to_string(i) +
                                  " = ukryte = = = Komentarz dlugi na tyle, by trafic do areny = = = = n = =") +
                     "\r\n";
    }
    // This line unscrambles to only three characters.
    scrambled += ScrambleLine("abc") + "\r\n";
    WriteBytes(db + "b_sb_50s.txt", scrambled);
    WriteBytes(db + "sbusr.txt", CrLf({"01 390001 21 mine = moje = = = = = = = n = ="}));
    std::string sentences;
    for (int i = 1; i <= words / 2; ++i) {
        sentences += "05 3" + ZeroPad(5, i) + " 35 The  <Cat> sat " + std::to_string(i) +
                     " times on the\tMAT. = kot =Kot siedzial na macie.= = = = = =cat/cats= z = =\r\n";
    }
    sentences += "05 399999 35 Last <line> without an end. = koniec = = = = = = = q = =";
    WriteBytes(db + "b_zda_50.txt", sentences);
    WriteBytes(db + "b_sb_50z.txt",
               ScrambleLine("05 388888 35 A <scrambled> sentence. = zdanie = = = = = = = z = =") + "\r\n");
    std::string relations;
    for (int i = 1; i <= words; ++i) {
        // The trailing "=" is present, and every third relation has flag 1.
        relations += ZeroPad(5, i) + "=" + ZeroPad(5, i + 1) + "=" + (i % 3 == 0 ? "1" : "0") + "=\r\n";
    }
    // Relation forms: no "=", leading blank, missing flag, signs, an empty field, a large id,
    // letters, extra fields and a short line.
    relations += CrLf({"12345678", " 10001=10002=1", "10001=10002", "+10001=-3=1=x", "10001==1",
                       "1234567890=1=1", "abc=10002=1", "10001=10002=1=extra=9", "short"});
    WriteBytes(db + "con_a.txt", relations);
    // con3.txt ends without a line end.
    WriteBytes(db + "con3.txt", "10001=10003=1");
}

TEST(LoadDatabase, TwoThreadsGiveWhatOneGives) {
    TempDir mixed;
    WriteMixedCourse(mixed.path(), 3000);
    TempDir overfull;  // more lines than the table holds: two threads leave it to one
    WriteMixedCourse(overfull.path(), kMaxUnits);
    struct Case {
        std::string programDir;
        std::string code;
        std::string user;
    };
    const Case cases[] = {
        {test::Fixture("mini/"), "angtest", "1"},
        {test::Fixture("mini/"), "rostest", ""},
        {mixed.path(), "mix", ""},
        {overfull.path(), "mix", ""},
    };
    for (const Case& c : cases) {
        const Opened one = OpenWith(LoadThreads::One, c.programDir, c.code, c.user);
        const Opened two = OpenWith(LoadThreads::Two, c.programDir, c.code, c.user);
        EXPECT_GT(one.db.units.unitCount(), 0) << c.programDir << c.code;
        // The loads must match in every table, problem, origin, file, notice and capacity flag.
        EXPECT_EQ(Everything(two), Everything(one)) << c.programDir << c.code;
    }
    // The mixed course's relations are what the line reader makes of each line.
    const Opened mix = OpenWith(LoadThreads::Two, mixed.path(), "mix");
    // Each relation line is trimmed, and lines shorter than eight characters are dropped before
    // ParseRelationLine. con_a.txt comes first, then con3.txt.
    std::vector<Relation> expected;
    for (const std::string name : {"con_a.txt", "con3.txt"}) {
        const std::string bytes = test::ReadBytes(mixed.path() + "db/mix/" + name);
        for (const std::string_view line : SplitLines(bytes)) {
            Relation r;
            if (TrimView(line).size() >= 8 && ParseRelationLine(TrimView(line), r)) {
                expected.push_back(r);
            }
        }
    }
    ASSERT_EQ(mix.db.relations.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(mix.db.relations[i].unitId, expected[i].unitId) << i;
        EXPECT_EQ(mix.db.relations[i].relatedId, expected[i].relatedId) << i;
        EXPECT_EQ(mix.db.relations[i].flag, expected[i].flag) << i;
    }
    // The damaged lines in the generated files produce more than 50 problems.
    EXPECT_GT(mix.log.problems.size(), 50U);
}

TEST(LoadDatabase, MissingParametersFileStopsTheLogin) {
    TempDir dir;
    AppPaths paths;
    paths.programDir = dir.path();
    paths.databaseDir = dir.path() + "db/none/";
    CourseDatabase db;
    LoadLog log;
    // Without a parameters file the load reports failure.
    EXPECT_FALSE(LoadDatabaseParameters(paths, db, log));
}

TEST(LoadDatabase, RecordingNoticesForAShippedDatabase) {
    TempDir dir;
    const std::string db = dir.path() + "db/abcd/";
    WriteBytes(db + "dyda_s.txt", CrLf({"T", "1", "0", "", "0", "0", "", "", "db\\abcd\\nagr", "",
                                        "", "", "0", "90000", "99000"}));
    WriteBytes(db + "b_sba_50.txt", CrLf({"01 410001 21 one = jeden = = = = 10001 = = = n = =",
                                          "01 410002 21 two = dwa = = = = 10002 = = = n = ="}));
    Opened o = Open(dir.path(), "abcd");
    ASSERT_EQ(o.log.notices.size(), 2u);
    // Two notices are expected, in this order: the folder is missing, then the disc is missing.
    EXPECT_EQ(o.log.notices[0], LoadNotice::RecordingsFolderMissing);
    EXPECT_EQ(o.log.notices[1], LoadNotice::RecordingsDiscMissing);
    EXPECT_EQ(NoticeText(o.log.notices[0], o.paths.recordingsDir),
              "Nie mogę znaleźć katalogu z nagraniami dźwiękowymi (" + db +
                  "nagr/). Program może działać niepoprawnie.");

    // With the folder (spelled in another letter case) and the first recording present: silence.
    WriteBytes(db + "NAGR/P.TXT", "");
    // The file is placed under NAGR for the first unit's recording 10001.
    WriteBytes(db + "NAGR/d_10/DD_100/10001.ogg", "OggS");
    o = Open(dir.path(), "abcd");
    EXPECT_TRUE(o.log.notices.empty());
}

// ---- Unit table ----------------------------------------------------------------------------

TEST(UnitTable, IdLookupLabelsAndUserIds) {
    UnitTable units;
    // Id 5 is appended twice. The lookup gives its first index until SetUnitId moves index 1 to id
    // 6, after which 5 is found at index 3.
    for (const std::int32_t id : {5, 7, 5, 90010, 99000}) {
        Unit u;
        u.unitId = id;
        u.groupId = 1;
        u.partOfSpeech = kNoun;
        ASSERT_TRUE(units.Append(u));
    }
    EXPECT_EQ(units.IndexOfUnitId(5), 1);
    EXPECT_EQ(units.IndexOfUnitId(7), 2);
    EXPECT_EQ(units.IndexOfUnitId(6), -1);
    units.SetUnitId(1, 6);
    EXPECT_EQ(units.IndexOfUnitId(5), 3);
    EXPECT_EQ(units.IndexOfUnitId(6), 1);

    const std::vector<Group> groups = {{1, 1, "t", "Zwierz\xEAta", ""}};
    // The last argument picks the form: 1 gives prefix, name and part of speech; 2 gives part of
    // speech only; 3 gives the name; 30 gives the bare name. Form 4 and unit 6 give "", and no
    // groups leaves a blank name.
    EXPECT_EQ(UnitLabel(units, groups, 1, 1), "Gr. tem.: Zwierz\xEAta (rzeczownik)");
    EXPECT_EQ(UnitLabel(units, groups, 1, 2), "Gr. tem.: (rzeczownik)");
    EXPECT_EQ(UnitLabel(units, groups, 1, 3), "Gr. tem.: Zwierz\xEAta");
    EXPECT_EQ(UnitLabel(units, groups, 1, 30), "Zwierz\xEAta");
    EXPECT_EQ(UnitLabel(units, groups, 1, 4), "");
    EXPECT_EQ(UnitLabel(units, groups, 6, 1), "");
    EXPECT_EQ(UnitLabel(units, {}, 1, 1), "Gr. tem.:  (rzeczownik)");
    units.unit(2).partOfSpeech = kAdverb;
    EXPECT_EQ(ToUtf8(UnitLabel(units, groups, 2, 2), CodePage::Cp1250), "Gr. tem.: (przysłówek)");

    // Ids equal to the bounds do not count.
    EXPECT_EQ(ComputeNextUserId(units, 90000, 99000), 90011);
    EXPECT_EQ(ComputeNextUserId(units, 90010, 99000), 90011);
    EXPECT_EQ(ComputeNextUserId(units, 91000, 99000), 91001);
}

TEST(UnitTable, AppendRefusesBeyondCapacity) {
    UnitTable units;
    units.Reserve(kMaxUnits);
    Unit u;
    for (int i = 1; i <= kMaxUnits; ++i) {
        u.unitId = i;
        ASSERT_TRUE(units.Append(u));
    }
    u.unitId = kMaxUnits + 1;
    // The refused unit is neither counted nor indexed.
    EXPECT_FALSE(units.Append(u));
    EXPECT_EQ(units.unitCount(), kMaxUnits);
    EXPECT_EQ(units.IndexOfUnitId(kMaxUnits + 1), -1);
}

}  // namespace
}  // namespace dyd
