// The small windows around a session driven through their controls: the statistics after an
// exercise (figures, go back), the repetition overview (days from a fixed today, its chart of
// the coming days read against its list, keys) and the exercise-kind marks of a unit (ticks
// stored by OK and Enter, nothing by Escape).

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <functional>

#include "core/clock.h"
#include "core/datetime.h"
#include "core/paths.h"
#include "core/session_plan.h"
#include "find_control.h"
#include "ui/app_context.h"
#include "ui/session/forecast_chart.h"
#include "ui/session/kind_marks_window.h"
#include "ui/session/repetition_overview_window.h"
#include "ui/session/statistics_window.h"
#include "ui/widgets/ui_text.h"

using namespace dyd;
using namespace dyd::ui;
using dyd::test::Find;
using namespace Qt::StringLiterals;

namespace {

// The fixed day shared by the clock and the records' dates. Every date the tests expect is an
// offset from it, so the list lines and captions come out the same on every run.
constexpr double kToday = 46000.0;

// Queues the steps with a zero-delay single shot, so they run only once the blocking Show… call
// has entered its modal loop. That is why it must be called before that call. The timer is
// parented to the window, so it does not fire once the window is gone. If the steps left the
// window open, done(0) closes it so the Show… call returns and the test cannot hang.
void WhenShown(QDialog* window, const std::function<void()>& steps) {
    QTimer::singleShot(0, window, [window, steps] {
        steps();
        if (window->isVisible()) {
            window->done(0);
        }
    });
}

// Collects the rows' texts top to bottom, which gives an empty list for an empty widget.
QStringList ItemTexts(QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts.append(list->item(i)->text());
    }
    return texts;
}

// Fills a unit's record in the session store by reference. The due day in these tests is lastDate
// + interval. For example, unit 1 below has last kToday - 10 and interval 5, so it was due at
// kToday - 5, which makes it overdue. recordHighWater is only ever raised, to cover the highest
// unit written.
void Learnt(RepetitionStore& store, int unit, double first, double last, int interval) {
    RepetitionRecord& r = store.record(unit);
    r.unitId = unit;
    r.firstDate = first;
    r.lastDate = last;
    r.interval = interval;
    store.recordHighWater = std::max(store.recordHighWater, unit);
}

}  // namespace

class SessionWindowsTest : public QObject {
    Q_OBJECT

  private slots:
    // Each test gets a fresh context on the same fixed clock, with paths and images taken from the
    // sample installation. Help requests are only recorded, so F1 can be checked without anything
    // opening.
    void init() {
        context_ = std::make_unique<AppContext>(clock_);
        context_->programPaths.programDir = DYD_SAMPLE "/";
        context_->programPaths.languageDir = std::string(kLanguageDir);
        context_->images.Load(context_->programPaths.programDir);
        context_->openHelp = [this](const QString& page) { helpPages_.append(page); };
        helpPages_.clear();
    }

    // Drops the context so the next init starts from an empty session.
    void cleanup() { context_.reset(); }

    // ---- Statistics ------------------------------------------------------------------------

