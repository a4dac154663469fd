/*
 * Builds the data for the exercise-set chooser and for the results panel. The sets half groups the
 * exercise history into sections by group field and into sets by runs of consecutive records that
 * share an id. ProbeSet checks that a set can still be read from its file and still names a unit
 * of the database. The results half pairs each unit with the repetition record of the same number
 * and counts whether it is learnt, or learnt with an interval above a limit. It totals these per
 * level, part of speech, unit kind and group, then turns the totals into rounded percentages, bar
 * widths and panel lines.
 */
#include "session/set_chooser.h"

#include <algorithm>
#include <cstdint>

#include "core/codepage.h"
#include "core/exercise_sets.h"
#include "core/files.h"

namespace dyd {

// Pads to at least two characters, so a group id matches the group field of the history records: 5
// gives "05", 0 gives "00" and 12 stays "12".
std::string GroupKey(int groupId) {
    std::string key = std::to_string(groupId);
    if (key.size() < 2) {
        key.insert(0, "0");
    }
    return key;
}

// ---- Sets ---------------------------------------------------------------------------------------

std::vector<ChooserSection> SetSections(const ExerciseHistory& history,
                                        const std::vector<Group>& groups) {
    std::vector<ChooserSection> sections;
    // The group fields present, counted once each: the group list is then walked once.
    std::vector<std::string> present;
    // Blank records are skipped. Each distinct group field is kept once, so the group loop below
    // does one lookup per group, not one per record.
    for (const HistoryRecord& record : history.records) {
        if (!record.blank() &&
            std::find(present.begin(), present.end(), record.group) == present.end()) {
            present.push_back(record.group);
        }
    }
    // Sections come out in the order of the group list, not the order of the history. The list
    // stops at kMaxChooserSections entries.
    for (const Group& group : groups) {
        if (static_cast<int>(sections.size()) >= kMaxChooserSections) {
            break;
        }
        // Group 0 is a group like any other: the set-parameters window offers it, and a set
        // saved in it must be listed.
        if (group.groupId < 0) {
            continue;
        }
        // A group gets a section only when some non-blank record carries its padded key. For
        // example, group 7 is listed only if a record's group field is "07".
        if (std::find(present.begin(), present.end(), GroupKey(group.groupId)) != present.end()) {
            sections.push_back({group.groupId, group.name});
        }
    }
    return sections;
}

// Each run of consecutive records with the same id is one set. A set is reported with the 1-based
// index of its last record and the average of its records' percents, truncated toward zero. For
// example, percents 80, 90 and 95 give 265 / 3 = 88.
std::vector<ChooserSet> SetsOfSection(const ExerciseHistory& history, std::string_view groupKey) {
    std::vector<ChooserSet> sets;
    std::int64_t sum = 0;
    int count = 0;
    const int total = history.count();
    for (int i = 0; i < total; ++i) {
        const HistoryRecord& record = history.records[static_cast<std::size_t>(i)];
        if (record.blank() || record.group != groupKey) {
            continue;
        }
        sum += record.percent;
        ++count;
        // A run ends at the last record or when the next record's id differs. Blank and
        // other-group records are skipped before this point, so they never close a run themselves.
        const bool runEnds =
            i + 1 == total || history.records[static_cast<std::size_t>(i + 1)].id != record.id;
        if (runEnds) {
            // Once kMaxChooserSets sets are listed, the run that has just ended is dropped and the
            // walk stops.
            if (static_cast<int>(sets.size()) >= kMaxChooserSets) {
                break;
            }
            sets.push_back({i + 1, static_cast<int>(sum / count)});
            sum = 0;
            count = 0;
        }
    }
    return sets;
}

bool SetDone(const HistoryRecord& last) {
    return last.count >= 1;
}

// Ids that begin with '2' are looked up in the learner's own set file. Every other id is looked up
// in the shipped file.
bool UserSetId(std::string_view id) {
    return !id.empty() && id.front() == '2';
}

// NotInFile covers three cases: no path, an unreadable file, or an id that is not in the file. The
// probe returns None as soon as one of the set's codes maps to a unit index above zero. NoUnits
// means none did, which includes a set with no codes.
SetProblem ProbeSet(const AppPaths& paths, int language, std::string_view id,
                    const UnitTable& units) {
    const std::string path =
        UserSetId(id) ? UserSetFilePath(paths, language) : ShippedSetFilePath(paths, language);
    if (path.empty()) {
        return SetProblem::NotInFile;
    }
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        return SetProblem::NotInFile;
    }
    CurrentSet set;
    if (!FindSetCodes(*bytes, id, set)) {
        return SetProblem::NotInFile;
    }
    for (int i = 0; i < set.count; ++i) {
        if (units.IndexOfUnitId(set.codes[static_cast<std::size_t>(i)]) > 0) {
            return SetProblem::None;
        }
    }
    return SetProblem::NoUnits;
}

