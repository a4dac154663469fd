/*
 * Rewrites unit texts around their inline markup: spacing around punctuation, dropping or
 * restyling the "<" ">" gap markers, and cutting marked-up text into words and tags.
 * SpaceAroundMark is the shared spacing step. NormalizeAnswerText runs it once per mark, and
 * StripGapMarkers and SearchTextInto run it with a space as the mark. SearchTextInto lowers the
 * text and drops its markers in one pass, and calls the spacing step only when the bytes it kept
 * could change under it. MarkupTokenizer takes its limits and tag list from the static tables that
 * RulesOf returns.
 */
#include "core/markup.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

#include "core/text.h"

namespace dyd {

namespace {

// Blanks are whatever IsBlankByte accepts, and an all-blank string ends up empty.
void TrimInPlace(std::string& s) {
    std::size_t end = s.size();
    while (end > 0 && IsBlankByte(s[end - 1])) {
        --end;
    }
    std::size_t begin = 0;
    while (begin < end && IsBlankByte(s[begin])) {
        ++begin;
    }
    // The tail goes first, so begin, counted from the front, still points at the same byte after
    // the erase.
    s.erase(end);
    s.erase(0, begin);
}

// True when the text has no blank at either end and every blank inside it is a single space
// between two other characters: then spacing it around " " leaves it as it is.
bool SpacedOnce(std::string_view text) {
    if (text.empty()) {
        return true;
    }
    if (IsBlankByte(text.front()) || IsBlankByte(text.back())) {
        return false;
    }
    // The ends were checked above, so only inner bytes are looked at, and text[i + 1] is at most
    // the last byte, which is known not to be blank.
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (IsBlankByte(text[i]) && (text[i] != ' ' || IsBlankByte(text[i + 1]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string SpaceAroundMark(std::string_view text, std::string_view mark) {
    const bool spaceMark = mark == " ";
    // A text that passes SpacedOnce would come back unchanged from the loop below, so it is copied
    // at once.
    if (spaceMark && SpacedOnce(text)) {
        return std::string(text);
    }
    // With a space as the mark, the first search finds any single space, and later rounds look
    // only for double spaces, so single spaces stay inside the pieces. Trace "a  b": the space at
    // 1 gives "a ", start becomes 2, no "  " follows, and the trimmed rest "b" gives "a b".
    std::string_view search = spaceMark ? std::string_view(" ") : mark;
    std::string result;
    // The extra room is for the spaces added after marks.
    result.reserve(text.size() + 8);
    std::size_t start = 0;  // 0-based start position
    if (!mark.empty()) {
        for (;;) {
            const std::size_t p = text.find(search, start);
            if (p == std::string_view::npos) {
                break;
            }
            // The piece before the mark loses its blanks at both ends, so no space is left before
            // the mark.
            result += TrimView(text.substr(start, p - start));
            // Only the first byte of the mark is put back, and a blank is not put back at all. For
            // "a ,b" with ",", the piece "a", then ",", then " ", then "b" give "a, b".
            if (!IsBlankByte(text[p])) {
                result += text[p];
            }
            // Trimming drops the space that the previous round added when only blanks lay between
            // two finds, so "a   b" still comes out as "a b".
            TrimInPlace(result);
            result += ' ';
            start = p + 1;
            if (spaceMark) {
                search = "  ";
            }
        }
    }
    // With an empty mark the loop is skipped and the text is only trimmed.
    result += TrimView(text.substr(std::min(start, text.size())));
    TrimInPlace(result);
    return result;
}

std::string NormalizeAnswerText(std::string_view text) {
    std::string out = Trim(text);
    // Spaces are collapsed first, then each punctuation mark in turn gets no space before it and
    // one after: "Tak ,  nie" becomes "Tak , nie" and then "Tak, nie".
    for (const std::string_view mark : {" ", ",", ";", ".", "!", ":", "-"}) {
        out = SpaceAroundMark(out, mark);
    }
    return out;
}

std::string StripGapMarkers(std::string_view text) {
    std::string bare;
    bare.reserve(text.size());
    for (const char c : text) {
        if (c != '<' && c != '>') {
            bare.push_back(c);
        }
    }
    // Dropping a marker can leave two spaces side by side, as "a < b" becomes "a  b"; the spacing
    // pass turns that into "a b".
    return SpaceAroundMark(bare, " ");
}

std::string GapsToItalics(std::string_view text) {
    // Only the ends are trimmed, and every marker is replaced even when "<" and ">" do not pair
    // up.
    const std::string_view trimmed = TrimView(text);
    std::string out;
    out.reserve(trimmed.size() + 8);
    for (const char c : trimmed) {
        if (c == '<') {
            out.push_back('^');
        } else if (c == '>') {
            out += "</i>";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string HideGaps(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    // copying is false between a "<" and the next ">", so the gap's text is dropped: "a<b>c" gives
    // "a <...> c". A ">" met while copying has no open "<" and is kept before the placeholder.
    bool copying = true;
    for (const char c : text) {
        if (c == '>') {
            if (copying) {
                out.push_back(c);
            }
            out += " <...> ";
            copying = true;
        } else if (c == '<') {
            copying = false;
        } else if (copying) {
            out.push_back(c);
        }
    }
    return out;
}

std::string SearchTextOf(std::string_view foreignText) {
    std::string out;
    SearchTextInto(foreignText, out);
    return out;
}

void SearchTextInto(std::string_view foreignText, std::string& out) {
    // StripGapMarkers (LowerAZ (text)) in one pass, sixteen characters at a time; the spacing
    // pass runs only when the text has a blank that is not a single space between two other
    // characters.
    const char* const in = foreignText.data();
    const std::size_t size = foreignText.size();
    // resize rather than reserve, so bare can be written through data(). The resize(used) at the
    // end cuts off whatever lies past the kept bytes.
    out.resize(size + 16);  // room for the last stretch stored whole
    char* const bare = out.data();
    std::size_t used = 0;
    bool spacedOnce = true;
    bool previousBlank = true;  // the start counts as a blank: a leading blank needs the pass
#if defined(__SSE2__)
    const __m128i less = _mm_set1_epi8('<');
    const __m128i greater = _mm_set1_epi8('>');
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i capitalA = _mm_set1_epi8('A');
    const __m128i letters = _mm_set1_epi8(25);
    const __m128i toLower = _mm_set1_epi8('a' - 'A');
    for (std::size_t i = 0; i < size; i += 16) {
        const std::size_t count = std::min<std::size_t>(16, size - i);
        __m128i chunk;
        if (count == 16) {
            chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        } else {
            // The short tail is copied into a zeroed aligned buffer, so the load never reads past
            // the input. Its zero bytes test as blanks but are masked off by valid.
            alignas(16) char last[16] = {};
            std::memcpy(last, in + i, count);
            chunk = _mm_load_si128(reinterpret_cast<const __m128i*>(last));
        }
        // valid has one bit per real byte: a count of 5 gives 0x1F.
        const unsigned valid = count == 16 ? 0xFFFFU : (1U << count) - 1U;
        const unsigned marks =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, less),
                                                                 _mm_cmpeq_epi8(chunk, greater)))) &
            valid;
        // Bytes compare unsigned: min(chunk, ' ') equals chunk only for bytes 0 to 32, the same
        // blank rule as the scalar loop.
        const unsigned blanks =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(chunk, space), chunk))) &
            valid;
        const unsigned spaces =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, space))) & valid;
        // chunk minus 'A' is at most 25, taken unsigned, only for 'A' to 'Z', so only those bytes
        // get 'a' - 'A' added.
        const __m128i shifted = _mm_sub_epi8(chunk, capitalA);
        const __m128i capital = _mm_cmpeq_epi8(_mm_min_epu8(shifted, letters), shifted);
        const __m128i lowered = _mm_add_epi8(chunk, _mm_and_si128(capital, toLower));
        // The fast path needs a chunk with no markers and no blank other than a plain space; its
        // lowered bytes are then kept as they are.
        if (marks == 0 && blanks == spaces) {
            // Single spaces only if no space follows a blank (or the start).
            if ((blanks & ((blanks << 1) | (previousBlank ? 1U : 0U))) != 0) {
                spacedOnce = false;
            }
            // The highest real byte decides whether the next chunk starts right after a blank.
            previousBlank = ((blanks >> (count - 1)) & 1U) != 0;
            // All 16 bytes are stored, tail zeros included. The next store or the final resize
            // overwrites or cuts the excess.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bare + used), lowered);
            used += count;
            continue;
        }
        // Gap markers dropped and the blanks looked at one by one, without a branch each.
        alignas(16) char low[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(low), lowered);
        for (std::size_t k = 0; k < count; ++k) {
            const char c = low[k];
            const bool keep = ((marks >> k) & 1U) == 0;
            const bool blank = static_cast<unsigned char>(c) <= 32;
            spacedOnce = spacedOnce && (!keep || !blank || (c == ' ' && !previousBlank));
            // A dropped marker leaves previousBlank as it was, so the blanks on either side of it
            // are judged as neighbours.
            previousBlank = keep ? blank : previousBlank;
            // Every byte is written, but used moves only for kept ones, so a dropped marker is
            // overwritten by the next kept byte.
            bare[used] = c;
            used += keep ? 1 : 0;
        }
    }