    void statisticsShowTheFiguresAndOfferGoingBack() {
        StatisticsWindow window(*context_);
        auto* back = Find<QAbstractButton>(&window, "K_wroc");
        QStringList shown;
        auto read = [&] {
            // The labels are read in this order, so `shown` lists the figures in the order the
            // comparisons expect.
            for (const char* name : {"l_Stat1", "L_Stat2", "L_Stat3", "L_stat4"}) {
                shown.append(Find<QLabel>(&window, name)->text());
            }
        };
        // Left after 4 of 10 rows: the learner goes back to the exercise.
        WhenShown(&window, [&] {
            // The back button is checked and clicked inside the modal loop. The click ends the
            // window, and ShowScore reports it with true.
            read();
            QVERIFY(back->isVisible());
            QTest::mouseClick(back, Qt::LeftButton);
        });
        // Both cases below fit a percentage of (fourth − fifth) / third. Here (4 − 1) / 10 gives
        // 30 %, and below (10 − 2) / 10 gives 80 %.
        QVERIFY(window.ShowScore({4, 3, 10, 4, 1}));
        QCOMPARE(shown, QStringList({u" 4"_s, u" 3"_s, u" 30 %"_s, u" 4 / 10"_s}));

        // Everything done: no way back; OK, Enter and Escape leave.
        for (const auto& leave : std::vector<std::function<void()>>{
                 [&] { QTest::mouseClick(Find<QAbstractButton>(&window, "B_OK"), Qt::LeftButton); },
                 [&] { QTest::keyClick(&window, Qt::Key_Return); },
                 [&] { QTest::keyClick(&window, Qt::Key_Escape); }}) {
            // `read` appends, so the previous pass's figures are cleared first. backVisible starts
            // true, so the check fails if the steps never ran.
            shown.clear();
            bool backVisible = true;
            WhenShown(&window, [&] {
                read();
                backVisible = back->isVisible();
                leave();
            });
            // Every way of leaving other than going back makes ShowScore return false.
            QVERIFY(!window.ShowScore({20, 5, 10, 10, 2}));
            QVERIFY(!backVisible);
            QCOMPARE(shown, QStringList({u" 20"_s, u" 5"_s, u" 80 %"_s, u" 10 / 10"_s}));
            QVERIFY(!window.isVisible());
        }
    }

    // ---- Repetition overview ---------------------------------------------------------------

    void overviewListsTheComingDaysAndTheStart() {
        // This is a reference to the session's store. Assigning a fresh store to it later empties
        // the one the window reads.
        RepetitionStore& store = context_->session.repetitions;
        Learnt(store, 1, kToday - 60, kToday - 10, 5);  // overdue
        Learnt(store, 2, kToday - 20, kToday - 2, 2);   // today
        Learnt(store, 3, kToday - 9, kToday, 3);
        // Unit 4 would also be due at kToday + 3. The expected "- 1" for that day shows trashed
        // units are left out, and its early firstDate must not become the start date.
        Learnt(store, 4, kToday - 900, kToday, 3);  // in the trash
        store.record(4).inTrash = 1;
        RepetitionOverviewWindow window(*context_);
        auto* list = Find<QListWidget>(&window, "ListBox2");
        QStringList lines;
        QString start;
        WhenShown(&window, [&] {
            lines = ItemTexts(list);
            start = Find<QLabel>(&window, "L_Ile_pow_all2")->text();
            // Both labels must be empty for this window.
            QVERIFY(Find<QLabel>(&window, "L_Ile_pow_all")->text().isEmpty());
            QVERIFY(Find<QLabel>(&window, "l_pow")->text().isEmpty());
            // F1 on the list records the window's help page, and Escape then closes the window.
            QTest::keyClick(list, Qt::Key_F1);
            QTest::keyClick(list, Qt::Key_Escape);
        });
        window.ShowOverview();
        QVERIFY(!window.isVisible());
        const QString today = QString::fromStdString(FormatDate(kToday));
        // Today counts units 1 and 2, because overdue units are shown on today. Unit 3 falls on
        // kToday + 3, since its last day was kToday and its interval is 3.
        QCOMPARE(lines, QStringList({today + u" - 2"_s,
                                     QString::fromStdString(FormatDate(kToday + 3)) + u" - 1"_s}));
        // The start is the earliest firstDate among the units not in the trash: unit 1's kToday -
        // 60.
        QCOMPARE(start,
                 u"Uczysz się od "_s + QString::fromStdString(FormatDate(kToday - 60)) + u"."_s);
        QCOMPARE(helpPages_, QStringList({u"jak.html"_s}));

        // Shown again a day later with nothing learnt: an empty list and today's date.
        store = RepetitionStore();
        clock_.Set(kToday + 1);
        WhenShown(&window, [&] {
            lines = ItemTexts(list);
            start = Find<QLabel>(&window, "L_Ile_pow_all2")->text();
            QTest::mouseClick(Find<QAbstractButton>(&window, "B_OK"), Qt::LeftButton);
        });
        window.ShowOverview();
        QVERIFY(lines.isEmpty());
        QCOMPARE(start,
                 u"Uczysz się od "_s + QString::fromStdString(FormatDate(kToday + 1)) + u"."_s);
    }

