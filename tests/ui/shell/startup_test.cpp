// The start of the program on a copy of an installation: the marker file, the screen checks, the
// windows created once under their names, and the road through the backdrop and the login of a
// new learner to the main menu.

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "core/clock.h"
#include "core/paths.h"
#include "core/single_instance.h"
#include "find_control.h"
#include "support.h"
#include "ui/shell/backdrop_window.h"
#include "ui/shell/login_window.h"
#include "ui/shell/main_menu_window.h"
#include "ui/shell/progress_window.h"
#include "ui/shell/startup.h"

using namespace dyd;
using namespace dyd::ui;
using dyd::test::ReadBytes;
using dyd::test::TempDir;

namespace {

// One day number for every FixedClock in these tests, so no result depends on the real date.
constexpr double kToday = 45000.0;

using dyd::test::Find;

// Calls the actions, in turn, on the modal windows as they open; a window the action leaves
// open is closed.
class ModalScript {
  public:
    // Polling starts as soon as the script is made, so it must exist before the call that opens
    // the first modal window; a QTimer keeps firing inside the nested event loops of modal
    // windows.
    explicit ModalScript(std::vector<std::function<void(QDialog*)>> actions)
        : actions_(std::move(actions)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    // Filled in the order the windows were met, one entry for each time a window is found newly
    // shown.
    QStringList seen;  // objectNames of the windows met

  private:
    // The action runs from a timer of its own, so that the windows it opens modally are met by
    // the next polls.
    void Poll() {
        // QPointer turns null when its dialog is deleted; forgetting deleted and hidden dialogs
        // lets a dialog that is shown again count as a new window instead of being skipped.
        handled_.removeIf([](const QPointer<QDialog>& d) { return d.isNull() || !d->isVisible(); });
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A window still open from an earlier poll is skipped, so each showing gets at most one
        // action.
        if (modal == nullptr || handled_.contains(modal)) {
            return;
        }
        handled_.append(modal);
        seen.append(modal->objectName());
        // Once the actions run out, further windows are only recorded in seen and get no action.
        if (next_ < actions_.size()) {
            auto action = actions_[next_++];
            // The dialog is the context object of the single shot, so if it is destroyed before
            // the event runs, the action is dropped rather than called on a deleted window.
            QTimer::singleShot(0, modal, [action, modal] { action(modal); });
        }
    }

    std::vector<std::function<void(QDialog*)>> actions_;
    std::size_t next_ = 0;
    QList<QPointer<QDialog>> handled_;
    QTimer timer_;
};

// Every message box of the start-up is appended to boxes instead of being shown, so a test can
// compare the texts and their order; the defaults of 1024x768 at 96 dpi pass both screen checks,
// as the runs in screenChecks show.
StartupEnvironment Environment(const std::string& programDir, QStringList* boxes,
                               QSize screen = QSize(1024, 768), double dpi = 96) {
    StartupEnvironment environment;
    environment.programFile = programDir + "dydaktor";
    environment.screenSize = screen;
    environment.logicalDpi = dpi;
    environment.changeCurrentFolder = false;
    // The lambda keeps the raw pointer, so boxes must outlive every use of the environment.
    environment.standardBox = [boxes](const QString& text) { boxes->append(text); };
    return environment;
}

// Copies the whole sample installation into the temporary folder, then removes the "dydaktor" file
// from the copy; the returned path is used with names appended directly, as in programDir +
// "usr.t".
std::string CopySample(const TempDir& dir) {
    std::filesystem::copy(DYD_SAMPLE, dir.path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(dir.path() + "dydaktor");
    return dir.path();
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

  private slots:
    void aSecondCopyEndsAtOnceWithoutAWord() {
        // This test holds the name the running program holds.
        std::unique_ptr<SingleInstance> running;
        if (SingleInstance::TryAcquire(kInstanceName, running) !=
            SingleInstance::Result::Acquired) {
            QSKIP("a copy of the program runs for this user");
        }
        // Started while this process holds the instance name, the second program must exit with
        // status 0 and write nothing to either stream.
        const dyd::test::ProgramRun second = dyd::test::RunProgram({DYD_SAMPLE "/dydaktor"});
        QCOMPARE(second.status, 0);
        QCOMPARE(second.out, std::string());
        QCOMPARE(second.err, std::string());
    }

    void withoutTheMarkerFileTheProgramEnds() {
        TempDir dir;
        dyd::test::CopyFixture("mini", dir.path());
        // Without ds50.ini, Start fails with exactly one box, and neither the main menu nor the
        // login window is created.
        std::filesystem::remove(dir.path() + "ds50.ini");
        FixedClock clock{kToday};
        Program program(clock);
        QStringList boxes;
        QVERIFY(!program.Start(Environment(dir.path(), &boxes)));
        QCOMPARE(boxes, QStringList{QString::fromUtf8(kMarkerMissingMessage)});
        QVERIFY(program.mainMenu() == nullptr);
        QVERIFY(program.loginWindow() == nullptr);
    }

    void screenChecks() {
        struct Case {
            QSize screen;
            bool large;
        };
        // Both limits are inclusive at 800x600: one pixel less in either direction (799x600,
        // 800x599) fails, and 1024x500 fails on height alone.
        const Case cases[] = {{{800, 600}, true},  {{1024, 768}, true}, {{1024, 500}, false},
                              {{640, 480}, false}, {{799, 600}, false}, {{800, 599}, false},
                              {{3840, 2160}, true}};
        for (const Case& c : cases) {
            QCOMPARE(ScreenLargeEnough(c.screen), c.large);
        }
        // Only 96 dpi is recommended; both a larger and a smaller value are not.
        QVERIFY(RecommendedDpi(96));
        QVERIFY(!RecommendedDpi(120));
        QVERIFY(!RecommendedDpi(72));

        TempDir dir;
        const std::string programDir = CopySample(dir);
        const QString tooSmall = QString::fromUtf8(kScreenTooSmallText);
        struct Run {
            QSize screen;
            double dpi;
            bool goesOn;
            QStringList boxes;
        };
        // A dpi other than 96 only adds a box, and the start goes on; a screen that is too small
        // stops it; with both, as at 640x480 and 144 dpi, the dpi box comes before the screen box.
        const Run runs[] = {
            {{800, 600}, 96, true, {}},
            {{1280, 1024}, 120, true, {DpiRecommendationText()}},
            {{1024, 500}, 96, false, {tooSmall}},
            {{640, 480}, 144, false, {DpiRecommendationText(), tooSmall}},
        };
        // Each run gets a fresh clock and Program on the same copied installation.
        for (const Run& run : runs) {
            FixedClock clock{kToday};
            Program program(clock);
            QStringList boxes;
            QCOMPARE(program.Start(Environment(programDir, &boxes, run.screen, run.dpi)),
                     run.goesOn);
            QCOMPARE(boxes, run.boxes);
        }
        QCOMPARE(DpiRecommendationText(),
                 QStringLiteral("Zalecamy aby czcionka w systemie była ustawiona jako: \"Mała "
                                "czcionka\" (96 dpi). Niektóre elementy programu mogą wyświetlać "
                                "się niepoprawnie."));
    }

    void windowsAreCreatedOnceUnderTheirNames() {
        TempDir dir;
        const std::string programDir = CopySample(dir);
        FixedClock clock{kToday};
        Program program(clock);
        QStringList boxes;
        // A start that passes every check shows no box, records the given folder as the program
        // folder and reports no image errors.
        QVERIFY(program.Start(Environment(programDir, &boxes)));
        QCOMPARE(boxes, QStringList{});
        QCOMPARE(program.context().programPaths.programDir, programDir);
        QCOMPARE(program.context().images.errors().size(), std::size_t{0});

        MainMenuWindow* menu = program.mainMenu();
        QCOMPARE(menu->objectName(), QStringLiteral("TForm1"));
        QCOMPARE(menu->size(), QSize(800, 600));
        QVERIFY(menu->windowFlags().testFlag(Qt::FramelessWindowHint));
        // Before the login only the login dialog exists; every other dialog is made when it is
        // first asked for, belongs to the main menu, and is made once.
        QCOMPARE(menu->findChildren<QDialog*>(QStringLiteral("TForm9")).size(), 1);
        QCOMPARE(menu->findChildren<QDialog*>(QStringLiteral("TForm10")).size(), 0);
        QCOMPARE(menu->findChildren<QDialog*>(QStringLiteral("TForm32")).size(), 0);
        // Each accessor called twice must return the same object; the loop below then finds each
        // listed name exactly once among the menu's dialogs, so those calls made no second copies.
        QVERIFY(program.runnerWindow() == program.runnerWindow());
        QVERIFY(program.settingsWindow() == program.settingsWindow());
        QVERIFY(program.browserWindow() != nullptr);
        QVERIFY(program.newUserWindow() == program.newUserWindow());
        QVERIFY(program.helpViewer() == program.helpViewer());
        QVERIFY(program.yesNoDialog() == program.yesNoDialog());
        for (const char* name :
             {"TForm20", "TForm9", "TForm10", "TForm24", "TForm28", "TForm29", "TForm32"}) {
            QCOMPARE(menu->findChildren<QDialog*>(QString::fromLatin1(name)).size(), 1);
        }
        QCOMPARE(program.progressWindow()->objectName(), QStringLiteral("TForm14"));
        QCOMPARE(program.backdrop()->objectName(), QStringLiteral("TForm22"));
        // Every clickable button and label of the menu shows the pointing-hand cursor.
        for (const char* name : {"btn_cwiczenia", "btn_wyniki", "k_nowe_slowko", "K_cwiczenia",
                                 "B_Zamknij", "btn_powtorki"}) {
            QCOMPARE(Find<QAbstractButton>(menu, name)->cursor().shape(), Qt::PointingHandCursor);
        }
        for (const char* name :
             {"L_Przegladaj", "btn_ustawienia", "btn_pomoc", "btn_serwisy", "L_napis_logo"}) {
            QCOMPARE(Find<QLabel>(menu, name)->cursor().shape(), Qt::PointingHandCursor);
        }
        // These lines only look the controls up by name; nothing about them is compared.
        Find<QLabel>(menu, "L_nazwa");
        Find<QLabel>(menu, "i_hint");
        Find<QWidget>(menu, "Animate1");
    }

    void aNewLearnerLogsInAndReachesTheMainMenu() {
        TempDir dir;
        const std::string programDir = CopySample(dir);
        FixedClock clock{kToday};
        Program program(clock);
        QStringList boxes;
        QVERIFY(program.Start(Environment(programDir, &boxes)));

        QStringList progress;
        // Every change of the progress bar is recorded with the window's title, so the test can
        // see "Czytam... 5" afterwards, although by then the window is hidden.
        QObject::connect(program.progressWindow()->findChild<QProgressBar*>(),
                         &QProgressBar::valueChanged, [&program, &progress](int value) {
                             progress.append(program.progressWindow()->title() + QLatin1Char(' ') +
                                             QString::number(value));
                         });
        // The login window's OK is hidden, so its TransparentButton1 opens the new-learner window,
        // where "Łucja" is typed and confirmed; the third window is closed with Escape.
        ModalScript script({
            [](QDialog* login) {
                QVERIFY(!Find<QAbstractButton>(login, "B_OK")->isVisible());
                QTest::mouseClick(Find<QAbstractButton>(login, "TransparentButton1"),
                                  Qt::LeftButton);
            },
            [](QDialog* newUser) {
                Find<QLineEdit>(newUser, "Edit1")->insert(QStringLiteral("Łucja"));
                QTest::mouseClick(Find<QAbstractButton>(newUser, "B_OK"), Qt::LeftButton);
            },
            [](QDialog* hint) { QTest::keyClick(hint, Qt::Key_Escape); },
        });
        // After a successful login, the backdrop stays visible but disabled, the main menu shows,
        // and both the progress window and the login window are hidden.
        QVERIFY(program.LogIn());
        QVERIFY(program.backdrop()->isVisible());
        QVERIFY(!program.backdrop()->isEnabled());
        MainMenuWindow* menu = program.mainMenu();
        QVERIFY(menu->isVisible());
        QVERIFY(!program.progressWindow()->isVisible());
        QVERIFY(!program.loginWindow()->isVisible());
        QVERIFY(progress.contains(QStringLiteral("Czytam... 5")));
        // The first learner gets folder "1", and usr.t gets the line "1=" and the name, written
        // with a single-byte code for "Ł" rather than UTF-8 and ending in CR LF.
        QVERIFY(std::filesystem::is_directory(programDir + "1"));
        QCOMPARE(ReadBytes(programDir + "usr.t"), std::string("1=\xa3ucja\r\n"));
        QVERIFY(QTest::qWaitForWindowActive(menu));
        // The script records windows from its timer, so this retries until the list matches or the
        // wait times out.
        QTRY_COMPARE(script.seen, (QStringList{QStringLiteral("TForm9"), QStringLiteral("TForm10"),
                                               QStringLiteral("TForm20")}));
        QCOMPARE(program.context().session.paths.databaseCode, std::string("angielski"));
        QVERIFY(program.context().session.settings.helpHintShown);
    }

    // The login's messages (here: the course's recordings are missing) come after "Czytam...",
    // which is gone by then: nothing stands over them, and each has the keys, so that Enter
    // answers it.
    void theLoginsMessagesStandAboveTheProgressAndTakeEnter() {
        TempDir dir;
        const std::string programDir = CopySample(dir);
        // Removing the course's recordings folder makes the login show two messages between the
        // new-learner window and the hint.
        std::filesystem::remove_all(programDir + "db/angielski/nagrania");
        FixedClock clock{kToday};
        Program program(clock);
        QStringList boxes;
        QVERIFY(program.Start(Environment(programDir, &boxes)));
        ProgressWindow* progress = program.progressWindow();
        QStringList messages;
        QStringList problems;
        // Each message box has its text recorded and is checked in turn: the progress window must
        // be hidden, the box must get keyboard focus, and Return must close it; a failed check is
        // kept in problems, and the box is rejected so the login can go on.
        const auto message = [&](QDialog* box) {
            messages.append(Find<QLabel>(box, "Label1")->text());
            if (progress->isVisible()) {
                problems.append(QStringLiteral("the progress window shows over ") +
                                messages.back());
            }
            if (!QTest::qWaitFor(
                    [box] { return QGuiApplication::focusWindow() == box->windowHandle(); })) {
                problems.append(QStringLiteral("no keys for ") + messages.back());
                box->reject();
                return;
            }
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
            if (box->isVisible()) {
                problems.append(QStringLiteral("Enter left open ") + messages.back());
                box->reject();
            }
        };
        // Five windows are expected in this order: login, new learner, the two messages and the
        // hint.
        ModalScript script({
            [](QDialog* login) {
                QTest::mouseClick(Find<QAbstractButton>(login, "TransparentButton1"),
                                  Qt::LeftButton);
            },
            [](QDialog* newUser) {
                Find<QLineEdit>(newUser, "Edit1")->insert(QStringLiteral("Łucja"));
                QTest::mouseClick(Find<QAbstractButton>(newUser, "B_OK"), Qt::LeftButton);
            },
            message,
            message,
            [](QDialog* hint) { QTest::keyClick(hint, Qt::Key_Escape); },
        });
        QVERIFY(program.LogIn());
        QVERIFY(program.mainMenu()->isVisible());
        QTRY_COMPARE(script.seen.size(), 5);
        // All problems are joined into one failure text, so a single run reports every message
        // that went wrong.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        QCOMPARE(messages.size(), 2);
        QVERIFY2(messages[0].startsWith(QStringLiteral("Nie mogę znaleźć katalogu z nagraniami")),
                 qPrintable(messages[0]));
        QCOMPARE(messages[1], QStringLiteral("Brak płyty z nagraniami dźwiękowymi. Program może "
                                             "działać niepoprawnie!"));
    }

    void leavingTheLoginEndsTheProgram() {
        TempDir dir;
        const std::string programDir = CopySample(dir);
        FixedClock clock{kToday};
        Program program(clock);
        QStringList boxes;
        QVERIFY(program.Start(Environment(programDir, &boxes)));
        // Escape on the login window makes LogIn fail, leaves the main menu hidden and writes no
        // usr.t.
        ModalScript script({[](QDialog* login) { QTest::keyClick(login, Qt::Key_Escape); }});
        QVERIFY(!program.LogIn());
        QVERIFY(!program.mainMenu()->isVisible());
        QVERIFY(!std::filesystem::exists(programDir + "usr.t"));
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
