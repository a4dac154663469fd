/*
 * A fixed-size, borderless modal dialog for starting repetitions and learning new material. It has
 * three areas: a repetition panel with today's due count and an amount chooser, a new-material
 * area with a group chooser, counts and draw buttons, and a hidden options panel. The drawn_ flag
 * separates choosing from drawn, and EnterChoosing and EnterDrawn swap the buttons to match. Draw
 * fills the session's current set and plan, and StartLearning and StartRepetitions hand a plan to
 * the plan window. While filling_ is set, change handlers ignore combo boxes being filled from
 * settings.
 */
#include "ui/session/learning_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <functional>
#include <vector>

#include "core/exercise_sets.h"
#include "core/repetitions.h"
#include "core/scheduling.h"
#include "session/plan_builder.h"
#include "ui/app_context.h"
#include "ui/session/plan_window.h"
#include "ui/shell/dialogs.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/window_paint.h"
#include "ui/widgets/window_parts.h"

namespace dyd::ui {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
const QString kHelpPage = QStringLiteral("jak.html");

// Button pictures of the image list.
constexpr int kImageChoose = 1;
constexpr int kImageRepetitions = 15;
constexpr int kImageChange = 23;
constexpr int kImageLearn = 24;
constexpr int kImageChooseNew = 27;
constexpr int kImageChooseWords = 28;
constexpr int kImageChooseSentences = 29;
constexpr int kImageFilterOff = 30;
constexpr int kImageStatistics = 31;

// The right-hand column of the new-material buttons (their top-right corners).
constexpr int kButtonsRight = 760;
// drawButton_ and learnButton_ share this corner, and sentenceDrawButton_ and redrawButton_ share
// the next; the two buttons of each pair belong to opposite states, so one stands where the other
// was.
const QPoint kDrawCorner(kButtonsRight, 280);
const QPoint kSecondCorner(kButtonsRight, 324);
const QPoint kOptionsCorner(kButtonsRight, 380);
const QPoint kFilterOffCorner(kButtonsRight, 422);

// The run of spaces leaves the gap the amount chooser is placed into; BuildRepetitionPanel
// measures the gap from the same prefixes, so the spaces must stay identical in both places.
const QString kAmountText = QStringLiteral("Teraz powtarzam                   jednostek.");
// Its words mark the columns where BuildOptionsPanel places the three filter lists, measured from
// the same runs of spaces.
const QString kFilterHeading = QStringLiteral("Poziom          Typ                     Jednostka");

// A label text of the core (LF CR line breaks) for a QLabel.
QString LabelText(const std::string& utf8) {
    QString text = Utf8(utf8);
    // Dropping each CR turns every LF CR pair into a single line break instead of leaving a stray
    // character.
    text.remove(QLatin1Char('\r'));
    return text;
}

QFrame* MakePanel(QWidget* parent, const QString& name, const QRect& area) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(area);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(250, 247, 238));
    panel->setPalette(palette);
    // The #name selector keeps the border on the panel alone: QLabel derives from QFrame, so a
    // plain QFrame rule would also frame every label inside.
    panel->setStyleSheet(QStringLiteral("QFrame#%1 { background: rgb(250, 247, 238); border: 1px "
                                        "solid rgb(40, 80, 125); border-radius: 6px; }")
                             .arg(name));
    return panel;
}

QComboBox* MakeCombo(QWidget* parent, const QString& name, const QRect& area) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setGeometry(area);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

// Changes a button's picture and text, keeping its top-right corner.
void SetButtonImage(const AppContext& context, ImageButton* button, int image, const QString& text,
                    QPoint topRight, QSize fallback) {
    button->SetImage(image);
    button->setText(text);
    const QSize frame = context.images.FrameSize(image);
    // A picture's own frame size wins, and the fallback is used only when there is none.
    const QSize size = frame.isEmpty() ? fallback : frame;
    // The x is worked back from the right edge: right 760 and width 150 give x 610.
    button->setGeometry(topRight.x() - size.width(), topRight.y(), size.width(), size.height());
}

}  // namespace

