/*
 * The exercise window of a run: it builds its controls at fixed places in an 800 by 600 borderless
 * dialog, passes the learner's clicks and keys to a Runner and redraws everything from the
 * Runner's StepView. The learner's actions on a step go through Act, which first hands over the
 * correction panel's fields, runs the operation and then either ends the dialog, when the run has
 * closed, or calls Render. Render compares the view's serials with those last shown to tell a new
 * step from a redraw of the same one, which decides whether fields are cleared, the pane is
 * reloaded and the focus moves. The window is also the Runner's host (sounds, messages,
 * confirmations, statistics, interludes) and the host of the hold-to-record control; HoverLabel is
 * the clickable text used for choices, commands and menu items.
 */
#include "ui/runner/runner_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <algorithm>

#include "core/files.h"
#include "core/paths.h"
#include "runner/answer_check.h"
#include "sound/sound_player.h"
#include "sound/wav_file.h"
#include "ui/app_context.h"
#include "ui/runner/letter_marks_view.h"
#include "ui/runner/sentence_box.h"
#include "ui/shell/dialogs.h"
#include "ui/widgets/focus_return.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/markup_view.h"
#include "ui/widgets/record_button.h"
#include "ui/widgets/sound_output.h"
#include "ui/widgets/ui_text.h"

namespace dyd::ui {
namespace {

// The left 700 pixels hold the exercise picture (image1_), the right 100 the strip (image2_).
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kPictureWidth = 700;

// Button pictures of the image list.
constexpr int kImageSpeaker = 0;
constexpr int kImageKnew = 4;
constexpr int kImageDidNotKnow = 5;
constexpr int kImageCheck = 6;
constexpr int kImageBigOk = 7;
constexpr int kImageSmallSpeaker = 12;
constexpr int kImageUp = 13;
constexpr int kImageDown = 14;
constexpr int kImageClose = 18;
constexpr int kImageMinimise = 32;

// Where things stand: the exercise column of the picture and the strip on the right.
constexpr int kColumnLeft = 84;
constexpr int kChoiceLeft = 130;
constexpr int kChoiceWidth = 470;
constexpr int kChoiceHeight = 32;
constexpr int kMarkerLeft = 102;
constexpr int kMarkerSize = 20;
// Where the prompt word shows, centred.
const QRect kWordArea(40, 68, 580, 52);
const QRect kAnswerArea(kChoiceLeft, 195, 400, 34);
constexpr int kInstructionHeight = 24;
constexpr int kExpectedTop = 180;
constexpr int kExpectedHeight = 26;
constexpr int kHintHeight = 24;
constexpr int kGapBoxTop = 160;
// The learner's wrong answer letter by letter: under the hint line, or under the sentence of a
// gap step.
const QRect kComparisonArea(kColumnLeft, 236, 532, 46);
// In a gap step the comparison moves down to this top, below the gap sentence (see Render).
constexpr int kGapComparisonTop = 288;
constexpr int kRightMarkSize = 26;
constexpr int kRightMarkLeft = 52;
const QRect kPaneBack(40, 392, 560, 134);
const QRect kPane(50, 398, 518, 122);
// The height of one command menu item; the panel holds eight.
constexpr int kMenuItemHeight = 26;
// The strip: the position of the run and the three counters, each under its caption, then the
// command menu's button, beside which the menu opens.
constexpr int kStripLeft = kPictureWidth + 14;
constexpr int kStripRowTop = 146;
constexpr int kStripRowHeight = 44;
constexpr int kStripCaptionHeight = 16;
// 146 + 4 * 44 + 6 = 328: the menu button stands below the fourth row, that of the third counter.
constexpr int kMenuButtonTop = kStripRowTop + 4 * kStripRowHeight + 6;
// The menu opens left of the strip, from 6 pixels above the button's top (322), tall enough for
// eight 26-pixel items plus 8: 216 pixels.
const QRect kMenuArea(516, kMenuButtonTop - 6, 180, 8 * kMenuItemHeight + 8);

constexpr QColor kInk(25, 35, 50);
constexpr QColor kBlue(0, 0, 255);
constexpr QColor kRed(200, 0, 0);
constexpr QColor kTeal(0, 128, 128);
constexpr QColor kStripInk(255, 255, 255);
constexpr QColor kStripCaptionInk(200, 218, 240);
// Under the mouse on the strip: blue would not read on its dark blue.
constexpr QColor kStripHoverInk(255, 204, 96);
constexpr QColor kFace(245, 240, 228);
constexpr QColor kStripFace(28, 58, 96);

// The view's texts are UTF-8; every one reaches Qt through this.
QString Text(const std::string& utf8) {
    return Utf8(utf8);
}

// Changes only the palette's text colour, so the widget keeps its other colours.
void SetInk(QWidget* widget, const QColor& ink) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ink);
    widget->setPalette(palette);
}

// Returns a changed copy of the widget's font; the widget itself is left alone.
QFont FontOf(QWidget* widget, int pointSize, bool bold) {
    QFont font = widget->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

// A named label at a fixed place with its own size, weight and text colour.
QLabel* PlainLabel(QWidget* parent, const char* name, const QRect& area, int pointSize, bool bold,
                   const QColor& ink) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(area);
    label->setFont(FontOf(label, pointSize, bold));
    SetInk(label, ink);
    return label;
}

// The green mark of a right answer: a tick in a circle.
QPixmap RightMarkPicture() {
    // Drawn on a transparent square, so only the disc and tick cover the picture behind.
    QPixmap picture(kRightMarkSize, kRightMarkSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 150, 60));
    painter.drawEllipse(QRectF(1, 1, kRightMarkSize - 2, kRightMarkSize - 2));
    QPen tick(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(tick);
    const QPointF points[] = {{7.0, 13.5}, {11.5, 18.0}, {19.5, 8.5}};
    painter.drawPolyline(points, 3);
    return picture;
}

// The marker of a choice: its number (the key that chooses it) in an orange disc.
QPixmap MarkerPicture(int n) {
    QPixmap picture(kMarkerSize, kMarkerSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(28, 62, 104), 1.5));
    painter.setBrush(QColor(232, 168, 48));
    painter.drawEllipse(QRectF(1, 1, kMarkerSize - 2, kMarkerSize - 2));
    // Sized in pixels, so the digit fits the 20-pixel disc whatever the screen's resolution.
    QFont font = QApplication::font();
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(20, 30, 45));
    painter.drawText(QRect(0, 0, kMarkerSize, kMarkerSize), Qt::AlignCenter, QString::number(n));
    return picture;
}

// Turns Qt key codes into the RunnerKey values read by Runner::ActionForKey; the modifiers are
// taken apart in HandleKey, and every key not listed (F7 among them) becomes Other.
RunnerKey KeyOf(int key) {
    switch (key) {
        case Qt::Key_1:
            return RunnerKey::Digit1;
        case Qt::Key_2:
            return RunnerKey::Digit2;
        case Qt::Key_3:
            return RunnerKey::Digit3;
        case Qt::Key_4:
            return RunnerKey::Digit4;
        case Qt::Key_Escape:
            return RunnerKey::Escape;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return RunnerKey::Enter;
        case Qt::Key_Space:
            return RunnerKey::Space;
        case Qt::Key_F1:
            return RunnerKey::F1;
        case Qt::Key_F2:
            return RunnerKey::F2;
        case Qt::Key_F3:
            return RunnerKey::F3;
        case Qt::Key_F4:
            return RunnerKey::F4;
        case Qt::Key_F5:
            return RunnerKey::F5;
        case Qt::Key_F6:
            return RunnerKey::F6;
        case Qt::Key_F8:
            return RunnerKey::F8;
        case Qt::Key_F9:
            return RunnerKey::F9;
        case Qt::Key_G:
            return RunnerKey::G;
        case Qt::Key_W:
            return RunnerKey::W;
        case Qt::Key_X:
            return RunnerKey::X;
        case Qt::Key_K:
            return RunnerKey::K;
        case Qt::Key_T:
            return RunnerKey::T;
        case Qt::Key_Z:
            return RunnerKey::Z;
        case Qt::Key_J:
            return RunnerKey::J;
        case Qt::Key_Backspace:
            return RunnerKey::Backspace;
        default:
            return RunnerKey::Other;
    }
}

// Shows a one-line text, shrinking the label's font from its own size until the text fits.
void SetFittedText(QLabel* label, const QString& text) {
    constexpr int kMinPixelSize = 10;
    QFont font = label->font();
    // The label's first size is kept in the "fullPixelSize" property, so every call starts from
    // it; without it, a text that once shrank the font would leave every later, shorter text small
    // as well.
    int size = label->property("fullPixelSize").toInt();
    if (size <= 0) {
        size = QFontInfo(font).pixelSize();
        label->setProperty("fullPixelSize", size);
    }
    font.setPixelSize(size);
    // Shrinks one pixel at a time down to 10 pixels, and a text still too wide then is shown at 10
    // pixels anyway. Example: a 300-pixel label and a text 330 pixels wide at 20 pixels: 19, 18
    // and so on are tried until the advance is at most 300.
    while (size > kMinPixelSize && QFontMetrics(font).horizontalAdvance(text) > label->width()) {
        font.setPixelSize(--size);
    }
    label->setFont(font);
    label->setText(text);
}

