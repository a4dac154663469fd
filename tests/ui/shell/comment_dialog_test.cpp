// The comment dialog driven through its controls while it runs modally: when its confirm button
// shows, what Enter, Esc and the buttons give back, the input limit, the national characters of
// the course language and the refusal of a character the texts cannot hold.

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "core/clock.h"
#include "core/login.h"
#include "find_control.h"
#include "sample_installation.h"
#include "support.h"
#include "ui/app_context.h"
#include "ui/content/unit_editor_window.h"
#include "ui/shell/comment_dialog.h"
#include "ui/shell/startup.h"

using namespace dyd;
using namespace dyd::ui;
using dyd::test::Find;

namespace {

using Step = std::function<void(QWidget* dialog)>;

// Runs the steps one after another on the comment dialog while it is the active modal window;
// message boxes that open on the way are closed and their texts kept. A dialog still open when
// the steps are done is closed, and that is noted.
class Driver {
  public:
    // Build the Driver before calling Ask, because Ask blocks in the dialog's modal loop and only
    // these timers can then run the steps. The Driver must outlive that call, since both timer
    // lambdas capture this.
    explicit Driver(std::deque<Step> steps) : steps_(std::move(steps)) {
        // Two timers: a step that opens a message box waits inside its own timer's call, which
        // Qt does not repeat until it returns.
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
        messageTimer_.setInterval(5);
        QObject::connect(&messageTimer_, &QTimer::timeout, [this] { CloseMessage(); });
        messageTimer_.start();
    }
    const QStringList& messages() const { return messages_; }
    bool leftOpen() const { return leftOpen_; }

  private:
    // Only a dialog named TForm20 is closed here; DialogsTest shows that this is the message box's
    // object name. Its Label1 text is stored before done(0) ends the box's loop, so the step that
    // opened the box can return.
    void CloseMessage() {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal != nullptr && modal->objectName() == QStringLiteral("TForm20")) {
            messages_.append(Find<QLabel>(modal, "Label1")->text());
            modal->done(0);
        }
    }

    // Each tick runs at most one step, and only while the comment dialog (TForm27) is the active
    // modal window. While a message box is on top the tick returns early, so the next step waits
    // until CloseMessage has removed it. If the steps are used up and the dialog is still open,
    // the last step did not end it: it is closed here and leftOpen_ records that.
    void Poll() {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal == nullptr || modal->objectName() != QStringLiteral("TForm27")) {
            return;
        }
        if (steps_.empty()) {
            leftOpen_ = true;
            modal->done(0);
            return;
        }
        // The step is copied before pop_front, because popping destroys the element that front()
        // refers to.
        const Step step = steps_.front();
        steps_.pop_front();
        step(modal);
    }

    std::deque<Step> steps_;
    QTimer timer_;
    QTimer messageTimer_;
    QStringList messages_;
    bool leftOpen_ = false;
};

QLineEdit* Field(QWidget* dialog) {
    return Find<QLineEdit>(dialog, "Edit1");
}

// The tests judge the confirm button only by whether it is visible.
bool OkShown(QWidget* dialog) {
    return Find<QAbstractButton>(dialog, "B_OK")->isVisible();
}

}  // namespace

class CommentDialogTest : public QObject {
    Q_OBJECT

  private:
    // clock_ is declared before context_ because context_ is built from it, and members are
    // initialised in declaration order.
    FixedClock clock_{45000.0};
    AppContext context_{clock_};

  private slots:
    // Language 1 is the course language every test starts from;
    // ctrlLettersTypeTheNationalCharacters puts it back when it ends.
    void initTestCase() {
        context_.programPaths.programDir = DYD_SAMPLE "/";
        context_.programPaths.languageDir = "Lang_s/0/";
        context_.images.Load(context_.programPaths.programDir);
        context_.session.db.params.language = 1;
    }