// random_ starts out pointing at the generator that ownRandom_ owns and keeps alive for the
// window's lifetime.
LearningWindow::LearningWindow(AppContext& context, PlanWindow* planWindow,
                               std::function<void()> showOverview, QWidget* parent)
    : KeyedDialog(parent),
      context_(context),
      planWindow_(planWindow),
      showOverview_(std::move(showOverview)),
      ownRandom_(std::make_unique<SeededRandom>()),
      random_(ownRandom_.get()) {
    setObjectName(QStringLiteral("TForm11"));
    setWindowTitle(QStringLiteral("Nauka"));
    setModal(true);
    MakeBorderlessCentred(this, kWidth, kHeight);

    BuildRepetitionPanel();
    BuildNewMaterialArea();
    BuildOptionsPanel();

    // Placed by its top-right corner at the window's top-right corner.
    closeButton_ = MakeImageButton(context, kImageClose, QStringLiteral("B_Zamknij"),
                                   QStringLiteral("X"), this, QPoint(kWidth, 0), QSize(24, 24));
    closeButton_->setToolTip(QStringLiteral("Zamknij"));
    // reject ends in done(), which stores the group choice and saves the repetitions.
    connect(closeButton_, &QAbstractButton::clicked, this, &QDialog::reject);

    // These passes run after every Build call, so they reach all buttons and combo boxes made
    // there; a control added later gets neither the cursor nor the key filter.
    for (ImageButton* button : findChildren<ImageButton*>()) {
        button->setCursor(Qt::PointingHandCursor);
    }
    for (QComboBox* box : findChildren<QComboBox*>()) {
        // The filter routes each combo box's key presses through eventFilter, which offers them to
        // the window's keys first and opens lists on the arrows.
        box->installEventFilter(this);
    }
    SetKeys({&context_, kHelpPage, false, nullptr, {}});
}

LearningWindow::~LearningWindow() = default;

void LearningWindow::BuildRepetitionPanel() {
    repetitionPanel_ = MakePanel(this, QStringLiteral("Panel_P"), QRect(40, 108, 720, 140));
    dateTitle_ = MakeLabel(repetitionPanel_, QStringLiteral("Label1"), QString(),
                           QRect(16, 10, 440, 26), 13);
    QFont titleFont = dateTitle_->font();
    titleFont.setBold(true);
    dateTitle_->setFont(titleFont);
    dueCount_ =
        MakeLabel(repetitionPanel_, QStringLiteral("L_Ile"), QString(), QRect(16, 44, 440, 24), 11);
    // The badge sits over the right part of the text lines with the due total in large type;
    // RefreshRepetitionPanel sets its text and colours.
    dueBadge_ = new QLabel(repetitionPanel_);
    dueBadge_->setObjectName(QStringLiteral("L_Ile_dzis"));
    dueBadge_->setGeometry(340, 14, 124, 70);
    dueBadge_->setAlignment(Qt::AlignCenter);
    QFont badgeFont = dueBadge_->font();
    badgeFont.setPixelSize(40);
    badgeFont.setBold(true);
    dueBadge_->setFont(badgeFont);
    dueBadgeCaption_ = MakeLabel(repetitionPanel_, QStringLiteral("L_Ile_dzis_opis"), QString(),
                                 QRect(322, 88, 160, 22), 9);
    dueBadgeCaption_->setAlignment(Qt::AlignCenter);
    amountLabel_ = MakeLabel(repetitionPanel_, QStringLiteral("L_Ile_teraz"), kAmountText,
                             QRect(16, 80, 440, 30), 11);
    // The chooser sits in the gap of its label's text.
    const int gapStart =
        amountLabel_->fontMetrics().horizontalAdvance(QStringLiteral("Teraz powtarzam "));
    const int gapEnd = amountLabel_->fontMetrics().horizontalAdvance(
        QStringLiteral("Teraz powtarzam                   "));
    // The chooser spans the space run less 6 pixels, and is never narrower than 60.
    amountBox_ = MakeCombo(repetitionPanel_, QStringLiteral("CB_Ile_teraz"),
                           QRect(16 + gapStart, 82, std::max(60, gapEnd - gapStart - 6), 26));
    amountBox_->setAccessibleName(QStringLiteral("Ile jednostek powtórzyć teraz"));

    repeatButton_ = MakeImageButton(context_, kImageRepetitions, QStringLiteral("B_OK"),
                                    QStringLiteral("Powtórki"), repetitionPanel_, QPoint(704, 14),
                                    QSize(220, 44));
    overviewButton_ = MakeImageButton(context_, kImageStatistics, QStringLiteral("K_statystyka"),
                                      QStringLiteral("Statystyka"), repetitionPanel_,
                                      QPoint(704, 94), QSize(120, 32));

    // StartRepetitions first returns the window to choosing, so focus is placed for that state
    // afterwards.
    connect(repeatButton_, &QAbstractButton::clicked, this, [this] {
        StartRepetitions();
        FocusNextStep();
    });
    // showOverview_ may be empty; either way the panel is recomputed from the session afterwards.
    connect(overviewButton_, &QAbstractButton::clicked, this, [this] {
        if (showOverview_) {
            showOverview_();
        }
        RefreshRepetitionPanel();
    });
}

