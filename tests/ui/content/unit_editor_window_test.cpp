// The unit editor driven through its controls: the fields of each kind and both heights, the
// save button that shows once the unit has its text and meaning, the checks' messages, the
// national keys and the letters the course cannot hold, closing with unsaved changes, editing a
// unit, a new group, a recording copied from a file, and the added units saved as a set.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/exercise_sets.h"
#include "core/files.h"
#include "core/learner_files.h"
#include "core/recording_path.h"
#include "find_control.h"
#include "message_watch.h"
#include "sound/wav_file.h"
#include "support.h"
#include "ui/app_context.h"
#include "ui/content/unit_editor_window.h"
#include "ui/shell/comment_dialog.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/set_parameters_window.h"
#include "ui/widgets/ui_text.h"
#include "window_driving.h"

using namespace dyd;
using namespace dyd::ui;
using dyd::test::Find;
using dyd::test::MessageWatch;
using dyd::test::ReadBytes;
using dyd::test::Shown;
using dyd::test::TempDir;

namespace {

QLineEdit* FieldOf(QWidget* window, const char* name) {
    return Find<QLineEdit>(window, name);
}

void Type(QWidget* window, const char* field, const QString& text) {
    QLineEdit* edit = FieldOf(window, field);
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

// Answers the next confirmation: yes with its B_OK, no with its B_Zamknij.
void Answer(bool yes) {
    test::WhenModal([yes](QDialog* dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("TForm29"));
        QTest::mouseClick(Find<QAbstractButton>(dialog, yes ? "B_OK" : "B_Zamknij"),
                          Qt::LeftButton);
    });
}

}  // namespace

class UnitEditorWindowTest : public QObject {
    Q_OBJECT

  private:
    // The context is built from the clock in its member initializer, so the clock must stay
    // declared before it or the context would receive an unconstructed clock.
    FixedClock clock_{46000.0};
    AppContext context_{clock_};
    // Replaced before every test by FreshDatabase; every folder the editor writes into lies inside
    // it.
    std::unique_ptr<TempDir> dir_;
    // Parents the shared dialogs made in initTestCase, and each editor the tests open, so Qt
    // deletes the dialogs with it.
    std::unique_ptr<QWidget> owner_;
    MessageBox* messages_ = nullptr;
    ConfirmationDialog* confirmation_ = nullptr;
    CommentDialog* prompt_ = nullptr;
    // Returned by the editor's recording chooser at the moment of each click, so a test can set it
    // before pressing K_Nagranie and change it between presses.
    std::optional<std::string> chosenFile_;
    // Asked for the set's name, group and level when the editor saves its added units as a set.
    SetParametersWindow* setParameters_ = nullptr;

    // An empty German database of the learner's own in a fresh folder, the editor over it.
    std::unique_ptr<UnitEditorWindow> Open(int editedUnit = 0) {
        // Prepare is given 0 by default, the case every test treats as a new unit; the editing
        // test passes a unit number instead.
        auto window = std::make_unique<UnitEditorWindow>(context_, owner_.get());
        UnitEditorDialogs dialogs;
        dialogs.messages = messages_;
        dialogs.confirmation = confirmation_;
        dialogs.prompt = prompt_;
        // Captures this rather than a copy, so the current value of chosenFile_ is read on each
        // call.
        dialogs.chooseRecording = [this] { return chosenFile_; };
        // Cancelling the set dialog gives nullopt; otherwise only the name, group id and level are
        // passed on to the editor.
        dialogs.askSetParameters = [this]() -> std::optional<EditorSetParameters> {
            const std::optional<SetParameters> chosen = setParameters_->Ask();
            if (!chosen) {
                return std::nullopt;
            }
            return EditorSetParameters{chosen->name, chosen->groupId, chosen->level};
        };
        window->SetDialogs(std::move(dialogs));
        window->Prepare(editedUnit);
        window->show();
        // qFatal stands in for QVERIFY, which expands to a bare return and so cannot be used in a
        // function that returns a window.
        if (!QTest::qWaitForWindowExposed(window.get())) {
            qFatal("the editor was not shown");
        }
        // Activating the window sends the key clicks and Escape presses that follow to the editor
        // and its focused field.
        window->activateWindow();
        return window;
    }

