// The browser driven through its controls on a learner of the small fixture database: the grid
// of all units, the filter boxes, the description with its recordings, composing with the mouse
// and the keys, saving and loading sets, learning the list, the clipboard, comments, editing and
// deleting own units, resetting and restoring repetitions, the QA import and what closing writes.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <deque>
#include <memory>

#include "content/browser.h"
#include "core/clock.h"
#include "core/codepage.h"
#include "core/datetime.h"
#include "core/files.h"
#include "core/learner_files.h"
#include "core/login.h"
#include "core/qa_import.h"
#include "core/repetitions.h"
#include "find_control.h"
#include "message_watch.h"
#include "support.h"
#include "ui/app_context.h"
#include "ui/content/browser_window.h"
#include "ui/content/search_options_window.h"
#include "ui/shell/comment_dialog.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/set_parameters_window.h"
#include "ui/widgets/ui_text.h"
#include "window_driving.h"

using namespace dyd;
using namespace dyd::ui;
using dyd::test::Click;
using dyd::test::Find;
using dyd::test::MessageWatch;
using dyd::test::ReadBytes;
using dyd::test::Shown;
using dyd::test::TempDir;
using dyd::test::WhenModal;

namespace {

// The day number the tests are built on. The clock runs at kToday + 0.5, within that day, and
// records are dated relative to it: lastDate = kToday - 5 is five days before.
constexpr double kToday = 45000.0;

// Gives the Cp1250 bytes that unit comments are stored in. A failed conversion makes .value()
// throw std::bad_optional_access.
std::string Cp1250(const char* utf8) {
    return FromUtf8(utf8, CodePage::Cp1250).value();
}

// Answers the confirmations (TForm29) that open, in order, as the learner would.
class Answers {
  public:
    // Every 5 ms the timer looks for an active modal dialog named TForm29. When one is open and an
    // answer is queued, it takes the front answer, keeps the dialog's Label1 text, and clicks B_OK
    // for yes or B_Zamknij for no. Answers must be queued, in order, before the action that opens
    // the confirmations.
    Answers() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Other modal dialogs, and a confirmation with nothing queued, are left open and
            // consume no answer.
            if (modal == nullptr || modal->objectName() != QStringLiteral("TForm29") ||
                answers_.empty()) {
                return;
            }
            const bool yes = answers_.front();
            answers_.pop_front();
            if (auto* label = modal->findChild<QLabel*>(QStringLiteral("Label1"))) {
                asked_.append(label->text());
            }
            QTest::mouseClick(Find<QAbstractButton>(modal, yes ? "B_OK" : "B_Zamknij"),
                              Qt::LeftButton);
        });
        timer_.start();
    }
    void Next(bool yes) { answers_.push_back(yes); }
    // True once every queued answer has been used. cleanup fails the test when a confirmation it
    // expected never opened.
    bool used() const { return answers_.empty(); }
    const QStringList& asked() const { return asked_; }

  private:
    QTimer timer_;
    std::deque<bool> answers_;
    QStringList asked_;
};

}  // namespace