// The keys of a text field's own editing: paste, copy, cut, undo, redo, select all.
bool IsEditingKey(const QKeyEvent* event) {
    // TypeNational leaves these keys to the field, so Ctrl+V, Ctrl+C and the like keep their work
    // in the answer field.
    for (const QKeySequence::StandardKey key :
         {QKeySequence::Paste, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Undo,
          QKeySequence::Redo, QKeySequence::SelectAll}) {
        if (event->matches(key)) {
            return true;
        }
    }
    return false;
}

bool IsEnterKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace

// ---- HoverLabel ---------------------------------------------------------------------------

HoverLabel::HoverLabel(const QString& name, const QString& text, QWidget* parent)
    : QLabel(text, parent), ink_(kInk) {
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    // Applies the starting ink to the palette at once.
    Repaint();
}

void HoverLabel::SetInk(const QColor& ink) {
    ink_ = ink;
    Repaint();
}

void HoverLabel::SetHoverInk(bool on) {
    // Off, the label keeps its ink under the mouse (the instruction line uses this).
    hoverInk_ = on;
    Repaint();
}

void HoverLabel::SetHoverColour(const QColor& colour) {
    hoverColour_ = colour;
    Repaint();
}

void HoverLabel::enterEvent(QEnterEvent* event) {
    // hovered_ takes effect only through Repaint, which chooses the ink.
    hovered_ = true;
    Repaint();
    QLabel::enterEvent(event);
}

void HoverLabel::leaveEvent(QEvent* event) {
    hovered_ = false;
    Repaint();
    QLabel::leaveEvent(event);
}

void HoverLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts only when released over the label, so a press dragged off it is dropped; a
    // disabled label never clicks.
    if (event->button() == Qt::LeftButton && isEnabled() &&
        rect().contains(event->position().toPoint())) {
        emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void HoverLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The keypad modifier is masked out so that keypad Enter counts; with any other modifier the
    // key goes on to the window.
    if (hasFocus() && isEnabled() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        // A held key is consumed without clicking again, so holding Enter cannot click repeatedly.
        if (!event->isAutoRepeat()) {
            emit clicked();
        }
        event->accept();
        return;
    }
    // Every other key is ignored and so reaches the parent window, whose keyPressEvent reads it
    // against the step's key table.
    event->ignore();
}

void HoverLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // Enabling or disabling switches the ink between grey and its colour.
        Repaint();
    }
    QLabel::changeEvent(event);
}

void HoverLabel::paintEvent(QPaintEvent* event) {
    const QString shown = text();
    const bool rich = textFormat() == Qt::RichText ||
                      (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown));
    // QLabel's own painting stays for an empty text (so a label showing only a picture, such as a
    // choice marker, still draws it), for rich text and for a frame, margin or indent.
    if (shown.isEmpty() || rich || frameWidth() > 0 || margin() > 0 || indent() > 0) {
        QLabel::paintEvent(event);
    } else {
        // What QLabel draws for plain text without a text control.
        QPainter painter(this);
        const Qt::LayoutDirection direction =
            shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        int flags =
            static_cast<int>(QStyle::visualAlignment(direction, alignment())) |
            (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
        if (wordWrap()) {
            flags |= Qt::TextWordWrap;
        }
        // Drawn in the palette's text colour; Repaint gives all three colour groups the same ink,
        // so the colour chosen there shows in every state.
        style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), shown,
                              foregroundRole());
    }
}

void HoverLabel::Repaint() {
    QPalette palette = this->palette();
    // Grey when disabled comes before hover; the hover colour shows only under the mouse and only
    // with hover ink on.
    const QColor ink = !isEnabled()            ? QColor(150, 150, 150)
                       : hovered_ && hoverInk_ ? hoverColour_
                                               : ink_;
    palette.setColor(QPalette::Active, QPalette::WindowText, ink);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, ink);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, ink);
    setPalette(palette);
}

// ---- RunnerWindow -------------------------------------------------------------------------

class RunnerWindow::NoInterludes final : public InterludeShows {
  public:
    void ShowQuotation(int, int) override {}
    void ShowFact(int, int) override {}
    void ShowPicture(int, int) override {}
    bool OfferMatching() override { return false; }
};

RunnerWindow::RunnerWindow(AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context), noInterludes_(std::make_unique<NoInterludes>()) {
    setObjectName(QStringLiteral("TForm4"));
    ReturnFocusOnClose(this);
    setWindowTitle(Utf8(kRunnerTitle));
    setModal(true);
    // Not opaque: paintEvent fills the face under the controls itself.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    MakeBorderlessCentred(this, kWidth, kHeight);
    // The controls come first, because MakeRunner reads the first gap field's height.
    BuildControls();
    ownRandom_ = std::make_unique<SeededRandom>();
    // The window's own generator until SetRandom gives another.
    random_ = ownRandom_.get();
    MakeRunner();
}

RunnerWindow::~RunnerWindow() = default;

void RunnerWindow::SetDialogs(MessageBox* messages, ConfirmationDialog* confirmation) {
    messages_ = messages;
    confirmation_ = confirmation;
}

void RunnerWindow::SetRandom(Random& random) {
    random_ = &random;
    // Dropping the runner lets MakeRunner build a new one with the new generator; whatever the old
    // runner held goes with it.
    runner_.reset();
    MakeRunner();
}

void RunnerWindow::SetInterludeScheduler(InterludeScheduler& scheduler) {
    scheduler_ = &scheduler;
    runner_.reset();
    MakeRunner();
}

void RunnerWindow::MakeRunner() {
    // An existing runner is kept, so Open can call this every time.
    if (runner_ != nullptr) {
        return;
    }
    measure_ = std::make_unique<FontMeasure>(CourseFont());
    // The font measure is kept by the window and passed to the runner as a pointer; the last value
    // is the first gap field's height plus one.
    RunnerContext runnerContext{context_.session, context_.clock, *random_,
                                *scheduler_,      measure_.get(), gapFields_[0]->height() + 1};
    runner_ = std::make_unique<Runner>(runnerContext, static_cast<RunnerHost&>(*this));
}

Runner& RunnerWindow::runner() {
    return *runner_;
}

const Runner& RunnerWindow::runner() const {
    return *runner_;
}

