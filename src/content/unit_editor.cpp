/*
 * Edits one unit of the course at a time: it maps a unit to the editor's boxes and back, checks
 * what was typed, and appends or replaces the unit in the table. Which unit field a box holds
 * depends on the kind (word, sentence or QA). UnitEditor keeps the edited unit number and a
 * reserved new id between Open, PrepareNew and Store, and appends each new unit to the composed
 * list it shares with the caller. Around that sit adding a group (saved to disk at once), copying
 * a recording file into the database's "wav" folder, and saving the composed units as a named set.
 */
#include "content/unit_editor.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/files.h"
#include "core/learner_files.h"
#include "core/markup.h"
#include "core/text.h"
#include "core/user_ids.h"

namespace dyd {

// Only the Plural and ExtraTranslation boxes take the long length; every other box takes the short
// one.
int FieldLength(EditorField field) {
    return field == EditorField::Plural || field == EditorField::ExtraTranslation
               ? kLongFieldLength
               : kShortFieldLength;
}

// A QA unit sets only the foreign and native captions, leaving the other captions and their shown
// flags at EditorCaptions' defaults. The plural box is offered for words in every course language
// except 1.
EditorCaptions CaptionsOf(int kind, int language) {
    EditorCaptions c;
    switch (kind) {
        case kSentenceUnit:
            c.foreign = "Zdanie:";
            c.native = "Znaczenie (wyróżnienia w znakach < >):";
            c.synonyms = "Tłumaczenie całego zdania:";
            c.hint = "Inne odp. do testu wyboru (niepoprawne):";
            c.synonymsShown = true;
            c.hintShown = true;
            break;
        case kQaUnit:
            c.foreign = "Pytanie (słówko):";
            c.native = "Odpowiedź (znaczenie):";
            break;
        default:
            c.foreign = "Słówko:";
            c.native = "Znaczenie:";
            c.synonyms = "Synonimy:";
            c.hint = "Podpowiedź:";
            c.synonymsShown = true;
            c.hintShown = true;
            c.pluralShown = language != 1;
            if (c.pluralShown) {
                c.plural = "Liczba mnoga rzeczownika:";
            }
            break;
    }
    return c;
}

// The foreign text is always in the course's code page. The Synonyms box is too, but only for
// words, because for sentences and QA units that box holds native-language text.
CodePage FieldCodePage(EditorField field, int kind, const DatabaseParameters& params) {
    if (field == EditorField::Foreign ||
        (field == EditorField::Synonyms && kind != kSentenceUnit && kind != kQaUnit)) {
        return params.foreignCodePage();
    }
    return CodePage::Cp1250;
}

// Kinds other than sentence and QA are shown as words. The boxes are reused by kind: Synonyms
// holds a sentence's translation, Plural holds a QA unit's sentenceTranslation, and Hint holds a
// sentence's distractors.
EditorFields FieldsOfUnit(const Unit& unit) {
    EditorFields f;
    f.kind = unit.unitKind == kSentenceUnit || unit.unitKind == kQaUnit ? unit.unitKind : kWordUnit;
    f[EditorField::Foreign] = unit.foreignText;
    f[EditorField::Native] = unit.nativeText;
    f[EditorField::Synonyms] = f.kind == kSentenceUnit ? unit.sentenceTranslation : unit.synonyms;
    f[EditorField::Plural] = f.kind == kQaUnit ? unit.sentenceTranslation : unit.plural;
    f[EditorField::Hint] = f.kind == kSentenceUnit ? unit.distractors : unit.hint;
    f[EditorField::Comment] = unit.comment;
    f[EditorField::ExtraTranslation] = unit.extraTranslation;
    f.groupId = unit.groupId;
    f.level = unit.level;
    f.partOfSpeech = unit.partOfSpeech;
    f.recording = unit.recording;
    return f;
}

// This is the reverse of FieldsOfUnit, with every box trimmed. Fields that the chosen kind does
// not use are emptied, so a unit switched from word to sentence keeps no old synonyms, plural or
// hint.
void StoreFields(const EditorFields& f, Unit& unit) {
    const auto field = [&f](EditorField which) { return Trim(f[which]); };
    const bool word = f.kind != kSentenceUnit && f.kind != kQaUnit;
    unit.foreignText = field(EditorField::Foreign);
    unit.nativeText = field(EditorField::Native);
    unit.comment = field(EditorField::Comment);
    unit.extraTranslation = field(EditorField::ExtraTranslation);
    unit.unitKind = word ? kWordUnit : f.kind;
    // fileKind is rewritten only when both it and userKindOverride are non-zero.
    if (unit.userKindOverride != 0 && unit.fileKind != 0) {
        unit.fileKind = unit.unitKind;  // the file takes the kind the learner chose here
    }
    unit.synonyms = word ? field(EditorField::Synonyms) : std::string();
    unit.plural = word ? field(EditorField::Plural) : std::string();
    unit.hint = word ? field(EditorField::Hint) : std::string();
    unit.distractors = f.kind == kSentenceUnit ? field(EditorField::Hint) : std::string();
    unit.sentenceTranslation.clear();
    if (f.kind == kSentenceUnit) {
        unit.sentenceTranslation = field(EditorField::Synonyms);
    } else if (f.kind == kQaUnit) {
        unit.sentenceTranslation = field(EditorField::Plural);
    }
    unit.groupId = f.groupId;
    unit.level = f.level;
    unit.partOfSpeech = f.partOfSpeech;
    unit.recording = Trim(f.recording);
}

// ---- Checks -------------------------------------------------------------------------------------

std::string GapPairText() {
    return "Każdemu oznaczeniu otwierającemu \"<\" musi odpowiadać zamykające \">\".";
}

// The check tracks nesting depth and stops at the first marker that goes below 0 or above 1. For
// "a<b<c>>" the second '<' reaches depth 2 and gives "numer:4"; the scan breaks with depth 2, so
// the unbalanced message is added as well. Only openings seen before the break are counted.
std::vector<std::string> CheckGapMarkers(std::string_view sentence) {
    std::vector<std::string> messages;
    int depth = 0;
    int opened = 0;
    for (std::size_t i = 0; i < sentence.size(); ++i) {
        if (sentence[i] == '<') {
            ++depth;
            ++opened;
        } else if (sentence[i] == '>') {
            --depth;
        } else {
            continue;
        }
        if (depth < 0 || depth > 1) {
            messages.push_back("Błędny znak (numer:" + std::to_string(i + 1) + "). " +
                               GapPairText());
            break;
        }
    }
    if (depth != 0) {
        messages.push_back("Błąd! " + GapPairText());
    }
    // More than three openings are refused even when every pair is balanced.
    if (opened > 3) {
        messages.emplace_back(kTooManyGapsMessage);
    }
    return messages;
}

// For a sentence, gap errors are returned on their own, before any other check. An '=' in any box
// is refused. A sentence passes with either a meaning or a whole-sentence translation, while the
// other kinds need the meaning.
std::vector<std::string> CheckFields(const EditorFields& f) {
    if (f.kind == kSentenceUnit) {
        std::vector<std::string> gaps = CheckGapMarkers(f[EditorField::Foreign]);
        if (!gaps.empty()) {
            return gaps;
        }
    }
    std::vector<std::string> messages;
    if (std::any_of(f.text.begin(), f.text.end(),
                    [](const std::string& t) { return t.find('=') != std::string::npos; })) {
        messages.emplace_back(kEqualsSignMessage);
    }
    if (TrimView(f[EditorField::Foreign]).empty()) {
        messages.emplace_back(kNoForeignTextMessage);
    }
    const bool noNative = TrimView(f[EditorField::Native]).empty();
    if (f.kind == kSentenceUnit) {
        if (noNative && TrimView(f[EditorField::Synonyms]).empty()) {
            messages.emplace_back(kNoSentenceMeaningMessage);
        }
    } else if (noNative) {
        messages.emplace_back(kNoMeaningMessage);
    }
    return messages;
}

// ---- Groups -------------------------------------------------------------------------------------

std::int32_t NewGroupId(const std::vector<Group>& groups) {
    // The new id is one above the highest id in the learner range; ids outside that range are
    // ignored, and gaps below the highest are not reused. With learner groups kFirstLearnerGroup
    // and kFirstLearnerGroup+2 the result is kFirstLearnerGroup+3. With none it is
    // kFirstLearnerGroup. Once the highest is kLastLearnerGroup the result is 0.
    std::int32_t highest = kFirstLearnerGroup - 1;
    for (const Group& g : groups) {
        if (g.groupId >= kFirstLearnerGroup && g.groupId <= kLastLearnerGroup) {
            highest = std::max(highest, g.groupId);
        }
    }
    return highest >= kLastLearnerGroup ? 0 : highest + 1;
}

// A name that is blank after trimming returns not added and with no message. The checks run in a
// fixed order: exact duplicate name, '=', group count, then a free id.
AddGroupResult AddGroup(const AppPaths& paths, CourseDatabase& db, std::string_view name) {
    std::vector<Group>& groups = db.groups;
    AddGroupResult result;
    const std::string trimmed = Trim(name);
    if (trimmed.empty()) {
        return result;
    }
    const auto refuse = [&result](std::string_view message) {
        result.message = message;
        return result;
    };
    if (std::any_of(groups.begin(), groups.end(),
                    [&trimmed](const Group& g) { return g.name == trimmed; })) {
        return refuse(kGroupExistsMessage);
    }
    if (trimmed.find('=') != std::string::npos) {
        return refuse(kGroupNameEqualsMessage);
    }
    if (static_cast<int>(groups.size()) >= kMaxGroups) {
        return refuse(kGroupsFullMessage);
    }
    const std::int32_t id = NewGroupId(groups);
    if (id == 0) {
        return refuse(kGroupIdsUsedMessage);
    }
    Group group;
    group.groupId = id;
    group.listed = 1;
    group.name = trimmed;
    // The group is appended before saving because SaveGroups writes the table; it is removed again
    // on failure so the table matches the file.
    groups.push_back(group);
    std::string error;
    if (!SaveGroups(paths, db, &error)) {
        groups.pop_back();
        return refuse(std::string(kGroupsNotSavedMessage) + error);
    }
    // Every group is written as listed; the table says so too.
    for (Group& g : groups) {
        g.listed = 1;
    }
    result.added = true;
    result.groupId = id;
    return result;
}

// ---- The editor ---------------------------------------------------------------------------------

std::string RecordingFolder(const AppPaths& paths) {
    // The trailing slash lets a file name be appended directly.
    std::string folder = ResolvePath(paths.databaseDir, "wav");
    folder += '/';
    return folder;
}

// The editor keeps references only, so the paths, database, store and composed list must outlive
// it. The composed list is the caller's own.
UnitEditor::UnitEditor(const AppPaths& paths, CourseDatabase& db, const RepetitionStore& store,
                       std::vector<int>& composed)
    : paths_(paths), db_(db), store_(store), composed_(composed) {}

void UnitEditor::Open(int editedUnit) {
    // Opening the editor always starts an empty composed list, which Store then fills with the
    // units added.
    composed_.clear();
    // The drop-downs start as the window does: the default group when there is one, else the
    // first, level 2, part of speech "inne", a word.
    fields_ = EditorFields();
    fields_.groupId = 0;
    // Group 0 is skipped; the first other group is taken unless kDefaultGroupId appears, which
    // wins and ends the loop. The choice stays for a new unit because PrepareNew keeps the group.
    for (const Group& g : db_.groups) {
        if (g.groupId == 0) {
            continue;
        }
        if (fields_.groupId == 0 || g.groupId == kDefaultGroupId) {
            fields_.groupId = g.groupId;
        }
        if (g.groupId == kDefaultGroupId) {
            break;
        }
    }
    // An out-of-range unit number opens the editor for a new unit instead.
    if (editedUnit > 0 && editedUnit <= db_.units.unitCount()) {
        editedUnit_ = editedUnit;
        const Unit& unit = db_.units.unit(editedUnit);
        fields_ = FieldsOfUnit(unit);
        preparedId_ = unit.unitId;
        return;
    }
    editedUnit_ = 0;
    PrepareNew();
}

// Only the texts and recording are cleared; kind, group, level and part of speech stay for the
// next unit. The id is reserved now so RecordingTarget can name the file before the unit exists.
void UnitEditor::PrepareNew() {
    editedUnit_ = 0;
    for (std::string& text : fields_.text) {
        text.clear();
    }
    fields_.recording.clear();
    preparedId_ = NextUserId(db_, store_) + 1;
}

std::string UnitEditor::RecordingTarget() const {
    // With preparedId_ 5001 this is the recording folder followed by "5001.wav".
    return RecordingFolder(paths_) + std::to_string(preparedId_) + ".wav";
}

UnitEditor::StoreResult UnitEditor::Store(const EditorFields& fields) {
    StoreResult result;
    result.messages = CheckFields(fields);
    if (!result.messages.empty()) {
        return result;
    }
    UnitTable& units = db_.units;
    // editedUnit_ is 0 after PrepareNew and -1 after a store, so a second Store without PrepareNew
    // also adds. Its preparedId_ is then already in the table, so it is refused with
    // kNoIdsLeftMessage.
    const bool adding = editedUnit_ <= 0;
    if (db_.unreadLearnerUnits.failed() &&
        (adding || units.unit(editedUnit_).recordingSource == 1)) {
        // The unit could never be written, and a new one could take the id of a unit in the
        // unread file.
        result.messages.push_back(NotRewrittenText(db_.unreadLearnerUnits) + " " +
                                  std::string(kLearnerUnitsLockedMessage));
        return result;
    }
    if (adding) {
        if (units.unitCount() >= kMaxUnits) {
            result.messages.emplace_back(kAddUnitNoRoomMessage);
            return result;
        }
        // The reserved id must lie in the learner id range and must not already be in the table.
        if (!UserIdFits(db_.params, preparedId_) || units.IndexOfUnitId(preparedId_) != -1) {
            result.messages.emplace_back(kNoIdsLeftMessage);
            return result;
        }
    }
    Unit unit;
    if (adding) {
        unit.unitId = preparedId_;
        unit.recordingSource = 1;
    } else {
        // Editing starts from a copy of the stored unit, so its id, recordingSource and other
        // fields the editor does not show are kept.
        unit = units.unit(editedUnit_);
    }
    StoreFields(fields, unit);
    // Sentences are found by the example search through their search copy.
    unit.searchText =
        unit.unitKind == kSentenceUnit ? SearchTextOf(unit.foreignText) : std::string();
    // Units of the learner's file (recordingSource 1) must format as a file line. This is checked
    // before the table changes, so a refusal leaves it untouched.
    if (unit.recordingSource == 1) {
        LearnerLineProblem problem = LearnerLineProblem::None;
        if (!FormatLearnerUnitLine(unit, &problem)) {
            result.messages.push_back(std::string(kUnitNotWritableMessage) +
                                      LearnerLineProblemText(problem) + ".");
            return result;
        }
    }
    // A new unit takes the next number at the end of the table. It joins the composed list only
    // while there is room; a full list does not stop the unit from being stored.
    if (adding) {
        units.Append(std::move(unit));
        result.unitNumber = units.unitCount();
        if (static_cast<int>(composed_.size()) < kMaxComposed) {
            composed_.push_back(result.unitNumber);
            result.composedGrew = true;
        }
    } else {
        result.unitNumber = editedUnit_;
        units.unit(editedUnit_) = std::move(unit);
    }
    fields_ = fields;
    // Setting -1 ends editing of this unit; the next Store counts as adding.
    editedUnit_ = -1;
    result.stored = true;
    return result;
}

// ---- Recordings ---------------------------------------------------------------------------------

std::string LowSpaceMessage(std::string_view programDir) {
    // Only the first three characters of the program folder are named: for "D:\kurs" that is
    // "D:\".
    return "Za mało wolnego miejsca na dysku twardym (" + std::string(programDir.substr(0, 3)) +
           ").";
}

// A failing query gives nullopt, and the caller then does not refuse for lack of space.
std::optional<std::uint64_t> FreeBytesOf(const std::string& folder) {
    std::error_code error;
    const std::filesystem::space_info info = std::filesystem::space(folder, error);
    if (error) {
        return std::nullopt;
    }
    return info.available;
}

// Allowed are ASCII letters and digits, space, '.', '_', '-', '(' and ')', with no space at either
// end and not "." or "..". So "lekcja 1.wav" is plain, while "żaba.wav" is not.
bool PlainRecordingName(std::string_view name) {
    if (name.empty() || name.front() == ' ' || name.back() == ' ' || name == "." || name == "..") {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == ' ' || c == '.' || c == '_' || c == '-' || c == '(' || c == ')';
    });
}