    // Gives each test a course with no units, only the default group, and an empty history, so
    // unit numbers start at 1 in every test; learnerMade is what shows the new group button.
    void FreshDatabase() {
        dir_ = std::make_unique<TempDir>();
        LearnerSession& session = context_.session;
        session.paths = context_.programPaths;
        // Both folders lie under the fresh temporary folder, so the group list, set files and
        // copied recordings the editor writes can be read back from there.
        session.paths.databaseDir = dir_->path() + "db/moja/";
        session.paths.userDir = dir_->path() + "1/";
        session.paths.databaseCode = "moja";
        std::filesystem::create_directories(session.paths.databaseDir);
        std::filesystem::create_directories(session.paths.userDir);
        session.db = CourseDatabase();
        session.db.params.language = 2;
        session.db.params.learnerMade = true;
        session.db.params.userIdLow = 1;
        session.db.params.userIdHigh = 99000;
        session.db.groups = {DefaultGroup()};
        session.history = ExerciseHistory();
    }

    // Return in the native field saves the unit just as the save button does; the next test shows
    // the saved notice and the cleared fields that follow.
    void AddWord(UnitEditorWindow* window, const QString& foreign, const QString& native) {
        Type(window, "E_Ang", foreign);
        Type(window, "E_Pol", native);
        QTest::keyClick(FieldOf(window, "E_Pol"), Qt::Key_Return);
    }

  private slots:
    void initTestCase() {
        // The sample program folder supplies the images and the language texts that the labels and
        // messages below are compared against.
        context_.programPaths.programDir = DYD_SAMPLE "/";
        context_.programPaths.languageDir = "Lang_s/0/";
        context_.images.Load(context_.programPaths.programDir);
        owner_ = std::make_unique<QWidget>();
        // Created once and reused by every test, so a test must leave no dialog open behind it.
        messages_ = new MessageBox(context_, owner_.get());
        confirmation_ = new ConfirmationDialog(context_, owner_.get());
        prompt_ = new CommentDialog(context_, owner_.get());
        setParameters_ = new SetParametersWindow(context_, owner_.get());
    }

    // Runs before each test, so no unit, group or file from one test reaches the next.
    void init() { FreshDatabase(); }