// Sized by the image list's frame of that picture, or by fallback when the list gives an empty
// size for it.
ImageButton* RunnerWindow::AddButton(const char* name, int image, const QString& text,
                                     QPoint topLeft, QSize fallback) {
    auto* button = new ImageButton(context_.images, image, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setCursor(Qt::PointingHandCursor);
    const QSize size = context_.images.FrameSize(image);
    button->setGeometry(QRect(topLeft, size.isEmpty() ? fallback : size));
    return button;
}

// A bold, word-wrapped 9-point command, reached with Tab, acting through its clicked signal.
HoverLabel* RunnerWindow::AddCommand(const char* name, const QString& text, const QRect& area) {
    auto* label = new HoverLabel(QString::fromLatin1(name), text, this);
    label->setGeometry(area);
    label->setFont(FontOf(label, 9, true));
    label->setWordWrap(true);
    label->setFocusPolicy(Qt::TabFocus);
    return label;
}

HoverLabel* RunnerWindow::AddChoice(int n) {
    static const char* const kNames[] = {"L_Odp1", "L_Odp2", "L_Odp3", "L_Odp4"};
    static const char* const kMarkers[] = {"Wyr1", "Wyr2", "wyr3", "wyr4"};
    // n runs from 1 to 4 and indexes the name tables; Render moves the label from its starting top
    // of 179.
    auto* choice = new HoverLabel(QString::fromLatin1(kNames[n - 1]), QString(), this);
    choice->setFont(CourseFont(16));
    choice->setGeometry(kChoiceLeft, 179, kChoiceWidth, kChoiceHeight);
    choice->setFocusPolicy(Qt::TabFocus);
    auto* marker = new HoverLabel(QString::fromLatin1(kMarkers[n - 1]), QString(), this);
    marker->setPixmap(MarkerPicture(n));
    marker->setToolTip(QStringLiteral("Klawisz %1").arg(n));
    marker->setAccessibleName(QStringLiteral("Wybór %1").arg(n));
    // The marker is centred beside its choice: 179 + (32 - 20) / 2 = 185.
    marker->setGeometry(kMarkerLeft, 179 + 6, kMarkerSize, kMarkerSize);
    markers_[static_cast<std::size_t>(n - 1)] = marker;
    // The choice and its marker both judge choice n through Act.
    const auto choose = [this, n] { Act([n](Runner& runner) { runner.JudgeChoice(n); }); };
    connect(choice, &HoverLabel::clicked, this, choose);
    connect(marker, &HoverLabel::clicked, this, choose);
    return choice;
}

HoverLabel* RunnerWindow::AddMenuItem(const char* name, int row) {
    auto* item = new HoverLabel(QString::fromLatin1(name), QString(), menuPanel_);
    // Rows lie 26 pixels apart from 4 pixels down the panel, each 160 pixels wide (the panel's 180
    // less 20).
    item->setGeometry(10, 4 + row * kMenuItemHeight, kMenuArea.width() - 20, kMenuItemHeight);
    item->setFont(FontOf(item, 10, true));
    item->setFocusPolicy(Qt::TabFocus);
    return item;
}

void RunnerWindow::BuildControls() {
    image1_ = new QLabel(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setGeometry(0, 0, kPictureWidth, kHeight);
    image1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Mouse tracking lets plain moves over the pictures reach eventFilter, which closes the menu
    // on them.
    image1_->setMouseTracking(true);
    image1_->installEventFilter(this);

    image2_ = new QLabel(this);
    image2_->setObjectName(QStringLiteral("Image2"));
    image2_->setGeometry(kPictureWidth, 0, kWidth - kPictureWidth, kHeight);
    image2_->setMouseTracking(true);
    image2_->installEventFilter(this);
    strip_ = InstallPicture(context_.programPaths.programDir,
                            context_.programPaths.languageDir + "gfx_s/cw_pasek.bmp");
    image2_->setPixmap(strip_);

    repetitionBanner_ = new QLabel(this);
    repetitionBanner_->setObjectName(QStringLiteral("I_powtorki"));
    const QPixmap banner = InterfacePicture(context_.programPaths, "powtorka.bmp");
    // Without the banner picture a coloured text label takes its place at a fixed size.
    if (banner.isNull()) {
        repetitionBanner_->setText(QStringLiteral("Powtórka"));
        repetitionBanner_->setFont(FontOf(repetitionBanner_, 14, true));
        repetitionBanner_->setAlignment(Qt::AlignCenter);
        repetitionBanner_->setStyleSheet(
            QStringLiteral("background: rgb(232,168,48); color: rgb(25,35,50);"));
        repetitionBanner_->setGeometry(16, 6, 160, 32);
    } else {
        repetitionBanner_->setPixmap(banner);
        repetitionBanner_->setGeometry(QRect(QPoint(16, 6), banner.size()));
    }
    repetitionBanner_->hide();
    repetitions_ = PlainLabel(this, "L_Powtorki", QRect(16, 38, 260, 16), 9, false, kInk);
    unitId_ = PlainLabel(this, "L_pokaz_id", QRect(520, 12, 170, 18), 9, false, kInk);
    unitId_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    unitId_->hide();
    group_ = PlainLabel(this, "L_grupa_tem", QRect(190, 12, 320, 18), 9, true, kInk);
    group_->setAlignment(Qt::AlignCenter);

    slowko_ = PlainLabel(this, "L_Slowko", kWordArea, 22, true, Qt::black);
    // The course font replaces the one PlainLabel set, so the bold weight is set again on the new
    // font.
    slowko_->setFont(CourseFont(22));
    QFont wordFont = slowko_->font();
    wordFont.setBold(true);
    slowko_->setFont(wordFont);
    slowko_->setAlignment(Qt::AlignCenter);

    sentenceBox_ = new SentenceBox(this);
    sentenceBox_->move(kColumnLeft, 96);
    sentenceBox_->hide();

    gapFields_[0] = new QLineEdit(this);
    gapFields_[1] = new QLineEdit(this);
    gapFields_[2] = new QLineEdit(this);
    static const char* const kGapNames[] = {"E_Wpis1", "E_Wpis2", "E_Wpis3"};
    gapBox_ = new GapBox(this);
    gapBox_->move(kColumnLeft, kGapBoxTop);
    gapBox_->hide();
    for (std::size_t i = 0; i < gapFields_.size(); ++i) {
        gapFields_[i]->setObjectName(QString::fromLatin1(kGapNames[i]));
        gapFields_[i]->setAccessibleName(QStringLiteral("Luka %1").arg(i + 1));
        // Each field starts hidden; Render shows the fields the gap step asks for.
        gapFields_[i]->resize(kGapFieldWidth, 28);
        gapFields_[i]->installEventFilter(this);
        gapFields_[i]->hide();
    }
    gapBox_->AttachFields(gapFields_[0], gapFields_[1], gapFields_[2]);
    // Once attached to the gap box, each field takes its height from its size hint and keeps
    // kGapFieldWidth.
    for (QLineEdit* field : gapFields_) {
        field->resize(kGapFieldWidth, field->sizeHint().height());
    }

    polecenie_ = new HoverLabel(QStringLiteral("L_Polecenie"), QString(), this);
    polecenie_->setGeometry(kColumnLeft, 139, kSentenceBoxWidth, kInstructionHeight);
    polecenie_->setFont(FontOf(polecenie_, 12, true));
    polecenie_->SetInk(kTeal);
    polecenie_->SetHoverInk(false);
    polecenie_->setCursor(Qt::ArrowCursor);
    connect(polecenie_, &HoverLabel::clicked, this, [this] {
        // The instruction line is clickable only after the step was answered, and then shows the
        // learner's answer in the popup; Render turns the pointing hand and Tab focus on at the
        // same time.
        if (runner_ != nullptr && runner_->state().answered && hooks_.answerPopup) {
            hooks_.answerPopup(Text(runner_->view().learnerAnswer));
        }
    });

    poprawna_ = PlainLabel(this, "L_Poprawna",
                           QRect(kColumnLeft, kExpectedTop, kSentenceBoxWidth, kExpectedHeight), 18,
                           true, Qt::black);
    QFont expectedFont = CourseFont();
    expectedFont.setPixelSize(20);
    expectedFont.setBold(true);
    poprawna_->setFont(expectedFont);
    poprawna_->hide();
    poprawna2_ = PlainLabel(this, "L_Poprawna2",
                            QRect(kColumnLeft, kExpectedTop + 26, kSentenceBoxWidth, kHintHeight),
                            11, false, kInk);
    poprawna2_->hide();

    comparison_ = new LetterMarksView(this);
    comparison_->setGeometry(kComparisonArea);
    comparison_->hide();
    // A wrong choice: the one picked, struck through, where a typed answer is compared.
    wrongChoice_ = PlainLabel(this, "L_Twoj_wybor",
                              QRect(kColumnLeft, kComparisonArea.top(), kSentenceBoxWidth, 26), 12,
                              false, kRed);
    // Rich text, so that Render's <s> strikes the wrong choice through.
    wrongChoice_->setTextFormat(Qt::RichText);
    wrongChoice_->setFont(CourseFont(12));
    wrongChoice_->hide();
    rightMark_ = new QLabel(this);
    rightMark_->setObjectName(QStringLiteral("I_Dobrze"));
    rightMark_->setPixmap(RightMarkPicture());
    rightMark_->setGeometry(kRightMarkLeft, 139, kRightMarkSize, kRightMarkSize);
    rightMark_->setToolTip(QStringLiteral("Dobra odpowiedź"));
    rightMark_->setAccessibleName(QStringLiteral("Dobra odpowiedź"));
    rightMark_->hide();

    for (int n = 1; n <= 4; ++n) {
        choices_[static_cast<std::size_t>(n - 1)] = AddChoice(n);
    }

    answer_ = new QLineEdit(this);
    answer_->setObjectName(QStringLiteral("E_Wpisana"));
    answer_->setAccessibleName(QStringLiteral("Twoja odpowiedź"));
    answer_->setGeometry(kAnswerArea);
    answer_->setFont(CourseFont(16));
    // Filtered, so every key pressed in the field reaches HandleKey before the field.
    answer_->installEventFilter(this);
    answer_->hide();

    ok_ = AddButton("B_OK", kImageBigOk, QStringLiteral("OK"), QPoint(280, 342), QSize(140, 44));
    check_ = AddButton("B_Sprawdz", kImageCheck, QStringLiteral("Sprawdź"), QPoint(290, 346),
                       QSize(120, 36));
    knew_ = AddButton("B_Umiesz", kImageKnew, QStringLiteral("Umiem"), QPoint(190, 346),
                      QSize(140, 36));
    didNotKnow_ = AddButton("B_Nie_umiesz", kImageDidNotKnow, QStringLiteral("Nie umiem"),
                            QPoint(370, 346), QSize(140, 36));
    // The keys of the verdicts stand on their buttons.
    knew_->SetKeyHint(QStringLiteral("1"));
    knew_->setToolTip(QStringLiteral("Umiem (klawisz 1)"));
    knew_->setAccessibleName(QStringLiteral("1 Umiem"));
    didNotKnow_->SetKeyHint(QStringLiteral("2"));
    didNotKnow_->setToolTip(QStringLiteral("Nie umiem (klawisz 2)"));
    didNotKnow_->setAccessibleName(QStringLiteral("2 Nie umiem"));
    ok_->setToolTip(QStringLiteral("OK (Enter)"));
    check_->setToolTip(QStringLiteral("Sprawdź (Enter)"));
    accept_ = AddCommand("K_Zaakceptuj", QStringLiteral("Zaakceptuj odpowiedź (F3)"),
                         QRect(432, 352, 200, 34));
    accept_->setToolTip(QStringLiteral("Uznaj swoją odpowiedź za poprawną"));
    // All of them start hidden; the view's flags show them in Render.
    for (QWidget* w : std::initializer_list<QWidget*>{ok_, check_, knew_, didNotKnow_, accept_}) {
        w->hide();
    }
    // OK reads the answer field and the three gap fields (see OkClicked).
    connect(ok_, &QAbstractButton::clicked, this, &RunnerWindow::OkClicked);
    connect(check_, &QAbstractButton::clicked, this,
            [this] { Act([](Runner& runner) { runner.RevealAnswer(); }); });
    connect(knew_, &QAbstractButton::clicked, this,
            [this] { Act([](Runner& runner) { runner.JudgeSelf(true); }); });
    connect(didNotKnow_, &QAbstractButton::clicked, this,
            [this] { Act([](Runner& runner) { runner.JudgeSelf(false); }); });
    connect(accept_, &HoverLabel::clicked, this,
            [this] { Act([](Runner& runner) { runner.AcceptAnswer(); }); });

    play_ = AddButton("TransparentButton1", kImageSpeaker, QStringLiteral("♪"), QPoint(632, 76),
                      QSize(40, 40));
    play_->hide();
    connect(play_, &QAbstractButton::clicked, this,
            [this] { Act([](Runner& runner) { runner.Play(); }); });
    BuildRecordControls();

    // The information pane.
    paneBack_ = new QLabel(this);
    paneBack_->setObjectName(QStringLiteral("L_kom_panel"));
    paneBack_->setGeometry(kPaneBack);
    paneBack_->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(255,255,255,215); border: 1px solid rgb(40,80,125); "
        "border-radius: 6px; }"));
    paneBack_->hide();
    pane_ = new MarkupView(MarkupStyle::Pane, this);
    pane_->setObjectName(QStringLiteral("L_przyklad_pb"));
    pane_->setGeometry(kPane);
    pane_->hide();
    paneUp_ = AddButton("btn_up", kImageUp, QStringLiteral("▲"),
                        QPoint(kPaneBack.right() - 28, kPaneBack.top() + 6), QSize(24, 24));
    paneDown_ = AddButton("btn_dn", kImageDown, QStringLiteral("▼"),
                          QPoint(kPaneBack.right() - 28, kPaneBack.bottom() - 30), QSize(24, 24));
    paneUp_->hide();
    paneDown_->hide();
    // The pane scrolls through these two buttons.
    pane_->AttachScrollButtons(paneUp_, paneDown_);
    playExample_ = AddButton("k_graj", kImageSmallSpeaker, QStringLiteral("♪"),
                             QPoint(608, kPaneBack.top() + 4), QSize(24, 24));
    playExample_->setToolTip(QStringLiteral("Odtwórz"));
    exampleTranslation_ = AddCommand("k_tlum", QStringLiteral("Tłumaczenie"),
                                     QRect(606, kPaneBack.top() + 32, 90, 20));
    exampleTranslation_->setToolTip(QStringLiteral("Pokaż tłumaczenie"));
    nextExample_ =
        AddCommand("L_next", QStringLiteral("Przykłady"), QRect(606, kPaneBack.top() + 56, 90, 20));
    nextExample_->setToolTip(QStringLiteral("Przykładowe zdania"));
    sentenceTranslation_ = AddCommand("k_tlum_zdanie", QStringLiteral("Tłumaczenie zdania"),
                                      QRect(606, kPaneBack.top() + 80, 90, 36));
    sentenceTranslation_->setToolTip(QStringLiteral("Pokaż tłumaczenie"));
    for (QWidget* w : std::initializer_list<QWidget*>{playExample_, exampleTranslation_,
                                                      nextExample_, sentenceTranslation_}) {
        w->hide();
    }
    connect(playExample_, &QAbstractButton::clicked, this,
            [this] { Act([](Runner& runner) { runner.PlayExample(); }); });
    connect(exampleTranslation_, &HoverLabel::clicked, this,
            [this] { Act([](Runner& runner) { runner.ShowExampleTranslation(); }); });
    connect(nextExample_, &HoverLabel::clicked, this,
            [this] { Act([](Runner& runner) { runner.OpenExamples(); }); });
    connect(sentenceTranslation_, &HoverLabel::clicked, this,
            [this] { Act([](Runner& runner) { runner.ShowSentenceTranslation(); }); });

    // The strip: closing, minimising, the statistics and the command menu.
    close_ = AddButton("K_Koniec", kImageClose, QStringLiteral("X"), QPoint(kWidth - 28, 4),
                       QSize(24, 24));
    close_->setToolTip(QStringLiteral("Koniec"));
    // The close button asks the runner before the dialog ends (see CloseRequested).
    connect(close_, &QAbstractButton::clicked, this, &RunnerWindow::CloseRequested);
    minimise_ = AddButton("K_Minim", kImageMinimise, QStringLiteral("_"), QPoint(kWidth - 56, 4),
                          QSize(24, 24));
    connect(minimise_, &QAbstractButton::clicked, this, &RunnerWindow::Minimise);
    // Row 0 the position of the run, rows 1 to 3 the counters; each value under its caption.
    static const char* const kCaptionNames[] = {"L_Pozycja_opis", "L_Stat1_opis", "L_Stat2_opis",
                                                "L_Stat3_opis"};
    static const char16_t* const kCaptions[] = {u"Krok", u"Dobrze", u"Źle", u"Postęp"};
    static const char16_t* const kTips[] = {
        u"Krok ćwiczenia: który z potrzebnych (zła odpowiedź nie przesuwa dalej)",
        u"Dobre odpowiedzi", u"Złe odpowiedzi",
        u"Postęp: dobre odpowiedzi wśród wszystkich potrzebnych i złych, w procentach"};
    // Row 0 starts at 146 and each next row 44 pixels lower; the caption sits at the row's top and
    // the value 16 pixels under it.
    auto rowTop = [](int row) { return kStripRowTop + row * kStripRowHeight; };
    for (std::size_t i = 0; i < statCaptions_.size(); ++i) {
        statCaptions_[i] =
            PlainLabel(this, kCaptionNames[i],
                       QRect(kStripLeft, rowTop(static_cast<int>(i)), 80, kStripCaptionHeight), 8,
                       false, kStripCaptionInk);
        statCaptions_[i]->setText(QString::fromUtf16(kCaptions[i]));
        statCaptions_[i]->setToolTip(QString::fromUtf16(kTips[i]));
    }
    position_ =
        PlainLabel(this, "L_Pozycja", QRect(kStripLeft, rowTop(0) + kStripCaptionHeight, 82, 22),
                   12, true, kStripInk);
    position_->setToolTip(QString::fromUtf16(kTips[0]));
    position_->setAccessibleName(QStringLiteral("Krok ćwiczenia"));
    static const char* const kStatNames[] = {"L_Stat1", "L_Stat2", "L_Stat3"};
    for (std::size_t i = 0; i < stats_.size(); ++i) {
        stats_[i] = PlainLabel(
            this, kStatNames[i],
            QRect(kStripLeft, rowTop(static_cast<int>(i) + 1) + kStripCaptionHeight, 80, 22), 12,
            true, kStripInk);
        stats_[i]->setToolTip(QString::fromUtf16(kTips[i + 1]));
        stats_[i]->setAccessibleName(QString::fromUtf16(kCaptions[i + 1]));
    }

    menuButton_ = new HoverLabel(QStringLiteral("K_menu"), QStringLiteral("Menu ◂"), this);
    menuButton_->setGeometry(kStripLeft, kMenuButtonTop, 80, 26);
    menuButton_->setFont(FontOf(menuButton_, 12, true));
    menuButton_->SetInk(kStripInk);
    menuButton_->SetHoverColour(kStripHoverInk);
    menuButton_->installEventFilter(this);
    menuButton_->setFocusPolicy(Qt::TabFocus);
    menuButton_->setToolTip(QStringLiteral("Polecenia (Enter otwiera, strzałki wybierają)"));
    // Clicked through the keyboard (the button had the focus), the menu opens with the focus on
    // its first usable item; a mouse click only opens it.
    connect(menuButton_, &HoverLabel::clicked, this, [this] {
        if (menuButton_->hasFocus()) {
            OpenMenuWithKeys();
        } else {
            ShowMenu(true);
        }
    });

    menuPanel_ = new QFrame(this);
    menuPanel_->setObjectName(QStringLiteral("Panel_menu"));
    menuPanel_->setGeometry(kMenuArea);
    menuPanel_->setFrameShape(QFrame::Box);
    menuPanel_->setStyleSheet(
        QStringLiteral("QFrame#Panel_menu { background: rgb(250,248,240); border: 1px solid "
                       "rgb(40,80,125); }"));
    trash_ = AddMenuItem("K_Do_kosza", 0);
    comment_ = AddMenuItem("k_dodaj_komentarz", 1);
    forget_ = AddMenuItem("K_zapomnij", 2);
    kinds_ = AddMenuItem("L_Parametry", 3);
    switchQa_ = AddMenuItem("K_Zmien_na", 4);
    known_ = AddMenuItem("K_umiem", 5);
    sentences_ = AddMenuItem("K_Zdania", 6);
    undo_ = AddMenuItem("K_Cofnij", 7);
    trash_->setToolTip(QStringLiteral("Ctrl+T"));
    comment_->setToolTip(QStringLiteral("Ctrl+K"));
    forget_->setToolTip(QStringLiteral("Ctrl+Z"));
    kinds_->setToolTip(QStringLiteral("F8"));
    known_->setToolTip(QStringLiteral("Ctrl+J"));
    undo_->setToolTip(QStringLiteral("Alt+Backspace: ostatnia odpowiedź wraca do poprawienia"));
    const auto command = [this](HoverLabel* item, void (Runner::*operation)()) {
        connect(item, &HoverLabel::clicked, this, [this, operation] {
            // Chosen with the keys: once done, the keys go back to the step.
            const bool withKeys = menuPanel_->isAncestorOf(focusWidget());
            ShowMenu(false);
            Act([operation](Runner& runner) { (runner.*operation)(); });
            // The keys go back to the step only while the run goes on and the focus is still on
            // the menu button, that is when no window opened by the operation took it.
            if (withKeys && running_ && focusWidget() == menuButton_) {
                FocusStep();
            }
        });
    };
    command(trash_, &Runner::MoveToTrash);
    command(comment_, &Runner::EditComment);
    command(forget_, &Runner::ResetUnit);
    command(kinds_, &Runner::MarkKinds);
    command(switchQa_, &Runner::SwitchQaMode);
    command(known_, &Runner::MarkKnown);
    command(sentences_, &Runner::OpenExamples);
    command(undo_, &Runner::UndoAnswer);
    menuPanel_->hide();
    // The menu closes when the focus goes on to a control outside it.
    // The answer field used last takes the text typed elsewhere (TypeIntoField).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // focusChanged is sent for the whole application, so only a focus change inside this
        // window closes the menu.
        if (menuPanel_->isVisible() && now != nullptr && now->window() == this &&
            now != menuButton_ && !menuPanel_->isAncestorOf(now)) {
            menuPanel_->hide();
        }
        if (now == answer_ ||
            std::find(gapFields_.begin(), gapFields_.end(), now) != gapFields_.end()) {
            // lastField_ remembers the answer field used last; TypeIntoField sends typed text to
            // it.
            lastField_ = static_cast<QLineEdit*>(now);
        }
    });

    // The correction mode of the testers.
    correctionPanel_ = new QFrame(this);
    correctionPanel_->setObjectName(QStringLiteral("Panel_Kor"));
    correctionPanel_->setGeometry(8, 532, 684, 64);
    correctionPanel_->setStyleSheet(QStringLiteral(
        "QFrame#Panel_Kor { background: rgb(255,250,225); border: 1px solid rgb(200,160,60); }"));
    static const char* const kBoxNames[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"};
    static const char16_t* const kBoxTexts[] = {u"zly sample", u"brak sampla", u"gr. pokaz",
                                                u"gł (wymowa)"};
    for (std::size_t i = 0; i < correctionBoxes_.size(); ++i) {
        auto* box = new QCheckBox(QString::fromUtf16(kBoxTexts[i]), correctionPanel_);
        box->setObjectName(QString::fromLatin1(kBoxNames[i]));
        box->setGeometry(6 + static_cast<int>(i) * 110, 4, 106, 22);
        // Filtered as well, so the window's keys work while a correction control has the focus.
        box->installEventFilter(this);
        correctionBoxes_[i] = box;
    }
    correctionNote_ = new QLineEdit(correctionPanel_);
    correctionNote_->setObjectName(QStringLiteral("Edit_Kor"));
    correctionNote_->setGeometry(6, 32, 300, 26);
    correctionNote_->setPlaceholderText(QStringLiteral("Uwagi"));
    correctionNote_->installEventFilter(this);
    correctionHint_ = new QLineEdit(correctionPanel_);
    correctionHint_->setObjectName(QStringLiteral("Edit_Kor_podp"));
    correctionHint_->setGeometry(312, 32, 200, 26);
    correctionHint_->setPlaceholderText(QStringLiteral("Podpowiedź"));
    correctionHint_->installEventFilter(this);
    correctionSynonyms_ = new QLabel(correctionPanel_);
    correctionSynonyms_->setObjectName(QStringLiteral("Label2"));
    correctionSynonyms_->setGeometry(518, 4, 160, 54);
    correctionSynonyms_->setWordWrap(true);
    correctionPanel_->hide();

    // Lowered last, so every control built above lies over the two pictures.
    image1_->lower();
    image2_->lower();
}