void LearningWindow::BuildNewMaterialArea() {
    groupLabel_ =
        MakeLabel(this, QStringLiteral("L_dzial"), QString(), QRect(40, 266, 380, 24), 11);
    groupBox_ = MakeCombo(this, QStringLiteral("CB_Gr_Tem"), QRect(40, 294, 340, 28));
    statistics_ =
        MakeLabel(this, QStringLiteral("L_Nauka"), QString(), QRect(40, 336, 400, 80), 11);
    statistics_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    status_ =
        MakeLabel(this, QStringLiteral("L_Tryb_nauki"), QString(), QRect(40, 424, 400, 110), 11);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    status_->setWordWrap(true);
    QFont statusFont = status_->font();
    statusFont.setBold(true);
    status_->setFont(statusFont);

    drawButton_ =
        MakeImageButton(context_, kImageChooseWords, QStringLiteral("K_Losuj"),
                        QStringLiteral("Wybierz słówka"), this, kDrawCorner, QSize(150, 34));
    sentenceDrawButton_ =
        MakeImageButton(context_, kImageChooseSentences, QStringLiteral("K_Losuj_z"),
                        QStringLiteral("Wybierz zdania"), this, kSecondCorner, QSize(150, 34));
    learnButton_ = MakeImageButton(context_, kImageLearn, QStringLiteral("K_Nauka"),
                                   QStringLiteral("Ucz się"), this, kDrawCorner, QSize(150, 34));
    redrawButton_ =
        MakeImageButton(context_, kImageChooseNew, QStringLiteral("K_losuj_nowe"),
                        QStringLiteral("Wybierz nowe"), this, kSecondCorner, QSize(150, 34));
    optionsButton_ = MakeImageButton(context_, kImageChange, QStringLiteral("K_ustaw"),
                                     QStringLiteral("Zmień"), this, kOptionsCorner, QSize(150, 30));
    optionsButton_->setToolTip(QStringLiteral("Ustawienia nauki"));
    filterOffButton_ =
        MakeImageButton(context_, kImageFilterOff, QStringLiteral("k_wylacz_filtr"),
                        QStringLiteral("Wyłącz filtr"), this, kFilterOffCorner, QSize(150, 34));
    // The drawn-state buttons and the filter switch start hidden; ApplyGroup, EnterDrawn and Draw
    // decide their visibility later.
    learnButton_->hide();
    redrawButton_->hide();
    filterOffButton_->hide();

    // GroupChanged ignores the signals fired while FillGroups refills the box.
    connect(groupBox_, &QComboBox::currentIndexChanged, this, &LearningWindow::GroupChanged);
    // Each of these hides the controls around it: the keys go on to the next step.
    const auto thenNextStep = [this](ImageButton* button, std::function<void()> action) {
        connect(button, &QAbstractButton::clicked, this, [this, action] {
            action();
            FocusNextStep();
        });
    };
    thenNextStep(drawButton_, [this] { Draw(false); });
    thenNextStep(sentenceDrawButton_, [this] { Draw(true); });
    thenNextStep(learnButton_, [this] { StartLearning(); });
    thenNextStep(redrawButton_, [this] { Redraw(); });
    // No focus step here: this only opens the options panel, whose own buttons move the focus when
    // it closes.
    connect(optionsButton_, &QAbstractButton::clicked, this, &LearningWindow::OpenOptions);
    thenNextStep(filterOffButton_, [this] { FilterOff(); });
}

