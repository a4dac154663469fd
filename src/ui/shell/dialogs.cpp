/*
 * Builds three modal, borderless, centred boxes drawn over a program picture: a message box that a
 * click or a close key dismisses, a confirmation box with OK and close buttons, and a fixed yes/no
 * question. Each box has a static helper that builds it on the stack over the given parent or the
 * active window, runs it with exec and returns once it closes. The message and confirmation boxes
 * fit the window height to their word-wrapped text and move their lower parts down by the same
 * amount. The two question boxes keep their answer in answer_, which is reset to false before
 * exec, so only the yes path can report yes.
 */
#include "ui/shell/dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "ui/app_context.h"
#include "ui/widgets/focus_return.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/window_paint.h"
#include "ui/widgets/window_parts.h"

namespace dyd::ui {
namespace {

// The text starts empty; SetText or SetQuestion fills it and refits the height.
QLabel* MakeTextLabel(QWidget* parent, const QRect& area) {
    QLabel* label = MakeLabel(parent, QStringLiteral("Label1"), QString(), area, 11);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// QApplication::activeWindow can itself be null, in which case the box opens without a parent.
QWidget* DialogParent(QWidget* parent) {
    return parent != nullptr ? parent : QApplication::activeWindow();
}

// The main Return key and the keypad Enter both count as Enter.
bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// The height a word-wrapped label needs for its whole text at its width, never below its usual
// height: a long message (a path, the system's reason) makes the box taller instead of being cut.
int FittedHeight(const QLabel* label, int usual) {
    // heightForWidth measures at the label's current width, so the width must already be final.
    // Six pixels of slack are added and the result is kept between usual and 600. For example, a
    // text needing 120 pixels gives 126, and one needing 30 gives the message box's 82.
    const int screenRoom = 600;
    return std::clamp(label->heightForWidth(label->width()) + 6, usual, screenRoom);
}

// The background of a box that may have grown: the picture's title band as it is, its body
// stretched over the rest.
void PaintGrownBackground(QWidget* window, const QPixmap& picture, const QString& title) {
    constexpr int kBand = 30;
    // A missing picture, one already the window's height, or one no taller than the band is drawn
    // by the plain painter. Only this path hands the title on.
    if (picture.isNull() || picture.height() == window->height() || picture.height() <= kBand) {
        PaintWindowBackground(window, picture, title);
        return;
    }
    QPainter painter(window);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The top 30 rows are scaled only in width. The remaining rows are stretched over the rest of
    // the window: a 120-high picture in a 164-high box maps its 90 lower rows onto 134.
    painter.drawPixmap(QRect(0, 0, window->width(), kBand), picture,
                       QRect(0, 0, picture.width(), kBand));
    painter.drawPixmap(QRect(0, kBand, window->width(), window->height() - kBand), picture,
                       QRect(0, kBand, picture.width(), picture.height() - kBand));
}

// The label heights the boxes are laid out for; any extra text height grows the window by the
// difference.
constexpr int kMessageTextHeight = 82;
constexpr int kQuestionTextHeight = 50;

}  // namespace

// ---- Message box -------------------------------------------------------------------------

MessageBox::MessageBox(AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    // Starts at 440×120; SetText resizes it later.
    setObjectName(QStringLiteral("TForm20"));
    ReturnFocusOnClose(this);
    setModal(true);
    MakeBorderlessCentred(this, 440, 120);
    background_ = InterfacePicture(context.programPaths, "komunikat.bmp");
    label_ = MakeTextLabel(this, QRect(18, 30, 404, kMessageTextHeight));
    // Clicks on the text close the box like clicks on the picture.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    okButton_ = MakeImageButton(context, kImageClose, QStringLiteral("B_OK"), QStringLiteral("X"),
                                this, QPoint(440, 0), QSize(24, 24));
    connect(okButton_, &QAbstractButton::clicked, this, &QDialog::accept);
}

void MessageBox::SetText(const QString& text) {
    label_->setText(text);
    // The text must be set before measuring. The window grows by whatever the label exceeds 82 by,
    // so a 126-high label gives a 164-high box.
    const int height = FittedHeight(label_, kMessageTextHeight);
    label_->setGeometry(18, 30, 404, height);
    MakeBorderlessCentred(this, 440, 120 + height - kMessageTextHeight);
}

QString MessageBox::text() const {
    return label_->text();
}

void MessageBox::ShowMessage(const QString& text) {
    // exec blocks until the box is accepted.
    SetText(text);
    exec();
}

void MessageBox::Show(AppContext& context, const QString& text, QWidget* parent) {
    // The box lives on the stack and is destroyed once exec returns.
    MessageBox box(context, DialogParent(parent));
    box.ShowMessage(text);
}

void MessageBox::keyPressEvent(QKeyEvent* event) {
    // Escape, Space, and Enter (only while the close button shows) all accept. F1 calls the help
    // handler only if one is set. Other keys go to QDialog.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Space ||
        (IsEnter(event) && okButton_->isVisible())) {
        accept();
    } else if (event->key() == Qt::Key_F1) {
        if (context_.openHelp) {
            context_.openHelp(QStringLiteral("index.html"));
        }
    } else {
        QDialog::keyPressEvent(event);
    }
}