    // Over the installation's picture the window's title band stays whole: every row of it
    // shows as the picture has it, nothing of the chart drawn over it. The chart's text of a
    // day, two lines with overdue units, keeps clear of the scale's figures.
    void overviewKeepsItsTitleAndTheChartItsLines() {
        RepetitionStore& store = context_->session.repetitions;
        clock_.Set(kToday);
        for (int u = 1; u <= 145; ++u) {
            // 123 units with interval 5 were due at kToday - 5 and are overdue. The other 22 have
            // interval 10 and fall due today, so today's caption counts 145 units with 123
            // overdue.
            Learnt(store, u, kToday - 60, kToday - 10, u <= 123 ? 5 : 10);  // 123 overdue
        }
        // This is the window's background picture from the installation's language directory. It
        // is read straight from disk so the grabbed window can be compared with it.
        const QImage picture(QString::fromStdString(context_->paths().programDir) +
                             QString::fromStdString(std::string(kLanguageDir)) +
                             u"gfx_s/stat_powt.bmp"_s);
        QVERIFY(!picture.isNull());
        // The band: from the top, the rows of the title's blue and of the amber line under it
        // (read left of the title's text).
        int band = 0;
        // Walks down column 8 from the top while pixels are bluish or amber. `band` ends as the
        // count of title-band rows, and at the first pixel that is neither the scan stops.
        while (band < picture.height()) {
            const QColor c = picture.pixelColor(8, band);
            const bool blue = c.blue() > c.red() + 40;
            const bool amber = c.red() > 180 && c.green() > 110 && c.blue() < 110;
            if (!blue && !amber) {
                break;
            }
            ++band;
        }
        // Fewer than 20 rows would make the comparison below trivial. The failure message prints
        // the count found.
        QVERIFY2(band >= 20, qPrintable(QString::number(band)));
        RepetitionOverviewWindow window(*context_);
        auto* chart = Find<ForecastChart>(&window, "W_Prognoza");
        QImage shown;
        // grab renders the window while it is shown, so the image holds exactly what the learner
        // sees.
        WhenShown(&window, [&] { shown = window.grab().toImage(); });
        window.ShowOverview();
        QCOMPARE(shown.size(), picture.size());
        // Both sides are converted to RGB32 so only pixel values are compared, not the formats the
        // BMP and the grab happen to have.
        const QImage top =
            shown.copy(0, 0, shown.width(), band).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(top,
                 picture.copy(0, 0, picture.width(), band).convertToFormat(QImage::Format_RGB32));

        const QString caption = chart->days().front().caption;
        QVERIFY2(caption.endsWith(u"w tym 123 zaległe"_s), qPrintable(caption));
        QFont bold = chart->font();
        bold.setBold(true);
        // Measures the caption wrapped inside the chart's caption area, using the chart's font in
        // bold. A height above one line spacing means the text wrapped onto at least two lines.
        const QRect text = QFontMetrics(bold).boundingRect(
            chart->CaptionRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, caption);
        QVERIFY2(text.height() > QFontMetrics(bold).lineSpacing(), "the text takes two lines");
        QVERIFY(chart->CaptionRect().contains(text));
        // The caption must not overlap the figure drawn at the top of the scale.
        QVERIFY(!text.intersects(chart->ScaleLabelRect(chart->ScaleTop())));
    }

