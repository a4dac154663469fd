// The program on a machine without any sound device (no sound server at all), with its real
// sound outputs: the first recording that cannot be heard is said once, in Polish, in the
// program's message box, whichever window plays it; after that the windows show it quietly. The
// runner's play button is crossed out and says why in its tooltip while it, Ctrl+G and the
// steps' own recordings stay silent; the browser's rows play without a message and a crossed-out
// speaker shows beside "Wyłącz automatyczne odtwarzanie nagrań".

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "core/clock.h"
#include "core/login.h"
#include "core/session_plan.h"
#include "find_control.h"
#include "message_watch.h"
#include "sample_installation.h"
#include "sound/qt_audio_device.h"
#include "sound/qt_waiter.h"
#include "sound/sound_player.h"
#include "support.h"
#include "ui/app_context.h"
#include "ui/content/browser_window.h"
#include "ui/runner/runner_window.h"
#include "ui/shell/main_menu_window.h"
#include "ui/shell/startup.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/sound_output.h"

using namespace dyd;
using namespace dyd::ui;
using dyd::test::Find;
using dyd::test::MessageWatch;

namespace {

constexpr double kToday = 45000.0;

// The program's windows wired by its start-up, with the desktop's sound outputs (which find no
// device) and Ewa logged in to the English sample course.
struct Desk {
    Desk() : player(oggDevice, fileDevice, waiter) {
        test::LinkInstallation(DYD_SAMPLE, dir.path());
        program.SetRandom(&random);
        program.SetSound(&player);
        StartupEnvironment environment;
        environment.programFile = dir.path() + "dydaktor";
        environment.screenSize = QSize(1024, 768);
        environment.changeCurrentFolder = false;
        environment.standardBox = [](const QString&) {};
        if (!program.Start(environment)) {
            return;
        }
        AppContext& context = program.context();
        const LoginResult result =
            Login(context.programPaths, "angielski", 1, "Ewa", clock, context.session);
        ok = result.status == LoginStatus::Opened;
        Settings& settings = context.session.settings;
        settings.showStatistics = false;
        settings.f5HintShown = true;
        settings.interludesAtEndOnly = true;
        settings.helpHintShown = true;
        program.mainMenu()->ApplyLogin(result);
        program.mainMenu()->show();
    }

    LearnerSession& session() { return program.context().session; }

    // A run of recognition by ear (the recording plays at once) over the first words that have
    // a recording, with the runner shown and active.
    RunnerWindow* StartRecognition() {
        SessionPlan& plan = session().plan;
        plan.rows.clear();
        plan.mode = SessionMode::Learning;
        const UnitTable& units = session().db.units;
        for (int n = 1; n <= units.unitCount() && plan.rowCount() < 3; ++n) {
            if (units.unit(n).unitKind == kWordUnit && units.unit(n).recordingSource == 4) {
                PlanRow row;
                row.unitNumber = n;
                row.cells[static_cast<std::size_t>(kRecognitionByEar)].remaining = 1;
                plan.rows.push_back(row);
            }
        }
        RunnerWindow* runner = program.runnerWindow();
        if (plan.rowCount() < 3 || !runner->Open(kRecognitionByEar)) {
            return nullptr;
        }
        runner->show();
        runner->activateWindow();
        return QTest::qWaitForWindowActive(runner) ? runner : nullptr;
    }

    BrowserWindow* OpenBrowser() {
        BrowserWindow* browser = program.browserWindow();
        browser->Prepare();
        browser->show();
        return QTest::qWaitForWindowExposed(browser) ? browser : nullptr;
    }

    test::TempDir dir;
    FixedClock clock{kToday};
    SeededRandom random{7};
    QtAudioDevice oggDevice;
    QtAudioDevice fileDevice;
    QtWaiter waiter;
    SoundPlayer player;
    Program program{clock};
    bool ok = false;
};

void ClickRow(QTableView* grid, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, 0)).center());
}

bool ShowsNoSound(ImageButton* play) {
    return play->muted() && play->toolTip() == NoSoundHint();
}

}  // namespace

class NoSoundDeviceTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY2(QString::fromLocal8Bit(qgetenv("PULSE_SERVER")).contains(u"nonexistent"),
                 "main sets a sound server address where nothing listens");
    }

    void theRunnerSaysItOnceAndTheBrowserStaysQuiet() {
        Desk desk;
        QVERIFY(desk.ok);
        MessageWatch messages;
        RunnerWindow* runner = desk.StartRecognition();
        QVERIFY(runner != nullptr);
        // The step's own recording found no device: said once the window shows.
        QTRY_COMPARE(messages.texts(), QStringList{NoSoundMessage()});
        auto* play = Find<ImageButton>(runner, "TransparentButton1");
        QVERIFY(play->isVisible());
        QVERIFY(ShowsNoSound(play));

        // The button, Ctrl+G and the next step's recording: nothing more is said.
        QTest::mouseClick(play, Qt::LeftButton);
        QTest::keyClick(runner, Qt::Key_G, Qt::ControlModifier);
        QTest::keyClick(runner,
                        static_cast<Qt::Key>(Qt::Key_0 + runner->runner().state().correctChoice));
        QTest::keyClick(runner, Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(ShowsNoSound(play));
        runner->reject();

        BrowserWindow* browser = desk.OpenBrowser();
        QVERIFY(browser != nullptr);
        QVERIFY(!Find<QCheckBox>(browser, "CB_Graj")->isChecked());
        auto* mark = Find<QLabel>(browser, "L_Brak_dzwieku");
        QVERIFY(mark->isVisible());  // the state is known before any row is clicked
        auto* grid = Find<QTableView>(browser, "Grid1");
        ClickRow(grid, 0);
        ClickRow(grid, 1);
        QTest::qWait(50);
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->toolTip(), NoSoundHint());
        QVERIFY(!mark->geometry().intersects(Find<QCheckBox>(browser, "CB_Graj")->geometry()));
    }

    void theBrowserSaysItOnceAndTheRunnerStaysQuiet() {
        Desk desk;
        QVERIFY(desk.ok);
        MessageWatch messages;
        BrowserWindow* browser = desk.OpenBrowser();
        QVERIFY(browser != nullptr);
        auto* mark = Find<QLabel>(browser, "L_Brak_dzwieku");
        QVERIFY(!mark->isVisible());
        auto* grid = Find<QTableView>(browser, "Grid1");
        for (int row = 0; row < 3; ++row) {
            ClickRow(grid, row);
        }
        QTRY_COMPARE(messages.texts(), QStringList{NoSoundMessage()});
        QVERIFY(mark->isVisible());
        browser->hide();

        RunnerWindow* runner = desk.StartRecognition();
        QVERIFY(runner != nullptr);
        auto* play = Find<ImageButton>(runner, "TransparentButton1");
        QTest::keyClick(runner, Qt::Key_G, Qt::ControlModifier);
        QTest::qWait(50);
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(ShowsNoSound(play));
        runner->reject();
    }
};

int main(int argc, char** argv) {
    // A sound server address where nothing listens (and no server may be started for us).
    ::setenv("PULSE_SERVER", "unix:/nonexistent/dyd/native", 1);
    ::unsetenv("DYD_MIC_FIFO");
    QApplication application(argc, argv);
    NoSoundDeviceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "no_sound_device_test.moc"
