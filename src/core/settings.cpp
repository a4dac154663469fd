/*
 * Reads and writes the per-database settings file: CRLF-ended lines, one value per line, in the
 * fixed order that ParseSettings reads and FormatSettings writes. ParseSettings pulls each line
 * through SettingsReader, which sits on LineReader and records each unreadable line as a
 * SettingsRepair; most values are then clamped to their ranges, and RepairLearningKinds adjusts
 * the learning-kind tables last. LoadSettings tries the user folder before the database folder,
 * parses the first file it can read and raises the start counter. SaveSettings writes corrections
 * first when the database is in correction mode, then writes the settings file into the user
 * folder, joining both failures into one error text.
 */
#include "core/settings.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "core/codepage.h"
#include "core/database.h"
#include "core/datetime.h"
#include "core/files.h"
#include "core/learner_files.h"
#include "core/text.h"

namespace dyd {

namespace {

// Each line FormatSettings writes ends with this pair, so a saved file always ends in a line
// break.
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kKnownIntervalWhenCut = "100";
constexpr int kKnownIntervalLine = 58;

// Hands out the lines of a settings file one by one. Past the end of the file the last text
// read comes again, except that the line of the known interval reads "100".
class LineReader {
  public:
    // The lines are views into bytes, so bytes must outlive the reader and every Line it returns.
    explicit LineReader(std::string_view bytes) : lines_(SplitLines(bytes)) {}

    // True only for a file with no lines at all: an empty byte string gives none, while "\n" gives
    // one empty line.
    bool empty() const { return lines_.empty(); }

    struct Line {
        // Counts from 1 and keeps counting past the end of the file, so it names the line the
        // caller asked for, not the last one read.
        int number = 0;
        std::string_view text;
        bool present = false;  // false when the file had already ended
    };

    Line Next() {
        ++number_;
        if (next_ < lines_.size()) {
            last_ = lines_[next_++];
            return {number_, last_, true};
        }
        if (number_ == kKnownIntervalLine) {
            last_ = kKnownIntervalWhenCut;
        }
        return {number_, last_, false};
    }

  private:
    std::vector<std::string_view> lines_;
    std::size_t next_ = 0;
    std::string_view last_;
    int number_ = 0;
};

// Each method consumes exactly one line, so the order of calls in ParseSettings is the file
// layout. repairs may be null, and then nothing is recorded.
class SettingsReader {
  public:
    SettingsReader(std::string_view bytes, std::vector<SettingsRepair>* repairs)
        : reader_(bytes), repairs_(repairs) {}

    // int: the line read as a number (empty counts as 0).
    void Int(int& value, int fallback) {
        const LineReader::Line line = reader_.Next();
        value = IntOf(line, fallback);
    }

    // flag: true exactly when the line reads as the number 1.
    void Flag(bool& value, bool fallback) {
        const LineReader::Line line = reader_.Next();
        // IntOf trims the line, so " 1 " gives true and "2" gives false without a repair. Text
        // that is no number gives the fallback.
        value = IntOf(line, fallback ? 1 : 0) == 1;
    }

    // flag-if-present: an empty (trimmed) line leaves the value; otherwise the line must be "1"
    // exactly, blanks included.
    void FlagIfPresent(bool& value) {
        const LineReader::Line line = reader_.Next();
        if (!TrimView(line.text).empty()) {
            // Unlike Flag, there is no trimming or number parsing: " 1" and "01" both give false.
            value = line.text == "1";
        }
    }

    // int-if-present: an empty line leaves the value; emptiness is judged on the trimmed line
    // when trimmedEmpty is set, on the line as it stands otherwise.
    void IntIfPresent(int& value, bool trimmedEmpty) {
        const LineReader::Line line = reader_.Next();
        // With trimmedEmpty false, a line of blanks counts as present; IntOrZero then trims it to
        // nothing and the value becomes 0.
        const bool empty = trimmedEmpty ? TrimView(line.text).empty() : line.text.empty();
        if (!empty) {
            // The current value is the fallback, so a line that is no number keeps it; such a line
            // is reported only when it was really in the file.
            value = IntOf(line, value);
        }
    }

