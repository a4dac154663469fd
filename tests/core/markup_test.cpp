/*
 * Checks the text helpers used on lesson markup: spacing around punctuation marks, the one form
 * that typed and expected answers are compared in, the three treatments of gaps written as
 * "<...>", the lowered search copy of sentence units, and the tokenizer in its Example and Pane
 * styles. Each test runs a table of inputs against expected outputs and names the failing input in
 * its message. The tests share no state; BuildSearchTexts is the only one that builds a UnitTable.
 */
#include "core/markup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text.h"
#include "core/unit_table.h"

namespace dyd {
namespace {

using Strings = std::vector<std::string>;

// One input and the single string it must become; used by the helpers that take only text.
struct TextCase {
    std::string input;
    std::string expected;
};

// Concatenates the tokens with nothing between them, so a result equal to the input shows that no
// character was lost when the input has no spaces.
std::string Joined(const Strings& tokens) {
    std::string out;
    for (const std::string& token : tokens) {
        out += token;
    }
    return out;
}

// The space before a mark is dropped and one is added after it, except at the end, where trimming
// removes it. For example, "a,,b" becomes "a, , b" because each comma gets its own following
// space.
TEST(SpaceAroundMark, PutsOneSpaceAfterTheMarkAndNoneBeforeIt) {
    struct Case {
        std::string text;
        std::string mark;
        std::string expected;
    };
    const Case cases[] = {
        {"a ,b, c", ",", "a, b, c"},   {"well-known", "-", "well- known"},
        {"a,,b", ",", "a, , b"},       {"ends with ,", ",", "ends with,"},
        {", starts", ",", ", starts"}, {"no mark here", ",", "no mark here"},
        {"  padded  ", ",", "padded"}, {"", ",", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpaceAroundMark(c.text, c.mark), c.expected)
            << "'" << c.text << "' with '" << c.mark << "'";
    }
}

// Passing a space as the mark collapses each run of spaces to one and trims both ends.
TEST(SpaceAroundMark, WithASpaceCollapsesRunsOfSpaces) {
    const TextCase cases[] = {
        {"a   b  c", "a b c"},
        {"a b  c d", "a b c d"},
        {"a b c  d", "a b c d"},
        {"a b   c", "a b c"},
        {" a ", "a"},
        {"one", "one"},
        {"   lead", "lead"},
        {"x  ", "x"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(SpaceAroundMark(c.input, " "), c.expected) << "'" << c.input << "'";
    }
}

// Both the learner's answer and the stored answer pass through the same normalizing, so a spacing
// difference alone never makes an answer wrong.
TEST(NormalizeAnswerText, GivesTypedAndExpectedAnswersOneForm) {
    const TextCase cases[] = {
        {" Yes ,  I do!", "Yes, I do!"},
        {"a... b", "a. . . b"},
        {"Hello ,world", "Hello, world"},
        {"one;two:three", "one; two: three"},
        {"Wait !", "Wait!"},
        {"well-known", "well- known"},
        {" \tYes\r\n", "Yes"},
        {"   ", ""},
        // Windows-1250 letters at the edges of the pieces are no blanks.
        {"Za\xBF\xF3\xB3\xE6 , g\xEA\x9Cl\xB9 !", "Za\xBF\xF3\xB3\xE6, g\xEA\x9Cl\xB9!"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(NormalizeAnswerText(c.input), c.expected) << "'" << c.input << "'";
    }
    // Two spellings that differ only in spacing must normalize to the same string.
    EXPECT_EQ(NormalizeAnswerText("Yes,I  do !"), NormalizeAnswerText("Yes, I do!"));
}

// Only the angle brackets are removed and the spaces collapsed; in "5 > 3" the lone ">" goes as
// well.
TEST(StripGapMarkers, RemovesTheMarkersAndCollapsesSpaces) {
    const TextCase cases[] = {
        {"I <am> here", "I am here"},       {"<Go> <home>", "Go home"}, {"I<am>here", "Iamhere"},
        {"  no   markers  ", "no markers"}, {"5 > 3", "5 3"},           {"", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(StripGapMarkers(c.input), c.expected) << "'" << c.input << "'";
    }
}

// Each "<" becomes a caret and each ">" becomes a closing italic tag, and the result is trimmed.
TEST(GapsToItalics, TurnsGapMarkersIntoItalicSwitches) {
    const TextCase cases[] = {
        {"I <am> here", "I ^am</i> here"},
        {" <Go> <home> ", "^Go</i> ^home</i>"},
        {"plain", "plain"},
        {" \t ", ""},
        {"", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(GapsToItalics(c.input), c.expected) << "'" << c.input << "'";
    }
}

// A gap becomes " <...> " while the spaces around it stay, which is why "I <am> here" ends up with
// two spaces on each side of the marker.
TEST(HideGaps, ReplacesEachGapByAMarker) {
    const TextCase cases[] = {
        {"I <am> here", "I  <...>  here"},
        {"I <am> <here> now", "I  <...>   <...>  now"},
        {"<Two words> end", " <...>  end"},
        {"no gap", "no gap"},
        // A ">" outside a gap is copied and followed by the marker.
        {"5 > 3", "5 > <...>  3"},
        // A gap that is never closed hides the rest of the text.
        {"a <b c", "a "},
        {"", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(HideGaps(c.input), c.expected) << "'" << c.input << "'";
    }
}

// Units are appended in id order, so unit(n) below is the nth added.
TEST(BuildSearchTexts, FillsOnlySentenceRowsWithTheLoweredTextWithoutMarkers) {
    UnitTable units;
    const auto add = [&units](std::int32_t id, std::string foreign, std::int32_t kind) {
        Unit unit;
        unit.unitId = id;
        unit.unitKind = kind;
        unit.foreignText = std::move(foreign);
        ASSERT_TRUE(units.Append(std::move(unit)));
    };
    add(1, "House", kWordUnit);
    add(2, "Gro\xDF <QA>", kQaUnit);
    add(3, "I <AM>  Here", kSentenceUnit);
    // Windows-1250 capitals Z-dot and S-acute keep their case; only A-Z are lowered.
    add(4,
        "\xAF"
        "ABA <\x8C"
        "LIMAK>",
        kSentenceUnit);
    // A sentence of the learner's own, read among the words.
    add(5, "My <Own> one", kSentenceUnit);
    // Places the first two units, a word and a question item, in the word range; unit 5 lies past
    // it.
    units.wordUnitCount = 2;

    BuildSearchTexts(units);

    // Words and question items get no search text, whichever range they lie in.
    EXPECT_EQ(units.unit(1).searchText, "");
    EXPECT_EQ(units.unit(2).searchText, "");
    EXPECT_EQ(units.unit(3).searchText, "i am here");
    EXPECT_EQ(units.unit(4).searchText,
              "\xAF"
              "aba \x8C"
              "limak");

    // Sentences read with the words (the learner's own, from the learner-units file) are
    // sentences all the same; the words and question items there keep none.
    units.unit(3).foreignText = "My <Own> one";
    // With every unit in the word range, unit 3 still gets a search text, so the choice follows
    // the unit's kind and not its place.
    units.wordUnitCount = units.unitCount();
    BuildSearchTexts(units);
    EXPECT_EQ(units.unit(3).searchText, "my own one");
    EXPECT_EQ(units.unit(1).searchText, "");
    EXPECT_EQ(units.unit(2).searchText, "");
}

// The search copy is the lowered text without gap markers and with its spaces collapsed, however
// the markers, blanks and capitals fall against the sixteen-byte stretches it is made in.
TEST(SearchTextOf, AgreesWithLoweringAndStrippingForAnyMixOfMarkersAndBlanks) {
    // Holds fifteen bytes: marker brackets, tabs, runs of spaces, capitals and three high or
    // control bytes, all of which the search copy must handle.
    const std::string alphabet = std::string("aZq <> \t  ") + "\xAF\x8C\x01" + "XY";
    // A fixed seed gives the same 4000 texts on every run, so a failure can be reproduced.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245U + 12345U;
        return seed >> 16;
    };
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const std::size_t length = next() % 70;
        for (std::size_t i = 0; i < length; ++i) {
            // Mostly letters and single spaces, as in a sentence, so that whole stretches of
            // sixteen occur between the rarer characters.
            const std::uint32_t pick = next() % 100;
            // A pick below 70 takes one of sixteen letters, 70 to 84 a space, and 85 to 99 a byte
            // from the alphabet by pick % 15; for example, 90 % 15 = 0 gives 'a'.
            text += pick < 70 ? "abcdefghijKLMNOP"[pick % 16]
                              : (pick < 85 ? ' ' : alphabet[pick % alphabet.size()]);
        }
        // The slower composition of lowering and stripping serves as the reference that
        // SearchTextOf must match.
        EXPECT_EQ(SearchTextOf(text), StripGapMarkers(LowerAZ(text))) << "'" << text << "'";
    }
}

TEST(MarkupTokenizer, CutsWordsAtSpacesAndEmitsTagsAsSpelledInTheTable) {
    struct Case {
        std::string text;
        MarkupStyle style;
        Strings expected;
    };
    // Tags are emitted lowered, as the table spells them, and a space after a tag yields an empty
    // word. Thus "a <BR> b" gives "a", "<br>", "", "b", while "a<Br>b" gives no empty word.
    const Case cases[] = {
        {"I <br>am", MarkupStyle::Example, {"I", "<br>", "am"}},
        {"a <BR> b", MarkupStyle::Example, {"a", "<br>", "", "b"}},
        {"a<Br>b", MarkupStyle::Pane, {"a", "<br>", "b"}},
        {"<B>Bold</B> and <I>it</i>",
         MarkupStyle::Pane,
         {"<b>", "Bold", "</b>", "", "and", "<i>", "it", "</i>"}},
        {"one@two @ three", MarkupStyle::Example, {"one", "@", "two", "@", "", "three"}},
        {"  edge  ", MarkupStyle::Pane, {"edge"}},
        {"end<br>", MarkupStyle::Example, {"end", "<br>"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MarkupTokenizer(c.text, c.style), c.expected) << "'" << c.text << "'";
    }
    // Input that is empty or made only of blanks gives no tokens at all.
    EXPECT_TRUE(MarkupTokenizer("", MarkupStyle::Example).empty());
    EXPECT_TRUE(MarkupTokenizer(" \r\n", MarkupStyle::Pane).empty());
}

TEST(MarkupTokenizer, ALoneAngleBracketIsText) {
    for (const MarkupStyle style : {MarkupStyle::Example, MarkupStyle::Pane}) {
        EXPECT_EQ(MarkupTokenizer("5 > 3 < 4", style), (Strings{"5", ">", "3", "<", "4"}));
        // Nothing is lost around a "<" that opens no tag.
        const Strings tokens = MarkupTokenizer("a<x>b<br>c", style);
        // "<x>" is no known tag, so it stays text and the joined tokens give back the input
        // unchanged.
        EXPECT_EQ(Joined(tokens), "a<x>b<br>c");
        ASSERT_FALSE(tokens.empty());
        EXPECT_EQ(tokens.back(), "c");
        EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "<br>"), 1);
    }
}

// The "#...#" marker is not cut at its "=", and "<br>" right after it still splits off as a tag.
TEST(MarkupTokenizer, KeepsAnIconMarkerAsOneWord) {
    EXPECT_EQ(MarkupTokenizer("Play #S=00012# or #N=00012#<br>next", MarkupStyle::Example),
              (Strings{"Play", "#S=00012#", "or", "#N=00012#", "<br>", "next"}));
    EXPECT_EQ(MarkupTokenizer("#S=00012#", MarkupStyle::Pane), (Strings{"#S=00012#"}));
}

// GapsToItalics output feeds the tokenizer here: the Example style splits the caret off as a tag,
// while the Pane style leaves "^am" as one word.
TEST(MarkupTokenizer, CaretIsATagOnlyInTheExampleStyle) {
    const std::string text = GapsToItalics("I <am> here");
    EXPECT_EQ(MarkupTokenizer(text, MarkupStyle::Example),
              (Strings{"I", "^", "am", "</i>", "", "here"}));
    EXPECT_EQ(MarkupTokenizer(text, MarkupStyle::Pane), (Strings{"I", "^am", "</i>", "", "here"}));
}

TEST(MarkupTokenizer, CharsetSwitchesAreTagsOnlyInThePaneStyle) {
    EXPECT_EQ(MarkupTokenizer("<CHARSET>slovo<Polski> znaczenie", MarkupStyle::Pane),
              (Strings{"<charset>", "slovo", "<polski>", "", "znaczenie"}));

    // In the Example style the charset switches are ordinary text, so joining the tokens restores
    // the input exactly.
    const Strings tokens = MarkupTokenizer("<charset>slovo<polski>x", MarkupStyle::Example);
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "<charset>"), 0);
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "<polski>"), 0);
    EXPECT_EQ(Joined(tokens), "<charset>slovo<polski>x");
}