std::string SetProblemText(SetProblem problem, std::string_view name1250) {
    // The set name is stored in Windows-1250 and converted so it can be placed in the UTF-8
    // message.
    const std::string name = ToUtf8(name1250, CodePage::Cp1250);
    switch (problem) {
        case SetProblem::None:
            return {};
        case SetProblem::NotInFile:
            return "Nie można wczytać ćwiczenia \"" + name + "\": nie ma go już w pliku ćwiczeń.";
        case SetProblem::NoUnits:
            return "Nie można wczytać ćwiczenia \"" + name +
                   "\": baza nie zawiera żadnej z jego jednostek.";
    }
    // Reached only for a value outside the three listed cases.
    return {};
}

std::string DeleteSetQuestion(std::string_view name1250) {
    return "Czy chcesz usunąć Ćwiczenie: " + ToUtf8(name1250, CodePage::Cp1250) + " ?";
}

// ---- Results ------------------------------------------------------------------------------------

namespace {

// numerator / denominator rounded to the nearest whole number, halves to even; both >= 0,
// denominator > 0.
std::int64_t DivideHalfEven(std::int64_t numerator, std::int64_t denominator) {
    // Doubling the remainder compares it with half the denominator without fractions. For 350 /
    // 100: quotient 3, twiceRest 100 equals the denominator and 3 is odd, so the result is 4. For
    // 250 / 100 it stays 2.
    const std::int64_t quotient = numerator / denominator;
    const std::int64_t twiceRest = 2 * (numerator % denominator);
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 != 0)) {
        return quotient + 1;
    }
    return quotient;
}

// Every unit raises the total; only a unit that counts also raises the counted number.
void Count(CountPair& pair, bool counted) {
    ++pair.units;
    if (counted) {
        ++pair.counted;
    }
}

// Gives the position of value in the table, or -1 when it is absent. The caller then leaves the
// unit out of that breakdown.
template <std::size_t N>
int IndexOf(const std::array<int, N>& values, int value) {
    const auto it = std::find(values.begin(), values.end(), value);
    return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

std::string CountText(const CountPair& pair) {
    return std::to_string(pair.counted) + " z " + std::to_string(pair.units);
}

}  // namespace

// counted is capped at units, so the result stays in 0 to 100. For example, 2 of 3 gives 200 / 3 =
// 66 remainder 2; twice 2 is 4, above 3, so the result is 67.
int WholePercent(int counted, int units) {
    if (units <= 0 || counted <= 0) {
        return 0;
    }
    return static_cast<int>(
        DivideHalfEven(static_cast<std::int64_t>(std::min(counted, units)) * 100, units));
}

// Uses the same rounding as WholePercent, scaled to full instead of 100. For example, 1 of 3 with
// full 200 gives 66 remainder 2, rounded up to 67.
int BarFill(int counted, int units, int full) {
    if (units <= 0 || counted <= 0 || full <= 0) {
        return 0;
    }
    return static_cast<int>(
        DivideHalfEven(static_cast<std::int64_t>(std::min(counted, units)) * full, units));
}

// A unit is learnt when its record holds a unit id and is not in the trash. In the other view it
// must also have an interval strictly greater than masteredInterval.
bool UnitCounts(const RepetitionRecord& record, ResultsView view, int masteredInterval) {
    const bool learnt = record.unitId > 0 && record.inTrash == 0;
    if (view == ResultsView::Learnt) {
        return learnt;
    }
    return learnt && record.interval > masteredInterval;
}