    // A decimal with "."; a line that is none is always reported, also when it is repeated
    // because the file ended.
    void Decimal(double& value, double fallback) {
        const LineReader::Line line = reader_.Next();
        if (const std::optional<double> parsed = ParseDecimal(line.text)) {
            value = *parsed;
            return;
        }
        Repair(line);
        // A repeated line that is no decimal is reported again under each later line number it
        // stands in for.
        value = fallback;
    }

    bool empty() const { return reader_.empty(); }

  private:
    // IntOrZero turns a blank line into 0 and gives nothing for text outside int32 range or with
    // any non-digit after an optional sign.
    int IntOf(const LineReader::Line& line, int fallback) {
        if (const std::optional<std::int32_t> parsed = IntOrZero(line.text)) {
            return *parsed;
        }
        // A repeated line was reported where it stood.
        if (line.present) {
            Repair(line);
        }
        return fallback;
    }

    // The text is copied because the line is only a view into the file bytes.
    void Repair(const LineReader::Line& line) {
        if (repairs_ != nullptr) {
            repairs_->push_back({line.number, std::string(line.text)});
        }
    }

    LineReader reader_;
    std::vector<SettingsRepair>* repairs_;
};

// Both bounds are allowed: Outside(6, 6, 17) is false.
bool Outside(int value, int low, int high) {
    return value < low || value > high;
}

void AppendInt(std::string& out, int value) {
    out += std::to_string(value);
    out += kCrLf;
}

void AppendFlag(std::string& out, bool value) {
    out += value ? "1" : "0";
    out += kCrLf;
}

// "0.00" with "." whatever the locale.
void AppendFrequency(std::string& out, double value) {
    // A non-finite factor would not be written as a plain decimal, so the default is written
    // instead.
    if (!std::isfinite(value)) {
        value = kDefaultFrequencyFactor;
    }
    char buffer[400];
    const auto [ptr, ec] =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 2);
    out += ec == std::errc{} ? std::string_view(buffer, static_cast<std::size_t>(ptr - buffer))
                             : std::string_view("1.90");
    out += kCrLf;
}

}  // namespace

std::string RepairMessage(const SettingsRepair& repair) {
    // The stored text is raw file bytes, converted from code page 1250 to UTF-8 for display.
    return std::string(kRepairedLineMessage) + ToUtf8(repair.text, CodePage::Cp1250) + ".";
}

std::string RepairsMessage(const std::vector<SettingsRepair>& repairs) {
    // No repairs give an empty message, and a single repair gives the short RepairMessage form.
    if (repairs.size() <= 1) {
        return repairs.empty() ? std::string() : RepairMessage(repairs.front());
    }
    constexpr std::size_t kShownLines = 10;
    constexpr std::size_t kShownBytes = 60;
    std::string message =
        "Naprawiono błędy w pliku ustawień, w " + std::to_string(repairs.size()) + " liniach:";
    // At most ten lines are listed, each cut to its first 60 bytes.
    for (std::size_t i = 0; i < repairs.size() && i < kShownLines; ++i) {
        const std::string_view text = repairs[i].text;
        std::string shown;
        for (std::size_t b = 0; b < text.size() && b < kShownBytes; ++b) {
            const auto byte = static_cast<unsigned char>(text[b]);
            // Each byte is converted on its own, as one byte is one character in this code page.
            const std::string utf8 = ToUtf8(text.substr(b, 1), CodePage::Cp1250);
            // Control bytes, DEL and bytes that convert to the replacement character are shown in
            // hex, so byte 0x09 appears as "\x09".
            if (byte < 0x20 || byte == 0x7F || utf8 == "\uFFFD") {
                static constexpr char kHex[] = "0123456789ABCDEF";
                shown += "\\x";
                shown += kHex[byte >> 4];
                shown += kHex[byte & 15];
            } else {
                shown += utf8;
            }
        }
        if (text.size() > kShownBytes) {
            shown += "…";
        }
        message += "\nlinia " + std::to_string(repairs[i].line) + ": " + shown;
    }
    if (repairs.size() > kShownLines) {
        // With 13 repairs, ten are listed and this adds "i 3 innych".
        message += "\ni " + std::to_string(repairs.size() - kShownLines) + " innych";
    }
    return message;
}