void LearningWindow::BuildOptionsPanel() {
    optionsPanel_ = MakePanel(this, QStringLiteral("Panel1"), QRect(430, 262, 340, 300));
    MakeLabel(optionsPanel_, QStringLiteral("L_ile_przykladow"),
              QStringLiteral("Przykładów w ćw.:"), QRect(14, 16, 150, 26), 10);
    batchBox_ = MakeCombo(optionsPanel_, QStringLiteral("CB_Ile_nauka"), QRect(170, 16, 80, 26));
    // The box lists sizes, but the settings store the chosen index; BatchSizeOfIndex turns it back
    // into a size when drawing.
    for (const int size : kBatchSizes) {
        batchBox_->addItem(QString::number(size));
    }
    MakeLabel(optionsPanel_, QStringLiteral("L_tryb"), QStringLiteral("Tryb nauki:"),
              QRect(14, 54, 150, 26), 10);
    modeBox_ = MakeCombo(optionsPanel_, QStringLiteral("CB_tryb_nauki"), QRect(14, 82, 312, 26));

    filterHeading_ = MakeLabel(optionsPanel_, QStringLiteral("L_filtr"), kFilterHeading,
                               QRect(14, 122, 312, 22), 10);
    // Each filter list stands under its word of the heading.
    const QFontMetrics metrics = filterHeading_->fontMetrics();
    const int typeX = 14 + metrics.horizontalAdvance(QStringLiteral("Poziom          "));
    const int unitX =
        14 + metrics.horizontalAdvance(QStringLiteral("Poziom          Typ                     "));
    levelBox_ = MakeCombo(optionsPanel_, QStringLiteral("CB_Poziom"),
                          QRect(14, 146, std::max(60, typeX - 14 - 6), 26));
    wordClassBox_ = MakeCombo(optionsPanel_, QStringLiteral("CB_Rodzaj"),
                              QRect(typeX, 146, std::max(90, unitX - typeX - 6), 26));
    unitTypeBox_ = MakeCombo(optionsPanel_, QStringLiteral("CB_Jakie_Cw"),
                             QRect(unitX, 146, std::max(80, 326 - unitX), 26));
    for (QComboBox* box : {levelBox_, wordClassBox_, unitTypeBox_}) {
        QFont font = box->font();
        font.setPointSize(9);
        box->setFont(font);
    }
    // Item order matters in all three boxes: the current index, not the text, is what
    // RecountFilter counts with and ConfirmOptions stores.
    levelBox_->addItems({QStringLiteral("dowolny"), QStringLiteral("1"), QStringLiteral("2"),
                         QStringLiteral("3"), QStringLiteral("4")});
    wordClassBox_->addItems({QStringLiteral("wszystkie"), QStringLiteral("rzeczownik"),
                             QStringLiteral("przymiotnik"), QStringLiteral("czasownik"),
                             QStringLiteral("inne"), QStringLiteral("zdania"),
                             QStringLiteral("przysłówek")});
    unitTypeBox_->addItems({QStringLiteral("wszystkie"), QStringLiteral("słówko"),
                            QStringLiteral("zdanie"), QStringLiteral("pytanie (QA)")});
    filterCount_ = MakeLabel(optionsPanel_, QStringLiteral("L_ile_filtr"), QString(),
                             QRect(14, 182, 312, 24), 10);

    confirmButton_ =
        MakeImageButton(context_, kImageOk, QStringLiteral("k_Zatwierdz"), QStringLiteral("OK"),
                        optionsPanel_, QPoint(326, 254), QSize(90, 32));
    closeOptionsButton_ = MakeImageButton(context_, kImageCancel, QStringLiteral("K_zamknij_ustaw"),
                                          QStringLiteral("Anuluj"), optionsPanel_,
                                          QPoint(326 - 100, 254), QSize(90, 32));
    optionsPanel_->hide();

    // The batch index is written to the settings as soon as it changes, not only on OK, so closing
    // with Anuluj keeps it.
    connect(batchBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_ && index >= 0) {
            context_.session.settings.newUnitsCountIndex = index;
        }
    });
    // Only the filter row's visibility follows the mode here; the mode itself is stored by
    // ConfirmOptions.
    connect(modeBox_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) {
            UpdateFilterRow();
        }
    });
    // Each filter change recounts the matches at once, before anything is confirmed.
    for (QComboBox* box : {levelBox_, wordClassBox_, unitTypeBox_}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling_) {
                RecountFilter();
            }
        });
    }
    connect(confirmButton_, &QAbstractButton::clicked, this, [this] {
        ConfirmOptions();
        FocusNextStep();
    });
    // The mode and filter choices are dropped here, since only ConfirmOptions writes them to the
    // settings.
    connect(closeOptionsButton_, &QAbstractButton::clicked, this, [this] {
        optionsPanel_->hide();
        FocusNextStep();
    });
}

// ---- Showing -------------------------------------------------------------------------------

