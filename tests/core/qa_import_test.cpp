#include "core/qa_import.h"

#include <gtest/gtest.h>

#include <random>

#include "core/learner_files.h"
#include "support.h"

namespace dyd {
namespace {

using test::CrLf;
using test::TempDir;
using test::WriteBytes;

constexpr std::int32_t kFirstId = 81001;
constexpr std::int32_t kIdLimit = 90000;

struct Imported {
    std::string foreign, native, recording;
};

std::vector<Imported> Texts(const UnitTable& units, int from) {
    std::vector<Imported> out;
    for (int n = from; n <= units.unitCount(); ++n) {
        out.push_back(
            {units.unit(n).foreignText, units.unit(n).nativeText, units.unit(n).recording});
    }
    return out;
}

bool operator==(const Imported& a, const Imported& b) {
    return a.foreign == b.foreign && a.native == b.native && a.recording == b.recording;
}

void PrintTo(const Imported& i, std::ostream* os) {
    *os << "{" << i.foreign << " | " << i.native << " | " << i.recording << "}";
}

TEST(QaImport, LinesMakeUnits) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<Imported> units;
    };
    const Case cases[] = {
        {"pairs",
         CrLf({"Q: dog", "A: pies", "Q: cat", "A: kot"}),
         {{"dog", "pies", ""}, {"cat", "kot", ""}}},
        {"questions in a row join",
         CrLf({"Q: dog", "Q: hound", "A: pies"}),
         {{"dog@hound", "pies", ""}}},
        {"an empty line parts them",
         CrLf({"Q: dog", "  ", "Q: hound"}),
         {{"dog", "", ""}, {"hound", "", ""}}},
        {"an ignored line does not",
         CrLf({"Q: dog", "uwaga", "Q: hound"}),
         {{"dog@hound", "", ""}}},
        {"answers and recordings join",
         CrLf({"q: dog ", "a: pies", "A:  pies domowy ", "W: d.ogg", "w:d2.ogg", "Q: cat"}),
         {{"dog", "pies@pies domowy", "d.ogg@d2.ogg"}, {"cat", "", ""}}},
        {"an answer ends the question",
         CrLf({"Q: a", "A: b", "Q: c"}),
         {{"a", "b", ""}, {"c", "", ""}}},
        {"LF only, no last line end", "Q: x\nA: y", {{"x", "y", ""}}},
    };
    for (const Case& c : cases) {
        UnitTable units;
        Unit existing;
        existing.unitId = 5;
        units.Append(existing);
        const QaImportResult result = ImportQaBytes(c.file, units, kFirstId, kIdLimit);
        EXPECT_EQ(result.status, QaImportStatus::Done) << c.what;
        EXPECT_EQ(result.imported, static_cast<int>(c.units.size())) << c.what;
        EXPECT_EQ(Texts(units, 2), c.units) << c.what;
    }
}

TEST(QaImport, NewUnitsAreTheLearnersQaItems) {
    UnitTable units;
    ASSERT_EQ(ImportQaBytes(CrLf({"Q: a", "Q: b", "", "Q: c"}), units, kFirstId, kIdLimit).imported,
              2);
    for (int n = 1; n <= 2; ++n) {
        const Unit& u = units.unit(n);
        EXPECT_EQ(u.unitId, kFirstId + n - 1);
        EXPECT_EQ(u.recordingSource, 1);
        EXPECT_EQ(u.unitKind, kQaUnit);
        EXPECT_EQ(u.partOfSpeech, kOtherPart);
        EXPECT_EQ(u.level, 1);
        EXPECT_EQ(u.groupId, 1);
    }
    EXPECT_EQ(units.IndexOfUnitId(kFirstId + 1), 2);
    EXPECT_EQ(QaImportedText(2), "Zaimportowano: 2 jednostek!");
}

TEST(QaImport, RefusedAndStoppedImports) {
    TempDir dir;
    UnitTable units;
    QaImportResult r = ImportQaFile(dir.path() + "brak.txt", units, kFirstId, kIdLimit);
    EXPECT_EQ(r.status, QaImportStatus::FileMissing);
    EXPECT_EQ(r.message, kQaFileMissingMessage);

    for (const std::string file : {CrLf({"", "Q: a"}), CrLf({"A: a", "Q: b"}), std::string()}) {
        r = ImportQaBytes(file, units, kFirstId, kIdLimit);
        EXPECT_EQ(r.status, file.empty() ? QaImportStatus::Done : QaImportStatus::FirstLineNotQ);
        EXPECT_EQ(r.imported, 0);
    }
    EXPECT_EQ(r.message, "");
    WriteBytes(dir.path() + "zly.txt", CrLf({"", "Q: a"}));
    r = ImportQaFile(dir.path() + "zly.txt", units, kFirstId, kIdLimit);
    EXPECT_EQ(r.message, kQaFirstLineMessage);
    EXPECT_EQ(units.unitCount(), 0);

    // The learner's id range ends: the units read before stay.
    r = ImportQaBytes(CrLf({"Q: a", "A: b", "Q: c", "Q: d", "", "Q: e"}), units, kIdLimit - 2,
                      kIdLimit);
    EXPECT_EQ(r.status, QaImportStatus::NoIdsLeft);
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(units.unitCount(), 2);
    EXPECT_EQ(units.unit(2).foreignText, "c@d");
    // Ids of six digits never fit the learner-units file, whatever the range says.
    r = ImportQaBytes(CrLf({"Q: a", "Q: b", "", "Q: c"}), units, 99999, 200000);
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(r.message, kQaNoIdsLeftMessage);
}