// ---- The learner's own voice --------------------------------------------------------------

void RunnerWindow::BuildRecordControls() {
    const QString recordText = QStringLiteral("Nagraj");
    record_ = new RecordButton(QStringLiteral("K_nagraj"), recordText, this);
    record_->setGeometry(624, 124, 70, 22);
    record_->setFont(FontOf(record_, 9, true));
    record_->setToolTip(Utf8(kRecordHint));
    static const char* const kPictureNames[] = {"K_nag_a", "K_nag_b", "k_nag_c"};
    // The same order as kPictureNames and as ShowRecordPicture's index: Idle 0, Recording 1, Hover
    // 2.
    static const RecordPicture kStates[] = {RecordPicture::Idle, RecordPicture::Recording,
                                            RecordPicture::Hover};
    for (std::size_t i = 0; i < recordPictures_.size(); ++i) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QString::fromLatin1(kPictureNames[i]));
        picture->setPixmap(RecordButtonPicture(kStates[i], recordText, record_->font()));
        picture->hide();
        recordPictures_[i] = picture;
    }
    // The button starts with the idle picture.
    record_->ShowPicture(recordPictures_[0]->pixmap());
    recordTimer_ = new RecordLimitTimer(this);
    recordTimer_->SetHandler([this] {
        // Every signal reaches the control only once SetRecorder has made it; until then the
        // button does nothing.
        if (recording_ != nullptr) {
            recording_->TimerFired();
        }
    });
    connect(record_, &RecordButton::entered, this, [this] {
        if (recording_ != nullptr) {
            recording_->PointerEntered();
        }
    });
    connect(record_, &RecordButton::left, this, [this] {
        if (recording_ != nullptr) {
            recording_->PointerLeft();
        }
    });
    connect(record_, &RecordButton::pressed, this, [this](PointerButton button) {
        // A press starts a recording only while a run goes on, but release and pointer moves are
        // passed on always, so a recording already held can still end.
        if (recording_ != nullptr && running_) {
            recording_->ButtonDown(button);
        }
    });
    connect(record_, &RecordButton::released, this, [this] {
        if (recording_ != nullptr) {
            recording_->ButtonUp();
        }
    });

    playRecorded_ =
        AddCommand("k_play_nagrane", QStringLiteral("Porównaj"), QRect(624, 148, 70, 22));
    playRecorded_->setToolTip(Utf8(kCompareHint));
    playRecorded_->hide();
    connect(playRecorded_, &HoverLabel::clicked, this, [this] {
        if (recording_ != nullptr && running_) {
            recording_->CompareClicked();
        }
    });
}