std::string RecordingCopiedAsText(std::string_view name, std::string_view chosenName) {
    return "Plik z nagraniem został skopiowany jako " + std::string(name) + ": nazwa \u201E" +
           std::string(chosenName) + "\u201D zawiera znaki, których nie można zapisać w jednostce.";
}

// The steps run in a fixed order: free space, creating the folder, the playable hook, choosing the
// name, then the copy. Unknown free space or an absent hook does not stop it. The file keeps its
// own name when that name is plain or no unitName is given; otherwise it is stored under unitName.
AttachResult AttachRecordingFile(const AppPaths& paths, const std::string& source,
                                 const AttachHooks& hooks, std::string_view unitName) {
    AttachResult result;
    const auto stop = [&result](AttachStatus status, std::string message) {
        result.status = status;
        result.message = std::move(message);
        return result;
    };
    const std::optional<std::uint64_t> free =
        hooks.freeBytes ? hooks.freeBytes(paths.programDir) : FreeBytesOf(paths.programDir);
    if (free && *free < kMinFreeBytes) {
        return stop(AttachStatus::Refused, LowSpaceMessage(paths.programDir));
    }
    const std::string folder = RecordingFolder(paths);
    if (!DirectoryExists(folder)) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error || !DirectoryExists(folder)) {
            return stop(AttachStatus::Refused, std::string(kCannotCreateDirectory));
        }
    }
    if (hooks.playable && !hooks.playable(source)) {
        return stop(AttachStatus::Refused, std::string(kUnreadableSoundMessage));
    }
    const std::string chosen = std::filesystem::path(source).filename().string();
    const bool plain = PlainRecordingName(chosen) || unitName.empty();
    const std::string name = plain ? chosen : std::string(unitName);
    const std::string target = folder + name;
    std::error_code same;
    // When equivalent reports an error it yields false, so the source is treated as a different
    // file.
    const bool itself = std::filesystem::equivalent(source, target, same);
    // Without a confirmReplace hook an existing file is overwritten without asking; a refusal ends
    // with Declined and an empty message.
    if (!itself && FileExists(target) && hooks.confirmReplace && !hooks.confirmReplace()) {
        return stop(AttachStatus::Declined, {});
    }
    if (!itself) {
        const FileRead bytes = ReadFileChecked(source);
        std::string error;
        // A read that neither succeeded nor reported an error is described as a missing file.
        if (!bytes.read()) {
            return stop(AttachStatus::Failed,
                        std::string(kCopyFailedMessage) +
                            (bytes.failed() ? bytes.error : SystemReadErrorText(ENOENT)));
        }
        if (!WriteFileAtomically(target, bytes.bytes, &error)) {
            return stop(AttachStatus::Failed, std::string(kCopyFailedMessage) + error);
        }
    }
    result.status = AttachStatus::Attached;
    result.name = name;
    if (plain) {
        result.message = kRecordingCopiedMessage;
    } else {
        result.chosenName = chosen;
        result.message = RecordingCopiedAsText(name, chosen);
    }
    return result;
}