#else
    for (const char c : foreignText) {
        if (c == '<' || c == '>') {
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        const bool blank = u <= 32;
        spacedOnce = spacedOnce && (!blank || (c == ' ' && !previousBlank));
        previousBlank = blank;
        // Unsigned wraparound makes u - 'A' less than 26 only for 'A' to 'Z'.
        bare[used++] = static_cast<char>(static_cast<unsigned>(u - 'A') < 26U ? u + ('a' - 'A') : u);
    }
#endif
    out.resize(used);
    // The spacing pass is needed when a blank was doubled, was not a space, or led the text, or
    // when the last kept byte is a blank. An empty result skips it, even though previousBlank is
    // still true from the start.
    if (!spacedOnce || (used > 0 && previousBlank)) {
        out = SpaceAroundMark(out, " ");
    }
}

void BuildSearchTexts(UnitTable& units) {
    // Units are numbered from 1 to unitCount. Rows that are not searched sentences keep whatever
    // searchText they had.
    for (int n = 1; n <= units.unitCount(); ++n) {
        Unit& unit = units.unit(n);
        if (IsSearchedSentence(units, n)) {
            unit.searchText = SearchTextOf(unit.foreignText);
        }
    }
}

bool IsSearchedSentence(const UnitTable& units, int n) {
    // Every unit past the word units counts; among the word units, only those of kSentenceUnit
    // kind do.
    return n > units.wordUnitCount || units.unit(n).unitKind == kSentenceUnit;
}