    // The chart above the list: each bar's text (its tooltip, read where the mouse would rest)
    // gives the list's figure of its date; overdue units stand in today's bar; the arrow keys
    // move the chosen day, whose text the chart shows and describes.
    void overviewChartAgreesWithTheList() {
        RepetitionStore& store = context_->session.repetitions;
        clock_.Set(kToday);
        Learnt(store, 1, kToday - 60, kToday - 10, 5);  // overdue
        Learnt(store, 2, kToday - 20, kToday - 2, 2);   // today
        // Due at kToday + 1: last day kToday - 1 plus interval 2. Unit 4 falls on kToday + 29,
        // index 29, the last of the 30 bars. Unit 5 falls on kToday + 30, past the chart.
        Learnt(store, 3, kToday - 9, kToday - 1, 2);    // tomorrow
        Learnt(store, 4, kToday - 9, kToday, 29);       // the last bar
        Learnt(store, 5, kToday - 9, kToday, 30);       // beyond the chart, on the list
        RepetitionOverviewWindow window(*context_);
        auto* list = Find<QListWidget>(&window, "ListBox2");
        auto* chart = Find<ForecastChart>(&window, "W_Prognoza");
        // The chart's bottom edge must not run below the list's top.
        QVERIFY(chart->y() + chart->height() <= list->y());
        QStringList lines;
        QStringList fromBars;
        QStringList chosen;
        WhenShown(&window, [&] {
            lines = ItemTexts(list);
            QCOMPARE(chart->days().size(), std::size_t{30});
            for (int d = 0; d < 30; ++d) {
                // For each bar, the point at its column's centre must map back to the same day.
                // The tooltip event is sent synchronously at that point, and QToolTip::text gives
                // what it shows, whose first word is the count.
                const QRect column = chart->ColumnRect(d);
                QCOMPARE(chart->DayAt(column.center()), d);
                QHelpEvent tip(QEvent::ToolTip, column.center(),
                               chart->mapToGlobal(column.center()));
                QApplication::sendEvent(chart, &tip);
                const QString text = QToolTip::text();
                const int count = text.section(u' ', 0, 0).toInt();
                QCOMPARE(count, chart->days()[static_cast<std::size_t>(d)].count);
                // A bar has no area exactly when its day has no units.
                QCOMPARE(chart->BarRect(d).isEmpty(), count == 0);
                // Only days with units appear on the list, so only they are turned into list-style
                // lines. This gives today, kToday + 1 and kToday + 29 here.
                if (count > 0) {
                    fromBars.append(QString::fromStdString(FormatDate(kToday + d)) + u" - "_s +
                                    QString::number(count));
                }
            }
            // Focus goes to the chart so the keys reach it. The description is read three times:
            // on today, then on the next day after Right, then on the last day after End.
            chart->setFocus();
            chosen.append(chart->accessibleDescription());
            QTest::keyClick(chart, Qt::Key_Right);
            chosen.append(chart->accessibleDescription());
            QTest::keyClick(chart, Qt::Key_End);
            chosen.append(chart->accessibleDescription());
            QTest::keyClick(chart, Qt::Key_Escape);  // the window's key still closes it
        });
        window.ShowOverview();
        QVERIFY(!window.isVisible());
        // Four lines: the three days with bars plus kToday + 30, which only the list shows.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(fromBars, lines.mid(0, 3));
        QVERIFY(lines[0].endsWith(u" - 2"_s));
        QCOMPARE(chosen.size(), 3);
        QVERIFY2(chosen[0].startsWith(u"2 jednostki ("_s) && chosen[0].contains(u"dziś"_s) &&
                     chosen[0].endsWith(u"w tym 1 zaległa"_s),
                 qPrintable(chosen[0]));
        QVERIFY2(chosen[1].startsWith(u"1 jednostka ("_s), qPrintable(chosen[1]));
        QVERIFY2(chosen[2].startsWith(u"1 jednostka ("_s), qPrintable(chosen[2]));
        // Characters 8–9 and 5–6 of the formatted date are the day and the month of a
        // year-month-day text. This expects the description to end in "dd.mm)" for kToday + 29.
        QVERIFY(
            chosen[2].endsWith(QString::fromStdString(FormatDate(kToday + 29)).mid(8, 2) + u"."_s +
                               QString::fromStdString(FormatDate(kToday + 29)).mid(5, 2) + u")"_s));
    }

    // ---- Exercise-kind marks ---------------------------------------------------------------