void LearningWindow::showEvent(QShowEvent* event) {
    // A window brought back from the task bar gets a show event of the desktop's: it keeps the
    // state the learner left it in. Only the opening starts afresh.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    // A fresh opening reloads the background and recentres the window, and the current set loses
    // its name and key.
    background_ = InterfacePicture(context_.paths(), "menu_nauka.bmp");
    MakeBorderlessCentred(this, kWidth, kHeight);
    RefreshRepetitionPanel();
    CurrentSet& set = context_.session.currentSet;
    set.name.clear();
    set.setKey.clear();

    // filling_ keeps the mode and batch handlers from acting on the clear and refill; a saved
    // batch index out of range falls back to 0.
    filling_ = true;
    const Settings& settings = context_.session.settings;
    modeBox_->clear();
    modeBox_->addItems({QStringLiteral("Podstawowy"), QStringLiteral("Filtr")});
    // The third mode gets an entry only when the database parameters enable it; OpenOptions shows
    // the first mode for a mode without an entry.
    if (context_.session.db.params.learningMode2) {
        modeBox_->addItem(QStringLiteral("Słówka + przykładowe zdania"));
    }
    const int batchIndex = settings.newUnitsCountIndex;
    batchBox_->setCurrentIndex(batchIndex >= 0 && batchIndex < batchBox_->count() ? batchIndex : 0);
    filling_ = false;

    FillGroups();
    optionsPanel_->hide();
    EnterChoosing();
    QDialog::showEvent(event);
    // Focus is placed last, once EnterChoosing has decided which buttons are visible.
    FocusNextStep();
}

void LearningWindow::FocusNextStep() {
    // While choosing: the repetitions due today, else the draw; once drawn: the learning, else
    // a new draw. The button shows its frame, and Enter runs it.
    const std::initializer_list<ImageButton*> choosing = {repeatButton_, drawButton_,
                                                          sentenceDrawButton_};
    const std::initializer_list<ImageButton*> drawn = {learnButton_, redrawButton_};
    // Back from a window above (the plan, and the progress of its saving), the window takes
    // the keys itself: nothing else hands them back without a window manager.
    if (isVisible()) {
        activateWindow();
    }
    // isVisibleTo(this) judges visibility within the window, so a repeat button in a hidden
    // repetition panel is skipped, as is any hidden or disabled button.
    for (ImageButton* button : drawn_ ? drawn : choosing) {
        if (button->isVisibleTo(this) && button->isEnabled()) {
            button->setFocus(Qt::TabFocusReason);
            button->MarkKeyboardFocus();
            return;
        }
    }
    // With no button to take it, the window itself takes focus, so its keys still work.
    setFocus(Qt::OtherFocusReason);
}

void LearningWindow::RefreshRepetitionPanel() {
    // Recomputed from the session's repetitions for today; panel_ also supplies the chooser
    // entries and the figures StartRepetitions uses.
    panel_ = RepetitionPanelFigures(context_.session.repetitions, context_.clock.Today());
    repetitionPanel_->setVisible(panel_.panelVisible);
    dateTitle_->setText(Utf8(panel_.title));
    dueCount_->setText(Utf8(panel_.dueText));
    // Due units stand out in orange; none due reads as done, in green.
    const int due = panel_.dueTotal;
    dueBadge_->setText(QString::number(due));
    dueBadge_->setStyleSheet(
        due > 0 ? QStringLiteral("QLabel { color: rgb(25,35,50); background: rgb(246,196,92); "
                                 "border: 1px solid rgb(190,130,30); border-radius: 10px; }")
                : QStringLiteral("QLabel { color: white; background: rgb(40,140,70); "
                                 "border: 1px solid rgb(25,100,50); border-radius: 10px; }"));
    dueBadgeCaption_->setText(due > 0 ? QStringLiteral("do powtórzenia dziś")
                                      : QStringLiteral("dziś nic do powtórzenia"));
    const QString tip = Utf8(panel_.dueText);
    dueBadge_->setToolTip(tip);
    dueBadge_->setAccessibleName(tip);
    repeatButton_->setVisible(panel_.startVisible);
    amountLabel_->setVisible(panel_.chooserVisible);
    amountBox_->setVisible(panel_.chooserVisible);
    if (panel_.chooserVisible) {
        // The refill keeps the learner's earlier position when it still exists, and with no
        // earlier position it chooses the second entry. Signals stay blocked while the box is
        // emptied and refilled.
        const int previous = amountBox_->currentIndex();
        const QSignalBlocker blocker(amountBox_);
        amountBox_->clear();
        for (const int entry : panel_.chooserEntries) {
            // Each entry carries its number as item data, which StartRepetitions reads back.
            amountBox_->addItem(QString::number(entry), entry);
        }
        amountBox_->setCurrentIndex(previous >= 0 && previous < amountBox_->count() ? previous : 1);
    }
}

