/*
 * Holds the browser's logic apart from its widgets: filtering the course's units, the texts shown
 * for the grid and for one unit, the clipboard text, the list of composed units and its saving as
 * a set, deleting a learner's own unit and saving what the browser changed when it closes. Units
 * are addressed by their 1-based position n in the UnitTable, and the repetition store keeps its
 * record for a unit at the same n, but only up to the store's capacity. Any unit beyond that
 * capacity is treated as having no record.
 */
#include "content/browser.h"

#include <algorithm>

#include "content/unit_editor.h"
#include "core/datetime.h"
#include "core/exercise_sets.h"
#include "core/history.h"
#include "core/learner_files.h"
#include "core/text.h"

namespace dyd {
namespace {

// Native texts, comments and group names are held in code page 1250 and are shown as UTF-8.
std::string Polish(std::string_view bytes) {
    return ToUtf8(bytes, CodePage::Cp1250);
}

// A record whose unitId is 0 means the unit was never learnt, so every filter that reads the
// record first requires a learnt record. Own looks only at the unit's recordingSource. An
// enumerator value outside the switch accepts the unit.
bool OtherAccepts(const Unit& unit, const RepetitionRecord& r, OtherFilter other) {
    switch (other) {
        case OtherFilter::Any:
            return true;
        case OtherFilter::Own:
            return unit.recordingSource == 1;
        case OtherFilter::InTrash:
            return r.unitId > 0 && r.inTrash != 0;
        case OtherFilter::MoreThan5:
            return r.unitId > 0 && r.repetitionNo > 5;
        case OtherFilter::MoreThan10:
            return r.unitId > 0 && r.repetitionNo > 10;
        case OtherFilter::LongInterval:
            return r.unitId > 0 && r.interval > 10;
    }
    return true;
}

// Indexed by partOfSpeech - 1 and unitKind - 1. Values outside 1..6 and 1..3 get no label, which
// is checked before indexing.
constexpr std::string_view kPartLabels[] = {"Rzeczownik", "Przymiotnik", "Czasownik",
                                            "Różne",      "Zdanie",      "Przyimek"};
constexpr std::string_view kKindLabels[] = {", typ: Słówka", ", typ: Zdania", ", typ: tryb QA"};

}  // namespace

// ---- Filter -------------------------------------------------------------------------------------

bool FilterAccepts(const Unit& unit, const RepetitionRecord& record, const BrowserFilter& filter) {
    // A zero level, part of speech, kind or group means any. The checks reject as soon as one
    // field differs.
    if (filter.level > 0 && unit.level != filter.level) {
        return false;
    }
    if (filter.partOfSpeech > 0 && unit.partOfSpeech != filter.partOfSpeech) {
        return false;
    }
    if (filter.unitKind > 0 && unit.unitKind != filter.unitKind) {
        return false;
    }
    if (!OtherAccepts(unit, record, filter.other)) {
        return false;
    }
    if (filter.groupId > 0 && unit.groupId != filter.groupId) {
        return false;
    }
    // A record with a nonzero unitId counts as learnt.
    switch (filter.learnt) {
        case LearntFilter::Any:
            return true;
        case LearntFilter::Yes:
            return record.unitId > 0;
        case LearntFilter::No:
            return record.unitId == 0;
    }
    return true;
}

std::vector<int> FilterUnits(const UnitTable& units, const RepetitionStore& store,
                             const BrowserFilter& filter) {
    std::vector<int> out;
    const std::span<const Unit> rows = units.rows();
    // Units past the store's capacity are tested against a default record. For example, with 41
    // units and a store of 40, unit 41 is never learnt, in the trash or repeated.
    const int count = std::min(static_cast<int>(rows.size()), store.capacity());
    const RepetitionRecord empty;
    out.reserve(rows.size());
    // The result holds 1-based unit numbers in table order, not unit ids.
    for (int n = 1; n <= static_cast<int>(rows.size()); ++n) {
        const RepetitionRecord& r = n <= count ? store.record(n) : empty;
        if (FilterAccepts(rows[static_cast<std::size_t>(n - 1)], r, filter)) {
            out.push_back(n);
        }
    }
    return out;
}

// Every unit number in order, e.g. a table of 3 units gives {1, 2, 3}.
std::vector<int> AllUnits(const UnitTable& units) {
    std::vector<int> out(static_cast<std::size_t>(units.unitCount()));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<int>(i) + 1;
    }
    return out;
}

// ---- Texts --------------------------------------------------------------------------------------