    // The cases show the rule. At opening the button shows only for a trimmed text longer than one
    // character: "a" and "  a  " hide it, " ab " shows it. After an edit, any non-blank trimmed
    // text shows it: "" plus "a" shows it, while "" plus "   " keeps it hidden.
    void confirmButtonFollowsTheText() {
        struct Case {
            QString initial;
            bool shownAtOpening;
            QString typed;  // appended after the opening check
            bool shownAfterTyping;
        };
        const Case cases[] = {
            {QString(), false, QStringLiteral("a"), true},
            {QStringLiteral("a"), false, QStringLiteral("b"), true},
            {QStringLiteral("  a  "), false, QString(), false},
            {QStringLiteral(" ab "), true, QString(), true},
            {QString(), false, QStringLiteral("   "), false},
        };
        for (const Case& c : cases) {
            CommentDialog dialog(context_);
            // Both flags start opposite to the expected values, so a step that never ran makes the
            // comparisons fail instead of passing by default.
            bool opening = !c.shownAtOpening;
            bool afterTyping = !c.shownAfterTyping;
            Driver driver({[&](QWidget* d) {
                opening = OkShown(d);
                if (!c.typed.isEmpty()) {
                    QTest::keyClicks(Field(d), c.typed);
                }
                afterTyping = OkShown(d);
                QTest::keyClick(d, Qt::Key_Escape);
            }});
            // The third argument is the input limit. Escape in the step must end this call, which
            // is why leftOpen is expected to be false.
            dialog.Ask(QStringLiteral("Komentarz:"), c.initial, 80);
            QVERIFY(!driver.leftOpen());
            QCOMPARE(opening, c.shownAtOpening);
            QCOMPARE(afterTyping, c.shownAfterTyping);
        }
        // A one-character text shows the button again once it is edited, even back to itself.
        CommentDialog dialog(context_);
        bool shown = false;
        Driver driver({[&](QWidget* d) {
            // Backspace empties the offered "x" and typing brings the same text back. No step ends
            // the dialog here, so the Driver closes it after the check.
            QTest::keyClick(Field(d), Qt::Key_Backspace);
            QTest::keyClicks(Field(d), QStringLiteral("x"));
            shown = OkShown(d);
        }});
        dialog.Ask(QString(), QStringLiteral("x"), 80);
        QVERIFY(shown);
    }

    void enterAndButtonsGiveBackTheTrimmedTextOrNothing() {
        struct Case {
            const char* name;
            Step finish;
            std::optional<QString> result;
        };
        const std::vector<Case> cases = {
            {"Enter", [](QWidget* d) { QTest::keyClick(Field(d), Qt::Key_Return); },
             QStringLiteral("nowy tekst")},
            {"B_OK",
             [](QWidget* d) {
                 QTest::mouseClick(Find<QAbstractButton>(d, "B_OK"), Qt::LeftButton);
             },
             QStringLiteral("nowy tekst")},
            {"Escape", [](QWidget* d) { QTest::keyClick(Field(d), Qt::Key_Escape); }, std::nullopt},
            {"B_Zamknij",
             [](QWidget* d) {
                 QTest::mouseClick(Find<QAbstractButton>(d, "B_Zamknij"), Qt::LeftButton);
             },
             std::nullopt},
        };
        for (const Case& c : cases) {
            CommentDialog dialog(context_);
            // The Driver's Poll recognises the dialog only by this name, so each case's steps
            // depend on this check holding.
            QCOMPARE(dialog.objectName(), QStringLiteral("TForm27"));
            QString prompt;
            Driver driver({[&](QWidget* d) {
                prompt = Find<QLabel>(d, "Label1")->text();
                // selectAll makes the typing replace "stary"; without it the text would be
                // appended, as typingAddsToTheOfferedText shows.
                Field(d)->selectAll();
                // The spaces around the text make both confirming paths prove that the result is
                // trimmed: "  nowy tekst  " comes back as "nowy tekst".
                QTest::keyClicks(Field(d), QStringLiteral("  nowy tekst  "));
                c.finish(d);
            }});
            const std::optional<QString> result =
                dialog.Ask(QStringLiteral("Podaj nazwę:"), QStringLiteral("stary"), 80);
            QVERIFY2(!driver.leftOpen(), c.name);
            QCOMPARE(prompt, QStringLiteral("Podaj nazwę:"));
            QCOMPARE(result, c.result);
        }
    }