TEST(MarkupTokenizer, KeepsAtMost2099TokensInExampleStyleAnd300InPaneStyle) {
    std::string text;
    for (int i = 1; i <= 2500; ++i) {
        text += "w" + std::to_string(i) + " ";
    }
    const Strings example = MarkupTokenizer(text, MarkupStyle::Example);
    ASSERT_EQ(example.size(), 2099u);
    EXPECT_EQ(example.front(), "w1");
    EXPECT_EQ(example.back(), "w2099");

    const Strings pane = MarkupTokenizer(text, MarkupStyle::Pane);
    ASSERT_EQ(pane.size(), 300u);
    EXPECT_EQ(pane.back(), "w300");

    // Tags and the empty words after them count as tokens too.
    std::string tagged;
    // Each "<b> x " gives three tokens, "<b>", "" and "x", so the 300-token Pane limit ends
    // exactly after the 100th repetition, at indices 297 to 299.
    for (int i = 0; i < 200; ++i) {
        tagged += "<b> x ";
    }
    const Strings taggedPane = MarkupTokenizer(tagged, MarkupStyle::Pane);
    ASSERT_EQ(taggedPane.size(), 300u);
    EXPECT_EQ(taggedPane[297], "<b>");
    EXPECT_EQ(taggedPane[298], "");
    EXPECT_EQ(taggedPane[299], "x");
}

TEST(MarkupTokenizer, ExampleStyleReadsOnlyThe59999CharactersAfterTrimming) {
    // After the three leading blanks are trimmed, 60000 characters remain. The Example style reads
    // 59999 of them, so the final 'c' is dropped, while the Pane style keeps all of them.
    const std::string text = "  \t" + std::string(59998, 'a') + "bc";
    const Strings example = MarkupTokenizer(text, MarkupStyle::Example);
    ASSERT_EQ(example.size(), 1u);
    EXPECT_EQ(example[0], std::string(59998, 'a') + "b");

    const Strings pane = MarkupTokenizer(text, MarkupStyle::Pane);
    ASSERT_EQ(pane.size(), 1u);
    EXPECT_EQ(pane[0], std::string(59998, 'a') + "bc");
}

}  // namespace
}  // namespace dyd
