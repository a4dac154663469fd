/*
 * Searches the units for sentences containing a typed phrase and builds one marked-up text from
 * the hits, and reads unit numbers back out of that text's icon tokens. SearchSentences writes
 * each hit as optional "#S=nnnnn#" (recording) and "#N=nnnnn#" (translation) tokens, where nnnnn
 * is the unit number padded to five digits, followed by the sentence and "@". IconUnit parses such
 * a token back into a unit number, and TranslationLine gives the text shown for that unit.
 */
#include "content/sentence_search.h"

#include "core/markup.h"
#include "core/text.h"

namespace dyd {

// A recording field that is blank after trimming, or exactly "0", counts as no recording.
bool HasPlayableRecording(const Unit& unit) {
    const std::string_view recording = TrimView(unit.recording);
    return !recording.empty() && recording != "0";
}

std::optional<std::string> SearchSentences(const UnitTable& units, std::string_view typed) {
    // The pattern is trimmed and lowered with LowerAZ so that it matches the form held in each
    // unit's searchText; a blank pattern gives nullopt, not the nothing-found text.
    const std::string pattern = LowerAZ(TrimView(typed));
    if (pattern.empty()) {
        return std::nullopt;
    }
    std::string text;
    int found = 0;
    // The sentence files' rows, and the learner's own sentences read among the words.
    for (int u = 1; u <= units.unitCount() && found < kMaxFoundSentences; ++u) {
        const Unit& unit = units.unit(u);
        if (!IsSearchedSentence(units, u) || unit.searchText.find(pattern) == std::string::npos) {
            continue;
        }
        ++found;
        const std::string number = ZeroPad(5, u);
        if (HasPlayableRecording(unit)) {
            text += "#S=" + number + "#";
        }
        text += " ";
        if (!TrimView(unit.sentenceTranslation).empty()) {
            text += "#N=" + number + "# ";
        }
        text += StripGapMarkers(unit.foreignText);
        text += "@";
    }
    if (found == 0) {
        text = kNothingFound;
    }
    // Gap markup is turned into italics over the whole assembled text, including the nothing-found
    // text.
    return GapsToItalics(text);
}

// The tokens are the ones SearchSentences writes: "#S=00042#" gives 42, because the
// three-character prefix is skipped and the next five characters must all be digits. Tokens
// shorter than eight characters, non-digit characters and numbers outside 1..unitCount give
// nullopt.
std::optional<int> IconUnit(std::string_view token, const UnitTable& units) {
    if (token.size() < 8) {
        return std::nullopt;
    }
    const std::string_view digits = token.substr(3, 5);
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    const std::optional<std::int32_t> number = ParseInt(digits);
    if (!number || *number < 1 || *number > units.unitCount()) {
        return std::nullopt;
    }
    return *number;
}

// A non-blank translation is returned as stored, untrimmed.
std::string TranslationLine(const Unit& unit) {
    if (!TrimView(unit.sentenceTranslation).empty()) {
        return unit.sentenceTranslation;
    }
    // " ->>> bedzie tłumaczenie całego zdania" in Windows-1250.
    return unit.nativeText +
           " ->>> bedzie t\xB3umaczenie ca\xB3"
           "ego zdania";
}

}  // namespace dyd