Results ComputeResults(const UnitTable& units, const std::vector<Group>& groups,
                       const RepetitionStore& store, int masteredInterval, ResultsView view) {
    Results results;
    // Group ids are small: counted by id, then listed in the group list's order.
    std::vector<CountPair> byGroup;
    // Units and records are paired by number, so only numbers present in both the unit table and
    // the store are walked.
    const int unitCount = std::min(units.unitCount(), store.capacity());
    for (int u = 1; u <= unitCount; ++u) {
        const Unit& unit = units.unit(u);
        const bool counted = UnitCounts(store.record(u), view, masteredInterval);
        ResultsCounters& c = results.counters;
        Count(c.all, counted);
        // Levels 1 to 4 fill slots 0 to 3; any other level is counted only in the total.
        if (unit.level >= 1 && unit.level <= 4) {
            Count(c.levels[static_cast<std::size_t>(unit.level - 1)], counted);
        }
        if (const int i = IndexOf(kPanelPartsOfSpeech, unit.partOfSpeech); i >= 0) {
            Count(c.partsOfSpeech[static_cast<std::size_t>(i)], counted);
        }
        if (const int i = IndexOf(kPanelUnitKinds, unit.unitKind); i >= 0) {
            Count(c.unitKinds[static_cast<std::size_t>(i)], counted);
        }
        // byGroup is indexed by group id and grows on demand. Ids outside 1 to 99999 are left out,
        // which keeps the vector small.
        if (unit.groupId > 0 && unit.groupId < 100000) {
            if (static_cast<std::size_t>(unit.groupId) >= byGroup.size()) {
                byGroup.resize(static_cast<std::size_t>(unit.groupId) + 1);
            }
            Count(byGroup[static_cast<std::size_t>(unit.groupId)], counted);
        }
    }
    for (const Group& group : groups) {
        if (static_cast<int>(results.groups.size()) >= kMaxChooserSections) {
            break;
        }
        // Group 0 and negative ids have no row here, although the chooser lists group 0.
        if (group.groupId <= 0) {
            continue;
        }
        GroupResult row;
        row.groupId = group.groupId;
        row.name = group.name;
        // A group that no unit belongs to keeps a zero pair, which gives 0 percent.
        if (group.groupId > 0 && static_cast<std::size_t>(group.groupId) < byGroup.size()) {
            row.count = byGroup[static_cast<std::size_t>(group.groupId)];
        }
        row.percent = WholePercent(row.count.counted, row.count.units);
        row.barWidth = BarFill(row.percent, 100);
        row.text = "Umiesz " + CountText(row.count) + " jednostek.";
        results.groups.push_back(std::move(row));
    }
    return results;
}

std::vector<PanelLine> PanelLines(const ResultsCounters& counters) {
    std::vector<PanelLine> lines;
    // y is the row position of the next line. Each line advances it by kPanelLineStep, and a block
    // adds kPanelGap once.
    int y = 0;
    const auto add = [&lines, &y](std::string text, const CountPair& pair) {
        lines.push_back({y, std::move(text), BarFill(pair.counted, pair.units)});
        y += kPanelLineStep;
    };
    // The total line is always present. Level lines appear only for levels that have units.
    add("Wszystkich " + CountText(counters.all), counters.all);
    for (int level = 1; level <= 4; ++level) {
        const CountPair& pair = counters.levels[static_cast<std::size_t>(level - 1)];
        if (pair.units > 0) {
            add("Poziom " + std::to_string(level) + ": " + CountText(pair), pair);
        }
    }
    // The name tables line up index for index with the counters they label, so their order must
    // follow kPanelPartsOfSpeech and kPanelUnitKinds.
    static constexpr std::array<const char*, 4> kPartNames = {
        "Rzeczowniki: ", "Przymiotniki: ", "Przysłówki: ", "Czasowniki: "};
    static constexpr std::array<const char*, 3> kKindNames = {"Słówka: ", "Tryb QA: ", "Zdania: "};
    // A block with no units adds neither lines nor its gap. Otherwise the gap goes in once, before
    // its first line.
    const auto block = [&](const auto& names, const auto& pairs) {
        bool gapGiven = false;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (pairs[i].units > 0) {
                if (!gapGiven) {
                    y += kPanelGap;
                    gapGiven = true;
                }
                add(std::string(names[i]) + CountText(pairs[i]), pairs[i]);
            }
        }
    };
    block(kPartNames, counters.partsOfSpeech);
    block(kKindNames, counters.unitKinds);
    return lines;
}

}  // namespace dyd
