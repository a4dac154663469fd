/*
 * Runs the login dialog: a list of learners and a combo of course databases feed LogIn, which
 * opens the chosen pair through Login and then, from the returned status, accepts, rejects or
 * keeps the learner here. Learners are read from disk once, in the constructor, and only
 * redisplayed by FillNames. FillDatabases rebuilds the database list from disk on every show and
 * after a failed open. From the first paint on, each change of selection restarts a background
 * read through readAhead_, which Login is handed and may reuse. LogIn returns at once while the OK
 * button is hidden, whichever way it is called.
 */
#include "ui/shell/login_window.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>

#include "sound/audio_factory.h"
#include "ui/app_context.h"
#include "ui/shell/database_parameters_window.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/new_user_window.h"
#include "ui/widgets/after_first_paint.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/window_paint.h"
#include "ui/widgets/window_parts.h"

namespace dyd::ui {
namespace {

// Size of the borderless window at construction; later shows recentre with the window's current
// size instead.
constexpr int kWidth = 500;
constexpr int kHeight = 380;
const QString kHelpPage = QStringLiteral("logowanie.html");

}  // namespace

// The database combo stays empty until the first showEvent fills it, so LogIn finds no valid index
// and does nothing before the window is shown.
LoginWindow::LoginWindow(AppContext& context, QWidget* parent)
    : KeyedDialog(parent), context_(context) {
    setObjectName(QStringLiteral("TForm9"));
    setWindowTitle(QStringLiteral("Dydaktor 5.0"));
    setModal(true);
    MakeBorderlessCentred(this, kWidth, kHeight);
    background_ = InterfacePictureImage(context.programPaths, "logowanie.bmp");

    names_ = new QListWidget(this);
    names_->setObjectName(QStringLiteral("ComboBox1"));
    names_->setAccessibleName(QStringLiteral("Uczniowie"));
    names_->setAccessibleDescription(
        QStringLiteral("Lista uczniów: wybierz swoje imię strzałkami, Enter otwiera bazę"));
    names_->setGeometry(20, 104, 200, 220);
    names_->setSelectionMode(QAbstractItemView::SingleSelection);
    names_->setCursor(Qt::PointingHandCursor);
    QFont listFont = names_->font();
    listFont.setPointSize(11);
    names_->setFont(listFont);

    MakeLabel(this, QStringLiteral("L_Baza"), QStringLiteral("Baza:"), QRect(240, 104, 240, 22));
    databaseBox_ = new QComboBox(this);
    databaseBox_->setObjectName(QStringLiteral("CB_Baza"));
    databaseBox_->setGeometry(240, 128, 240, 28);
    databaseBox_->setCursor(Qt::PointingHandCursor);

    newUserButton_ =
        MakeImageButton(context, kImageNewUser, QStringLiteral("TransparentButton1"),
                        QStringLiteral("Nowy uczeń"), this, QPoint(240 + 130, 176), QSize(130, 32));
    okButton_ = MakeImageButton(context, kImageOk, QStringLiteral("B_OK"), QStringLiteral("OK"),
                                this, QPoint(kWidth - 20, kHeight - 56), QSize(90, 32));
    closeButton_ = MakeImageButton(context, kImageClose, QStringLiteral("B_Zamknij"),
                                   QStringLiteral("X"), this, QPoint(kWidth, 0), QSize(24, 24));
    closeButton_->setToolTip(QStringLiteral("Koniec"));

    connect(names_, &QListWidget::currentRowChanged, this, &LoginWindow::UpdateOkButton);
    // While the learner chooses, the chosen course and learner are read on another thread; the
    // login takes what was read when its files are unchanged.
    connect(names_, &QListWidget::currentRowChanged, this, &LoginWindow::ReadAhead);
    connect(databaseBox_, &QComboBox::currentIndexChanged, this, &LoginWindow::ReadAhead);
    // A double-click logs in only while OK is shown, the same rule LogIn checks again itself.
    connect(names_, &QListWidget::itemDoubleClicked, this, [this] {
        if (okButton_->isVisible()) {
            LogIn();
        }
    });
    connect(okButton_, &QAbstractButton::clicked, this, &LoginWindow::LogIn);
    connect(newUserButton_, &QAbstractButton::clicked, this, &LoginWindow::NewLearner);
    connect(closeButton_, &QAbstractButton::clicked, this, &QDialog::reject);
    // Key presses on the list and the combo pass through this dialog's event filter before the
    // widgets see them.
    names_->installEventFilter(this);
    databaseBox_->installEventFilter(this);

    // users_ is loaded only here; later shows redisplay this in-memory list, and NewLearner
    // changes it through AddLearner.
    users_ = LoadUserList(context.programPaths.programDir);
    FillNames();
    SetKeys({&context_, kHelpPage, false, okButton_, [this] { LogIn(); }});
}

// Redisplays users_ and selects the last row, e.g. row 2 of three learners; an empty list leaves
// no current row, so OK stays hidden. The explicit UpdateOkButton call covers a refill where the
// current row does not change and no signal comes.
void LoginWindow::FillNames() {
    names_->clear();
    for (const UserEntry& user : users_.users) {
        names_->addItem(Polish(user.name));
    }
    if (names_->count() > 0) {
        names_->setCurrentRow(names_->count() - 1);
    }
    UpdateOkButton();
}

// Rereads the database list and selects the first entry, which emits currentIndexChanged and so
// runs ReadAhead. With no entries the combo keeps index -1 and LogIn returns early.
void LoginWindow::FillDatabases() {
    databases_ = BuildDatabaseList(context_.programPaths.programDir);
    databaseBox_->clear();
    for (const DatabaseEntry& entry : databases_.entries) {
        databaseBox_->addItem(Polish(entry.title));
    }
    databaseBox_->setCurrentIndex(0);
}

// Does nothing before the first paint, while hidden, or when either selection is out of range,
// e.g. row -1 on an empty list. Otherwise it passes the current database code and learner number
// to readAhead_.Start, replacing the pair it read for before.
void LoginWindow::ReadAhead() {
    const int row = names_->currentRow();
    const int index = databaseBox_->currentIndex();
    if (!painted_ || !isVisible() || row < 0 || row >= static_cast<int>(users_.users.size()) ||
        index < 0 || index >= static_cast<int>(databases_.entries.size())) {
        return;
    }
    // The course's own menu picture is decoded on the same thread.
    readAhead_.Start(
        context_.programPaths, databases_.entries[static_cast<std::size_t>(index)].code,
        users_.users[static_cast<std::size_t>(row)].number, [](LoginReading& reading) {
            // The lambda captures nothing, so on the reading thread it works only on the
            // LoginReading it is handed, storing the decoded picture in its extra.
            if (reading.menuPicture) {
                reading.extra = DecodePictureImage(
                    QString::fromStdString(ResolvePath(reading.paths.databaseDir, kMenuPicture)));
            }
        });
}

// OK shows only for a current item whose text is not blank after trimming; a name of spaces keeps
// it hidden and so blocks LogIn.
void LoginWindow::UpdateOkButton() {
    const QListWidgetItem* item = names_->currentItem();
    okButton_->setVisible(item != nullptr && !item->text().trimmed().isEmpty());
}

// The new-learner window is made once, from the provider when one is set, else as a child of this
// dialog, and reused afterwards. After AddLearner the list is redisplayed with its last row
// selected; if the list grew, LogIn runs at once with that row, while a cancelled dialog leaves
// the learner in this window.
void LoginWindow::NewLearner() {
    if (newUser_ == nullptr) {
        newUser_ = newUserProvider_ ? newUserProvider_() : new NewUserWindow(context_, this);
    }
    const std::size_t before = users_.users.size();
    newUser_->AddLearner(users_);
    FillNames();
    if (users_.users.size() > before && okButton_->isVisible()) {
        LogIn();
    }
}

void LoginWindow::LogIn() {
    const int row = names_->currentRow();
    const int index = databaseBox_->currentIndex();
    if (!okButton_->isVisible() || row < 0 || row >= static_cast<int>(users_.users.size()) ||
        index < 0 || index >= static_cast<int>(databases_.entries.size())) {
        return;
    }
    const UserEntry user = users_.users[static_cast<std::size_t>(row)];
    std::string code = databases_.entries[static_cast<std::size_t>(index)].code;
    if (code.empty()) {
        // "Nowa baza": the parameters window makes the database, or the login stays here.
        if (parameters_ == nullptr) {
            // Made once and reused, from the provider when one is set, like the new-learner
            // window.
            parameters_ = parametersProvider_ ? parametersProvider_()
                                              : new DatabaseParametersWindow(context_, this);
        }
        if (!parameters_->CreateNew()) {
            return;
        }
        // From here the login uses the new database's code in place of the empty one.
        code = parameters_->createdCode();
    }

    // The first progress report hides this dialog and sets hidden, so progressDone_ runs only when
    // some progress was shown; a Login that reports nothing leaves the window up and never calls
    // progressDone_.
    bool hidden = false;
    const LoginProgress progress = [this, &hidden](std::string_view title, int position) {
        if (!hidden) {
            hidden = true;
            hide();
        }
        if (progress_) {
            progress_(title, position);
        }
    };
    // The outcome stays in result_ for loginResult, TakeReadAheadExtra and OfferCopies.
    result_ = Login(context_.programPaths, code, user.number, user.name, context_.clock,
                    context_.session, progress, &readAhead_);
    if (hidden && progressDone_) {
        progressDone_();
    }
    switch (result_.status) {
        case LoginStatus::Opened:
            break;
        // Without parameters nothing can go on: mustEnd_ tells the caller to end the program, only
        // the first message is shown, and with no parent because this dialog may already be hidden
        // by the progress.
        case LoginStatus::ParametersMissing:
            mustEnd_ = true;
            QMessageBox::critical(
                nullptr, windowTitle(),
                result_.messages.empty() ? QString() : Utf8(result_.messages.front()));
            done(QDialog::Rejected);
            return;
        case LoginStatus::NoDatabase:
        case LoginStatus::UserFolderFailed:
            // Nothing was opened yet: the learner stays in the login window.
            for (const std::string& message : result_.messages) {
                QMessageBox::critical(this, windowTitle(), Utf8(message));
            }
            // The session's paths are cleared so nothing from the failed open stays in it, and the
            // database list is reread before the dialog is shown again if the progress hid it.
            context_.session.paths = AppPaths{};
            FillDatabases();
            if (!isVisible()) {
                show();
            }
            return;
    }
    // After a successful open each message of Login is shown, then the skipped lines of the
    // learner file, at most once per window because the first-paint check in showEvent sets the
    // same flag.
    for (const std::string& message : result_.messages) {
        MessageBox::Show(context_, Utf8(message));
    }
    if (!userLinesSaid_) {
        userLinesSaid_ = true;
        const std::string skipped =
            SkippedUserLinesMessage(users_, context_.programPaths.programDir);
        if (!skipped.empty()) {
            MessageBox::Show(context_, Utf8(skipped));
        }
    }
    // Copies are offered before Accepted, so any restore is already in the session the caller
    // takes over.
    OfferCopies();
    done(QDialog::Accepted);
}

// A repetition copy is restored only on confirmation: its load message is always shown, its save
// error only when not empty, and declining says the backups stay unchanged. A history copy is
// offered on its own, only when the login gave its date.
void LoginWindow::OfferCopies() {
    LearnerSession& session = context_.session;
    if (result_.repetitionCopy) {
        if (ConfirmationDialog::Confirm(
                context_, Utf8(RestoreOfferQuestion(result_.repetitionCopy->dateTime)))) {
            const RestoreCopyResult restored =
                RestoreRepetitionCopy(session.paths, result_.repetitionCopy->name, session.db.units,
                                      session.repetitions, session.settings, context_.clock);
            MessageBox::Show(context_, Utf8(restored.load.message));
            if (!restored.save.error.empty()) {
                MessageBox::Show(context_, Utf8(restored.save.error));
            }
        } else {
            MessageBox::Show(context_, QStringLiteral("Kopie zapasowe powtórek pozostaną bez "
                                                      "zmian, dopóki powtórki są uszkodzone."));
        }
    }
    if (result_.historyCopyDate &&
        ConfirmationDialog::Confirm(context_,
                                    Utf8(HistoryRestoreQuestion(*result_.historyCopyDate)))) {
        MessageBox::Show(context_,
                         Utf8(RestoreHistoryCopy(session.paths, session.history).message));
    }
}

void LoginWindow::paintEvent(QPaintEvent*) {
    PaintWindowBackground(this, background_, QStringLiteral("Logowanie"));
}

// Does nothing while shown. Otherwise drops the picture and the load log and releases the native
// window with destroy(); showEvent reloads the picture, and the next show makes a new native
// window.
void LoginWindow::ReleaseUntilShown() {
    if (isVisible()) {
        return;
    }
    background_ = QImage();
    result_.log = LoadLog{};
    destroy();
}

// Each show reloads a released picture, recentres, and refills both lists before the base
// showEvent. The first show leaves the read-ahead to the first-paint callback, since ReadAhead
// does nothing while painted_ is false; later shows start it at once.
void LoginWindow::showEvent(QShowEvent* event) {
    if (background_.isNull()) {
        background_ = InterfacePictureImage(context_.programPaths, "logowanie.bmp");
    }
    MakeBorderlessCentred(this, width(), height());
    FillNames();
    FillDatabases();
    QDialog::showEvent(event);
    names_->setFocus();
    if (!painted_) {
        RunAfterFirstPaint(this, [this] {
            // Set before ReadAhead below, which would otherwise return without reading.
            painted_ = true;
            // An unreadable or damaged list of learners is said at once, not left as an empty
            // list.
            if (!userLinesSaid_) {
                const std::string problem =
                    UserListProblemMessage(users_, context_.programPaths.programDir);
                if (!problem.empty()) {
                    userLinesSaid_ = true;
                    MessageBox::Show(context_, Utf8(problem), this);
                    names_->setFocus();
                }
            }
            ReadAhead();
            // The main menu greets with a sound: its library loads while the learner chooses.
            PrepareAudio();
        });
    } else {
        ReadAhead();
    }
}

}  // namespace dyd::ui