const MarkupStyleRules& RulesOf(MarkupStyle style) {
    // Each table is built once, on the first call, and lives to the end of the program, so the
    // returned reference stays valid. The fields in order are tagStarts, tags, charactersRead,
    // tokensKept and lineHeight. For the pane, npos means the whole text is read.
    static const MarkupStyleRules example{
        "<>@^", {"<br>", "@", "<i>", "</i>", "<b>", "</b>", "^"}, 59999, 2099, 20};
    static const MarkupStyleRules pane{
        "<>@",
        {"<br>", "@", "<i>", "</i>", "<b>", "</b>", "<charset>", "<polski>"},
        std::string::npos,
        300,
        19};
    return style == MarkupStyle::Example ? example : pane;
}

std::vector<std::string> MarkupTokenizer(std::string_view text, MarkupStyle style) {
    const MarkupStyleRules& rules = RulesOf(style);
    const std::string_view trimmed = TrimView(text);
    // Only the first charactersRead bytes of the trimmed text are scanned, and rest stops there
    // too, so a tag that would run past the limit does not match.
    const std::size_t end = std::min(trimmed.size(), rules.charactersRead);
    std::vector<std::string> tokens;
    std::string word;
    // Tokens past tokensKept are dropped, but the scan still runs to the end.
    const auto emit = [&tokens, &rules](std::string token) {
        if (tokens.size() < rules.tokensKept) {
            tokens.push_back(std::move(token));
        }
    };
    std::size_t pos = 0;
    while (pos < end) {
        const char c = trimmed[pos];
        bool tagFound = false;
        if (rules.tagStarts.find(c) != std::string_view::npos) {
            // A tag character ends the word before it, whether or not a tag follows.
            if (!word.empty()) {
                emit(std::move(word));
                // A moved-from string has an unspecified value, so it is cleared before new bytes
                // go into it.
                word.clear();
            }
            const std::string_view rest = trimmed.substr(pos, end - pos);
            // The first tag in table order that matches wins, with letters A-Z compared without
            // case. For "ab@cd" in the Example style, "ab" ends at "@", "@" is a tag, and "cd"
            // closes the text, giving three tokens.
            for (const std::string_view tag : rules.tags) {
                if (StartsWithIgnoreCaseAZ(rest, tag)) {
                    emit(std::string(tag));
                    pos += tag.size();
                    tagFound = true;
                    break;
                }
            }
        }
        // A tag start with no matching tag is kept as an ordinary character of the word.
        if (!tagFound) {
            word.push_back(c);
            ++pos;
        }
        // One space ends a word, even an empty one. A second space in a row is not taken here and
        // becomes the first character of the next word.
        if (pos < end && trimmed[pos] == ' ') {
            emit(std::move(word));
            word.clear();
            ++pos;
        }
    }
    if (!word.empty()) {
        emit(std::move(word));
    }
    return tokens;
}

}  // namespace dyd