    void theKindsShowTheirFieldsInBothHeights() {
        auto window = Open();
        QCOMPARE(window->objectName(), QStringLiteral("TForm13"));
        // The compact height is 194; the expanded one below is 339, and hiding the options returns
        // the window to 194.
        QCOMPARE(window->size(), QSize(kEditorWidth, 194));
        QCOMPARE(Find<QComboBox>(window.get(), "CB_Typ_Cw")->currentText(),
                 QStringLiteral("słówko"));
        QVERIFY(!Shown(window.get(), "I_edycja"));
        // A new unit offers no recording until it has its text, no save until its meaning.
        for (const char* hidden : {"K_zapisz_i_nowe", "K_Nagranie", "K_nagraj", "k_graj",
                                   "k_kasuj_nag", "E_Komentarz", "CB_Gr_Tem", "K_Ukryj"}) {
            QVERIFY2(!Shown(window.get(), hidden), hidden);
        }
        // Foreign text alone is enough to offer a recording, but not to save the unit.
        Type(window.get(), "E_Ang", QStringLiteral("Hund"));
        QVERIFY(Shown(window.get(), "K_Nagranie") && Shown(window.get(), "K_nagraj"));
        QVERIFY(!Shown(window.get(), "K_zapisz_i_nowe"));
        Type(window.get(), "E_Pol", QStringLiteral("pies"));
        QVERIFY(Shown(window.get(), "K_zapisz_i_nowe"));
        // A new unit's button reads save-and-add-next; the editing test shows that an edited
        // unit's button reads only save.
        QCOMPARE(Find<QAbstractButton>(window.get(), "K_zapisz_i_nowe")->toolTip(),
                 QStringLiteral("Zapisz i dodaj następne"));

        // Expanding the options hides its own button and shows K_Ukryj in its place.
        test::Click(window.get(), "k_opcje_wiecej");
        QCOMPARE(window->height(), 339);
        for (const char* shown : {"E_L_Mnoga", "E_Komentarz", "E_Podpowiedz", "CB_Gr_Tem",
                                  "CB_Poziom", "CB_Rodzaj", "K_nowa_g_tem", "K_Ukryj"}) {
            QVERIFY2(Shown(window.get(), shown), shown);
        }
        // K_Zapisz_cw appears only once at least one unit has been added, as the next test shows
        // after its first word.
        QVERIFY(!Shown(window.get(), "K_Zapisz_cw"));  // nothing added yet
        QVERIFY(!Shown(window.get(), "k_opcje_wiecej"));
        QCOMPARE(Find<QComboBox>(window.get(), "CB_Gr_Tem")->currentText(),
                 QStringLiteral("Własne..."));
        QCOMPARE(Find<QComboBox>(window.get(), "CB_Poziom")->currentText(), QStringLiteral("2"));
        QCOMPARE(Find<QComboBox>(window.get(), "CB_Rodzaj")->currentText(), QStringLiteral("inne"));

        // One row per unit kind: its index in CB_Typ_Cw and the labels it shows; a nullptr label
        // must be hidden.
        struct Kind {
            int index;
            const char* foreign;
            const char* synonyms;  // nullptr: hidden
            const char* plural;
            const char* hint;
        };
        const Kind kinds[] = {
            {1, "Zdanie:", "Tłumaczenie całego zdania:", nullptr,
             "Inne odp. do testu wyboru (niepoprawne):"},
            {2, "Pytanie (słówko):", nullptr, nullptr, nullptr},
            {0, "Słówko:", "Synonimy:", "Liczba mnoga rzeczownika:", "Podpowiedź:"},
        };
        auto* kind = Find<QComboBox>(window.get(), "CB_Typ_Cw");
        for (const Kind& k : kinds) {
            // Changing the index alone relabels the fields; nothing is typed or clicked.
            kind->setCurrentIndex(k.index);
            QCOMPARE(Find<QLabel>(window.get(), "L_Ang")->text(), QString::fromUtf8(k.foreign));
            const std::pair<const char*, const char*> rows[] = {
                {"L_Synonimy", k.synonyms}, {"L_l_mnoga", k.plural}, {"L_Podpowiedz", k.hint}};
            for (const auto& [label, text] : rows) {
                QCOMPARE(Shown(window.get(), label), text != nullptr);
                if (text != nullptr) {
                    QCOMPARE(Find<QLabel>(window.get(), label)->text(), QString::fromUtf8(text));
                }
            }
        }
        test::Click(window.get(), "K_Ukryj");
        QCOMPARE(window->height(), 194);
        QVERIFY(!Shown(window.get(), "E_Komentarz"));
        QVERIFY(Shown(window.get(), "k_opcje_wiecej"));

        // A course that is not the learner's own offers no new group.
        context_.session.db.params.learnerMade = false;
        auto other = Open();
        test::Click(other.get(), "k_opcje_wiecej");
        QVERIFY(!Shown(other.get(), "K_nowa_g_tem"));
        // This editor has no changes and closes without asking.
        other->reject();
        // The answer is for the first editor, which still holds Hund and pies; it is registered
        // before the reject that raises the confirmation, and no discards them.
        Answer(false);
        window->reject();
    }