std::string GridCountText(int count, bool searched, std::string_view queryUtf8, int language) {
    // Without a search, e.g. 120 gives "120 jednostek". With a search, the query is quoted only
    // for language 1 or 2, and the count takes " raz." for exactly 1 and " razy." otherwise, e.g.
    // "wystąpiło 2 razy."
    if (!searched) {
        return std::to_string(count) + " jednostek";
    }
    std::string text = "Szukaj - słowo ";
    if (language <= 2) {
        text += '"';
        text += queryUtf8;
        text += "\" ";
    }
    text += "wystąpiło " + std::to_string(count);
    text += count == 1 ? " raz." : " razy.";
    return text;
}

std::string UnitDescription(const CourseDatabase& db, const RepetitionStore& store, int n) {
    const Unit& unit = db.units.unit(n);
    // A unit's sentence translation, when present, is shown in place of its native text.
    std::string text =
        Polish(unit.sentenceTranslation.empty() ? unit.nativeText : unit.sentenceTranslation);
    text += '\n';
    if (unit.partOfSpeech >= 1 && unit.partOfSpeech <= 6) {
        text += kPartLabels[unit.partOfSpeech - 1];
    }
    if (unit.unitKind >= 1 && unit.unitKind <= 3) {
        text += kKindLabels[unit.unitKind - 1];
    }
    text += ", poziom: " + std::to_string(unit.level) + ", Id: " + std::to_string(unit.unitId) +
            ", grupa: " + Polish(GroupName(db.groups, unit.groupId)) + " \n";
    // The repetition line appears only for a unit that has a slot in the store and has been
    // repeated at least once.
    if (n <= store.capacity()) {
        const RepetitionRecord& r = store.record(n);
        if (r.repetitionNo >= 1) {
            text += "Powtórki: " + std::to_string(r.repetitionNo) +
                    ", interwał: " + std::to_string(r.interval) +
                    ", pierwsza nauka: " + FormatDate(r.firstDate);
            if (r.inTrash != 0) {
                text += " [Kosz]";
            }
            text += '\n';
        }
    }
    text += Polish(unit.userComment);
    return text;
}

// Reset is offered once the unit has been repeated, and restore only when it is also in the trash.
RepetitionButtons RepetitionButtonsFor(const RepetitionRecord& record) {
    RepetitionButtons buttons;
    buttons.reset = record.repetitionNo >= 1;
    buttons.restore = buttons.reset && record.inTrash != 0;
    return buttons;
}

// Numbers outside the table are skipped rather than failing. Foreign text is converted from the
// course's own code page and native text from 1250, and each line ends in CRLF.
std::string ClipboardText(const UnitTable& units, std::span<const int> composed,
                          CodePage foreignPage) {
    std::string text(kClipboardNotice);
    text += "\r\n";
    for (const int n : composed) {
        if (n < 1 || n > units.unitCount()) {
            continue;
        }
        const Unit& unit = units.unit(n);
        text += ToUtf8(unit.foreignText, foreignPage);
        text += " = ";
        text += Polish(unit.nativeText);
        text += "\r\n";
    }
    return text;
}

// ---- Composing ----------------------------------------------------------------------------------

ComposeResult AddToComposed(const UnitTable& units, std::span<const int> selected,
                            std::vector<int>& composed) {
    // Invalid and already composed numbers are skipped before the limit is checked, so they never
    // set limitHit. Once the list is full, every further new number sets it. A unit with id 0 is
    // skipped without being counted.
    ComposeResult result;
    for (const int n : selected) {
        if (n < 1 || n > units.unitCount() ||
            std::find(composed.begin(), composed.end(), n) != composed.end()) {
            continue;
        }
        if (static_cast<int>(composed.size()) >= kMaxComposedUnits) {
            result.limitHit = true;
            continue;
        }
        if (units.unit(n).unitId > 0) {
            composed.push_back(n);
            ++result.added;
        }
    }
    return result;
}

// ---- Saving the composed units -----------------------------------------------------------------

void PutComposedIntoSet(const UnitTable& units, const std::vector<int>& composed, CurrentSet& set) {
    // Only the count, codes and unit numbers are replaced; the set's name and key stay as they
    // were.
    const CurrentSet made = SetOfUnits(units, composed);
    set.count = made.count;
    set.codes = made.codes;
    set.unitNumbers = made.unitNumbers;
}