void LearningWindow::FillGroups() {
    filling_ = true;
    groupBox_->clear();
    // groupIds_ runs parallel to the box's items: index 0 is the all-groups entry with id 0, and
    // groups with id 0 or below are left out of both, so an index always maps to its id.
    groupIds_.clear();
    groupBox_->addItem(QStringLiteral("Wszystkie"));
    groupIds_.push_back(0);
    for (const Group& group : context_.session.db.groups) {
        if (group.groupId > 0) {
            groupBox_->addItem(Polish(group.name));
            groupIds_.push_back(group.groupId);
        }
    }
    const int index = context_.session.settings.groupIndex;
    // A saved index beyond the current groups falls back to 0; ApplyGroup runs once after the fill
    // instead of on each added item.
    groupBox_->setCurrentIndex(index >= 0 && index < groupBox_->count() ? index : 0);
    filling_ = false;
    ApplyGroup();
}

int LearningWindow::SelectedGroupId() const {
    const int index = groupBox_->currentIndex();
    // Any index outside the list, such as -1 for an empty box, reads as 0, the all-groups id.
    return index >= 0 && index < static_cast<int>(groupIds_.size())
               ? groupIds_[static_cast<std::size_t>(index)]
               : 0;
}

// ---- The new-material area -------------------------------------------------------------------

void LearningWindow::GroupChanged() {
    if (!filling_) {
        ApplyGroup();
    }
}

void LearningWindow::RefreshStatistics() {
    const int groupId = SelectedGroupId();
    groupLabel_->setText(groupId == 0 ? QStringLiteral("Dział:  wszystkie")
                                      : QStringLiteral("Dział:  ") + groupBox_->currentText());
    const LearnerSession& session = context_.session;
    // counts_ is cached here; ApplyGroup and ConfirmOptions build on it.
    counts_ = CountNewMaterial(session.db.units, session.repetitions, groupId);
    statistics_->setText(LabelText(StatisticsText(counts_, groupId != 0)));
}

void LearningWindow::ApplyGroup() {
    RefreshStatistics();
    // In the drawn state only the statistics follow the group; the buttons stay as EnterDrawn and
    // Draw left them.
    if (drawn_) {
        return;
    }
    const LearnerSession& session = context_.session;
    const DrawButtons buttons = DrawButtonsFor(EffectiveLearningMode(session.settings), counts_);
    // The draw button switches between the words picture and the plain one while keeping its
    // corner; its visibility and the status come from the same DrawButtons result.
    if (buttons.drawWordsPicture) {
        SetButtonImage(context_, drawButton_, kImageChooseWords, QStringLiteral("Wybierz słówka"),
                       kDrawCorner, QSize(150, 34));
    } else {
        SetButtonImage(context_, drawButton_, kImageChoose, QStringLiteral("Wybierz"), kDrawCorner,
                       QSize(150, 34));
    }
    drawButton_->setVisible(buttons.drawVisible);
    sentenceDrawButton_->setVisible(buttons.sentenceDrawVisible);
    filterOffButton_->setVisible(buttons.filterOffVisible);
    SetStatus(buttons.status);
}

void LearningWindow::EnterChoosing() {
    // drawn_ is cleared before ApplyGroup, which sets the draw buttons only outside the drawn
    // state.
    drawn_ = false;
    learnButton_->hide();
    redrawButton_->hide();
    groupBox_->show();
    optionsButton_->show();
    ApplyGroup();
}

void LearningWindow::EnterDrawn() {
    // learnButton_ is left to Draw, which shows or hides it from the draw's result.
    drawn_ = true;
    drawButton_->hide();
    sentenceDrawButton_->hide();
    optionsButton_->hide();
    filterOffButton_->hide();
    groupBox_->hide();
    optionsPanel_->hide();
    redrawButton_->show();
}