// An empty string means the file was written and no unit was refused. Of the refused units all are
// counted, but only the first is described.
std::string LearnerUnitsSaveProblem(const SaveLearnerUnitsResult& result) {
    if (!result.written) {
        return "Nie udało się zapisać jednostek ucznia (" + std::string(kLearnerUnitsFile) +
               "): " + result.error;
    }
    if (result.refused.empty()) {
        return {};
    }
    const RefusedUnit& first = result.refused.front();
    return "Nie zapisano " + std::to_string(result.refused.size()) +
           " jednostek ucznia (pierwsza: id " + std::to_string(first.unitId) + ", " +
           LearnerLineProblemText(first.problem) + ").";
}

// ---- Saving the added units as a set ----------------------------------------------------------

std::string SetSavedText(std::string_view name) {
    // The name arrives as Windows-1250 bytes and is converted for the window.
    return "Ćwiczenie \"" + ToUtf8(name, CodePage::Cp1250) + "\" zapisano.";
}

std::string SaveAsKey(std::int32_t groupId, int level) {
    // Group 7 at level 3 gives "207-3".
    return "2" + ZeroPad(2, groupId) + "-" + std::to_string(level);
}

// Unit numbers outside 1..unitCount are skipped, and so is everything after kMaxSetUnits units.
// The order is kept, and codes holds each unit's id alongside its number.
CurrentSet SetOfUnits(const UnitTable& units, const std::vector<int>& unitNumbers) {
    CurrentSet set;
    for (const int n : unitNumbers) {
        if (set.count >= kMaxSetUnits || n < 1 || n > units.unitCount()) {
            continue;
        }
        set.unitNumbers[static_cast<std::size_t>(set.count)] = n;
        set.codes[static_cast<std::size_t>(set.count)] = units.unit(n).unitId;
        ++set.count;
    }
    return set;
}

