/*
 * Turns the lines of a QA file into question/answer units of the learner's own and appends them to
 * a unit table. ImportQaBytes reads line by line and builds one pending unit per question, joining
 * answer and recording lines onto it with "@". A unit is appended only when the next question or
 * the end of the file closes it and no problem was noted for it. Ids come from a running counter
 * that skips kept ids and is wound back when a unit is refused. ImportQaFile reads the file first,
 * and ImportQaFileIntoDatabase adds the database's id range on top.
 */
#include "core/qa_import.h"

#include <algorithm>
#include <optional>

#include "core/files.h"
#include "core/learner_files.h"
#include "core/text.h"
#include "core/user_ids.h"

namespace dyd {

namespace {

enum class LineKind { Empty, Question, Answer, Recording, Other };

// A line counts only when its second byte is ":" and its first is Q, A or W in either case. So "
// Q:" with a leading blank, or "Q :", is Other and ignored.
LineKind KindOf(std::string_view line) {
    if (TrimView(line).empty()) {
        return LineKind::Empty;
    }
    if (line.size() < 2 || line[1] != ':') {
        return LineKind::Other;
    }
    switch (line[0]) {
        case 'Q':
        case 'q':
            return LineKind::Question;
        case 'A':
        case 'a':
            return LineKind::Answer;
        case 'W':
        case 'w':
            return LineKind::Recording;
        default:
            return LineKind::Other;
    }
}

// Several answer or recording lines of one question are joined with "@", the markup's line break:
// "tak" and "nie" give "tak@nie".
void Join(UnitText& text, std::string_view content) {
    if (!text.empty()) {
        text += '@';
    }
    text += content;
}

}  // namespace

std::string QaImportedText(int count) {
    return "Zaimportowano: " + std::to_string(count) + " jednostek!";
}

QaImportResult ImportQaBytes(std::string_view bytes, UnitTable& units, std::int32_t firstId,
                             std::int32_t idLimit, std::span<const std::int32_t> keptIds) {
    QaImportResult result;
    // Ids stay below kLearnerIdEnd whatever idLimit says.
    const std::int32_t limit = std::min(idLimit, kLearnerIdEnd);
    // stop returns a copy of the result so far, and units already appended stay in the table.
    const auto stop = [&](QaImportStatus status, std::string_view message) {
        result.status = status;
        result.message = message;
        return result;
    };
    // The unit being read is added to the table only once it is whole and its line in the
    // learner-units file would read back as the same unit; otherwise its question's line is
    // listed with the reason, and its id goes to the next unit.
    std::optional<Unit> pending;
    QaRefusedLine problem;  // the first problem of the pending unit
    int questionLine = 0;
    // Only the first problem of a unit is kept; later ones are ignored until finish resets
    // problem.
    const auto note = [&problem](int line, std::string reason) {
        if (problem.line == 0) {
            problem = {line, std::move(reason)};
        }
    };
    // The counter is 64-bit, so stepping past the largest int32 id cannot overflow before the
    // range check.
    std::int64_t nextId = firstId;
    const auto finish = [&] {
        if (!pending) {
            return;
        }
        LearnerLineProblem lineProblem = LearnerLineProblem::None;
        // The line format is tried only when no problem was noted yet, and its reason is filed
        // against the question's first line.
        if (problem.line == 0 && !FormatLearnerUnitLine(*pending, &lineProblem)) {
            note(questionLine, LearnerLineProblemText(lineProblem));
        }
        if (problem.line != 0) {
            result.refused.push_back(std::move(problem));
            // The refused unit's id was not a kept id, so winding the counter back hands it to the
            // next question. With firstId 10 and keptIds {10, 11}, the first question gets 12, and
            // if it is refused, the next one gets 12 too.
            nextId = pending->unitId;
        } else {
            units.Append(std::move(*pending));
            ++result.imported;
        }
        pending.reset();
        problem = {};
    };
    const auto checkText = [&note](int line, std::string_view content) {
        if (content.find('=') != std::string_view::npos) {
            note(line, std::string(kQaEqualsSignReason));
        }
    };
    bool continuing = false;  // the previous question line may go on
    int lineNumber = 0;
    for (const std::string_view line : SplitLines(bytes)) {
        ++lineNumber;
        const LineKind kind = KindOf(line);
        // This can hold only before the first question. After it, pending stays set until a later
        // question replaces it, so answer and recording lines below always find a pending unit.
        // Even an empty first line stops the import.
        if (!pending && result.imported == 0 && result.refused.empty() &&
            kind != LineKind::Question) {
            return stop(QaImportStatus::FirstLineNotQ, kQaFirstLineMessage);
        }
        // Question, answer and recording lines are at least two characters long.
        const std::string_view content =
            kind == LineKind::Empty || kind == LineKind::Other ? "" : TrimView(line.substr(2));
        switch (kind) {
            case LineKind::Empty:
                continuing = false;
                break;
            case LineKind::Question: {
                // A question line right after another question line, with no empty, answer or
                // recording line between, continues the same question after "@". Other lines leave
                // continuing as it was.
                if (continuing) {
                    pending->foreignText += '@';
                    pending->foreignText += content;
                    checkText(lineNumber, content);
                    break;
                }
                // The previous unit is closed before the table check, so it is still added when
                // the table then turns out to be full.
                finish();
                if (units.unitCount() >= kMaxUnits) {
                    return stop(QaImportStatus::TableFull, kAddUnitNoRoomMessage);
                }
                // binary_search needs keptIds sorted ascending.
                while (std::binary_search(keptIds.begin(), keptIds.end(), nextId)) {
                    ++nextId;
                }
                const std::int64_t id = nextId++;
                // The id is checked after it is taken, and the units before it stay when the range
                // runs out.
                if (id < 1 || id >= limit) {
                    return stop(QaImportStatus::NoIdsLeft, kQaNoIdsLeftMessage);
                }
                Unit unit;
                unit.unitId = static_cast<std::int32_t>(id);
                unit.recordingSource = 1;
                unit.unitKind = kQaUnit;
                unit.partOfSpeech = kOtherPart;
                unit.level = 1;
                unit.groupId = 1;
                unit.foreignText = std::string(content);
                pending = std::move(unit);
                questionLine = lineNumber;
                if (content.empty()) {
                    note(lineNumber, std::string(kQaEmptyQuestionReason));
                }
                checkText(lineNumber, content);
                continuing = true;
                break;
            }
            case LineKind::Answer:
                Join(pending->nativeText, content);
                checkText(lineNumber, content);
                continuing = false;
                break;
            case LineKind::Recording:
                Join(pending->recording, content);
                checkText(lineNumber, content);
                continuing = false;
                break;
            case LineKind::Other:
                break;
        }
    }
    // The last unit has no next question to close it.
    finish();
    return result;
}

std::string QaRefusedText(const std::vector<QaRefusedLine>& refused) {
    if (refused.empty()) {
        return {};
    }
    std::string text =
        "Pominięto pytania, których nie można zapisać (" + std::to_string(refused.size()) + "):";
    // At most 20 lines are listed: 23 refused give 20 lines and "(i jeszcze 3)".
    constexpr std::size_t kListed = 20;
    for (std::size_t i = 0; i < refused.size() && i < kListed; ++i) {
        text += "\nwiersz " + std::to_string(refused[i].line) + ": " + refused[i].reason;
    }
    if (refused.size() > kListed) {
        text += "\n(i jeszcze " + std::to_string(refused.size() - kListed) + ")";
    }
    return text;
}

QaImportResult ImportQaFile(const std::string& path, UnitTable& units, std::int32_t firstId,
                            std::int32_t idLimit, std::span<const std::int32_t> keptIds) {
    const FileRead read = ReadFileChecked(path);
    if (!read.read()) {
        QaImportResult result;
        result.status = QaImportStatus::FileMissing;
        // failed() picks the message: one built from the read error, or the plain missing-file
        // message.
        result.message = read.failed() ? UnreadableFileText(path, read.error)
                                       : std::string(kQaFileMissingMessage);
        return result;
    }
    return ImportQaBytes(read.bytes, units, firstId, idLimit, keptIds);
}

QaImportResult ImportQaFileIntoDatabase(const std::string& path, CourseDatabase& db,
                                        const RepetitionStore& store) {
    // When the learner-units file could not be read at loading, nothing is imported, and the
    // message says why.
    if (db.unreadLearnerUnits.failed()) {
        QaImportResult result;
        result.status = QaImportStatus::LearnerUnitsUnreadable;
        result.message =
            NotRewrittenText(db.unreadLearnerUnits) + " " + std::string(kLearnerUnitsLockedMessage);
        return result;
    }
    const std::vector<std::int32_t> kept = KeptUnitIds(db, store);
    return ImportQaFile(path, db.units, NextUserId(db, store), db.params.userIdHigh, kept);
}

}  // namespace dyd