    void kindMarksAreStoredByOkAndEnterAndNotByEscape() {
        LearnerSession& s = context_->session;
        s.db.params.language = 1;
        Unit word;
        word.unitId = 7;
        word.unitKind = kWordUnit;
        s.db.units.Append(word);
        // Every kind is cleared in every table first, so only the kinds set next can be listed.
        for (auto& table : s.settings.learningKinds) {
            table.fill(false);
        }
        for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16}) {
            s.settings.learningKinds[1][static_cast<std::size_t>(k)] = true;
        }
        KindFlags& chosen = s.repetitions.chosenKinds[1];
        // Kind 4 starts ticked in the stored marks. OK is expected to untick it.
        chosen[4] = true;

        KindMarksWindow window(*context_);
        auto* list = Find<QListWidget>(&window, "ListBox1");
        QCOMPARE(Find<QAbstractButton>(&window, "B_OK")->toolTip(), u"Nauka słówek"_s);
        QCOMPARE(Find<QAbstractButton>(&window, "B_Zamknij")->toolTip(), u"Zamknij"_s);
        QVERIFY(Find<QLabel>(&window, "Label2")
                    ->text()
                    .startsWith(u"Oznaczone rodzaje ćwiczeń pojawią się podczas powtórek"_s));

        // Finds the row whose text starts with "kind - ". It returns -1 when no row has that kind.
        auto rowOf = [&](int kind) {
            for (int i = 0; i < list->count(); ++i) {
                if (list->item(i)->text().startsWith(QString::number(kind) + u" - "_s)) {
                    return i;
                }
            }
            return -1;
        };
        // OK: kind 4 unticked, kind 9 ticked.
        QStringList texts;
        WhenShown(&window, [&] {
            texts = ItemTexts(list);
            QCOMPARE(list->item(rowOf(4))->checkState(), Qt::Checked);
            QCOMPARE(list->item(rowOf(9))->checkState(), Qt::Unchecked);
            list->item(rowOf(4))->setCheckState(Qt::Unchecked);
            list->item(rowOf(9))->setCheckState(Qt::Checked);
            QTest::mouseClick(Find<QAbstractButton>(&window, "B_OK"), Qt::LeftButton);
        });
        // Ten kinds are enabled in table 1, but 7 and 8 are dropped for language 1. That leaves 8
        // rows.
        window.ShowFor(1);
        QCOMPARE(texts.size(), 8);  // 7 and 8 only in German databases
        QCOMPARE(texts.first(), u"1 - "_s + Utf8(KindName(1)));
        // OK wrote the ticks back into the session's flags through the reference `chosen`.
        QVERIFY(!chosen[4] && chosen[9]);

        // Escape: the ticks are not stored.
        WhenShown(&window, [&] {
            list->item(rowOf(16))->setCheckState(Qt::Checked);
            // Escape closes without writing, so kind 16 stays unset while the earlier 9 stays set.
            QTest::keyClick(list, Qt::Key_Escape);
        });
        window.ShowFor(1);
        QVERIFY(!chosen[16] && chosen[9]);

        // Enter stores; F1 opens the page on vocabulary.
        WhenShown(&window, [&] {
            list->item(rowOf(16))->setCheckState(Qt::Checked);
            QTest::keyClick(list, Qt::Key_F1);
            // F1 only records the help page. Return then closes and stores the tick on 16.
            QTest::keyClick(list, Qt::Key_Return);
        });
        window.ShowFor(1);
        QVERIFY(chosen[16] && chosen[9]);
        QCOMPARE(helpPages_, QStringList({u"slownictwo.html"_s}));

        // A German database lists the article and plural kinds as well.
        s.db.params.language = 2;
        WhenShown(&window, [&] { texts = ItemTexts(list); });
        window.ShowFor(1);
        QCOMPARE(texts.size(), 10);
        QVERIFY(rowOf(7) >= 0 && rowOf(8) >= 0);
    }

  private:
    // Declared before context_, so it exists when init hands it to each new AppContext. Tests move
    // it with Set.
    FixedClock clock_{kToday};
    std::unique_ptr<AppContext> context_;
    QStringList helpPages_;
};

QTEST_MAIN(SessionWindowsTest)
#include "session_windows_test.moc"