void LearningWindow::Draw(bool sentencesOnly) {
    LearnerSession& session = context_.session;
    const int groupId = SelectedGroupId();
    // Counts are recomputed for the current group right before the candidates are built.
    counts_ = CountNewMaterial(session.db.units, session.repetitions, groupId);
    const Candidates candidates =
        BuildCandidates(session.db.units, session.repetitions, session.settings, counts_, groupId,
                        sentencesOnly, attachExampleSentences_);
    // The mode text shows first; the draw's own status replaces it after EnterDrawn.
    SetStatus(candidates.modeText);
    const DrawResult result =
        DrawBatch(candidates.units, BatchSizeOfIndex(session.settings.newUnitsCountIndex),
                  session.db.units, session.settings, *random_, session.currentSet);
    stepId_ = 1;
    // Each message from the draw is shown in turn before the state changes.
    for (const std::string& message : result.messages) {
        ShowMessage(Utf8(message));
    }
    EnterDrawn();
    SetStatus(result.status);
    learnButton_->setVisible(result.startVisible);
    // An empty draw stays in the drawn state without preparing the set or building a plan.
    if (result.count == 0) {
        return;
    }
    PrepareSetForSession(session.currentSet, session.db.units, session.db.relations,
                         WantsRelatedSentences(session.settings, attachExampleSentences_),
                         session.plan);
    // The plan is built into session.plan now, and its text is kept in planInfo_ for StartLearning
    // to pass to the plan window.
    const std::string info =
        BuildPlan(SelectedUnits(session.currentSet), SessionMode::Learning, session.db.units,
                  session.db.params, session.settings, session.repetitions, session.plan);
    planInfo_ = info;
}

void LearningWindow::StartLearning() {
    // Without a plan window, only the refreshes below happen.
    if (planWindow_ != nullptr) {
        planWindow_->Open(planInfo_);
    }
    BackFromPlan();
    // The units learnt in the session count at once.
    RefreshStatistics();
    const SessionPlan& plan = context_.session.plan;
    // The learn button stays while the plan has work left, so the learner can go on with the same
    // plan, and the status shows its row count.
    if (PlanHasWorkLeft(plan)) {
        learnButton_->show();
        SetStatus(LearningGoesOnText(plan.rowCount()));
    } else {
        learnButton_->hide();
        SetStatus(std::string(kSessionOverStatus));
    }
}

void LearningWindow::BackFromPlan() {
    // Left minimised with the program, the window comes back when the plan closes.
    if (isMinimized()) {
        showNormal();
    }
    // The due figures are read afresh from the session after every plan.
    RefreshRepetitionPanel();
}

void LearningWindow::Redraw() {
    EnterChoosing();
}

// ---- Repetitions -----------------------------------------------------------------------------

void LearningWindow::StartRepetitions() {
    // Leaving any drawn state first brings the window back to choosing once the repetitions end.
    EnterChoosing();
    LearnerSession& session = context_.session;
    const double today = context_.clock.Today();
    panel_ = RepetitionPanelFigures(session.repetitions, today);
    // The entry's item data is its number; with no current entry, 0 goes to RepetitionAmount.
    const int chosen = amountBox_->currentData().isValid() ? amountBox_->currentData().toInt() : 0;
    const int amount = RepetitionAmount(panel_, chosen);
    const DueUnits due = CollectDueUnits(session.repetitions, today);
    // At most amount units are taken, in CollectDueUnits order: with 40 due and an amount of 25,
    // the first 25.
    const std::size_t take = std::min(due.units.size(), static_cast<std::size_t>(amount));
    const std::vector<std::int32_t> selection(
        due.units.begin(), due.units.begin() + static_cast<std::ptrdiff_t>(take));
    // The mode is set on the plan before BuildPlan fills it.
    session.plan.mode = SessionMode::Repetition;
    const std::string info =
        BuildPlan(selection, SessionMode::Repetition, session.db.units, session.db.params,
                  session.settings, session.repetitions, session.plan);
    if (planWindow_ != nullptr) {
        planWindow_->Open(info);
    }
    BackFromPlan();
    // ApplyGroup then refreshes the statistics and the draw buttons for the choosing state.
    ApplyGroup();
}

// ---- Options -----------------------------------------------------------------------------------

void LearningWindow::OpenOptions() {
    const Settings& settings = context_.session.settings;
    // Controls are set from the saved settings under filling_, so no handler writes back or
    // recounts; both are done explicitly below.
    filling_ = true;
    const int batchIndex = settings.newUnitsCountIndex;
    batchBox_->setCurrentIndex(batchIndex >= 0 && batchIndex < batchBox_->count() ? batchIndex : 0);
    const int mode = EffectiveLearningMode(settings);
    // A mode with no entry, such as 2 when the third mode is absent, shows as the first mode.
    modeBox_->setCurrentIndex(mode < modeBox_->count() ? mode : 0);
    auto select = [](QComboBox* box, int value) {
        box->setCurrentIndex(value >= 0 && value < box->count() ? value : 0);
    };
    select(levelBox_, settings.filterLevel);
    select(wordClassBox_, settings.filterWordClass);
    select(unitTypeBox_, settings.filterUnitType);
    filling_ = false;
    // The mode at opening is kept for FilterOff to return to.
    returnMode_ = settings.learningMode;
    UpdateFilterRow();
    RecountFilter();
    optionsPanel_->show();
    // Raised above its siblings, since the panel overlaps the column of draw buttons.
    optionsPanel_->raise();
}