std::string SettingsFileName(std::string_view databaseCode) {
    return std::string(databaseCode) + std::string(kSettingsExtension);
}

// Tables 1, 2 and 3 are handled as words, sentences and question-answer. The determining kinds are
// marked first, but the clearing loops run afterwards, so any slot they clear ends false even if
// it was just marked.
void RepairLearningKinds(Settings& s) {
    auto& words = s.learningKinds[1];
    auto& sentences = s.learningKinds[2];
    auto& qa = s.learningKinds[3];
    if (!Outside(s.determiningKindWords, 1, kKindSlots)) {
        words[s.determiningKindWords] = true;
    }
    if (!Outside(s.determiningKindSentences, 1, kKindSlots)) {
        sentences[s.determiningKindSentences] = true;
    }
    qa[17] = true;
    for (int k = 10; k <= 15; ++k) {
        words[k] = false;
    }
    for (int k = 17; k <= kKindSlots; ++k) {
        words[k] = false;
    }
    for (int k = 1; k <= 8; ++k) {
        sentences[k] = false;
    }
    for (int k = 1; k <= kKindSlots; ++k) {
        qa[k] = k == 17;
    }
}

// Values absent from the file take the defaults in s. A file of no bytes returns the defaults
// without reading or reporting anything.
Settings ParseSettings(std::string_view bytes, std::vector<SettingsRepair>* repairs) {
    const Settings defaults;
    Settings s;
    SettingsReader in(bytes, repairs);
    if (in.empty()) {
        return s;
    }

    in.Int(s.determiningKindWords, defaults.determiningKindWords);  // 1
    // For example, 5 and 18 both become 6.
    if (Outside(s.determiningKindWords, 6, 17)) {
        s.determiningKindWords = 6;
    }
    for (int k = 1; k <= kKindSlots; ++k) {  // 2-21
        // A missing line keeps the default, but a line of blanks sets 0 (see IntIfPresent).
        in.IntIfPresent(s.repetitionKindRule[k], false);
        if (Outside(s.repetitionKindRule[k], 0, 4)) {
            s.repetitionKindRule[k] = 0;
        }
    }
    in.Flag(s.reservedFlag22, defaults.reservedFlag22);  // 22
    in.Int(s.intensity, defaults.intensity);             // 23
    if (Outside(s.intensity, 0, 2)) {
        s.intensity = 0;
    }
    // Each pack takes two lines, its flag and then its position.
    for (int n = 1; n <= kInterludePacks; ++n) {  // 24-37
        in.FlagIfPresent(s.interludeEnabled[n]);
        in.IntIfPresent(s.interludePosition[n], true);
    }
    in.Int(s.reservedNumber38, defaults.reservedNumber38);  // 38
    // Only the upper bound is checked: negative values stay as read.
    if (s.reservedNumber38 > 100) {
        s.reservedNumber38 = 1;
    }
    in.Int(s.determiningKindSentences, defaults.determiningKindSentences);  // 39
    if (Outside(s.determiningKindSentences, 12, 18)) {
        s.determiningKindSentences = 18;
    }
    in.Flag(s.showStatistics, defaults.showStatistics);                      // 40
    in.Flag(s.proposeSentenceExercises, defaults.proposeSentenceExercises);  // 41
    in.Int(s.reservedNumber42, defaults.reservedNumber42);                   // 42
    in.Int(s.reservedNumber42, defaults.reservedNumber42);                   // 43 wins
    if (s.reservedNumber42 > 1000) {
        s.reservedNumber42 = 1;
    }
    in.Decimal(s.frequencyFactor, kDefaultFrequencyFactor);  // 44
    // Both lines are read, and both are reported if bad; only the second value is kept before
    // clamping to 1.0-4.0.
    in.Decimal(s.frequencyFactor, kDefaultFrequencyFactor);  // 45 wins
    if (s.frequencyFactor < 1.0) {
        s.frequencyFactor = 1.0;
    } else if (s.frequencyFactor > 4.0) {
        s.frequencyFactor = 4.0;
    }
    for (int i = 1; i <= 4; ++i) {  // 46-49
        in.Flag(s.searchOptions[i], defaults.searchOptions[i]);
    }
    in.Flag(s.helpHintShown, defaults.helpHintShown);                          // 50
    in.Flag(s.reservedFlag51, defaults.reservedFlag51);                        // 51
    in.Flag(s.f5HintShown, defaults.f5HintShown);                              // 52
    in.Flag(s.intensityOneInRepetitions, defaults.intensityOneInRepetitions);  // 53
    in.Int(s.masteredInterval, defaults.masteredInterval);                     // 54
    // A value below the lower bound becomes 6, not 4.
    if (s.masteredInterval < 4) {
        s.masteredInterval = 6;
    } else if (s.masteredInterval > 200) {
        s.masteredInterval = 200;
    }
    in.Flag(s.interludesAtEndOnly, defaults.interludesAtEndOnly);  // 55
    in.Int(s.startCounter, defaults.startCounter);                 // 56
    in.Int(s.savedRecordCount, defaults.savedRecordCount);         // 57
    // A file that ends before this line gets "100" from LineReader, which passes the 3-400 check.
    in.Int(s.knownInterval, defaults.knownInterval);               // 58
    if (Outside(s.knownInterval, 3, 400)) {
        s.knownInterval = 100;
    }
    in.Flag(s.showSummary, defaults.showSummary);     // 59
    for (int t = 1; t <= kLearningKindTables; ++t) {  // 60-139
        for (int k = 1; k <= kKindSlots; ++k) {
            in.Flag(s.learningKinds[t][k], defaults.learningKinds[t][k]);
        }
    }
    in.Int(s.learningMode, defaults.learningMode);  // 140
    if (Outside(s.learningMode, 0, 2)) {
        s.learningMode = 0;
    }
    in.Int(s.newUnitsCountIndex, defaults.newUnitsCountIndex);                      // 141
    in.Int(s.filterLevel, defaults.filterLevel);                                    // 142
    in.Int(s.filterWordClass, defaults.filterWordClass);                            // 143
    in.Int(s.filterUnitType, defaults.filterUnitType);                              // 144
    in.Int(s.filterLearned, defaults.filterLearned);                                // 145
    in.Int(s.presentationNextDelay, defaults.presentationNextDelay);                // 146
    in.Int(s.presentationTranslationDelay, defaults.presentationTranslationDelay);  // 147
    in.Int(s.presentationBackground, defaults.presentationBackground);              // 148
    in.Int(s.groupIndex, defaults.groupIndex);                                      // 149

    // Runs after every line is read, so the table fixes win over whatever the file held.
    RepairLearningKinds(s);
    return s;
}