// Each test gets a fresh temporary copy of the fixture database, a fixed clock, a context logged
// in as a learner, and the dialogs the browser uses. The file and folder choosers are replaced by
// fields that the test sets beforehand.
class BrowserWindowTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<FixedClock> clock_;
    std::unique_ptr<AppContext> context_;
    std::unique_ptr<QWidget> owner_;
    // These dialogs are parented to owner_, so Qt deletes them when owner_ is reset, and the raw
    // pointers are not owned.
    MessageBox* messages_ = nullptr;
    ConfirmationDialog* confirmation_ = nullptr;
    CommentDialog* comment_ = nullptr;
    SetParametersWindow* setParameters_ = nullptr;
    SearchOptionsWindow* searchOptions_ = nullptr;
    std::unique_ptr<BrowserWindow> window_;
    // What the chooser callbacks return. nullopt acts as a chooser closed without a choice.
    std::optional<std::string> chosenFile_;
    std::optional<std::string> chosenFolder_;
    std::optional<std::vector<std::int32_t>> chosenSet_;
    // plans_ gathers each info passed to openPlan, and setsChanged_ counts calls to setsChanged,
    // so a test can see that the browser asked for them.
    std::vector<std::string> plans_;
    int setsChanged_ = 0;
    std::unique_ptr<Answers> answers_;

    // Queues one answer for the next confirmation. It must be called before the click that opens
    // it.
    void Answer(bool yes) { answers_->Next(yes); }

    LearnerSession& session() { return context_->session; }
    UnitTable& units() { return session().db.units; }
    QTableView* Grid() { return Find<QTableView>(window_.get(), "Grid1"); }
    QListWidget* List() { return Find<QListWidget>(window_.get(), "ListBox1"); }
    QString Text(const char* label) { return Find<QLabel>(window_.get(), label)->text(); }
    // The tests work with table indices, not ids. listed() and composed() hold indices, and the
    // index for id 28656 comes from IndexOfUnitId.
    int Unit(std::int32_t id) { return units().IndexOfUnitId(id); }
    std::string UserFile(const char* name) { return session().paths.databaseDir + name; }

    // Logs in as learner 1, "Ewa", on the given database with the fixed clock. QCOMPARE in a
    // helper returns only from the helper, though the failure is still recorded.
    void Login(const char* database) {
        QCOMPARE(dyd::Login(context_->programPaths, database, 1, "Ewa", *clock_, session()).status,
                 LoginStatus::Opened);
    }

    // The dialog callbacks are wired to the test's fields before Prepare and show. So every
    // chooser, confirmation and plan request in a test reaches these fields and not a real dialog.
    void Open() {
        window_ = std::make_unique<BrowserWindow>(*context_, owner_.get());
        BrowserDialogs dialogs;
        dialogs.messages = messages_;
        dialogs.confirmation = confirmation_;
        dialogs.comment = comment_;
        dialogs.askSetParameters = [this] { return setParameters_->Ask(); };
        dialogs.chooseSet = [this] { return chosenSet_; };
        dialogs.chooseFile = [this] { return chosenFile_; };
        dialogs.chooseFolder = [this] { return chosenFolder_; };
        dialogs.openPlan = [this](const std::string& info) { plans_.push_back(info); };
        dialogs.setsChanged = [this] { ++setsChanged_; };
        // A cancelled search options window gives nullopt. Otherwise the query carries the typed
        // text, the foreign and Polish switches, and the window's flags.
        dialogs.askSearch = [this]() -> std::optional<BrowserQuery> {
            if (!searchOptions_->Ask()) {
                return std::nullopt;
            }
            return BrowserQuery{searchOptions_->queryText().toStdString(),
                                searchOptions_->foreignQuery(), searchOptions_->polishQuery(),
                                searchOptions_->flags()};
        };
        window_->SetDialogs(std::move(dialogs));
        window_->Prepare();
        window_->show();
        // Waits for the window to be exposed so that mouse clicks land on the grid, and activates
        // it so key clicks reach it.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
    }

    // The grid row of a unit, -1 when not listed.
    int RowOf(int unit) {
        // A linear search of the listed indices: the position is the grid row, and -1 means the
        // unit is not listed.
        const std::vector<int>& listed = window_->listed();
        const auto it = std::find(listed.begin(), listed.end(), unit);
        return it == listed.end() ? -1 : static_cast<int>(it - listed.begin());
    }

    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        // Scrolls first so that visualRect lies inside the viewport. Column 1 % columnCount is 1
        // in the two-column grid and 0 in the one-column grid (1 % 1 = 0).
        Grid()->scrollTo(Grid()->model()->index(row, 0));
        const QPoint at =
            Grid()
                ->visualRect(Grid()->model()->index(row, 1 % Grid()->model()->columnCount()))
                .center();
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, modifiers, at);
    }

    void ClickUnit(int unit, Qt::KeyboardModifiers modifiers = {}) {
        const int row = RowOf(unit);
        QVERIFY2(row >= 0, "unit not listed");
        ClickRow(row, modifiers);
    }

    // The text of a grid cell as the model gives it, with any leading spaces kept.
    QString Cell(int row, int column) {
        return Grid()->model()->index(row, column).data().toString();
    }

    QStringList ListTexts() {
        QStringList texts;
        for (int i = 0; i < List()->count(); ++i) {
            texts.append(List()->item(i)->text());
        }
        return texts;
    }

    void Choose(const char* box, int index) {
        Find<QComboBox>(window_.get(), box)->setCurrentIndex(index);
    }

    // Closing is done with Escape, and the closing path is what writes the learner's files.
    void Close() { QTest::keyClick(window_.get(), Qt::Key_Escape); }

    // The dog learnt twice; the cat four times, and in the trash.
    void LearnDogAndCat() {
        // Writes records straight into the session's store before Open. The dog has 2 repetitions
        // at interval 3. The cat has 4 at interval 9 and inTrash 1. Both were first learnt 30 days
        // ago and last 5 days ago.
        session().repetitions.record(Unit(28656)) = RepetitionRecord{.unitId = 28656,
                                                                     .firstDate = kToday - 30,
                                                                     .lastDate = kToday - 5,
                                                                     .repetitionNo = 2,
                                                                     .interval = 3};
        session().repetitions.record(Unit(28657)) = RepetitionRecord{.unitId = 28657,
                                                                     .firstDate = kToday - 30,
                                                                     .lastDate = kToday - 5,
                                                                     .repetitionNo = 4,
                                                                     .interval = 9,
                                                                     .inTrash = 1};
    }

  private slots:
    // Runs before each test. It copies the "mini" fixture into a new temporary folder, sets the
    // clock to kToday + 0.5 and loads images from that folder. It then parents the dialogs to a
    // new owner, clears the chooser results and counters, starts a new Answers and logs into
    // "angtest".
    void init() {
        dir_ = std::make_unique<TempDir>();
        dyd::test::CopyFixture("mini", dir_->path());
        clock_ = std::make_unique<FixedClock>(kToday + 0.5);
        context_ = std::make_unique<AppContext>(*clock_);
        context_->programPaths.programDir = dir_->path();
        context_->programPaths.languageDir = std::string(kLanguageDir);
        context_->images.Load(dir_->path());
        owner_ = std::make_unique<QWidget>();
        messages_ = new MessageBox(*context_, owner_.get());
        confirmation_ = new ConfirmationDialog(*context_, owner_.get());
        comment_ = new CommentDialog(*context_, owner_.get());
        setParameters_ = new SetParametersWindow(*context_, owner_.get());
        searchOptions_ = new SearchOptionsWindow(*context_, owner_.get());
        chosenFile_.reset();
        chosenFolder_.reset();
        chosenSet_.reset();
        plans_.clear();
        setsChanged_ = 0;
        answers_ = std::make_unique<Answers>();
        Login("angtest");
    }

    // Checks the queued answers first, then stops the Answers timer before any window goes. The
    // window goes before owner_, which deletes the dialogs. The temporary folder goes last, after
    // everything that might still touch its files.
    void cleanup() {
        QVERIFY2(answers_->used(), "a question was not asked");
        answers_.reset();
        window_.reset();
        owner_.reset();
        context_.reset();
        dir_.reset();
    }

    // The browser opens in All mode as TForm2. The grid holds every unit in two columns of 221
    // pixels, foreign and native, and the count label reads "<n> jednostek".
    void opensOnAllUnitsInTwoColumns() {
        Open();
        QCOMPARE(window_->objectName(), QStringLiteral("TForm2"));
        QCOMPARE(window_->mode(), BrowserWindow::Mode::All);
        const int count = units().unitCount();
        QCOMPARE(Text("L_Ile_wybrano"), QStringLiteral("%1 jednostek").arg(count));
        QCOMPARE(Grid()->model()->rowCount(), count);
        QCOMPARE(Grid()->model()->columnCount(), 2);
        QCOMPARE(Grid()->columnWidth(0), 221);
        QCOMPARE(Grid()->columnWidth(1), 221);
        const int dog = Unit(28656);
        // The foreign cell starts with ten spaces before "dog".
        QCOMPARE(Cell(RowOf(dog), 0), QStringLiteral("          dog"));
        QCOMPARE(Cell(RowOf(dog), 1), QStringLiteral("pies"));
        // Rows of one height.
        QCOMPARE(Grid()->rowHeight(0), Grid()->rowHeight(count - 1));
        for (const char* shown : {"K_przenies", "K_import_qa", "K_wczytaj", "CB_Graj"}) {
            QVERIFY2(Shown(window_.get(), shown), shown);
        }
        for (const char* hidden :
             {"CB_Gr_Tem",     "CB_Poziom",    "CB_Rodzaj",      "CB_Jakie_Cw",   "CB_Uczone",
              "CB_Filtr_2",    "L_Filtr_opis", "K_Pokaz_slowka", "ListBox1",      "K_Zapisz_cw",
              "K_zapisz_jako", "K_Nauka",      "K_usun_all",     "k_usun",        "K_do_schowka",
              "l_naglowek_cw", "L_Ile_cw",     "K_Edycja",       "K_Usun_Slowko", "K_Kom_Usera",
              "K_Zeruj",       "K_Przywroc",   "L_przyklad"}) {
            QVERIFY2(!Shown(window_.get(), hidden), hidden);
        }
        // Playing is on: the box that switches it off starts unticked.
        QVERIFY(!Find<QCheckBox>(window_.get(), "CB_Graj")->isChecked());
        // The frame stands left of the active mode's button.
        const QRect frame = Find<QWidget>(window_.get(), "Shape2")->geometry();
        const QRect all = Find<QWidget>(window_.get(), "K_wszystkie")->geometry();
        // The frame ends less than 12 pixels to the left of the K_wszystkie button.
        QVERIFY(frame.right() < all.left() && all.left() - frame.right() < 12);
    }

    // Unit 28656 is placed in the trash and 90002 gets one repetition, so the filters below can be
    // checked against known lists.
    void filterBoxesNarrowTheGrid() {
        // Units 28656 (learnt, in the trash, 12 repetitions) and 90002 (an own sentence, learnt).
        session().repetitions.record(Unit(28656)) = RepetitionRecord{.unitId = 28656,
                                                                     .firstDate = kToday - 40,
                                                                     .lastDate = kToday - 5,
                                                                     .repetitionNo = 12,
                                                                     .interval = 20,
                                                                     .inTrash = 1};
        session().repetitions.record(Unit(90002)) = RepetitionRecord{.unitId = 90002,
                                                                     .firstDate = kToday - 3,
                                                                     .lastDate = kToday - 1,
                                                                     .repetitionNo = 1,
                                                                     .interval = 2};
        Open();
        Click(window_.get(), "K_filtr");
        QCOMPARE(window_->mode(), BrowserWindow::Mode::Filter);
        for (const char* shown : {"CB_Gr_Tem", "CB_Poziom", "CB_Rodzaj", "CB_Jakie_Cw", "CB_Uczone",
                                  "CB_Filtr_2", "L_Filtr_opis", "K_Pokaz_slowka"}) {
            QVERIFY2(Shown(window_.get(), shown), shown);
        }
        auto* groups = Find<QComboBox>(window_.get(), "CB_Gr_Tem");
        QCOMPARE(groups->itemText(0), QStringLiteral("Wszystkie"));
        // "Wszystkie" comes first, then one item per group with a positive id.
        QCOMPARE(groups->count(), 1 + static_cast<int>(std::count_if(
                                          session().db.groups.begin(), session().db.groups.end(),
                                          [](const Group& g) { return g.groupId > 0; })));
        // Nothing chosen: every unit, and the grid is not rebuilt for the same list.
        QCOMPARE(static_cast<int>(window_->listed().size()), units().unitCount());
        // With no box changed the listing is already all units, and pressing show again must not
        // reset the grid.
        const int resets = window_->gridResets();
        Click(window_.get(), "K_Pokaz_slowka");
        QCOMPARE(window_->gridResets(), resets);

        // Own units never learnt.
        Choose("CB_Filtr_2", 1);
        Choose("CB_Uczone", 2);
        Click(window_.get(), "K_Pokaz_slowka");
        QCOMPARE(window_->listed(), (std::vector<int>{Unit(90001), Unit(90003), Unit(90004)}));
        QCOMPARE(Text("L_Ile_wybrano"), QStringLiteral("3 jednostek"));
        // In the trash.
        Choose("CB_Uczone", 0);
        Choose("CB_Filtr_2", 2);
        Click(window_.get(), "K_Pokaz_slowka");
        QCOMPARE(window_->listed(), std::vector<int>{Unit(28656)});
        // Sentences of level 3 and none of level 4: the grid shows one empty row.
        Choose("CB_Filtr_2", 0);
        Choose("CB_Jakie_Cw", 2);
        Choose("CB_Poziom", 3);
        Click(window_.get(), "K_Pokaz_slowka");
        // CB_Jakie_Cw 2 with CB_Poziom 3 lists four sentences with 90002 first. Level 4 lists
        // none, yet the grid keeps one empty row and hides K_przenies, as there is nothing to add.
        QCOMPARE(window_->listed(),
                 (std::vector<int>{Unit(90002), Unit(28700), Unit(28701), Unit(28702)}));
        Choose("CB_Poziom", 4);
        Click(window_.get(), "K_Pokaz_slowka");
        QVERIFY(window_->listed().empty());
        QCOMPARE(Grid()->model()->rowCount(), 1);
        QCOMPARE(Cell(0, 0), QString());
        QVERIFY(!Shown(window_.get(), "K_przenies"));
        QCOMPARE(Text("L_Ile_wybrano"), QStringLiteral("0 jednostek"));

        // Ctrl+1 lists all again and hides the boxes; Ctrl+2 filters with the boxes as they are.
        QTest::keyClick(Grid(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(window_->mode(), BrowserWindow::Mode::All);
        QVERIFY(!Shown(window_.get(), "CB_Poziom"));
        QCOMPARE(static_cast<int>(window_->listed().size()), units().unitCount());
        QTest::keyClick(Grid(), Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(window_->mode(), BrowserWindow::Mode::Filter);
        QVERIFY(window_->listed().empty());
    }

    // Fills the search options window: the text, whole words or not, foreign and Polish texts.
    void SearchFor(const QString& text, bool whole, bool polish) {
        WhenModal([=](QDialog* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("TForm23"));
            Find<QCheckBox>(dialog, "CH_Jak_cale")->setChecked(whole);
            Find<QCheckBox>(dialog, "CH_Jak_duze")->setChecked(false);
            Find<QCheckBox>(dialog, "CH_Jak_ang")->setChecked(true);
            Find<QCheckBox>(dialog, "CH_Jak_pol")->setChecked(polish);
            QTest::keyClicks(Find<QLineEdit>(dialog, "Edit1"), text);
            QTest::mouseClick(Find<QAbstractButton>(dialog, "B_OK"), Qt::LeftButton);
        });
    }

    void searchListsWhatWasFound() {
        Open();
        MessageWatch watch;
        SearchFor(QStringLiteral("DOG"), true, false);
        // Ctrl+F opens the search. "DOG" as a whole word, with case ignored, finds only 28656, and
        // the label reports one occurrence.
        QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(window_->mode(), BrowserWindow::Mode::Search);
        QCOMPARE(window_->listed(), std::vector<int>{Unit(28656)});
        QCOMPARE(Text("L_Ile_wybrano"), QStringLiteral("Szukaj - słowo \"DOG\" wystąpiło 1 raz."));
        // Contained, in foreign and Polish texts: "cat" and the sentence; "kot" in Polish too.
        SearchFor(QStringLiteral("cat"), false, true);
        Click(window_.get(), "k_szukaj");
        // Searched as a part, in both languages, "cat" finds the cat and the sentence 28701, and
        // the label counts 2.
        QCOMPARE(window_->listed(), (std::vector<int>{Unit(28657), Unit(28701)}));
        QCOMPARE(Text("L_Ile_wybrano"), QStringLiteral("Szukaj - słowo \"cat\" wystąpiło 2 razy."));
        const QRect frame = Find<QWidget>(window_.get(), "Shape2")->geometry();
        QVERIFY(frame.right() < Find<QWidget>(window_.get(), "k_szukaj")->geometry().left());
        // Closed without a text: the found units stay.
        WhenModal([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QTest::keyClick(Grid(), Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(window_->listed().size(), std::size_t{2});
        // Nothing found: one empty row, nothing to add.
        SearchFor(QStringLiteral("zebra"), false, true);
        Click(window_.get(), "k_szukaj");
        QVERIFY(window_->listed().empty());
        QCOMPARE(Text("L_Ile_wybrano"),
                 QStringLiteral("Szukaj - słowo \"zebra\" wystąpiło 0 razy."));
        QVERIFY(!Shown(window_.get(), "K_przenies"));
        // Listing all clears the search.
        Click(window_.get(), "K_wszystkie");
        QCOMPARE(Text("L_Ile_wybrano"), QStringLiteral("%1 jednostek").arg(units().unitCount()));
        // The whole search test shows no message box.
        QVERIFY(watch.texts().isEmpty());
    }

    void descriptionPlaysRecordingsUnlessSwitchedOff() {
        // A first date of 2023-01-02 must show in that form. inTrash 1 adds "[Kosz]" to the
        // repetitions line.
        session().repetitions.record(Unit(28657)) =
            RepetitionRecord{.unitId = 28657,
                             .firstDate = DayNumber(2023, 1, 2),
                             .lastDate = kToday - 5,
                             .repetitionNo = 3,
                             .interval = 8,
                             .inTrash = 1};
        // The comment is stored in Cp1250 and must come back as "mój kot" on the description's
        // last line.
        units().unit(Unit(28657)).userComment = Cp1250("mój kot");
        Open();
        MessageWatch watch;
        ClickUnit(Unit(28657));
        QCOMPARE(
            Text("L_Opis"),
            QStringLiteral("kot\nCzasownik, typ: Słówka, poziom: 1, Id: 28657, grupa: %1 \n"
                           "Powtórki: 3, interwał: 8, pierwsza nauka: 2023-01-02 [Kosz]\n"
                           "mój kot")
                .arg(Polish(GroupName(session().db.groups, units().unit(Unit(28657)).groupId))));
        for (const char* shown : {"K_Kom_Usera", "K_Zeruj", "K_Przywroc"}) {
            QVERIFY2(Shown(window_.get(), shown), shown);
        }
        // Clicking the cat plays exactly one file, whose path names 28657.
        QCOMPARE(window_->played().size(), std::size_t{1});
        QVERIFY(QString::fromStdString(window_->played().back())
                    .endsWith(QStringLiteral("28657.ogg"), Qt::CaseInsensitive) ||
                QString::fromStdString(window_->played().back()).contains(QStringLiteral("28657")));
        // A sentence of an English course shows itself above its description; it has no record.
        ClickUnit(Unit(28701));
        QVERIFY(
            Text("L_Opis").startsWith(QStringLiteral("The <cat> is <black>.\nKot jest czarny.\n")));
        QVERIFY(!Shown(window_.get(), "K_Zeruj"));
        QVERIFY(!Shown(window_.get(), "K_Przywroc"));
        // A QA unit of the learner's own plays its question's and its answer's recordings.
        const std::size_t before = window_->played().size();
        // The own QA unit 90003 adds one entry to played(), and the last one ends with odp1.wav.
        ClickUnit(Unit(90003));
        QCOMPARE(window_->played().size(), before + 1);
        QVERIFY(
            QString::fromStdString(window_->played().back()).endsWith(QStringLiteral("odp1.wav")));
        // Ticked, the box keeps the recordings silent.
        QTest::mouseClick(Find<QCheckBox>(window_.get(), "CB_Graj"), Qt::LeftButton);
        const std::size_t ticked = window_->played().size();
        ClickUnit(Unit(28656));
        QCOMPARE(window_->played().size(), ticked);
        QVERIFY(!Text("L_Opis").isEmpty());
        // Two rows chosen: no description, and no comment, which would be on one of them only;
        // Ctrl+G shows nothing.
        ClickUnit(Unit(28657), Qt::ShiftModifier);
        QCOMPARE(Text("L_Opis"), QString());
        QVERIFY(!Shown(window_.get(), "K_Kom_Usera"));
        QVERIFY(watch.texts().isEmpty());
    }

    // Composing by button, Enter and double click, then removing from the list by button and by
    // Delete.
    void composingAddsOnceAndRemoves() {
        Open();
        MessageWatch watch;
        const int dog = Unit(28656);
        const int cat = Unit(28657);
        const int run = Unit(28658);
        ClickUnit(dog);
        ClickUnit(cat, Qt::ShiftModifier);
        // K_przenies adds the selected rows in grid order: dog, then cat.
        Click(window_.get(), "K_przenies");
        QCOMPARE(window_->composed(), (std::vector<int>{dog, cat}));
        // Enter adds the rows chosen now; those already listed are passed over.
        ClickUnit(cat);
        ClickUnit(run, Qt::ShiftModifier);
        // Enter adds the selected cat and run. The cat is already in the list and is passed over,
        // so only run is appended.
        QTest::keyClick(Grid(), Qt::Key_Return);
        QCOMPARE(window_->composed(), (std::vector<int>{dog, cat, run}));
        // A double click adds its row.
        const int big = Unit(28659);
        const QPoint at = Grid()->visualRect(Grid()->model()->index(RowOf(big), 1)).center();
        // A single click selects the row first, and the double click then adds big.
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(window_->composed(), (std::vector<int>{dog, cat, run, big}));
        QCOMPARE(ListTexts(), (QStringList{QStringLiteral("dog"), QStringLiteral("cat"),
                                           QStringLiteral("run"), QStringLiteral("big")}));
        // L_Ile_cw shows the count of composed units, here 4.
        QCOMPARE(Text("L_Ile_cw"), QStringLiteral("4"));
        for (const char* shown : {"K_Zapisz_cw", "K_zapisz_jako", "K_Nauka", "K_usun_all",
                                  "ListBox1", "l_naglowek_cw", "L_Ile_cw", "K_do_schowka"}) {
            QVERIFY2(Shown(window_.get(), shown), shown);
        }
        QVERIFY(!Shown(window_.get(), "k_usun"));

        // A list item clicked offers k_usun, which asks first; no keeps the item.
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                          List()->visualItemRect(List()->item(1)).center());
        QVERIFY(Shown(window_.get(), "k_usun"));
        // A no answer leaves all four units in the list. The next yes removes the cat.
        Answer(false);
        Click(window_.get(), "k_usun");
        QCOMPARE(window_->composed().size(), std::size_t{4});
        Answer(true);
        Click(window_.get(), "k_usun");
        QCOMPARE(window_->composed(), (std::vector<int>{dog, run, big}));
        // The same position stays chosen; Delete removes it without a question.
        QCOMPARE(List()->currentRow(), 1);
        QTest::keyClick(List(), Qt::Key_Delete);
        QCOMPARE(window_->composed(), (std::vector<int>{dog, big}));
        // K_usun_all asks; yes empties the list and the list side hides.
        Answer(true);
        Click(window_.get(), "K_usun_all");
        QVERIFY(window_->composed().empty());
        QVERIFY(!Shown(window_.get(), "ListBox1"));
        QVERIFY(!Shown(window_.get(), "K_Nauka"));
        QVERIFY(watch.texts().isEmpty());
    }

    // Saving the composed list under a name, saving it again, and refusing to overwrite a name
    // already used.
    void saveAsSaveAgainAndRefusedOverwrite() {
        Open();
        MessageWatch watch;
        const int dog = Unit(28656);
        const int cat = Unit(28657);
        ClickUnit(dog);
        ClickUnit(cat, Qt::ShiftModifier);
        Click(window_.get(), "K_przenies");

        // Closing the dialog saves nothing, also with a name typed.
        WhenModal([](QDialog* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("TForm15"));
            QTest::keyClicks(Find<QLineEdit>(dialog, "E_Nazwa"), QStringLiteral("Zwierzaki"));
            QTest::mouseClick(Find<QAbstractButton>(dialog, "B_Zamknij"), Qt::LeftButton);
        });
        Click(window_.get(), "K_zapisz_jako");
        QVERIFY(!std::filesystem::exists(UserFile("cwa_su.txt")));

        // Queues a save-as handler that types the name, picks level index 1 and presses B_OK.
        const auto saveAs = [](const QString& name) {
            WhenModal([name](QDialog* dialog) {
                QTest::keyClicks(Find<QLineEdit>(dialog, "E_Nazwa"), name);
                Find<QComboBox>(dialog, "CB_Poziom")->setCurrentIndex(1);
                QTest::mouseClick(Find<QAbstractButton>(dialog, "B_OK"), Qt::LeftButton);
            });
        };
        saveAs(QStringLiteral("Zwierzaki"));
        Click(window_.get(), "K_zapisz_jako");
        const std::int32_t group = session().db.groups.front().groupId;
        // The key is "2", then the first group's id padded to two digits, then "-2". With group 1
        // it is "201-2", and the saved line is "9=201-2-0001=Zwierzaki=28656=28657".
        const std::string key =
            "2" + std::string(group < 10 ? "0" : "") + std::to_string(group) + "-2";
        QCOMPARE(ReadBytes(UserFile("cwa_su.txt")), "9=" + key + "-0001=Zwierzaki=28656=28657\r\n");
        QCOMPARE(watch.texts().back(), QStringLiteral("Ćwiczenie \"Zwierzaki\" zapisano."));
        QCOMPARE(Text("L_Ile_cw"), QStringLiteral("2, cw: Zwierzaki"));
        QCOMPARE(session().currentSet.setKey, key);
        QVERIFY(setsChanged_ > 0);

        // Saved again with a third unit: the line of the same name gets a new serial.
        ClickUnit(Unit(28658));
        Click(window_.get(), "K_przenies");
        Click(window_.get(), "K_Zapisz_cw");
        QCOMPARE(ReadBytes(UserFile("cwa_su.txt")),
                 "9=" + key + "-0002=Zwierzaki=28656=28657=28658\r\n");

        // The same name under save as, answered no: the file stays as it was.
        const std::string before = ReadBytes(UserFile("cwa_su.txt"));
        saveAs(QStringLiteral("Zwierzaki"));
        Answer(false);
        Click(window_.get(), "K_zapisz_jako");
        QCOMPARE(watch.texts().back(), QStringLiteral("Ćwiczenie nie zostało zapisane!"));
        QCOMPARE(ReadBytes(UserFile("cwa_su.txt")), before);
    }

    // Loading a chosen set, loading cancelled, copying the list to the clipboard, and starting to
    // learn it.
    void loadLearnAndClipboard() {
        Open();
        MessageWatch watch;
        // Loading a set: its units replace the list, with the set's name beside the count.
        chosenSet_ = std::vector<std::int32_t>{Unit(28659), Unit(28656)};
        session().currentSet.name = "Moje";
        session().currentSet.setKey = "201-1-0001";
        Click(window_.get(), "K_wczytaj");
        QCOMPARE(window_->composed(), (std::vector<int>{Unit(28659), Unit(28656)}));
        QCOMPARE(Text("L_Ile_cw"), QStringLiteral("2, cw: Moje"));
        // The chooser closed without a set: the list stays.
        chosenSet_.reset();
        Click(window_.get(), "K_wczytaj");
        QCOMPARE(window_->composed().size(), std::size_t{2});

        // The clipboard gets the notice, then one "foreign = native" line per composed unit in
        // list order (big, then dog), each ended with CRLF.
        Click(window_.get(), "K_do_schowka");
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 Utf8(kClipboardNotice) + QStringLiteral("\r\nbig = duży\r\ndog = pies\r\n"));
        QCOMPARE(watch.texts().back(), QStringLiteral("Wybrane słowa skopiowano do schowka."));

        // K_Nauka asks for the plan once. It leaves the current set ready with 2 units and the
        // session plan in Learning mode with rows.
        Click(window_.get(), "K_Nauka");
        QCOMPARE(plans_.size(), std::size_t{1});
        QVERIFY(session().currentSet.ready);
        QCOMPARE(session().currentSet.count, 2);
        QCOMPARE(session().plan.mode, SessionMode::Learning);
        QVERIFY(session().plan.rowCount() > 0);
    }

    // Editing a comment, deleting an own unit that has a record and a comment and is composed, and
    // what closing then writes.
    void commentEditDeleteAndClosingWrites() {
        Open();
        MessageWatch watch;
        const int dog = Unit(28656);
        const int tree = Unit(90001);
        // A course unit: no editing or deleting.
        ClickUnit(dog);
        QVERIFY(!Shown(window_.get(), "K_Edycja"));
        QVERIFY(!Shown(window_.get(), "K_Usun_Slowko"));
        // Ctrl+K edits the comment of the chosen unit.
        WhenModal([](QDialog* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("TForm27"));
            auto* edit = Find<QLineEdit>(dialog, "Edit1");
            // The fixture already gives the dog the comment "Mój komentarz =1", and the dialog
            // opens with it.
            QCOMPARE(edit->text(), QStringLiteral("Mój komentarz =1"));
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("Proste = dobre"));
            QTest::mouseClick(Find<QAbstractButton>(dialog, "B_OK"), Qt::LeftButton);
        });
        QTest::keyClick(Grid(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(units().unit(dog).userComment, std::string("Proste = dobre"));

        // An own unit with a comment and a record, also in the composed list, is deleted.
        units().unit(tree).userComment = "usun";
        session().repetitions.record(tree) = RepetitionRecord{.unitId = 90001,
                                                              .firstDate = kToday - 3,
                                                              .lastDate = kToday - 1,
                                                              .repetitionNo = 1,
                                                              .interval = 2};
        // Click, add to the list, and click again. The unit is then both composed and the single
        // selection, which shows K_Edycja and K_Usun_Slowko.
        ClickUnit(tree);
        Click(window_.get(), "K_przenies");
        ClickUnit(tree);
        QVERIFY(Shown(window_.get(), "K_Edycja"));
        QVERIFY(Shown(window_.get(), "K_Usun_Slowko"));
        Answer(true);
        Click(window_.get(), "K_Usun_Slowko");
        QCOMPARE(watch.texts().back(),
                 QStringLiteral("Usunięto jednostkę, aktualizacja nastąpi po ponownym "
                                "uruchomieniu programu."));
        // The deleted unit's row stays in the grid with blank texts (ten spaces, then empty), and
        // the message says the change comes after a restart.
        QCOMPARE(Cell(RowOf(tree), 0), QStringLiteral("          "));
        QCOMPARE(Cell(RowOf(tree), 1), QString());
        QVERIFY(window_->composed().empty());
        // Deleting marks the own units as changed, so closing rewrites sbusr.txt.
        QVERIFY(window_->changes().userUnits);

        // Closing writes sbusr.txt without "tree = drzewo" but still with the other own unit
        // "slowly". The comments file holds nothing of 90001. The repetition file equals a fresh
        // format of the store, with written at 0, so the tree's record went with the unit.
        Close();
        QVERIFY(!window_->isVisible());
        const std::string learnerUnits = ReadBytes(UserFile("sbusr.txt"));
        QCOMPARE(learnerUnits.find("tree = drzewo"), std::string::npos);
        QVERIFY(learnerUnits.find("slowly") != std::string::npos);
        const std::string comments =
            ReadBytes(session().paths.userDir + CommentsFileName(session().paths.databaseCode));
        QVERIFY(comments.find("28656=" + std::string("Proste # dobre") + "=0=\r\n") !=
                std::string::npos);
        QCOMPARE(comments.find("usun"), std::string::npos);
        QCOMPARE(comments.find("90001="), std::string::npos);
        const std::string records =
            ReadBytes(session().paths.userDir + RepetitionFileName(session().paths, ".p"));
        int written = 0;
        QCOMPARE(records,
                 FormatRepetitionFile(session().repetitions, units().unitCount(), &written));
        QCOMPARE(written, 0);
    }

    // Restoring the cat from the trash and resetting the dog, checked both in memory and in the
    // file written at closing.
    void resetAndRestoreRepetitions() {
        const int cat = Unit(28657);
        const int dog = Unit(28656);
        LearnDogAndCat();
        Open();
        MessageWatch watch;
        ClickUnit(cat);
        Click(window_.get(), "K_Przywroc");
        QCOMPARE(watch.texts().back(), QStringLiteral("Przywrócono z kosza."));
        // K_Przywroc clears inTrash and then hides, as the cat is no longer in the trash.
        QCOMPARE(session().repetitions.record(cat).inTrash, std::uint8_t{0});
        QVERIFY(!Shown(window_.get(), "K_Przywroc"));
        ClickUnit(dog);
        Click(window_.get(), "K_Zeruj");
        QVERIFY(!Shown(window_.get(), "K_Zeruj"));
        // K_Zeruj empties the dog's record, which reads back as unitId 0.
        QCOMPARE(session().repetitions.record(dog).unitId, 0);
        Close();
        const std::string records =
            ReadBytes(session().paths.userDir + RepetitionFileName(session().paths, ".p"));
        // Parsing the written file back shows the cat kept with inTrash 0 and the dog gone.
        RepetitionStore loaded;
        ParseRepetitionFile(records, units(), loaded);
        QCOMPARE(loaded.record(cat).unitId, 28657);
        QCOMPARE(loaded.record(cat).inTrash, std::uint8_t{0});
        QCOMPARE(loaded.record(dog).unitId, 0);
    }

    // The description and the commands for one unit follow the selection made with the keys;
    // with several rows selected no command for one unit is offered.
    void unitCommandsFollowTheSelection() {
        const int dog = Unit(28656);
        const int cat = Unit(28657);
        LearnDogAndCat();
        Open();
        // The Down key below relies on the cat's row following the dog's directly.
        QCOMPARE(RowOf(cat), RowOf(dog) + 1);
        MessageWatch watch;
        ClickUnit(dog);
        QVERIFY(Text("L_Opis").contains(QStringLiteral("pies")));
        QVERIFY(Shown(window_.get(), "K_Zeruj"));
        QVERIFY(!Shown(window_.get(), "K_Przywroc"));
        // Down: the cat is selected, and it is the cat that is described and reset.
        QTest::keyClick(Grid(), Qt::Key_Down);
        QVERIFY(Text("L_Opis").contains(QStringLiteral("kot")));
        QVERIFY(!Text("L_Opis").contains(QStringLiteral("pies")));
        QVERIFY(Shown(window_.get(), "K_Przywroc"));
        Click(window_.get(), "K_Zeruj");
        QCOMPARE(session().repetitions.record(cat).unitId, 0);
        QCOMPARE(session().repetitions.record(dog).unitId, 28656);
        // Both rows: no one unit, so no description and no command for one unit.
        QTest::keyClick(Grid(), Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(Grid()->selectionModel()->selectedRows().size(), 2);
        QVERIFY(Text("L_Opis").isEmpty());
        for (const char* hidden :
             {"K_Zeruj", "K_Przywroc", "K_Kom_Usera", "K_Edycja", "K_Usun_Slowko"}) {
            QVERIFY2(!Shown(window_.get(), hidden), hidden);
        }
        const std::string comment = units().unit(dog).userComment;
        // No WhenModal is queued, so a comment dialog opening here would stay open. The comment
        // stays unchanged, and nothing is marked for writing.
        QTest::keyClick(Grid(), Qt::Key_K, Qt::ControlModifier);  // the comment: nothing opens
        QVERIFY(watch.texts().isEmpty());
        QCOMPARE(units().unit(dog).userComment, comment);
        QVERIFY(!session().db.commentsDirty);
    }

    // A write that fails at closing keeps the browser open, the changes marked, and says which
    // file and why; the learner may try again, or leave without them only when he says so.
    void closingAfterAFailedWriteKeepsTheChanges() {
        const int dog = Unit(28656);
        LearnDogAndCat();
        const std::string file =
            session().paths.userDir + RepetitionFileName(session().paths, ".p");
        const std::string before = ReadBytes(file);
        Open();
        MessageWatch watch;
        ClickUnit(dog);
        Click(window_.get(), "K_Zeruj");
        SetWriteFaultForTesting({WriteFault::Kind::Fail, 0});
        // The three answers are used in this order: retry after the first failure, stop retrying
        // after the second, and refuse to leave without the changes. Three confirmations and two
        // messages come of it.
        Answer(true);   // try again: it fails again
        Answer(false);  // no more tries
        Answer(false);  // and no leaving without the changes
        Close();
        // QTRY_VERIFY keeps the event loop running until the timer has answered all three, or the
        // wait times out.
        QTRY_VERIFY(answers_->used());
        QVERIFY(window_->isVisible());
        QVERIFY(window_->changes().repetitions);
        QCOMPARE(answers_->asked().size(), 3);
        QCOMPARE(watch.texts().size(), 2);
        QVERIFY2(watch.texts().front().contains(QString::fromStdString(file)),
                 qPrintable(watch.texts().front()));
        QCOMPARE(ReadBytes(file), before);
        // The disk takes files again: closing writes the change.
        SetWriteFaultForTesting({});
        Close();
        QVERIFY(!window_->isVisible());
        RepetitionStore loaded;
        ParseRepetitionFile(ReadBytes(file), units(), loaded);
        QCOMPARE(loaded.record(dog).unitId, 0);
    }

    // Importing a QA text file, cancelling the chooser, and running out of the learner's id range
    // partway through.
    void qaImportListsTheNewUnitsAndStopsAtTheIdRange() {
        Open();
        MessageWatch watch;
        const int before = units().unitCount();
        chosenFile_ = dir_->path() + "pytania.txt";
        // Two question and answer pairs. The lower-case "q:" and "a:" of the second pair count as
        // well.
        dyd::test::WriteBytes(*chosenFile_, "Q: dog\r\nA: pies\r\nq: cat\r\na: kot\r\n");
        // The chooser closed: nothing imported, nothing said.
        const std::optional<std::string> file = chosenFile_;
        chosenFile_.reset();
        Click(window_.get(), "K_import_qa");
        QVERIFY(watch.texts().isEmpty());
        chosenFile_ = file;
        Click(window_.get(), "K_import_qa");
        QCOMPARE(watch.texts().back(), QStringLiteral("Zaimportowano: 2 jednostek!"));
        QCOMPARE(units().unitCount(), before + 2);
        QCOMPARE(Text("L_Ile_wybrano"), QStringLiteral("%1 jednostek").arg(before + 2));
        // Rows count from 0 and unit indices from 1, so row before + 1 holds unit before + 2, the
        // cat/kot pair.
        QCOMPARE(Cell(before + 1, 1), QStringLiteral("kot"));
        // The learner's range ends just above the next id: the import stops with a message.
        session().db.params.userIdHigh = units().unit(before + 2).unitId + 2;
        watch.texts();
        Click(window_.get(), "K_import_qa");
        QCOMPARE(units().unitCount(), before + 3);
        QVERIFY(watch.texts().contains(Utf8(kQaNoIdsLeftMessage)));
        QCOMPARE(watch.texts().back(), QStringLiteral("Zaimportowano: 1 jednostek!"));
        Close();
        // They are the learner's own: written to the learner-units file.
        const std::string learnerUnits = ReadBytes(UserFile("sbusr.txt"));
        QVERIFY(learnerUnits.find("cat") != std::string::npos);
        QVERIFY(learnerUnits.find("kot") != std::string::npos);
    }

    // Exporting the composed list to KVTML and CSV from the export menu, refusing and accepting an
    // overwrite, and importing whole files back, including one rejected for a bad line.
    void exchangeExportsTheComposedListAndImportsWholeFiles() {
        Open();
        MessageWatch watch;
        QVERIFY(Shown(window_.get(), "K_import_plik"));
        // K_eksport shows only once something is composed.
        QVERIFY(!Shown(window_.get(), "K_eksport"));
        const int dog = Unit(28656);
        const int cat = Unit(28657);
        ClickUnit(dog);
        ClickUnit(cat, Qt::ShiftModifier);
        Click(window_.get(), "K_przenies");
        QVERIFY(Shown(window_.get(), "K_eksport"));
        auto* exportButton = Find<QPushButton>(window_.get(), "K_eksport");
        // The two share a row without overlapping.
        QVERIFY(!exportButton->geometry().intersects(
            Find<QPushButton>(window_.get(), "K_import_plik")->geometry()));
        QVERIFY(exportButton->menu() != nullptr);
        // Triggers a menu action found by object name, after checking that it belongs to the
        // export menu.
        const auto exportAs = [&](const char* action) {
            auto* item = Find<QAction>(exportButton->menu(), action);
            QVERIFY(exportButton->menu()->actions().contains(item));
            item->trigger();
        };
        // The folder chooser closed: nothing written, nothing said.
        exportAs("M_eksport_kvtml");
        QVERIFY(watch.texts().isEmpty());

        chosenFolder_ = dir_->path();
        // The export goes to lista.kvtml in the chosen folder, and the message names that full
        // path.
        const std::string kvtml = dir_->path() + "lista.kvtml";
        exportAs("M_eksport_kvtml");
        QCOMPARE(watch.texts().back(),
                 QStringLiteral("Zapisano jednostek: 2 w pliku ") + QString::fromStdString(kvtml));
        const std::string written = ReadBytes(kvtml);
        for (const char* part : {"<kvtml version=\"2.0\">", "<text>dog</text>", "<text>pies</text>",
                                 "<text>dogs</text>", "<text>cat</text>"}) {
            QVERIFY2(written.find(part) != std::string::npos, part);
        }
        // An existing file is replaced only when the learner says so.
        dyd::test::WriteBytes(kvtml, "old");
        Answer(false);
        exportAs("M_eksport_kvtml");
        QCOMPARE(ReadBytes(kvtml), std::string("old"));
        Answer(true);
        exportAs("M_eksport_kvtml");
        QCOMPARE(ReadBytes(kvtml), written);
        exportAs("M_eksport_csv");
        const std::string csv = dir_->path() + "lista.csv";
        // The CSV starts with its "obcy,polski," header.
        QVERIFY(ReadBytes(csv).rfind("obcy,polski,", 0) == 0);

        // The CSV comes back as two units of the learner's own, listed at once.
        const int before = units().unitCount();
        // Importing the CSV back adds two own units at the end. The first has "dog" as its foreign
        // text and recordingSource 1, the second "kot" as its native text.
        chosenFile_ = csv;
        Click(window_.get(), "K_import_plik");
        QCOMPARE(watch.texts().back(), QStringLiteral("Zaimportowano: 2 jednostek!"));
        QCOMPARE(units().unitCount(), before + 2);
        QCOMPARE(units().unit(before + 1).foreignText, std::string("dog"));
        QCOMPARE(units().unit(before + 1).recordingSource, std::uint8_t{1});
        QCOMPARE(units().unit(before + 2).nativeText, std::string("kot"));
        QCOMPARE(Text("L_Ile_wybrano"), QStringLiteral("%1 jednostek").arg(before + 2));

        // A file with a bad line: every fault said with its line, nothing taken.
        chosenFile_ = dir_->path() + "zle.tsv";
        dyd::test::WriteBytes(*chosenFile_, "obcy\tpolski\nfish\tryba\nbird\tptak = ptaszek\n");
        Click(window_.get(), "K_import_plik");
        QCOMPARE(watch.texts().back(), QStringLiteral("Nic nie zaimportowano. Błędy w pliku:\n") +
                                           QString::fromStdString(*chosenFile_) +
                                           QStringLiteral(":3: Niedozwolony znak \"=\" !"));
        QCOMPARE(units().unitCount(), before + 2);
        // Closing writes the CSV units into sbusr.txt and leaves out everything from the rejected
        // file.
        Close();
        const std::string learnerUnits = ReadBytes(UserFile("sbusr.txt"));
        QVERIFY(learnerUnits.find("dog = pies") != std::string::npos);
        QVERIFY(learnerUnits.find("fish") == std::string::npos);
    }

    // Logs out and in again on "rostest" in the same test. cleanup and init run by hand, and init
    // logs into angtest once before this second login.
    void oneColumnForOtherLanguages() {
        cleanup();
        init();
        Login("rostest");
        Open();
        QCOMPARE(Grid()->model()->columnCount(), 1);
        // One column takes the full 442 pixels of the two 221-pixel columns, and the QA import is
        // not offered.
        QCOMPARE(Grid()->columnWidth(0), 442);
        QVERIFY(!Shown(window_.get(), "K_import_qa"));
        int sentence = 0;
        // Looks for the first sentence unit by table index, starting at 1.
        for (int n = 1; n <= units().unitCount(); ++n) {
            if (units().unit(n).unitKind == kSentenceUnit) {
                sentence = n;
                break;
            }
        }
        QVERIFY(sentence > 0);
        ClickUnit(sentence);
        QVERIFY(Shown(window_.get(), "L_przyklad"));
        QCOMPARE(Text("L_przyklad"), Foreign(units().unit(sentence).foreignText,
                                             session().db.params.foreignCodePage()));
        QVERIFY(!Text("L_Opis").startsWith(Text("L_przyklad")));
    }
};

QTEST_MAIN(BrowserWindowTest)
#include "browser_window_test.moc"