    void addedUnitsAreStoredAndSavedAsASet() {
        auto window = Open();
        MessageWatch watch;
        AddWord(window.get(), QStringLiteral("Hund"), QStringLiteral("pies"));
        // After a save, the fields are emptied and focus returns to the foreign field, ready for
        // the next unit.
        QCOMPARE(Find<QLabel>(window.get(), "L_Opis")->text(), QStringLiteral("Zapisano!"));
        QVERIFY(FieldOf(window.get(), "E_Ang")->text().isEmpty());
        QVERIFY(FieldOf(window.get(), "E_Ang")->hasFocus());
        QVERIFY(!Shown(window.get(), "K_zapisz_i_nowe"));
        test::Click(window.get(), "k_opcje_wiecej");
        QVERIFY(Shown(window.get(), "K_Zapisz_cw"));
        // Index 3 shows as level 4, the level the second unit is stored with.
        Find<QComboBox>(window.get(), "CB_Poziom")->setCurrentIndex(3);
        // Index 0 of CB_Rodzaj is stored as partOfSpeech 1, as checked below.
        Find<QComboBox>(window.get(), "CB_Rodzaj")->setCurrentIndex(0);
        // Typed before the second word, so the plural belongs to unit 2.
        Type(window.get(), "E_L_Mnoga", QStringLiteral("Hunde"));
        AddWord(window.get(), QStringLiteral("Katze"), QStringLiteral("kot"));
        // The drop-downs keep their values for the next unit.
        QCOMPARE(Find<QComboBox>(window.get(), "CB_Poziom")->currentText(), QStringLiteral("4"));
        // The sentence kind, index 1, is stored as unitKind 2.
        Find<QComboBox>(window.get(), "CB_Typ_Cw")->setCurrentIndex(1);
        Type(window.get(), "E_Ang", QStringLiteral("Ich <bin> hier"));
        Type(window.get(), "E_Pol", QStringLiteral("jestem"));
        // For a sentence this field holds the wrong answers for the choice test, stored as
        // distractors.
        Type(window.get(), "E_Podpowiedz", QStringLiteral("ist/sind"));
        test::Click(window.get(), "K_zapisz_i_nowe");
        // All three units passed their checks, so no message was shown.
        QCOMPARE(watch.texts(), QStringList());

        const UnitTable& units = context_.session.db.units;
        QCOMPARE(units.unitCount(), 3);
        // added() lists the numbers of the units added in this window, in the order they were
        // saved.
        QCOMPARE(window->added(), (std::vector<int>{1, 2, 3}));
        QCOMPARE(units.unit(2).plural, std::string("Hunde"));
        QCOMPARE(units.unit(2).level, 4);
        QCOMPARE(units.unit(2).partOfSpeech, 1);
        QCOMPARE(units.unit(3).unitKind, 2);
        QCOMPARE(units.unit(3).distractors, std::string("ist/sind"));
        QCOMPARE(units.unit(3).unitId, 7);
        QCOMPARE(units.unit(3).recordingSource, std::uint8_t{1});

        // Registered before the click on K_Zapisz_cw that raises the set dialog; it names the set
        // and picks level index 1.
        test::WhenModal([](QDialog* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("TForm15"));
            QTest::keyClicks(Find<QLineEdit>(dialog, "E_Nazwa"), QStringLiteral("Zwierzeta"));
            Find<QComboBox>(dialog, "CB_Poziom")->setCurrentIndex(1);
            QTest::mouseClick(Find<QAbstractButton>(dialog, "B_OK"), Qt::LeftButton);
        });
        test::Click(window.get(), "K_Zapisz_cw");
        QCOMPARE(watch.texts(), QStringList{QStringLiteral("Ćwiczenie \"Zwierzeta\" zapisano.")});
        // The set is written as one CRLF-ended line carrying the name given in the dialog.
        QCOMPARE(ReadBytes(UserSetFilePath(context_.session.paths, 2)),
                 test::CrLf({"9=299-2-0001=Zwierzeta=00003=00005=00007"}));
        QVERIFY(window->unitsStored());
        // The fields are empty after the last save, so the window closes without asking.
        window->reject();
        QVERIFY(!window->isVisible());
    }

    void checksSayWhatIsWrongAndStoreNothing() {
        auto window = Open();
        MessageWatch watch;
        Find<QComboBox>(window.get(), "CB_Typ_Cw")->setCurrentIndex(1);
        // The doubled brackets fail the pairing check, so nothing is stored.
        Type(window.get(), "E_Ang", QStringLiteral("Ich <<bin>> hier"));
        Type(window.get(), "E_Pol", QStringLiteral("jestem"));
        test::Click(window.get(), "K_zapisz_i_nowe");
        const QString pair = QStringLiteral(
            "Każdemu oznaczeniu otwierającemu \"<\" musi odpowiadać zamykające \">\".");
        // Two messages: the first gives the position, 6, which is the second opening bracket
        // counted from one; the second repeats the rule after a general error.
        QCOMPARE(watch.texts(), (QStringList{QStringLiteral("Błędny znak (numer:6). ") + pair,
                                             QStringLiteral("Błąd! ") + pair}));
        QCOMPARE(context_.session.db.units.unitCount(), 0);

        // keyClicks appends at the cursor, so each field is cleared before it is retyped.
        FieldOf(window.get(), "E_Ang")->clear();
        Type(window.get(), "E_Ang", QStringLiteral("Ich <bin> hier"));
        FieldOf(window.get(), "E_Pol")->clear();
        // An equals sign is refused; the group and set files read in the other tests separate
        // their fields with it.
        Type(window.get(), "E_Pol", QStringLiteral("a=b"));
        test::Click(window.get(), "K_zapisz_i_nowe");
        // mid(2) skips the two bracket messages from the first attempt.
        QCOMPARE(watch.texts().mid(2), QStringList{QStringLiteral("Niedozwolony znak \"=\" !")});
        QCOMPARE(context_.session.db.units.unitCount(), 0);
        QVERIFY(window->isVisible());

        // Closing with changes asks; a yes whose checks fail keeps the window open, a no closes
        // it without storing.
        Answer(true);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(window->isVisible());
        QCOMPARE(watch.texts().size(), 4);
        // No closes the window and drops the changes.
        Answer(false);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QCOMPARE(context_.session.db.units.unitCount(), 0);
    }

    void closingWithAYesStoresTheUnit() {
        auto window = Open();
        Type(window.get(), "E_Ang", QStringLiteral("Maus"));
        Type(window.get(), "E_Pol", QStringLiteral("mysz"));
        // Registered before B_Zamknij, which asks because both fields hold text; yes stores the
        // unit as unit 1.
        Answer(true);
        test::Click(window.get(), "B_Zamknij");
        QVERIFY(!window->isVisible());
        QCOMPARE(context_.session.db.units.unitCount(), 1);
        QCOMPARE(context_.session.db.units.unit(1).foreignText, std::string("Maus"));
    }

    void nationalKeysAndForeignLetters() {
        auto window = Open();
        MessageWatch watch;
        QLineEdit* foreign = FieldOf(window.get(), "E_Ang");
        foreign->setFocus();
        QTest::keyClicks(foreign, QStringLiteral("Gr"));
        // Ctrl+U is the editor's national key for ü in this German course.
        QTest::keyClick(foreign, Qt::Key_U, Qt::ControlModifier);  // German ü
        QTest::keyClicks(foreign, QStringLiteral("n"));
        QCOMPARE(foreign->text(), QStringLiteral("Grün"));
        QVERIFY(watch.texts().isEmpty());
        // A letter of no Central European code page is taken back at once.
        QTest::sendKeyEvent(QTest::Click, foreign, Qt::Key_unknown, QStringLiteral("ж"),
                            Qt::NoModifier);
        QCOMPARE(foreign->text(), QStringLiteral("Grün"));
        QCOMPARE(watch.texts(), QStringList{QStringLiteral("Tego znaku nie można tu wpisać: ж")});
        Type(window.get(), "E_Pol", QStringLiteral("zielony"));
        QTest::keyClick(FieldOf(window.get(), "E_Pol"), Qt::Key_Return);
        // The stored text holds ü as the single byte 0xFC, not as UTF-8.
        QCOMPARE(context_.session.db.units.unit(1).foreignText, std::string("Gr\xFCn"));
        window->reject();
    }

    void editingASentenceKeepsItsWrongAnswers() {
        Unit sentence;
        sentence.unitId = 41;
        sentence.recordingSource = 1;
        sentence.unitKind = kSentenceUnit;
        sentence.level = 3;
        sentence.partOfSpeech = 5;
        sentence.groupId = 99;
        sentence.foreignText = "Ich <bin> hier";
        sentence.nativeText = "jestem";
        // The plural and hint fields are given the same texts as the sentence translation and the
        // wrong answers.
        sentence.sentenceTranslation = sentence.plural = "Jestem tu.";
        sentence.distractors = sentence.hint = "ist/sind";
        sentence.recording = "41.wav";
        context_.session.db.units.Append(sentence);
        // Prepare empties this list, as checked right after the window is shown.
        std::vector<int> browserList{7, 8};
        auto window = std::make_unique<UnitEditorWindow>(context_, owner_.get());
        // Only the message and confirmation dialogs are given; this test opens no prompt, file
        // chooser or set dialog.
        UnitEditorDialogs dialogs;
        dialogs.messages = messages_;
        dialogs.confirmation = confirmation_;
        window->SetDialogs(std::move(dialogs));
        window->Prepare(1, &browserList);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(browserList.empty());  // the composed list starts anew
        // I_edycja shows only while an existing unit is being edited.
        QVERIFY(Shown(window.get(), "I_edycja"));
        QCOMPARE(Find<QComboBox>(window.get(), "CB_Typ_Cw")->currentText(),
                 QStringLiteral("zdanie"));
        // For a sentence, the hint field shows the stored distractors and the synonyms field shows
        // the sentence translation.
        QCOMPARE(FieldOf(window.get(), "E_Podpowiedz")->text(), QStringLiteral("ist/sind"));
        QCOMPARE(FieldOf(window.get(), "E_Synonimy")->text(), QStringLiteral("Jestem tu."));
        QCOMPARE(Find<QLabel>(window.get(), "L_Wav_Ang")->text(), QStringLiteral("41.wav"));
        QVERIFY(Shown(window.get(), "k_graj") && Shown(window.get(), "k_kasuj_nag"));
        QVERIFY(Shown(window.get(), "K_Nagranie"));
        QCOMPARE(Find<QAbstractButton>(window.get(), "K_zapisz_i_nowe")->toolTip(),
                 QStringLiteral("Zapisz"));
        // Removing the recording counts as a change, so save is offered.
        test::Click(window.get(), "k_kasuj_nag");
        QVERIFY(!Shown(window.get(), "k_graj"));
        QVERIFY(Shown(window.get(), "K_zapisz_i_nowe"));
        test::Click(window.get(), "K_zapisz_i_nowe");
        QVERIFY(!window->isVisible());  // saving an edited unit closes the window
        const Unit& stored = context_.session.db.units.unit(1);
        QCOMPARE(stored.distractors, std::string("ist/sind"));
        QCOMPARE(stored.sentenceTranslation, std::string("Jestem tu."));
        QCOMPARE(stored.recording, std::string());
        QCOMPARE(stored.level, 3);
        // Saving an edit replaces unit 1 in place; no unit is appended.
        QCOMPARE(context_.session.db.units.unitCount(), 1);
        QVERIFY(browserList.empty());
    }

    void aNewGroupIsAddedAndChosen() {
        auto window = Open();
        test::Click(window.get(), "k_opcje_wiecej");
        test::WhenModal([](QDialog* dialog) {
            // The new group prompt is the comment dialog; its label and field are filled in here.
            QCOMPARE(dialog->objectName(), QStringLiteral("TForm27"));
            QCOMPARE(Find<QLabel>(dialog, "Label1")->text(),
                     QStringLiteral("Podaj nazwę nowej grupy tematycznej:"));
            Find<QLineEdit>(dialog, "Edit1")->insert(QStringLiteral("Zwierzęta"));
            QTest::mouseClick(Find<QAbstractButton>(dialog, "B_OK"), Qt::LeftButton);
        });
        test::Click(window.get(), "K_nowa_g_tem");
        auto* groups = Find<QComboBox>(window.get(), "CB_Gr_Tem");
        QCOMPARE(groups->currentText(), QStringLiteral("Zwierzęta"));
        QVERIFY(window->groupsChanged());
        // The group file now holds the default group and the new one with id 60, each written as a
        // CRLF-ended line in a one-byte encoding.
        QCOMPARE(ReadBytes(context_.session.paths.databaseDir + "gt_s.txt"),
                 test::CrLf({"99= 1 =Users=W\xB3"
                             "asne...=",
                             "60= 1 ==Zwierz\xEAta="}));
        // The same name again is refused.
        MessageWatch watch;
        // The second handler repeats the same name, which the editor refuses with a message.
        test::WhenModal([](QDialog* dialog) {
            Find<QLineEdit>(dialog, "Edit1")->insert(QStringLiteral("Zwierzęta"));
            QTest::mouseClick(Find<QAbstractButton>(dialog, "B_OK"), Qt::LeftButton);
        });
        test::Click(window.get(), "K_nowa_g_tem");
        QCOMPARE(watch.texts(), QStringList{QStringLiteral("Grupa o takiej nazwie już istnieje!")});
        // The refused name added no entry, so the default group and the new one remain.
        QCOMPARE(groups->count(), 2);
        AddWord(window.get(), QStringLiteral("Hund"), QStringLiteral("pies"));
        // The new group stays chosen in CB_Gr_Tem, so the next word is stored under its id 60.
        QCOMPARE(context_.session.db.units.unit(1).groupId, 60);
        window->reject();
    }

    void aRecordingFileIsCopiedAndAttached() {
        const std::string source = dir_->path() + "elsewhere/hund.wav";
        std::filesystem::create_directories(dir_->path() + "elsewhere");
        // A valid 16-bit WAV file to attach, written outside the database folder.
        QVERIFY(WriteWav16(source, std::vector<std::int16_t>(8000, 300), 1, 8000));
        const std::string broken = dir_->path() + "elsewhere/broken.wav";
        // A file that is not a WAV: attaching it must give one message and leave no recording.
        test::WriteBytes(broken, "not a sound");
        auto window = Open();
        MessageWatch watch;
        Type(window.get(), "E_Ang", QStringLiteral("Hund"));
        chosenFile_ = broken;
        test::Click(window.get(), "K_Nagranie");
        QCOMPARE(watch.texts().size(), 1);
        QVERIFY(Find<QLabel>(window.get(), "L_Wav_Ang")->text().isEmpty());
        chosenFile_ = source;
        test::Click(window.get(), "K_Nagranie");
        QCOMPARE(watch.texts().last(),
                 QStringLiteral("Plik z nagraniem został poprawnie skopiowany!"));
        QCOMPARE(Find<QLabel>(window.get(), "L_Wav_Ang")->text(), QStringLiteral("hund.wav"));
        QVERIFY(Shown(window.get(), "k_graj") && Shown(window.get(), "k_kasuj_nag"));
        // The recording is copied byte for byte into the database's wav folder, keeping its file
        // name.
        QCOMPARE(ReadBytes(context_.session.paths.databaseDir + "wav/hund.wav"), ReadBytes(source));
        // Attaching again asks before replacing; a no keeps what is there.
        Answer(false);
        test::Click(window.get(), "K_Nagranie");
        Type(window.get(), "E_Pol", QStringLiteral("pies"));
        test::Click(window.get(), "K_zapisz_i_nowe");
        QCOMPARE(context_.session.db.units.unit(1).recording, std::string("hund.wav"));
        // Members outlive each test, so the chosen file is cleared to keep a stale one from
        // reaching the next test.
        chosenFile_.reset();
        window->reject();
    }

    // A file named with Polish letters is copied under the unit's id, which the unit can hold and
    // find again, while the label still shows the name the learner chose; a copy that fails
    // afterwards leaves the unit with the recording it had.
    void aRecordingWithPolishLettersIsKeptUnderTheUnitsId() {
        std::filesystem::create_directories(dir_->path() + "elsewhere");
        const std::string turtle = dir_->path() + "elsewhere/żółw.wav";
        QVERIFY(WriteWav16(turtle, std::vector<std::int16_t>(8000, 300), 1, 8000));
        const std::string other = dir_->path() + "elsewhere/inny.wav";
        QVERIFY(WriteWav16(other, std::vector<std::int16_t>(8000, 200), 1, 8000));
        auto window = Open();
        MessageWatch watch;
        Type(window.get(), "E_Ang", QStringLiteral("Schildkroete"));
        chosenFile_ = turtle;
        test::Click(window.get(), "K_Nagranie");
        // The message names both the stored name and the name the learner chose.
        QCOMPARE(watch.texts().last(), Utf8(RecordingCopiedAsText("3.wav", "żółw.wav")));
        auto* label = Find<QLabel>(window.get(), "L_Wav_Ang");
        QCOMPARE(label->text(), QStringLiteral("3.wav (żółw.wav)"));
        QCOMPARE(ReadBytes(context_.session.paths.databaseDir + "wav/3.wav"), ReadBytes(turtle));

        chosenFile_ = other;
        // Makes the next write fail and is undone straight after the click, so the save below can
        // write.
        SetWriteFaultForTesting({WriteFault::Kind::Fail, 0});
        test::Click(window.get(), "K_Nagranie");
        SetWriteFaultForTesting({});
        // The failure message begins with kCopyFailedMessage; only that start is compared.
        QVERIFY(watch.texts().last().startsWith(Utf8(kCopyFailedMessage)));
        // The failed copy leaves the label, and the recording behind it, unchanged.
        QCOMPARE(label->text(), QStringLiteral("3.wav (żółw.wav)"));
        QVERIFY(Shown(window.get(), "k_graj"));

        Type(window.get(), "E_Pol", QStringLiteral("zolw"));
        test::Click(window.get(), "K_zapisz_i_nowe");
        const Unit& stored = context_.session.db.units.unit(1);
        QCOMPARE(stored.recording, std::string("3.wav"));
        // RecordingPath finds the kept copy from the stored name, and it still holds the first
        // file's contents, not the second's.
        QCOMPARE(ReadBytes(RecordingPath(context_.session.paths, stored)), ReadBytes(turtle));
        chosenFile_.reset();
        window->reject();
    }
};

// Builds main with a QApplication for the widgets; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(UnitEditorWindowTest)
#include "unit_editor_window_test.moc"