SaveAgainResult SaveComposedAgain(const AppPaths& paths, int language, const UnitTable& units,
                                  const std::vector<int>& composed, CurrentSet& set,
                                  ExerciseHistory& history, double now,
                                  const std::function<bool()>& confirmOverwrite) {
    SaveAgainResult result;
    const std::string_view key = TrimView(set.setKey);
    // An empty key or one starting with '2' is the learner's own set and is saved in place. The
    // group is read from the key's second and third characters, e.g. "105-…" gives 5, and a key
    // shorter than three characters gives 0.
    if (!key.empty() && key.front() != '2') {
        // A shipped set is never written back: it is saved as the learner's own set of the same
        // name, group and level, as a save under a name would.
        const std::int32_t group = key.size() >= 3 ? ParseInt(key.substr(1, 2)).value_or(0) : 0;
        const int level = std::clamp<int>(LevelOfSetId(key, 1), 1, 4);
        const SaveComposedResult saved =
            SaveComposedAsSet(paths, language, units, composed, set.name, group, level,
                              confirmOverwrite, history, now);
        result.saved = saved.saved;
        result.message = saved.message;
        // On a refused or failed save the set keeps its shipped key and its earlier units.
        if (saved.saved) {
            PutComposedIntoSet(units, composed, set);
            set.setKey = SaveAsKey(group, level);
        }
        return result;
    }
    // The set in memory takes the composed units before the save, so it holds them even when
    // writing fails.
    PutComposedIntoSet(units, composed, set);
    const SaveSetAndSyncResult saved =
        SaveSetAndSync(paths, language, set, set.name, set.setKey, SaveSetMode::Save, now, history);
    // A failed save without its own message falls back to the stock one.
    if (saved.save.status != SaveSetStatus::Written) {
        result.message =
            saved.save.message.empty() ? std::string(kSetNotSavedMessage) : saved.save.message;
        return result;
    }
    result.saved = true;
    result.message = SetSavedText(set.name);
    return result;
}

// ---- The learner's own units --------------------------------------------------------------------

DeleteResult DeleteOwnUnit(CourseDatabase& db, RepetitionStore& store, int n) {
    DeleteResult result;
    if (n < 1 || n > db.units.unitCount()) {
        return result;
    }
    // The row stays in place so that every other unit number remains valid. Id 0 marks it deleted,
    // which AddToComposed skips.
    db.units.SetUnitId(n, 0);
    Unit& unit = db.units.unit(n);
    unit.foreignText.clear();
    unit.nativeText.clear();
    // Its comment line would be written under id 0 and its record keep the old id: a later unit
    // given the freed id would inherit them at the next login.
    if (!unit.userComment.empty() || unit.userKindOverride > 0) {
        unit.userComment.clear();
        unit.userKindOverride = 0;
        db.commentsDirty = true;
        result.commentsChanged = true;
    }
    // A record is reset only when it differs from a blank one, so repetitionsChanged is set only
    // when there is something to write.
    if (n <= store.capacity() && !(store.record(n) == RepetitionRecord{})) {
        store.record(n) = RepetitionRecord{};
        result.repetitionsChanged = true;
    }
    return result;
}

// ---- Closing ------------------------------------------------------------------------------------

BrowserSaveResult SaveBrowserChanges(LearnerSession& session, const BrowserChanges& changes,
                                     const Clock& clock) {
    // Each part is saved independently, and a failure in one does not stop the others. A part that
    // was not written goes to failures and is marked unsaved; one written with a problem goes to
    // notes. Comments are saved whenever they are dirty, whatever changes says, and their failure
    // sets no unsaved flag.
    BrowserSaveResult result;
    if (changes.repetitions) {
        const SaveRepetitionsResult saved = SaveLiveRepetitions(
            session.paths, session.db.units, session.repetitions, session.settings, clock);
        if (!saved.written) {
            result.failures.push_back(saved.error);
            result.unsaved.repetitions = true;
        } else if (!saved.error.empty()) {
            result.notes.push_back(saved.error);
        }
    }
    if (changes.userUnits) {
        const SaveLearnerUnitsResult saved = SaveLearnerUnits(session.paths, session.db);
        const std::string problem = LearnerUnitsSaveProblem(saved);
        if (!saved.written) {
            result.failures.push_back(problem);
            result.unsaved.userUnits = true;
        } else if (!problem.empty()) {
            result.notes.push_back(problem);
        }
    }
    if (session.db.commentsDirty) {
        std::string error;
        if (!SaveComments(session.paths, session.db, &error)) {
            result.failures.push_back("Nie udało się zapisać komentarzy: " + error);
        }
    }
    return result;
}

}  // namespace dyd