    // The offered text keeps the cursor at its end, so " kot" after "stary" gives "stary kot".
    void typingAddsToTheOfferedText() {
        CommentDialog dialog(context_);
        Driver driver({[](QWidget* d) {
            QTest::keyClicks(Field(d), QStringLiteral(" kot"));
            QTest::keyClick(Field(d), Qt::Key_Return);
        }});
        QCOMPARE(dialog.Ask(QString(), QStringLiteral("stary"), 80), QStringLiteral("stary kot"));
    }

    // With "a" offered, the button is hidden at opening, so Enter neither confirms nor changes the
    // text. The Driver then finds the dialog open after its only step and closes it, and Ask
    // returns nullopt.
    void enterDoesNothingWhileTheButtonIsHidden() {
        CommentDialog dialog(context_);
        QString text;
        Driver driver({[&](QWidget* d) {
            QTest::keyClick(Field(d), Qt::Key_Return);
            text = Field(d)->text();
        }});
        const std::optional<QString> result = dialog.Ask(QString(), QStringLiteral("a"), 80);
        QVERIFY(driver.leftOpen());
        QCOMPARE(text, QStringLiteral("a"));
        QCOMPARE(result, std::nullopt);
    }

    // The first Driver lives in its own block. If it were still polling with no steps left, it
    // would close the second Ask's dialog at once.
    void limitStopsTypingButKeepsALongerText() {
        CommentDialog dialog(context_);
        {
            Driver driver({[](QWidget* d) {
                QTest::keyClicks(Field(d), QStringLiteral("abcdefgh"));
                QTest::keyClick(Field(d), Qt::Key_Return);
            }});
            // With a limit of 5, only "abcde" of the eight typed letters is kept.
            QCOMPARE(dialog.Ask(QString(), QString(), 5), QStringLiteral("abcde"));
        }

        // A text that already is longer than the limit is shown whole and not cut when confirmed.
        const QString longText = QString(QStringLiteral("x")).repeated(90);
        // End moves the cursor past all 90 characters. The typed "yz" is dropped because the text
        // is already over the limit of 80, and the 90 characters come back uncut.
        Driver again({[](QWidget* d) {
            QTest::keyClick(Field(d), Qt::Key_End);
            QTest::keyClicks(Field(d), QStringLiteral("yz"));
            QTest::keyClick(Field(d), Qt::Key_Return);
        }});
        QCOMPARE(dialog.Ask(QString(), longText, 80), longText);
    }

    // Ctrl plus a letter types the character tied to params.language: language 2 gives ä, Ä with
    // Shift, and ß for S; language 7 gives ę; language 1 types nothing.
    void ctrlLettersTypeTheNationalCharacters() {
        struct Case {
            int language;
            Qt::KeyboardModifiers modifiers;
            Qt::Key key;
            QString result;
        };
        const Case cases[] = {
            {2, Qt::ControlModifier, Qt::Key_A, QStringLiteral("ä")},
            {2, Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_A, QStringLiteral("Ä")},
            {2, Qt::ControlModifier, Qt::Key_S, QStringLiteral("ß")},
            {7, Qt::ControlModifier, Qt::Key_E, QStringLiteral("ę")},
            {1, Qt::ControlModifier, Qt::Key_A, QString()},
        };
        for (const Case& c : cases) {
            // The language is set before each dialog is built, so every case gets a fresh dialog.
            context_.session.db.params.language = c.language;
            CommentDialog dialog(context_);
            QString typed;
            Driver driver({[&](QWidget* d) {
                QTest::keyClick(Field(d), c.key, c.modifiers);
                // The text is read before Escape closes the dialog, because Ask with Escape
                // returns nothing.
                typed = Field(d)->text();
                QTest::keyClick(d, Qt::Key_Escape);
            }});
            dialog.Ask(QString(), QString(), 80);
            QCOMPARE(typed, c.result);
        }
        // This restores the language set in initTestCase, so the 7 from the last case does not
        // reach later tests.
        context_.session.db.params.language = 1;
    }