void MessageBox::mousePressEvent(QMouseEvent* event) {
    // Other buttons are swallowed, not passed on.
    if (event->button() == Qt::LeftButton) {
        accept();
    }
}

void MessageBox::paintEvent(QPaintEvent*) {
    PaintGrownBackground(this, background_, QStringLiteral("Komunikat"));
}

void MessageBox::showEvent(QShowEvent* event) {
    // Recentres at the current size, which SetText may have changed since construction.
    MakeBorderlessCentred(this, width(), height());
    QDialog::showEvent(event);
}

// ---- Confirmation dialog -----------------------------------------------------------------

ConfirmationDialog::ConfirmationDialog(AppContext& context, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm29"));
    ReturnFocusOnClose(this);
    setModal(true);
    // Starts at 439×120; SetQuestion grows it.
    MakeBorderlessCentred(this, 439, 120);
    background_ = InterfacePicture(context.programPaths, "info.bmp");
    label_ = MakeTextLabel(this, QRect(18, 28, 403, kQuestionTextHeight));
    okButton_ = MakeImageButton(context, kImageOk, QStringLiteral("B_OK"), QStringLiteral("OK"),
                                this, QPoint(439 - 14, 80), QSize(90, 32));
    closeButton_ = MakeImageButton(context, kImageClose, QStringLiteral("B_Zamknij"),
                                   QStringLiteral("X"), this, QPoint(439, 0), QSize(24, 24));
    // Both buttons go through Answer so that answer_ matches the button pressed.
    connect(okButton_, &QAbstractButton::clicked, this, [this] { Answer(true); });
    connect(closeButton_, &QAbstractButton::clicked, this, [this] { Answer(false); });
}

void ConfirmationDialog::SetQuestion(const QString& question) {
    label_->setText(question);
    const int height = FittedHeight(label_, kQuestionTextHeight);
    label_->setGeometry(18, 28, 403, height);
    // The OK button moves down by the same amount the label grew, so it stays below the text.
    const int grown = height - kQuestionTextHeight;
    okButton_->move(okButton_->x(), 80 + grown);
    MakeBorderlessCentred(this, 439, 120 + grown);
}

QString ConfirmationDialog::question() const {
    return label_->text();
}

bool ConfirmationDialog::Ask(const QString& question) {
    SetQuestion(question);
    // Resetting answer_ matters when a dialog is asked twice; any close other than OK leaves it
    // false.
    answer_ = false;
    exec();
    return answer_;
}

bool ConfirmationDialog::Confirm(AppContext& context, const QString& question, QWidget* parent) {
    ConfirmationDialog dialog(context, DialogParent(parent));
    return dialog.Ask(question);
}