void RunnerWindow::SetRecorder(Recorder& recorder) {
    // A new control replaces any earlier one; it works through the window's record timer and host
    // methods.
    recording_ = std::make_unique<HoldToRecordControl>(recorder, *recordTimer_,
                                                       static_cast<HoldToRecordHost&>(*this),
                                                       context_.programPaths.programDir);
}

void RunnerWindow::hideEvent(QHideEvent* event) {
    // A run that ends while the button is held stops the recording, so that the microphone is
    // free for the next run.
    if (recordTimer_->isActive()) {
        recordTimer_->Fire();
    }
    QDialog::hideEvent(event);
}

void RunnerWindow::ShowRecordPicture(RecordPicture picture) {
    // Any picture other than Recording and Hover shows the idle one.
    const std::size_t index = picture == RecordPicture::Recording ? 1
                              : picture == RecordPicture::Hover   ? 2
                                                                  : 0;
    record_->ShowPicture(recordPictures_[index]->pixmap());
}

void RunnerWindow::ShowCompareButton(bool visible) {
    if (visible && runner_ != nullptr) {
        // The compare button appearing means a recording was made, which the runner is told.
        runner_->RecordingMade();
    }
    playRecorded_->setVisible(visible);
}

void RunnerWindow::EnableRecordButton(bool enabled) {
    record_->setEnabled(enabled);
}

void RunnerWindow::ShowMessage(std::string_view text) {
    Message(text);
}

// Sleeps on the GUI thread: the window neither paints nor takes input meanwhile.
void RunnerWindow::Pause(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
}

void RunnerWindow::CloseMediaPlayer() {
    if (context_.sound != nullptr) {
        context_.sound->CloseMediaPlayer();
    }
}

std::optional<long long> RunnerWindow::SoundLengthMs(const std::string& fileName) {
    return WavLengthMs(fileName);
}

std::string RunnerWindow::UnitRecording() {
    // The recording the learner's own is compared with; empty when there is no runner.
    return runner_ != nullptr ? runner_->CompareRecording() : std::string();
}

// ---- Running ------------------------------------------------------------------------------

bool RunnerWindow::Open(int kind) {
    // Builds a runner if a setter dropped it.
    MakeRunner();
    context_.session.plan.currentKind = kind;
    // -1 makes the first Render treat the step as new: fields cleared, pane loaded and focus set.
    shownSerial_ = -1;
    shownPaneSerial_ = -1;
    shownPaneBytes_.clear();
    menuPanel_->hide();
    runner_->OpenRun();
    // OpenRun may leave the runner closed, and then nothing renders and Open returns false.
    running_ = !runner_->closed();
    if (recording_ != nullptr) {
        // The recording control hears of the start even when the run did not open.
        recording_->RunStarted();
    }
    if (running_) {
        Render();
    }
    return running_;
}

void RunnerWindow::RunKind(int kind) {
    // The dialog runs only when a run opened.
    if (Open(kind)) {
        exec();
    }
}

void RunnerWindow::Act(const std::function<void(Runner&)>& operation) {
    // Without a runner or a run going on, actions do nothing.
    if (runner_ == nullptr || !running_ || runner_->closed()) {
        return;
    }
    // The correction panel's current values go to the runner before every operation.
    PassCorrectionFields();
    operation(*runner_);
    // An operation that ended the run ends the dialog as Accepted, without rendering the closed
    // run.
    if (runner_->closed()) {
        running_ = false;
        menuPanel_->hide();
        done(QDialog::Accepted);
        return;
    }
    Render();
}