    // AskBytes takes and returns code-page bytes. The first text, "кот", cannot be held, so a
    // message box names "к" and the dialog stays open. The message timer closes that box, Poll
    // then runs the second step, and the confirmed " żółw " comes back trimmed as bytes.
    void bytesOfTheCodePageAndARefusedCharacter() {
        CommentDialog dialog(context_);
        Driver driver({
            [](QWidget* d) {
                Field(d)->setText(QStringLiteral("кот"));
                QTest::keyClick(Field(d), Qt::Key_Return);
            },
            [](QWidget* d) {
                Field(d)->setText(QStringLiteral(" żółw "));
                QTest::keyClick(Field(d), Qt::Key_Return);
            },
        });
        const std::optional<std::string> result =
            dialog.AskBytes(QStringLiteral("Komentarz:"), "stary \xBF\xF3\xB3w", 80);
        QVERIFY(!driver.leftOpen());
        // There is exactly one message, the refusal of the first text; the second text is accepted
        // without one.
        QCOMPARE(driver.messages().size(), 1);
        QVERIFY(driver.messages().front().contains(QStringLiteral("к")));
        QCOMPARE(result, std::optional<std::string>("\xBF\xF3\xB3w"));
    }

    // In the program the prompt of the unit editor's "+" is titled for a new group, and the
    // learner's comment keeps "Komentarz": each title is written in the window's band over the
    // installation's picture.
    void eachPromptHasItsTitle() {
        // The program gets its own folder that links to the sample installation, and Start runs
        // from that folder.
        test::TempDir dir;
        test::LinkInstallation(DYD_SAMPLE, dir.path());
        FixedClock clock(45000.0);
        Program program(clock);
        StartupEnvironment environment;
        environment.programFile = dir.path() + "dydaktor";
        environment.screenSize = QSize(1024, 768);
        environment.changeCurrentFolder = false;
        // The standard box gets a callback that ignores its text, so nothing is shown for it.
        environment.standardBox = [](const QString&) {};
        QVERIFY(program.Start(environment));
        LearnerSession& session = program.context().session;
        QCOMPARE(
            Login(program.context().programPaths, "angielski", 1, "Ewa", clock, session).status,
            LoginStatus::Opened);
        session.db.params.learnerMade = true;  // the "+" of a database of the learner's own

        // White title letters in the band, and the title the window gives.
        const auto titleOf = [](QWidget* dialog) {
            // The top 26 rows of the window are grabbed and their light pixels (lightness over
            // 235) are counted. More than 40 of them, a visible L_Tytul and a window title equal
            // to its text give that text; otherwise the marker "(not written)" is returned, so the
            // comparison shows what failed.
            auto* title = Find<QLabel>(dialog, "L_Tytul");
            const QImage band = dialog->grab(QRect(0, 0, dialog->width(), 26)).toImage();
            int white = 0;
            for (int y = 0; y < band.height(); ++y) {
                for (int x = 0; x < band.width(); ++x) {
                    white += QColor(band.pixel(x, y)).lightness() > 235 ? 1 : 0;
                }
            }
            return white > 40 && title->isVisible() && dialog->windowTitle() == title->text()
                       ? title->text()
                       : QStringLiteral("(not written)");
        };
        QString groupTitle;
        UnitEditorWindow* editor = program.unitEditor();
        // The single shot runs once Edit(0) has entered its modal loop, and reject() at the end of
        // the lambda ends that loop. This Driver is made before the click whose prompt runs
        // modally inside QTest::mouseClick, and it is destroyed only after that prompt has closed.
        QTimer::singleShot(0, editor, [&] {
            QTest::mouseClick(Find<QAbstractButton>(editor, "k_opcje_wiecej"), Qt::LeftButton);
            Driver driver({[&](QWidget* prompt) {
                groupTitle = titleOf(prompt);
                QTest::keyClick(prompt, Qt::Key_Escape);
            }});
            QTest::mouseClick(Find<QAbstractButton>(editor, "K_nowa_g_tem"), Qt::LeftButton);
            editor->reject();
        });
        editor->Edit(0);
        QCOMPARE(groupTitle, QStringLiteral("Nowa grupa tematyczna"));

        QString commentTitle;
        Driver driver({[&](QWidget* prompt) {
            commentTitle = titleOf(prompt);
            QTest::keyClick(prompt, Qt::Key_Escape);
        }});
        // The prompt text is empty; "Komentarz" is expected as the window's own title.
        program.commentDialog()->Ask(QString(), QString(), 80);
        QCOMPARE(commentTitle, QStringLiteral("Komentarz"));
    }
};

QTEST_MAIN(CommentDialogTest)
#include "comment_dialog_test.moc"