void ConfirmationDialog::Answer(bool yes) {
    answer_ = yes;
    // Setting answer_ comes before closing. The qualified QDialog::reject skips the override
    // below, which would call Answer again without end.
    if (yes) {
        accept();
    } else {
        QDialog::reject();
    }
}

void ConfirmationDialog::reject() {
    // QDialog calls reject for Escape and for closing the window; this routes it through Answer so
    // answer_ is false.
    Answer(false);
}

void ConfirmationDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Answer(false);
    } else if (IsEnter(event)) {
        if (okButton_->isVisible()) {
            Answer(true);
        }
    } else {
        QDialog::keyPressEvent(event);
    }
}

void ConfirmationDialog::paintEvent(QPaintEvent*) {
    PaintGrownBackground(this, background_, QStringLiteral("Potwierdzenie"));
}

void ConfirmationDialog::showEvent(QShowEvent* event) {
    // Recentres at the size SetQuestion left.
    MakeBorderlessCentred(this, width(), height());
    QDialog::showEvent(event);
}

// ---- Yes/no dialog -----------------------------------------------------------------------

YesNoDialog::YesNoDialog(AppContext& context, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm24"));
    ReturnFocusOnClose(this);
    setModal(true);
    MakeBorderlessCentred(this, 300, 100);
    background_ = InterfacePicture(context.programPaths, "koniec.bmp");
    // The question text is fixed and shown only when the picture failed to load.
    question_ = new QLabel(QStringLiteral("Czy zakończyć pracę z programem?"), this);
    question_->setObjectName(QStringLiteral("L_Pytanie"));
    question_->setGeometry(8, 26, 284, 30);
    question_->setAlignment(Qt::AlignCenter);
    QFont font = question_->font();
    font.setPointSize(10);
    font.setBold(true);
    question_->setFont(font);
    question_->setVisible(background_.isNull());
    yesButton_ = MakeImageButton(context, kImageOk, QStringLiteral("B_OK"), QStringLiteral("Tak"),
                                 this, QPoint(145, 60), QSize(90, 32));
    noButton_ = MakeImageButton(context, kImageCancel, QStringLiteral("B_Zamknij"),
                                QStringLiteral("Nie"), this, QPoint(155 + 90, 60), QSize(90, 32));
    // As in the confirmation box, the buttons set answer_ through Answer.
    connect(yesButton_, &QAbstractButton::clicked, this, [this] { Answer(true); });
    connect(noButton_, &QAbstractButton::clicked, this, [this] { Answer(false); });
}

bool YesNoDialog::Ask() {
    // Reset so that closing without the yes button returns false.
    answer_ = false;
    exec();
    return answer_;
}

bool YesNoDialog::AskYesNo(AppContext& context, QWidget* parent) {
    YesNoDialog dialog(context, DialogParent(parent));
    return dialog.Ask();
}

void YesNoDialog::Answer(bool yes) {
    answer_ = yes;
    if (yes) {
        accept();
    } else {
        // Qualified to skip this class's reject override, which calls Answer.
        QDialog::reject();
    }
}

void YesNoDialog::reject() {
    // Escape and closing the window land here, so they answer no.
    Answer(false);
}

void YesNoDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Answer(false);
    } else if (IsEnter(event)) {
        // Enter answers yes, as the yes button is the dialog's main button.
        Answer(true);
    } else {
        QDialog::keyPressEvent(event);
    }
}

void YesNoDialog::paintEvent(QPaintEvent*) {
    // The plain painter is enough here, since this box never changes size.
    PaintWindowBackground(this, background_, QStringLiteral("Zakończenie"));
}

void YesNoDialog::showEvent(QShowEvent* event) {
    // Recentres before the box shows.
    MakeBorderlessCentred(this, width(), height());
    QDialog::showEvent(event);
}

}  // namespace dyd::ui