void RunnerWindow::OkClicked() {
    // Converted before Act and alive until it returns: the string_views handed to Ok point into
    // these arrays, and Act runs the operation at once.
    const QByteArray typed = answer_->text().toUtf8();
    const QByteArray gap1 = gapFields_[0]->text().toUtf8();
    const QByteArray gap2 = gapFields_[1]->text().toUtf8();
    const QByteArray gap3 = gapFields_[2]->text().toUtf8();
    Act([&](Runner& runner) {
        runner.Ok(std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())),
                  std::string_view(gap1.constData(), static_cast<std::size_t>(gap1.size())),
                  std::string_view(gap2.constData(), static_cast<std::size_t>(gap2.size())),
                  std::string_view(gap3.constData(), static_cast<std::size_t>(gap3.size())));
    });
}

void RunnerWindow::CloseRequested() {
    // Nothing of the menu stays painted under the statistics.
    menuPanel_->hide();
    if (runner_ != nullptr && running_ && !runner_->closed()) {
        PassCorrectionFields();
        // When CloseRun refuses, the run stays open and is rendered again; otherwise, or with no
        // run going on, the dialog ends Rejected.
        if (!runner_->CloseRun()) {
            Render();  // back to the exercise from the statistics
            return;
        }
    }
    running_ = false;
    menuPanel_->hide();
    done(QDialog::Rejected);
}

void RunnerWindow::reject() {
    // Escape and the dialog's own reject both go through CloseRequested, so the runner is asked
    // first.
    CloseRequested();
}

void RunnerWindow::closeEvent(QCloseEvent* event) {
    // A close from the window system during a run is ignored and handed to CloseRequested, whose
    // done ends the dialog if the runner agrees.
    if (running_) {
        event->ignore();
        CloseRequested();
        return;
    }
    QDialog::closeEvent(event);
}

void RunnerWindow::Minimise() {
    // Minimises every visible top-level window of the program, not just this one.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            widget->showMinimized();
        }
    }
}

void RunnerWindow::ShowMenu(bool show) {
    if (show) {
        // Raised, so the panel lies over the counters and controls beside it.
        menuPanel_->raise();
        menuPanel_->show();
    } else {
        // An item that had the focus gives it back to the menu's button.
        if (menuPanel_->isVisible() && menuPanel_->isAncestorOf(focusWidget())) {
            menuButton_->setFocus(Qt::TabFocusReason);
        }
        menuPanel_->hide();
    }
}

