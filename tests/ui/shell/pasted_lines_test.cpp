// Texts pasted into the one-line fields of the program from a text of several lines (Windows'
// line ends CR LF, or LF, or CR): each line end becomes one space, as the field shows it, so that
// nothing written from the field breaks the line of its file.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "core/clock.h"
#include "core/paths.h"
#include "find_control.h"
#include "ui/app_context.h"
#include "ui/content/search_options_window.h"
#include "ui/shell/comment_dialog.h"
#include "ui/shell/database_parameters_window.h"
#include "ui/shell/new_user_window.h"
#include "ui/shell/set_parameters_window.h"
#include "ui/widgets/ui_text.h"

using namespace dyd;
using namespace dyd::ui;
using dyd::test::Find;

class PastedLinesTest : public QObject {
    Q_OBJECT

  private:
    // The context is built from clock_, so clock_ must stay declared above context_: members are
    // initialised in declaration order, and the other order would hand the context an unbuilt
    // clock.
    FixedClock clock_{45000.0};
    AppContext context_{clock_};

  private slots:
    // Runs once before the other slots, so every window made below shares a context whose paths
    // point at the sample installation and whose images are already loaded from it.
    void initTestCase() {
        context_.programPaths.programDir = DYD_SAMPLE "/";
        context_.programPaths.languageDir = std::string(kLanguageDir);
        context_.images.Load(context_.programPaths.programDir);
    }

    void lineEndsBecomeOneSpace() {
        struct Case {
            const char* text;
            const char* line;
        };
        // CR LF, LF and CR each count as one line end, and so does LF followed by CR; two line
        // ends in a row keep two spaces ("Ala\r\n\r\nkot" gives "Ala  kot"), and a text with none
        // comes back unchanged.
        const Case cases[] = {
            {"Ala\r\nma kota", "Ala ma kota"}, {"Ala\nma kota", "Ala ma kota"},
            {"Ala\rma kota", "Ala ma kota"},   {"Ala\n\rma kota", "Ala ma kota"},
            {"Ala\r\n\r\nkot", "Ala  kot"},    {"Ala\r\rkot", "Ala  kot"},
            {"bez końca", "bez końca"},
        };
        for (const Case& c : cases) {
            QCOMPARE(OnOneLine(QString::fromUtf8(c.text)), QString::fromUtf8(c.line));
        }
    }

    void everyOneLineFieldTakesAPastedTextOnOneLine() {
        struct Field {
            const char* window;
            const char* name;
            std::function<QWidget*()> make;
        };
        // The same window class may appear several times, one entry per field, and each entry
        // makes a fresh window, so no field sees text left by another.
        const std::vector<Field> fields = {
            {"comment and new group", "Edit1", [this] { return new CommentDialog(context_); }},
            {"new learner", "Edit1", [this] { return new NewUserWindow(context_); }},
            {"exercise name", "E_Nazwa", [this] { return new SetParametersWindow(context_); }},
            {"database code", "E_Id_czesci",
             [this] { return new DatabaseParametersWindow(context_); }},
            {"database title", "E_Nazwa",
             [this] { return new DatabaseParametersWindow(context_); }},
            {"database author", "E_Autor",
             [this] { return new DatabaseParametersWindow(context_); }},
            {"recordings folder", "E_Cd",
             [this] { return new DatabaseParametersWindow(context_); }},
            {"search", "Edit1", [this] { return new SearchOptionsWindow(context_); }},
        };
        for (const Field& f : fields) {
            // The unique_ptr deletes the window at the end of each pass, before the next one is
            // made.
            std::unique_ptr<QWidget> window(f.make());
            auto* edit = Find<QLineEdit>(window.get(), f.name);
            edit->clear();
            // Typing "ab", pasting "x\r\ny" at the cursor and typing "z" after it checks both that
            // the paste lands where the cursor stands and that the cursor ends behind it: "ab" +
            // "x y" + "z" gives "abx yz".
            QTest::keyClicks(edit, QStringLiteral("ab"));
            QApplication::clipboard()->setText(QStringLiteral("x\r\ny"));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClicks(edit, QStringLiteral("z"));
            QVERIFY2(edit->text() == QStringLiteral("abx yz"), f.window);
            // Set by the program (a text read back from a file), the same.
            edit->setText(QStringLiteral("a\nb"));
            QVERIFY2(edit->text() == QStringLiteral("a b"), f.window);
        }
    }
};

QTEST_MAIN(PastedLinesTest)
#include "pasted_lines_test.moc"