// Writes the fields in the same order, and the same count of lines, as ParseSettings reads them,
// so each written line i is read back as line i.
std::string FormatSettings(const Settings& s) {
    std::string out;
    // Four bytes per line is only a starting size; the string grows as needed.
    out.reserve(kSettingsLines * 4);
    AppendInt(out, s.determiningKindWords);
    for (int k = 1; k <= kKindSlots; ++k) {
        AppendInt(out, s.repetitionKindRule[k]);
    }
    AppendFlag(out, s.reservedFlag22);
    AppendInt(out, s.intensity);
    for (int n = 1; n <= kInterludePacks; ++n) {
        AppendFlag(out, s.interludeEnabled[n]);
        AppendInt(out, s.interludePosition[n]);
    }
    AppendInt(out, s.reservedNumber38);
    AppendInt(out, s.determiningKindSentences);
    AppendFlag(out, s.showStatistics);
    AppendFlag(out, s.proposeSentenceExercises);
    AppendInt(out, s.reservedNumber42);
    AppendInt(out, s.reservedNumber42);
    AppendFrequency(out, s.frequencyFactor);
    AppendFrequency(out, s.frequencyFactor);
    for (int i = 1; i <= 4; ++i) {
        AppendFlag(out, s.searchOptions[i]);
    }
    AppendFlag(out, s.helpHintShown);
    AppendFlag(out, s.reservedFlag51);
    AppendFlag(out, s.f5HintShown);
    AppendFlag(out, s.intensityOneInRepetitions);
    AppendInt(out, s.masteredInterval);
    AppendFlag(out, s.interludesAtEndOnly);
    AppendInt(out, s.startCounter);
    AppendInt(out, s.savedRecordCount);
    AppendInt(out, s.knownInterval);
    AppendFlag(out, s.showSummary);
    for (int t = 1; t <= kLearningKindTables; ++t) {
        for (int k = 1; k <= kKindSlots; ++k) {
            AppendFlag(out, s.learningKinds[t][k]);
        }
    }
    AppendInt(out, s.learningMode);
    AppendInt(out, s.newUnitsCountIndex);
    AppendInt(out, s.filterLevel);
    AppendInt(out, s.filterWordClass);
    AppendInt(out, s.filterUnitType);
    AppendInt(out, s.filterLearned);
    AppendInt(out, s.presentationNextDelay);
    AppendInt(out, s.presentationTranslationDelay);
    AppendInt(out, s.presentationBackground);
    AppendInt(out, s.groupIndex);
    return out;
}