SaveComposedResult SaveComposedAsSet(const AppPaths& paths, int language, const UnitTable& units,
                                     const std::vector<int>& composed, std::string_view name,
                                     std::int32_t groupId, int level,
                                     const std::function<bool()>& confirmOverwrite,
                                     ExerciseHistory& history, double now) {
    SaveComposedResult result;
    const std::string trimmed = Trim(name);
    // A blank name returns not saved with no message.
    if (trimmed.empty()) {
        return result;
    }
    const std::string key = SaveAsKey(groupId, level);
    const CurrentSet set = SetOfUnits(units, composed);
    SaveSetMode mode = SaveSetMode::Save;
    // When a set of this name exists and overwriting is not confirmed, whether because the hook is
    // missing or it says no, nothing is saved. The user sets are still synced into the history.
    if (SetNameExists(paths, language, trimmed)) {
        if (!confirmOverwrite || !confirmOverwrite()) {
            SyncUserSets(paths, language, now, history);
            result.message = kSetNotSavedMessage;
            return result;
        }
        mode = SaveSetMode::Overwrite;
    }
    const SaveSetAndSyncResult saved =
        SaveSetAndSync(paths, language, set, trimmed, key, mode, now, history);
    // An empty message from the save is replaced by the general not-saved text.
    if (saved.save.status != SaveSetStatus::Written) {
        result.message =
            saved.save.message.empty() ? std::string(kSetNotSavedMessage) : saved.save.message;
        return result;
    }
    result.saved = true;
    result.message = SetSavedText(trimmed);
    return result;
}

}  // namespace dyd