void RunnerWindow::OpenMenuWithKeys() {
    ShowMenu(true);
    for (HoverLabel* item :
         {trash_, comment_, forget_, kinds_, switchQa_, known_, sentences_, undo_}) {
        // The first enabled and visible item in menu order gets the focus; with none, the focus
        // stays.
        if (item->isEnabled() && item->isVisibleTo(menuPanel_)) {
            item->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool RunnerWindow::MoveInMenu(QKeyEvent* event) {
    const int key = event->key();
    // Only Up and Down, only with the menu open and the focus on its button or an item; any other
    // case leaves the key to the rest of keyPressEvent.
    if (!menuPanel_->isVisible() || (key != Qt::Key_Up && key != Qt::Key_Down)) {
        return false;
    }
    QWidget* focus = focusWidget();
    if (focus != menuButton_ && !menuPanel_->isAncestorOf(focus)) {
        return false;
    }
    const std::array<HoverLabel*, 8> items = {trash_,    comment_, forget_,    kinds_,
                                              switchQa_, known_,   sentences_, undo_};
    const int count = static_cast<int>(items.size());
    int at = -1;
    for (int i = 0; i < count; ++i) {
        if (items[static_cast<std::size_t>(i)] == focus) {
            at = i;
        }
    }
    const int step = key == Qt::Key_Down ? 1 : -1;
    if (at < 0) {
        at = step > 0 ? -1 : count;
    }
    for (int n = 0; n < count; ++n) {
        // Example with eight items: Down from the button (at -1) goes to (-1 + 1 + 8) % 8 = 0, the
        // trash item; Up from the button starts at 8 and gives (8 - 1 + 8) % 8 = 7, undo; Down
        // from undo wraps to 0. Disabled or hidden items are skipped, at most eight tries are
        // made, and with none usable the focus stays while the key is still consumed.
        at = (at + step + count) % count;
        HoverLabel* item = items[static_cast<std::size_t>(at)];
        if (item->isEnabled() && item->isVisibleTo(menuPanel_)) {
            item->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    return true;
}

void RunnerWindow::FocusStep() {
    // The answer field first, then the first gap field shown, else the window itself, so that keys
    // reach keyPressEvent.
    if (answer_->isVisibleTo(this)) {
        answer_->setFocus();
        return;
    }
    // The window itself may not show yet (the first step of a run): what counts is whether the
    // field shows in it.
    for (QLineEdit* field : gapFields_) {
        if (field->isVisibleTo(this)) {
            field->setFocus();
            return;
        }
    }
    setFocus();
}

bool RunnerWindow::TypeIntoField(QKeyEvent* event) {
    constexpr Qt::KeyboardModifiers kCommand =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString text = event->text();
    // Only a printable key without Ctrl, Alt or Meta, during a run, is sent on to a field.
    if (!running_ || (event->modifiers() & kCommand) != 0 || text.isEmpty() ||
        !text.front().isPrint()) {
        return false;
    }
    // The field used last if it still shows, else the answer field, else the first gap field
    // shown.
    QLineEdit* field = lastField_ != nullptr && lastField_->isVisibleTo(this) ? lastField_.data()
                       : answer_->isVisibleTo(this)                           ? answer_
                                                                              : nullptr;
    for (QLineEdit* gap : gapFields_) {
        if (field == nullptr && gap->isVisibleTo(this)) {
            field = gap;
        }
    }
    // A field that has the focus already got the key itself; false keeps it from being typed
    // twice.
    if (field == nullptr || field->hasFocus()) {
        return false;
    }
    field->setFocus(Qt::OtherFocusReason);
    // A copy of the key is sent to the field after the focus moved; returning true consumes the
    // one pressed.
    QKeyEvent again(event->type(), event->key(), event->modifiers(), text, event->isAutoRepeat(),
                    static_cast<quint16>(event->count()));
    QApplication::sendEvent(field, &again);
    return true;
}

void RunnerWindow::PassCorrectionFields() {
    // Nothing is handed over while the panel is hidden.
    if (runner_ == nullptr || !correctionPanel_->isVisible()) {
        return;
    }
    std::array<bool, 4> flags{};
    for (std::size_t i = 0; i < flags.size(); ++i) {
        flags[i] = correctionBoxes_[i]->isChecked();
    }
    const QByteArray note = correctionNote_->text().toUtf8();
    const QByteArray hint = correctionHint_->text().toUtf8();
    runner_->SetCorrectionFields(
        flags, std::string_view(note.constData(), static_cast<std::size_t>(note.size())),
        std::string_view(hint.constData(), static_cast<std::size_t>(hint.size())));
}

// ---- Showing the step ---------------------------------------------------------------------

void RunnerWindow::Render() {
    const StepView& view = runner_->view();
    const bool newStep = view.serial != shownSerial_;
    // Kept to tell, at the end, whether the control that had the focus has just disappeared.
    QWidget* focusBefore = focusWidget();
    setWindowTitle(Text(view.caption));

    ShowBackground(view);

    // The instruction, the expected answer and the hint line.
    SetFittedText(polecenie_, Text(view.instruction.text));
    polecenie_->SetInk(view.instructionRed ? kRed : QColor(Qt::black));
    polecenie_->move(kColumnLeft, view.instructionTop);
    polecenie_->setVisible(view.instruction.visible);
    polecenie_->setCursor(runner_->state().answered ? Qt::PointingHandCursor : Qt::ArrowCursor);
    polecenie_->setFocusPolicy(runner_->state().answered ? Qt::TabFocus : Qt::NoFocus);
    SetFittedText(poprawna_, Text(view.expected.text));
    poprawna_->setVisible(view.expected.visible && !view.expected.text.empty());
    SetFittedText(poprawna2_, Text(view.hint.text));
    // The hint goes 24 pixels under the instruction, or 26 pixels under the expected answer's
    // label.
    const int hintTop = view.hintPlacement == HintPlacement::BelowInstruction
                            ? view.instructionTop + 24
                            : poprawna_->y() + 26;
    poprawna2_->move(kColumnLeft, hintTop);
    poprawna2_->setVisible(view.hint.visible && !view.hint.text.empty());
    comparison_->SetComparison(view.comparison);
    // In a gap step the comparison goes lower, under the gap sentence.
    comparison_->move(kColumnLeft, runner_->state().stepKind == kGapFilling
                                       ? kGapComparisonTop
                                       : kComparisonArea.top());
    comparison_->setVisible(view.comparisonVisible);
    // Centred on the instruction line: (24 - 26) / 2 = -1, so the mark's top is one pixel above
    // the line's.
    rightMark_->move(kRightMarkLeft,
                     view.instructionTop + (kInstructionHeight - kRightMarkSize) / 2);
    rightMark_->setVisible(view.rightMark && view.instruction.visible);
    if (!view.wrongChoice.empty()) {
        wrongChoice_->setText(QStringLiteral("Twój wybór: <s>") +
                              Text(view.wrongChoice).toHtmlEscaped() + QStringLiteral("</s>"));
        // Under the hint line, 6 pixels below it when it shows, but never above the comparison
        // area's top.
        const int below = poprawna2_->isVisibleTo(this) ? poprawna2_->geometry().bottom() + 6 : 0;
        wrongChoice_->move(kColumnLeft, std::max(kComparisonArea.top(), below));
    }
    wrongChoice_->setVisible(!view.wrongChoice.empty());

    RenderChoices(view);

    // The answer fields.
    if (newStep) {
        // Only a new step clears the typed answer, so a redraw of the same step (after a wrong
        // answer or a menu command) keeps the text.
        answer_->clear();
    }
    answer_->setVisible(view.answerFieldVisible);
    // The gap sentence is set only on a new step; redraws keep what the gap box shows.
    if (newStep && view.gapBox.visible) {
        gapBox_->SetText(view.gapBox.text);
    }
    gapBox_->setVisible(view.gapBox.visible);
    for (std::size_t i = 0; i < gapFields_.size(); ++i) {
        gapFields_[i]->setVisible(view.gapBox.visible && view.gapBox.fieldVisible[i]);
    }

    ok_->setVisible(view.okVisible);
    check_->setVisible(view.checkVisible);
    knew_->setVisible(view.knewVisible);
    didNotKnow_->setVisible(view.didNotKnowVisible);
    accept_->setVisible(view.acceptVisible);
    play_->setVisible(view.playVisible);
    ShowSoundState();
    playRecorded_->setVisible(view.compareVisible);

    RenderPane(view);
    RenderMenu(view);
    // The prompt last: a long sentence takes the room left above the controls below it.
    RenderPrompt(view);

    stats_[0]->setText(Text(view.stat1));
    stats_[1]->setText(Text(view.stat2));
    stats_[2]->setText(Text(view.stat3));
    SetFittedText(position_, Text(view.position));
    SetFittedText(repetitions_, Text(view.repetitions));
    repetitions_->setVisible(!view.repetitions.empty());
    repetitionBanner_->setVisible(view.repetitionBanner);
    unitId_->setText(Text(view.unitIdText));
    unitId_->setVisible(view.unitIdVisible);
    SetFittedText(group_, Text(view.groupLine));
    group_->setVisible(!view.groupLine.empty());

    correctionPanel_->setVisible(view.correction.visible);
    // The correction fields are filled only on a new step, so a tester's changes are not
    // overwritten by redraws of the step.
    if (newStep && view.correction.visible) {
        for (std::size_t i = 0; i < correctionBoxes_.size(); ++i) {
            correctionBoxes_[i]->setChecked(view.correction.flags[i]);
        }
        correctionNote_->setText(Text(view.correction.note));
        correctionHint_->setText(Text(view.correction.hint));
        correctionSynonyms_->setText(Text(view.correction.synonyms));
    }

    if (newStep) {
        shownSerial_ = view.serial;
        FocusStep();
    } else {
        // A control that had the focus and no longer shows (a choice just chosen, a field just
        // judged) gives it to the step, not to whatever control Tab would reach next.
        QWidget* focus = focusWidget();
        const auto gone = [this](QWidget* widget) {
            return widget != nullptr && widget != this && !widget->isVisibleTo(this);
        };
        if (gone(focusBefore) || gone(focus)) {
            FocusStep();
        }
    }
    // Raised last, so an open menu stays over everything Render has just shown.
    menuPanel_->raise();
    update();
}

// The free height from top down to the nearest shown control in the exercise column. Example: top
// 96 with the answer field at y 195 and nothing else lower in the column gives 99; with nothing
// below, 600 - top.
int RunnerWindow::RoomBelow(int top) const {
    int room = kHeight - top;
    for (const QObject* object : children()) {
        const auto* widget = qobject_cast<const QWidget*>(object);
        // Marks drawn over the controls (the focus frame) take no room.
        if (widget == nullptr || !widget->isVisibleTo(this) || widget == image1_ ||
            widget->testAttribute(Qt::WA_TransparentForMouseEvents) || widget == image2_ ||
            widget == sentenceBox_ || widget == slowko_ ||
            widget->x() >= kColumnLeft + kSentenceBoxWidth ||
            widget->x() + widget->width() <= kColumnLeft || widget->y() < top) {
            continue;
        }
        const auto* label = qobject_cast<const QLabel*>(widget);
        // An empty label draws nothing and takes no room.
        if (label != nullptr && label->text().isEmpty() && label->pixmap().isNull()) {
            continue;
        }
        room = std::min(room, widget->y() - top);
    }
    return room;
}

void RunnerWindow::RenderPrompt(const StepView& view) {
    SetFittedText(slowko_, Text(view.word.text));
    // Layout B keeps the label shown while the prompt stands in the sentence box; empty, it
    // would only lie over the box.
    slowko_->setVisible(view.word.visible && !view.word.text.empty());
    if (view.sentenceBox.visible) {
        sentenceBox_->move(kColumnLeft, view.sentenceBox.top);
        sentenceBox_->SetText(view.sentenceBox.text, view.sentenceBox.highlight,
                              RoomBelow(view.sentenceBox.top));
        sentenceBox_->show();
    } else {
        // Hidden, the box is also emptied.
        sentenceBox_->Clear();
        sentenceBox_->hide();
    }
}

void RunnerWindow::RenderChoices(const StepView& view) {
    for (std::size_t i = 0; i < choices_.size(); ++i) {
        // Only the first choicesShown choices show; the others get their texts but stay hidden.
        const bool shown = static_cast<int>(i) < view.choicesShown;
        SetFittedText(choices_[i], Text(view.choices[i]));
        // A top of 0 or less keeps the label where it stands.
        const int top = view.choiceTops[i] > 0 ? view.choiceTops[i] : choices_[i]->y();
        choices_[i]->move(kChoiceLeft, top);
        markers_[i]->move(kMarkerLeft, top + (kChoiceHeight - kMarkerSize) / 2);
        choices_[i]->setVisible(shown);
        markers_[i]->setVisible(shown);
    }
}

void RunnerWindow::RenderPane(const StepView& view) {
    const PaneView& pane = view.pane;
    if (pane.visible) {
        // Reloaded only when the bytes or the scroll-reset serial change, so redraws of the same
        // step keep the pane's scroll position.
        if (pane.bytes != shownPaneBytes_ || pane.scrollResetSerial != shownPaneSerial_) {
            pane_->SetCodePage(context_.session.db.params.foreignCodePage());
            pane_->SetText(pane.bytes);
            shownPaneBytes_ = pane.bytes;
            shownPaneSerial_ = pane.scrollResetSerial;
        }
        paneBack_->show();
        pane_->show();
        pane_->raise();
        paneUp_->raise();
        paneDown_->raise();
    } else {
        // Hiding clears the text and the remembered bytes, so the next pane shown always loads.
        pane_->SetText({});
        shownPaneBytes_.clear();
        paneBack_->hide();
        pane_->hide();
        paneUp_->hide();
        paneDown_->hide();
    }
    exampleTranslation_->setVisible(pane.exampleTranslationVisible);
    playExample_->setVisible(pane.examplePlayVisible);
    nextExample_->setVisible(pane.nextVisible);
    sentenceTranslation_->setVisible(pane.sentenceTranslationVisible);
}

void RunnerWindow::RenderMenu(const StepView& view) {
    // Each menu item takes its caption and enabled state from the view on every render.
    const auto set = [](HoverLabel* item, const MenuItemView& state) {
        item->setText(Text(state.caption));
        item->setEnabled(state.enabled);
    };
    set(trash_, view.menu.trash);
    set(comment_, view.menu.comment);
    set(forget_, view.menu.reset);
    set(kinds_, view.menu.markKinds);
    set(switchQa_, view.menu.switchQa);
    set(known_, view.menu.known);
    set(sentences_, view.menu.examples);
    set(undo_, view.menu.undo);
}

void RunnerWindow::ShowBackground(const StepView& view) {
    // The picture is loaded only when the background serial changes, not on every render.
    if (view.backgroundSerial == shownBackgroundSerial_) {
        return;
    }
    shownBackgroundSerial_ = view.backgroundSerial;
    const std::string& path = view.background.path;
    QPixmap picture;
    if (!path.empty()) {
        const std::string file =
            FileExists(path) ? path : ResolvePath(context_.paths().programDir, path);
        if (FileExists(file)) {
            picture.load(QString::fromStdString(file));
        }
    }
    if (!picture.isNull()) {
        background_ = picture;  // a missing picture leaves the previous one
    }
    stripVisible_ = view.background.showStrip;
    image1_->setPixmap(background_);
    // Without the strip the picture takes the full 800-pixel width and image2_ hides.
    image1_->resize(stripVisible_ ? kPictureWidth : kWidth, kHeight);
    image2_->setVisible(stripVisible_);
    // Over a picture of the whole window the strip's white texts would not read.
    const QColor ink = stripVisible_ ? kStripInk : kInk;
    for (QLabel* label : stats_) {
        SetInk(label, ink);
    }
    SetInk(position_, ink);
    for (QLabel* label : statCaptions_) {
        SetInk(label, stripVisible_ ? kStripCaptionInk : kInk);
    }
    menuButton_->SetInk(ink);
    menuButton_->SetHoverColour(stripVisible_ ? kStripHoverInk : kBlue);
}

void RunnerWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kFace);
    // The strip's colour is painted only when its picture failed to load; otherwise image2_ covers
    // it.
    if (stripVisible_ && strip_.isNull()) {
        painter.fillRect(QRect(kPictureWidth, 0, kWidth - kPictureWidth, kHeight), kStripFace);
    }
}

// ---- Keys ---------------------------------------------------------------------------------

bool RunnerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* field = qobject_cast<QLineEdit*>(watched);
        const bool answerField = field == answer_ || field == gapFields_[0] ||
                                 field == gapFields_[1] || field == gapFields_[2];
        // Keys pressed in any filtered widget go to HandleKey first; an answer field is passed so
        // that national letters can be typed into it.
        if (HandleKey(static_cast<QKeyEvent*>(event), answerField ? field : nullptr)) {
            return true;
        }
        // Enter types nothing in the answer fields.
        if (answerField && IsEnterKey(static_cast<QKeyEvent*>(event))) {
            return true;
        }
    } else if (event->type() == QEvent::ShortcutOverride) {
        // The window's Ctrl keys come before the fields' own shortcuts (undo, select all).
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the Ctrl key as an ordinary key press, which the
        // branch above then hands to HandleKey.
        if ((key->modifiers() & Qt::ControlModifier) != 0 && qobject_cast<QLineEdit*>(watched)) {
            event->accept();
            return true;
        }
    } else if (watched == menuButton_ && event->type() == QEvent::Enter) {
        // The mouse over the menu button opens the menu; moving over either picture closes it.
        ShowMenu(true);
    } else if ((watched == image1_ || watched == image2_) &&
               (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)) {
        ShowMenu(false);
    } else if (watched == image1_ && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // A left click on the exercise picture plays the step's sound.
            Act([](Runner& runner) { runner.Play(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RunnerWindow::keyPressEvent(QKeyEvent* event) {
    // The keys that the control with the focus left: the menu's arrows, the key table, and in a
    // typing step the text, which goes to the answer field.
    if (MoveInMenu(event)) {
        return;
    }
    // Read before HandleKey, which may move the focus.
    const bool inMenu = menuPanel_->isVisible() && menuPanel_->isAncestorOf(focusWidget());
    if (HandleKey(event, nullptr)) {
        // A key of the step pressed in the open menu (a digit that chooses) closes it: the keys
        // are the step's again.
        if (inMenu && running_ && menuPanel_->isVisible()) {
            ShowMenu(false);
            FocusStep();
        }
        return;
    }
    if (TypeIntoField(event)) {
        return;
    }
    QDialog::keyPressEvent(event);
}

bool RunnerWindow::HandleKey(QKeyEvent* event, QLineEdit* field) {
    // With no run going on, only Escape acts, closing the window.
    if (runner_ == nullptr || !running_) {
        if (event->key() == Qt::Key_Escape) {
            CloseRequested();
            return true;
        }
        return false;
    }
    // Escape with the command menu open closes the menu only.
    if (event->key() == Qt::Key_Escape && menuPanel_->isVisible()) {
        ShowMenu(false);
        return true;
    }
    KeyPress press;
    press.key = KeyOf(event->key());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    press.ctrl = (modifiers & Qt::ControlModifier) != 0;
    press.alt = (modifiers & Qt::AltModifier) != 0;
    press.shift = (modifiers & Qt::ShiftModifier) != 0;
    press.meta = (modifiers & Qt::MetaModifier) != 0;
    // The runner's key table gives the action for the key and its modifiers.
    const KeyAction action = runner_->ActionForKey(press);
    // A key held down acts once: its repeats neither judge nor skip the steps that follow.
    if (action != KeyAction::None && event->isAutoRepeat()) {
        return true;
    }
    switch (action) {
        case KeyAction::None:
            // A key without action may still type a national letter into the answer field it was
            // pressed in.
            return field != nullptr && TypeNational(field, event);
        case KeyAction::Close:
            CloseRequested();
            return true;
        case KeyAction::Help:
            if (context_.openHelp) {
                context_.openHelp(Utf8(kHelpPage));
            }
            return true;
        case KeyAction::ShowAnswer:
            if (hooks_.answerPopup) {
                hooks_.answerPopup(Text(runner_->view().learnerAnswer));
            }
            return true;
        case KeyAction::Ok:
            OkClicked();
            return true;
        case KeyAction::SentenceTranslation:
        case KeyAction::ExampleTranslation:
            // A blank typed into an answer field stays a blank.
            if (field != nullptr && press.key == RunnerKey::Space && field->isVisible()) {
                return false;
            }
            break;
        default:
            break;
    }
    // Menu commands close the menu first, so it does not stay over the step they change.
    if (action == KeyAction::AddComment || action == KeyAction::Trash ||
        action == KeyAction::Reset || action == KeyAction::Known ||
        action == KeyAction::MarkKinds || action == KeyAction::Undo) {
        ShowMenu(false);
    }
    // Every remaining action goes to the runner through Act.
    Act([action](Runner& runner) { runner.Perform(action); });
    return true;
}

bool RunnerWindow::TypeNational(QLineEdit* field, QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
    const bool alt = (modifiers & Qt::AltModifier) != 0;
    // Only Ctrl without Alt can type a national letter.
    if (!ctrl || alt) {
        return false;
    }
    const int language = context_.session.db.params.language;
    const bool mainField = field == answer_;
    if (mainField && language >= 6) {
        return false;  // no national keys in this field for these languages
    }
    std::optional<unsigned char> byte;
    if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
        // The letter is handed over as upper-case ASCII with the modifiers; a result is one byte
        // in the course's code page, inserted after conversion.
        byte = NationalKey(language, static_cast<char>('A' + (event->key() - Qt::Key_A)), ctrl, alt,
                           (modifiers & Qt::ShiftModifier) != 0);
    }
    if (byte.has_value()) {
        const std::string bytes(1, static_cast<char>(*byte));
        field->insert(Foreign(bytes, context_.session.db.params.foreignCodePage()));
        return true;
    }
    // In the answer field any other key with Ctrl types nothing, while the usual editing keys
    // (paste, copy, cut, undo, the moves by word) keep their work; the gap fields pass every
    // other key on.
    if (!mainField || IsEditingKey(event)) {
        return false;
    }
    const QString text = event->text();
    const bool letter = event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z;
    // In the answer field a Ctrl+letter or Ctrl+printable key that is neither a national letter
    // nor an editing key is swallowed.
    return letter || (!text.isEmpty() && text.front().isPrint());
}

// ---- RunnerHost ---------------------------------------------------------------------------

void RunnerWindow::PlaySound(const std::string& path, bool wait) {
    // The first step of a run plays before the window shows: what is said then waits for it.
    const auto tell = [this](const QString& text) {
        if (isVisible()) {
            Message(text.toStdString());
        } else {
            QTimer::singleShot(0, this, [this, text] { Message(text.toStdString()); });
        }
    };
    // tell shows a message now when the window shows, or after the event loop's next turn when it
    // does not show yet.
    const PlayOutcome outcome = PlayRecording(context_, path, wait, tell);
    if (!outcome.fileError.isEmpty()) {
        tell(outcome.fileError);
    }
    // The mute state and tooltips are brought up to date after every sound.
    ShowSoundState();
}

void RunnerWindow::ShowSoundState() {
    const bool muted = context_.soundOutput.failing;
    play_->SetMuted(muted);
    playExample_->SetMuted(muted);
    // Muted, both speakers show the no-sound hint; otherwise play_ shows the view's play hint.
    play_->setToolTip(muted ? NoSoundHint()
                            : (runner_ != nullptr ? Text(runner_->view().playHint) : QString()));
    playExample_->setToolTip(muted ? NoSoundHint() : QStringLiteral("Odtwórz"));
}

void RunnerWindow::Message(std::string_view text) {
    // Without a message dialog set, a message box of the window's own shows the text.
    if (messages_ != nullptr) {
        messages_->ShowMessage(Utf8(text));
    } else {
        MessageBox::Show(context_, Utf8(text), this);
    }
}

bool RunnerWindow::Confirm(std::string_view text) {
    if (confirmation_ != nullptr) {
        return confirmation_->Ask(Utf8(text));
    }
    return ConfirmationDialog::Confirm(context_, Utf8(text), this);
}

std::optional<std::string> RunnerWindow::EditComment(std::string_view shown, int maxLength) {
    // Without the hook no comment is edited and nullopt goes back to the runner.
    if (!hooks_.editComment) {
        return std::nullopt;
    }
    return hooks_.editComment(Utf8(shown), maxLength);
}

void RunnerWindow::ShowKindMarks(int unitNumber) {
    if (hooks_.kindMarks) {
        hooks_.kindMarks(unitNumber);
    }
}

void RunnerWindow::OpenExamples(const std::string& text, const std::string& searchText) {
    if (hooks_.examples) {
        hooks_.examples(text, searchText);
    }
}

bool RunnerWindow::ShowStatistics(const RunStatistics& stats) {
    // The run may end inside the operation that judged its last step (a self-assessment verdict
    // goes on to the next step at once), before the window shows that step's counters: they
    // must not stay one answer behind the score over them.
    if (runner_ != nullptr) {
        const StepView& view = runner_->view();
        stats_[0]->setText(Text(view.stat1));
        stats_[1]->setText(Text(view.stat2));
        stats_[2]->setText(Text(view.stat3));
    }
    // Without the hook the statistics return false.
    return hooks_.statistics ? hooks_.statistics(stats) : false;
}

InterludeShows& RunnerWindow::interludes() {
    // Without interlude windows set, the NoInterludes object answers.
    return hooks_.interludes != nullptr ? *hooks_.interludes : *noInterludes_;
}

void RunnerWindow::RefreshPlanList() {
    if (hooks_.refreshPlanList) {
        hooks_.refreshPlanList();
    }
}

void RunnerWindow::RefreshSetChooser() {
    if (hooks_.refreshSetChooser) {
        hooks_.refreshSetChooser();
    }
}

}  // namespace dyd::ui