LoadedSettings LoadSettings(const AppPaths& paths) {
    LoadedSettings result;
    const std::string name = SettingsFileName(paths.databaseCode);
    std::optional<std::string> bytes;
    // The user folder is tried first; a folder with an empty name is skipped.
    for (const std::string& folder : {paths.userDir, paths.databaseDir}) {
        if (folder.empty() || !FileExistsUnder(folder, name)) {
            continue;
        }
        const std::string file = ResolvePath(folder, name);
        bytes = ReadFileBytes(file);
        if (bytes) {
            result.file = file;
            break;
        }
        // A user-folder file that exists but cannot be read is recorded, and the database folder
        // is tried next.
        if (folder == paths.userDir) {
            result.unreadableFile = file;
        }
    }
    // With no readable file, the result holds default settings, no file name and no repairs.
    if (!bytes) {
        return result;
    }
    result.settings = ParseSettings(*bytes, &result.repairs);
    // The counter rises once per load and stops at the int maximum instead of overflowing.
    if (result.settings.startCounter < std::numeric_limits<int>::max()) {
        ++result.settings.startCounter;
    }
    return result;
}

std::string SettingsUnreadableMessage(std::string_view file) {
    return "Nie można odczytać pliku ustawień [" + std::string(file) +
           "]. Program działa na ustawieniach domyślnych i nie zapisze ich w miejsce tego "
           "pliku, dopóki nie zatwierdzisz okna Ustawienia.";
}

SaveSettingsResult SaveSettings(const AppPaths& paths, const Settings& settings,
                                const CourseDatabase& db) {
    SaveSettingsResult result;
    std::string reason;
    // Corrections are written only when the unread corrections did not fail; otherwise the
    // NotRewrittenText reason is used for the error.
    if (db.correctionMode) {
        result.correctionsWritten =
            !db.unreadCorrections.failed() && SaveCorrections(paths, db.units, &reason);
        if (db.unreadCorrections.failed()) {
            reason = NotRewrittenText(db.unreadCorrections);
        }
        if (!result.correctionsWritten) {
            result.error = std::string(kCorrectionsNotSavedMessage) + " (" + reason + ")";
        }
    }
    // The settings file is written even when saving corrections failed, and always into the user
    // folder, whichever folder it was loaded from.
    result.settingsWritten =
        WriteFileAtomically(ResolvePath(paths.userDir, SettingsFileName(paths.databaseCode)),
                            FormatSettings(settings), &reason);
    if (!result.settingsWritten) {
        // When both saves fail, the two messages are joined with a line break.
        if (!result.error.empty()) {
            result.error += "\n";
        }
        result.error += std::string(kSettingsNotSavedMessage) + " (" + reason + ")";
    }
    return result;
}

}  // namespace dyd