TEST(QaImport, StopsWhenTheUnitTableIsFull) {
    UnitTable units;
    for (int i = 1; i <= kMaxUnits - 1; ++i) {
        Unit u;
        u.unitId = i;
        units.Append(std::move(u));
    }
    const QaImportResult r =
        ImportQaBytes(CrLf({"Q: a", "A: b", "Q: c", "A: d"}), units, kFirstId, kIdLimit);
    EXPECT_EQ(r.status, QaImportStatus::TableFull);
    EXPECT_EQ(r.message, kAddUnitNoRoomMessage);
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(units.unitCount(), kMaxUnits);
    EXPECT_EQ(units.unit(kMaxUnits).nativeText, "b");
}

TEST(QaImport, AnyBytesImport) {
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::string bytes(random() % 300, '\0');
        for (char& c : bytes) {
            const char pick[] = {'Q', 'a', ':', ' ', '\n', '\r', static_cast<char>(random())};
            c = pick[random() % sizeof(pick)];
        }
        UnitTable units;
        const QaImportResult r = ImportQaBytes(bytes, units, kFirstId, kIdLimit);
        EXPECT_EQ(r.imported, units.unitCount());
    }
}

// A question whose unit the learner-units file could not hold is left out with its line, instead
// of being counted, practised and then lost at the next start; the others keep their ids in turn.
TEST(QaImport, QuestionsThatCannotBeKeptAreListedWithTheirLines) {
    UnitTable units;
    const QaImportResult r = ImportQaBytes(CrLf({"Q: dog", "A: pies",     // 1-2 kept
                                                 "Q: a=b", "A: x",        // 3: "=" in the question
                                                 "Q:", "A: nic",          // 5: empty question
                                                 "Q: cat", "A: k=t",      // 8: "=" in the answer
                                                 "Q: cow", "W: c=w.wav",  // 10: in the recording
                                                 "Q: hen", "A: kura"}),
                                           units, kFirstId, kIdLimit);
    EXPECT_EQ(r.status, QaImportStatus::Done);
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(Texts(units, 1), (std::vector<Imported>{{"dog", "pies", ""}, {"hen", "kura", ""}}));
    EXPECT_EQ(units.unit(2).unitId, kFirstId + 1);
    std::vector<int> lines;
    for (const QaRefusedLine& refused : r.refused) {
        lines.push_back(refused.line);
    }
    EXPECT_EQ(lines, (std::vector<int>{3, 5, 8, 10}));
    EXPECT_EQ(r.refused[1].reason, kQaEmptyQuestionReason);
    EXPECT_EQ(QaRefusedText(r.refused),
              "Pominięto pytania, których nie można zapisać (4):\nwiersz 3: " +
                  std::string(kQaEqualsSignReason) +
                  "\nwiersz 5: pytanie jest puste\nwiersz 8: " + std::string(kQaEqualsSignReason) +
                  "\nwiersz 10: " + std::string(kQaEqualsSignReason));
    // A file of only such questions imports nothing, and says so line by line.
    UnitTable none;
    const QaImportResult all = ImportQaBytes(CrLf({"Q:", "Q: x=y"}), none, kFirstId, kIdLimit);
    EXPECT_EQ(all.imported, 0);
    EXPECT_EQ(all.refused.size(), 1u);  // the second question line continues the first
    EXPECT_EQ(none.unitCount(), 0);
}

// What the import says it added is what the learner-units file gives back.
TEST(QaImport, WhatIsImportedComesBackAfterARestart) {
    TempDir dir;
    test::CopyFixture("mini", dir.path());
    AppPaths paths;
    paths.programDir = dir.path();
    paths.databaseCode = "angtest";
    paths.databaseDir = dir.path() + "db/angtest/";
    CourseDatabase db;
    LoadLog log;
    ASSERT_TRUE(LoadDatabaseParameters(paths, db, log));
    LoadDatabase(paths, db, log);
    const int before = db.units.unitCount();
    WriteBytes(dir.path() + "pytania.txt",
               CrLf({"Q: How are you?", "A: Jak się masz?", "Q: x = y", "A: z", "Q:", "", "Q: Why?",
                     "A: Dlaczego?", "W: why.wav"}));
    const RepetitionStore store(100);
    const QaImportResult r = ImportQaFileIntoDatabase(dir.path() + "pytania.txt", db, store);
    ASSERT_EQ(r.imported, 2);
    ASSERT_TRUE(SaveLearnerUnits(paths, db).written);
    CourseDatabase again;
    LoadLog log2;
    ASSERT_TRUE(LoadDatabaseParameters(paths, again, log2));
    LoadDatabase(paths, again, log2);
    ASSERT_EQ(again.units.unitCount(), before + 2);
    for (int n = before + 1; n <= before + 2; ++n) {
        const Unit& imported = db.units.unit(n);
        const int back = again.units.IndexOfUnitId(imported.unitId);
        ASSERT_GE(back, 1);
        EXPECT_EQ(again.units.unit(back).foreignText, imported.foreignText);
        EXPECT_EQ(again.units.unit(back).nativeText, imported.nativeText);
        EXPECT_EQ(again.units.unit(back).recording, imported.recording);
        EXPECT_EQ(again.units.unit(back).unitKind, kQaUnit);
    }
}

}  // namespace
}  // namespace dyd