void LearningWindow::UpdateFilterRow() {
    // Index 1 is the filter mode, the second item added in showEvent.
    const bool filter = modeBox_->currentIndex() == 1;
    for (QWidget* widget : std::initializer_list<QWidget*>{filterHeading_, levelBox_, wordClassBox_,
                                                           unitTypeBox_, filterCount_}) {
        widget->setVisible(filter);
    }
}

void LearningWindow::RecountFilter() {
    const LearnerSession& session = context_.session;
    // The count uses the boxes' current indices, not the saved settings, so it previews a choice
    // before OK.
    const UnitFilter filter{levelBox_->currentIndex(), wordClassBox_->currentIndex(),
                            unitTypeBox_->currentIndex()};
    const FilterMatches matches =
        CountFilterMatches(session.db.units, session.repetitions, SelectedGroupId(), filter);
    filterCount_->setText(Utf8(FilterMatchesText(matches)));
}

void LearningWindow::ConfirmOptions() {
    LearnerSession& session = context_.session;
    Settings& settings = session.settings;
    // max turns -1, a box without a current item, into 0.
    settings.newUnitsCountIndex = std::max(0, batchBox_->currentIndex());
    settings.learningMode = std::max(0, modeBox_->currentIndex());
    settings.filterLevel = std::max(0, levelBox_->currentIndex());
    settings.filterWordClass = std::max(0, wordClassBox_->currentIndex());
    settings.filterUnitType = std::max(0, unitTypeBox_->currentIndex());
    // ApplyGroup runs after the settings change, so the cached counts and buttons follow the new
    // mode; the candidates' mode text then replaces its status.
    ApplyGroup();
    const Candidates candidates =
        BuildCandidates(session.db.units, session.repetitions, settings, counts_, SelectedGroupId(),
                        false, attachExampleSentences_);
    SetStatus(candidates.modeText);
    optionsPanel_->hide();
}

void LearningWindow::FilterOff() {
    Settings& settings = context_.session.settings;
    // Only modes 0 to 2 are taken back from returnMode_; anything else returns to mode 0.
    settings.learningMode = returnMode_ >= 0 && returnMode_ <= 2 ? returnMode_ : 0;
    ApplyGroup();
    optionsPanel_->hide();
}

// ---- Window --------------------------------------------------------------------------------

void LearningWindow::SetStatus(const std::string& utf8) {
    status_->setText(LabelText(utf8));
}

void LearningWindow::ShowMessage(const QString& text) {
    // Messages go to messages_ when it is set, otherwise to a message box over this window.
    if (messages_ != nullptr) {
        messages_->ShowMessage(text);
    } else {
        MessageBox::Show(context_, text, this);
    }
}

void LearningWindow::done(int result) {
    LearnerSession& session = context_.session;
    // The group choice is stored before the dialog closes, and the repetitions are saved after it,
    // with any error shown then.
    session.settings.groupIndex = std::max(0, groupBox_->currentIndex());
    QDialog::done(result);
    const SaveRepetitionsResult saved = SaveLiveRepetitions(
        session.paths, session.db.units, session.repetitions, session.settings, context_.clock);
    if (!saved.error.empty()) {
        ShowMessage(Utf8(saved.error));
    }
}

bool LearningWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        // An open drop-down list takes its own Escape.
        auto* box = qobject_cast<QComboBox*>(watched);
        // Escape on a combo box skips HandleKey so the box gets it itself; any other key is
        // offered to HandleKey first, and a handled key stops here.
        if ((key != Qt::Key_Escape || box == nullptr) && HandleKey(key)) {
            return true;
        }
        // The arrows open a closed list instead of changing its choice unseen (the group and
        // the amount act at once): the learner sees the entries and picks one with Enter.
        if (box != nullptr && (key == Qt::Key_Up || key == Qt::Key_Down) &&
            press->modifiers() == Qt::NoModifier && box->hasFocus()) {
            box->showPopup();
            return true;
        }
    }
    // Anything not handled above goes on to KeyedDialog's filter.
    return KeyedDialog::eventFilter(watched, event);
}

void LearningWindow::paintEvent(QPaintEvent*) {
    // background_ is the picture loaded on each fresh opening in showEvent.
    PaintWindowBackground(this, background_, QStringLiteral("Nauka"));
}

}  // namespace dyd::ui
