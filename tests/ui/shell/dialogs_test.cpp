// The message box, the confirmation dialog and the yes/no dialog driven by their keys and buttons
// while they run modally.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/clock.h"
#include "ui/app_context.h"
#include "ui/shell/dialogs.h"

using namespace dyd;
using namespace dyd::ui;

namespace {

// Runs action on the modal window once it is shown; the window is closed if the action leaves it
// open, and stillOpen reports that.
void WhenModal(const std::function<void(QWidget*)>& action, bool* stillOpen = nullptr) {
    // With a zero delay, the action runs once the caller's modal call has entered its event loop.
    // If the same window is still the active modal after the action, stillOpen records that and
    // done(0) is queued for a later turn, so the modal call returns instead of waiting forever.
    QTimer::singleShot(0, [action, stillOpen] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal != nullptr);
        action(modal);
        QWidget* left = QApplication::activeModalWidget();
        if (stillOpen != nullptr) {
            *stillOpen = left == modal;
        }
        if (left == modal) {
            QTimer::singleShot(0, [modal] { static_cast<QDialog*>(modal)->done(0); });
        }
    });
}

void Key(QWidget* window, Qt::Key key) {
    QTest::keyClick(window, key);
}

// QVERIFY returns from this helper, so a missing or hidden button fails the test without a click.
void Click(QWidget* window, const char* name) {
    auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
    QVERIFY(button != nullptr);
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

  private:
    FixedClock clock_{45000.0};
    AppContext context_{clock_};

  private slots:
    // An empty error list shows that all pictures loaded, so the size and button checks here run
    // with the full installation, unlike dialogsWithoutPicturesStillShowTheirButtons.
    void initTestCase() {
        context_.programPaths.programDir = DYD_SAMPLE "/";
        context_.programPaths.languageDir = "Lang_s/0/";
        context_.images.Load(context_.programPaths.programDir);
        QVERIFY(context_.images.errors().empty());
    }

    // Each of the five inputs must close the box. stillOpen starts true, so a case whose WhenModal
    // never ran also fails.
    void messageBoxClosesOnEachKeyAndClick() {
        struct Case {
            const char* name;
            std::function<void(QWidget*)> action;
        };
        const std::vector<Case> cases = {
            {"Escape", [](QWidget* w) { Key(w, Qt::Key_Escape); }},
            {"Enter", [](QWidget* w) { Key(w, Qt::Key_Return); }},
            {"Space", [](QWidget* w) { Key(w, Qt::Key_Space); }},
            {"button", [](QWidget* w) { Click(w, "B_OK"); }},
            {"text",
             [](QWidget* w) {
                 QTest::mouseClick(w->findChild<QLabel*>(QStringLiteral("Label1")), Qt::LeftButton);
             }},
        };
        for (const Case& c : cases) {
            MessageBox box(context_);
            QCOMPARE(box.objectName(), QStringLiteral("TForm20"));
            QCOMPARE(box.size(), QSize(440, 120));
            bool stillOpen = true;
            QString shown;
            WhenModal(
                [&shown, &c](QWidget* w) {
                    shown = w->findChild<QLabel*>(QStringLiteral("Label1"))->text();
                    QVERIFY(w->windowFlags().testFlag(Qt::FramelessWindowHint));
                    c.action(w);
                },
                &stillOpen);
            box.ShowMessage(QStringLiteral("Zapisano."));
            QVERIFY2(!stillOpen, c.name);
            QCOMPARE(shown, QStringLiteral("Zapisano."));
        }
    }

    // A and F1 leave the box open, and F1 passes "index.html" to openHelp. stillOpen starts false,
    // so it turns true only if WhenModal saw the box survive; WhenModal then closes it.
    void messageBoxKeepsOtherKeysAndOpensHelpOnF1() {
        QString helpPage;
        context_.openHelp = [&helpPage](const QString& page) { helpPage = page; };
        MessageBox box(context_);
        bool stillOpen = false;
        WhenModal(
            [](QWidget* w) {
                Key(w, Qt::Key_A);
                Key(w, Qt::Key_F1);
            },
            &stillOpen);
        box.ShowMessage(QStringLiteral("Tekst"));
        // openHelp is cleared before helpPage, which it captures by reference, goes out of scope.
        context_.openHelp = nullptr;
        QVERIFY(stillOpen);
        QCOMPARE(helpPage, QStringLiteral("index.html"));
    }

    // Six repeats of the sentence must wrap: the label stays inside the box width and needs more
    // than two lines of height.
    void messageBoxWrapsLongText() {
        MessageBox box(context_);
        box.SetText(QString(QStringLiteral("Bardzo długi komunikat o błędzie. ")).repeated(6));
        auto* label = box.findChild<QLabel*>(QStringLiteral("Label1"));
        QVERIFY(label->wordWrap());
        QVERIFY(label->geometry().right() < box.width());
        QVERIFY(label->heightForWidth(label->width()) > label->fontMetrics().height() * 2);
    }

    // A message or question longer than the box (a file's path, the system's reason, advice)
    // makes the box taller instead of being cut; a short one keeps the usual size.
    void longTextsMakeTheBoxTaller() {
        const QString text = QStringLiteral(
            "Nie można odczytać pliku /home/uczen/.local/share/dydaktor/db/"
            "angielski/cwa_su.txt (brak uprawnień do odczytu (Permission "
            "denied)). Ćwiczenia użytkownika zapisane w tym pliku nie są teraz "
            "dostępne, ale ich wyniki zostają zachowane.");
        MessageBox box(context_);
        box.SetText(text);
        auto* label = box.findChild<QLabel*>(QStringLiteral("Label1"));
        // The label is tall enough for its wrapped text and ends inside the box, which has grown
        // past 120. Setting a short text then brings the box back to 440×120, so it shrinks as
        // well as grows.
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        QVERIFY(label->geometry().bottom() < box.height());
        QVERIFY(box.height() > 120);
        box.SetText(QStringLiteral("Krótko."));
        QCOMPARE(box.size(), QSize(440, 120));

        ConfirmationDialog dialog(context_);
        dialog.SetQuestion(text + QStringLiteral(" Spróbować ponownie?"));
        auto* question = dialog.findChild<QLabel*>(QStringLiteral("Label1"));
        auto* ok = dialog.findChild<QWidget*>(QStringLiteral("B_OK"));
        // B_OK must sit below the question and inside the dialog. A short question restores
        // 439×120 with the button at y 80.
        QVERIFY(question->height() >= question->heightForWidth(question->width()));
        QVERIFY(ok->geometry().top() > question->geometry().bottom());
        QVERIFY(ok->geometry().bottom() < dialog.height());
        dialog.SetQuestion(QStringLiteral("Usunąć?"));
        QCOMPARE(dialog.size(), QSize(439, 120));
        QCOMPARE(ok->y(), 80);
    }

    void confirmationAnswers() {
        struct Case {
            const char* name;
            std::function<void(QWidget*)> action;
            bool answer;
        };
        const std::vector<Case> cases = {
            {"Enter", [](QWidget* w) { Key(w, Qt::Key_Return); }, true},
            {"B_OK", [](QWidget* w) { Click(w, "B_OK"); }, true},
            {"Escape", [](QWidget* w) { Key(w, Qt::Key_Escape); }, false},
            {"B_Zamknij", [](QWidget* w) { Click(w, "B_Zamknij"); }, false},
        };
        // The same dialog is reused for every case, so the Enter-confirmed question before each
        // case checks that a true answer is not carried into the next Ask.
        ConfirmationDialog dialog(context_);
        QCOMPARE(dialog.objectName(), QStringLiteral("TForm29"));
        QCOMPARE(dialog.size(), QSize(439, 120));
        for (const Case& c : cases) {
            // Each question starts after a confirmed one: Esc and close must still give false.
            WhenModal([](QWidget* w) { Key(w, Qt::Key_Return); });
            QVERIFY(dialog.Ask(QStringLiteral("Poprzednie?")));
            bool stillOpen = true;
            WhenModal(c.action, &stillOpen);
            QCOMPARE(dialog.Ask(QStringLiteral("Usunąć zestaw?")), c.answer);
            QVERIFY2(!stillOpen, c.name);
            // After Ask returns, confirmAnswer() and question() still hold the last answer and
            // question.
            QCOMPARE(dialog.confirmAnswer(), c.answer);
            QCOMPARE(dialog.question(), QStringLiteral("Usunąć zestaw?"));
        }
    }

    void yesNoAnswers() {
        struct Case {
            const char* name;
            std::function<void(QWidget*)> action;
            bool answer;
        };
        const std::vector<Case> cases = {
            {"B_OK", [](QWidget* w) { Click(w, "B_OK"); }, true},
            {"Enter", [](QWidget* w) { Key(w, Qt::Key_Return); }, true},
            {"Escape", [](QWidget* w) { Key(w, Qt::Key_Escape); }, false},
            {"B_Zamknij", [](QWidget* w) { Click(w, "B_Zamknij"); }, false},
        };
        // Each case is preceded by a question confirmed with B_OK, so Escape and B_Zamknij must
        // still give false after a true answer.
        YesNoDialog dialog(context_);
        QCOMPARE(dialog.objectName(), QStringLiteral("TForm24"));
        QCOMPARE(dialog.size(), QSize(300, 100));
        for (const Case& c : cases) {
            WhenModal([](QWidget* w) { Click(w, "B_OK"); });
            QVERIFY(dialog.Ask());
            bool stillOpen = true;
            WhenModal(c.action, &stillOpen);
            QCOMPARE(dialog.Ask(), c.answer);
            QVERIFY2(!stillOpen, c.name);
        }
        // The static call works without a dialog of the caller's.
        WhenModal([](QWidget* w) { Key(w, Qt::Key_Escape); });
        // The static call builds and asks its own dialog, and Escape makes it answer false.
        QVERIFY(!YesNoDialog::AskYesNo(context_));
    }

    void dialogsWithoutPicturesStillShowTheirButtons() {
        FixedClock clock{45000.0};
        // No pictures are loaded here, so this checks the layout that the dialog falls back to
        // without them.
        AppContext bare(clock);  // no installation: no pictures, no button strips
        YesNoDialog dialog(bare);
        // The dialog is shown without a modal loop so that visibility and geometry can be read,
        // and it is hidden at the end.
        dialog.show();
        auto* question = dialog.findChild<QLabel*>(QStringLiteral("L_Pytanie"));
        QVERIFY(question->isVisible());
        for (const char* name : {"B_OK", "B_Zamknij"}) {
            auto* button = dialog.findChild<QAbstractButton*>(QString::fromLatin1(name));
            QVERIFY(button->isVisible());
            // Each button must lie inside the dialog, be visible and carry a text of its own.
            QVERIFY(dialog.rect().contains(button->geometry()));
            QVERIFY(!button->text().isEmpty());
        }
        dialog.hide();
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
