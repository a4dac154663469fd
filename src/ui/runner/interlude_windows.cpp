/*
 * Shows the modal interludes of a run: a quotation or a fact in a small borderless text window,
 * and a picture over the whole screen. InterludeWindows owns one window of each kind, looks up the
 * asked-for pack in the session by its number and kind, picks the item (item 1 when the number
 * lies outside the list) and runs the window with exec until the learner closes it. The two text
 * windows share InterludeTextWindow, which lays out the text, an optional description, a hidden
 * translation and a recording. Every window plays the database's b2.wav when shown, and every
 * sound goes through PlayFile, so a hook set with SetPlayedHook learns each file's name before it
 * plays.
 */
#include "ui/runner/interlude_windows.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "core/files.h"
#include "core/paths.h"
#include "core/text.h"
#include "sound/sound_player.h"
#include "ui/app_context.h"
#include "ui/widgets/focus_return.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/window_parts.h"

namespace dyd::ui {
namespace {

// The text window's fixed size; the label rectangles of the constructor and of SetContent are laid
// out inside it.
constexpr int kTextWidth = 540;
constexpr int kTextHeight = 200;
constexpr int kImageSmallSpeaker = 12;
constexpr int kDescriptionBottomGap = 18;

// Both the main Return key and the keypad's Enter count as Enter.
bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// A file of the database folder, letter case aside; empty when it does not exist.
std::string DatabaseFile(const AppContext& context, std::string_view relative) {
    const std::string& dir = context.session.paths.databaseDir;
    // An unset database folder or an empty name gives an empty path without looking at the disk;
    // callers take an empty result as no file.
    if (dir.empty() || relative.empty() || !FileExistsUnder(dir, relative)) {
        return {};
    }
    return ResolvePath(dir, relative);
}

// A missing or empty name does nothing at all; otherwise the hook hears of the file before
// playback starts, and it is called even when no sound player is set.
void PlayFile(AppContext& context, const PlayedHook& hook, const std::string& fileName) {
    if (fileName.empty() || !FileExists(fileName)) {
        return;
    }
    if (hook) {
        hook(fileName);
    }
    if (context.sound != nullptr) {
        // false: the call does not wait for the sound to end.
        context.sound->PlaySound(fileName, false);
    }
}

// A word-wrapped, centred label with its own point size and text colour; the font and palette are
// copies of the label's own, changed and set back.
QLabel* MakeTextLabel(QWidget* parent, const QString& name, const QRect& area, int pointSize,
                      const QColor& colour, bool bold = false) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(area);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // Plain text: a quotation holding "<" or "&" shows as written and is never read as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The largest bold size from maxPoints down to 8 points at which the word-wrapped text fits the
// label's height, so that a long fact or quotation is never cut off.
void FitText(QLabel* label, int maxPoints) {
    QFont font = label->font();
    // If no size fits, the loop ends with the label at 8 points and the text may still be taller
    // than the label. Example: with maxPoints 14 and a text that first fits at 11 points, 14, 13
    // and 12 are tried and rejected and 11 stays set.
    for (int points = maxPoints; points >= 8; --points) {
        font.setPointSize(points);
        label->setFont(font);
        // heightForWidth measures the wrapped text at the label's current width, with the font
        // just set.
        if (label->heightForWidth(label->width()) <= label->height()) {
            return;
        }
    }
}

}  // namespace

// ---- Quotation and fact ------------------------------------------------------------------

InterludeTextWindow::InterludeTextWindow(AppContext& context, const QString& name,
                                         const QString& title, QWidget* parent)
    : QDialog(parent), context_(context), title_(title) {
    setObjectName(name);
    setWindowTitle(title);
    // Modal and borderless, centred at the window's fixed size.
    ReturnFocusOnClose(this);
    setModal(true);
    MakeBorderlessCentred(this, kTextWidth, kTextHeight);

    text_ = MakeTextLabel(this, QStringLiteral("L_Ang"), QRect(24, 26, 492, 76), 14,
                          QColor(255, 255, 255), true);
    translation_ = MakeTextLabel(this, QStringLiteral("L_Pol"), QRect(24, 104, 492, 44), 11,
                                 QColor(255, 214, 90));
    description_ = MakeTextLabel(this, QStringLiteral("L_Opis"), QRect(70, 150, 340, 46), 9,
                                 QColor(170, 180, 195));
    // The translation stays hidden until the button or the space bar asks for it.
    translation_->hide();

    auto* translate = new QPushButton(QStringLiteral("Tłumaczenie"), this);
    translate->setObjectName(QStringLiteral("K_Tlum"));
    // Reached with Tab; Enter still closes the window, the space bar shows the translation.
    translate->setFocusPolicy(Qt::TabFocus);
    translate->setAutoDefault(false);
    // Bottom right: x = 540 - 14 - 104 = 422, y = 200 - 12 - 28 = 160.
    translate->setGeometry(kTextWidth - 14 - 104, kTextHeight - 12 - 28, 104, 28);
    translate->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: #2b3a55; border: 1px solid "
        "#6d7f9f; border-radius: 3px; } QPushButton:hover { background: #3d5480; }"));
    translate_ = translate;

    // The speaker button at the bottom left, at (46, 156), a 32-pixel square.
    play_ =
        MakeImageButton(context, kImageSmallSpeaker, QStringLiteral("K_Graj"), QStringLiteral("♪"),
                        this, QPoint(14 + 32, kTextHeight - 12 - 32), QSize(32, 32));
    play_->setToolTip(QStringLiteral("Czytaj"));
    close_ = MakeImageButton(context, kImageClose, QStringLiteral("B_zamknij"), QStringLiteral("X"),
                             this, QPoint(kTextWidth, 0), QSize(24, 24));
    // All three clickable controls show the pointing hand.
    for (QWidget* pointing : {static_cast<QWidget*>(translate_), static_cast<QWidget*>(play_),
                              static_cast<QWidget*>(close_)}) {
        pointing->setCursor(Qt::PointingHandCursor);
    }
    // The filter lets a left click on the text itself play the recording (see eventFilter).
    text_->installEventFilter(this);

    connect(translate_, &QAbstractButton::clicked, this, &InterludeTextWindow::ShowTranslation);
    connect(play_, &QAbstractButton::clicked, this, &InterludeTextWindow::PlayRecording);
    // Closing by the button is accept, as it is with Escape and Enter, so exec's result is the
    // same whichever way the window closes.
    connect(close_, &QAbstractButton::clicked, this, &QDialog::accept);
}

void InterludeTextWindow::SetContent(const QString& text, const QString& description,
                                     const QString& translation, const std::string& recording) {
    text_->setText(text);
    // A text alone (a fact) takes the whole window below the title.
    const bool alone = description.isEmpty() && translation.isEmpty() && recording.empty();
    // Example: a fact has no description, translation or recording, so its text gets 160 pixels of
    // height and fitting starts at 13 points; a quotation keeps 76 pixels and starts at 14.
    text_->setGeometry(alone ? QRect(24, 26, 492, 160) : QRect(24, 26, 492, 76));
    FitText(text_, alone ? 13 : 14);
    description_->setText(description);
    translation_->setText(translation);
    // Each new content starts with its translation hidden again; the button shows only when there
    // is a translation to show.
    translation_->hide();
    translate_->setVisible(!translation.isEmpty());
    recording_ = recording;
    play_->setVisible(!recording.empty());
    // The pointing hand over the text says that a click on it plays the recording.
    text_->setCursor(recording.empty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void InterludeTextWindow::ShowTranslation() {
    translation_->show();
    translate_->hide();
}

void InterludeTextWindow::PlayRecording() {
    // Does nothing when no recording was set or when its file is no longer there.
    if (!recording_.empty() && FileExists(recording_)) {
        // The recording ends the cue when it goes to another player than the cue.
        if (context_.sound != nullptr) {
            context_.sound->CloseMediaPlayer();
        }
        Play(recording_);
    }
}

void InterludeTextWindow::Play(const std::string& fileName) {
    // Through PlayFile, so the played hook sees this file too.
    PlayFile(context_, played_, fileName);
}

bool InterludeTextWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only a left press on the text and only with a recording; the event is then consumed, so the
    // label does nothing more with it.
    if (watched == text_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !recording_.empty()) {
        PlayRecording();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void InterludeTextWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || IsEnter(event)) {
        accept();
    } else if (event->key() == Qt::Key_Space) {
        // Space acts only while the button shows, that is while a translation exists and is not
        // yet shown.
        if (translate_->isVisible()) {
            ShowTranslation();
        }
    } else {
        QDialog::keyPressEvent(event);
    }
}

// The window is drawn by hand: a black face, a one-pixel frame just inside its edges and the title
// in 8 points at the top left, since the window has no title bar.
void InterludeTextWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(QColor(90, 110, 140));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    painter.drawText(QRect(10, 4, 300, 18), Qt::AlignLeft | Qt::AlignVCenter, title_);
}

void InterludeTextWindow::showEvent(QShowEvent* event) {
    // Centred again on every show at its current size.
    MakeBorderlessCentred(this, width(), height());
    QDialog::showEvent(event);
    // The database's sound comes first, then the content's recording; a missing file of either is
    // passed over in silence.
    Play(DatabaseFile(context_, "b2.wav"));
    PlayRecording();
}

QuotationWindow::QuotationWindow(AppContext& context, QWidget* parent)
    : InterludeTextWindow(context, QStringLiteral("TForm18"), QStringLiteral("Sentencje"), parent) {
}

void QuotationWindow::SetQuotation(const Quotation& quotation) {
    // The quotation's text is converted from the course's foreign code page; the description and
    // translation go through Polish.
    const CodePage page = context_.session.db.params.foreignCodePage();
    // A name of blanks only counts as no recording, which hides the play button.
    const std::string name = Trim(quotation.recording);
    const std::string recording =
        name.empty() ? std::string() : DatabaseFile(context_, "bssent/d_roz.cdr/" + name);
    SetContent(Foreign(quotation.text, page), Polish(quotation.description),
               Polish(quotation.translation), recording);
}

FactWindow::FactWindow(AppContext& context, QWidget* parent)
    : InterludeTextWindow(context, QStringLiteral("TForm38"), QStringLiteral("Czy wiesz"), parent) {
}

void FactWindow::SetFact(const std::string& fact) {
    // A fact has only its text, so SetContent gives it the single-text layout.
    SetContent(Polish(fact), QString(), QString(), std::string());
}

// ---- Picture -----------------------------------------------------------------------------

PictureWindow::PictureWindow(AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("TForm16"));
    ReturnFocusOnClose(this);
    setModal(true);
    // Frameless with a black face, so the screen around a picture stays black.
    setWindowFlag(Qt::FramelessWindowHint, true);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);

    background_ = new QLabel(this);
    background_->setObjectName(QStringLiteral("Image1"));
    background_->setAutoFillBackground(true);
    background_->setPalette(palette);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("Image2"));
    picture_->setScaledContents(true);
    // Created without a size; Arrange places it at the bottom of the screen.
    description_ = MakeTextLabel(this, QStringLiteral("L_Opis"), QRect(), 12, Qt::white);
    // Clicks anywhere reach the window, which closes on them.
    for (QLabel* label : {background_, picture_, description_}) {
        // The labels let every mouse press through to the window's mousePressEvent.
        label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
    // Arranged at once so that the window takes the screen's size even before any picture is set.
    Arrange();
}

void PictureWindow::SetPicture(const PictureItem& item) {
    description_->setText(Polish(item.description));
    // Both are reset first, so a missing or unreadable file leaves the window with no picture at
    // all rather than the one before.
    pixmap_ = QPixmap();
    pictureFile_.clear();
    const std::string file = PictureFilePath(context_.session.paths, item.name);
    if (!file.empty() && FileExists(file)) {
        QImageReader reader(QString::fromStdString(file));
        const QImage image = reader.read();
        // A file that exists but cannot be decoded gives a null image and no picture.
        if (!image.isNull()) {
            pixmap_ = QPixmap::fromImage(image);
            pictureFile_ = file;
        }
    }
    Arrange();
}

void PictureWindow::Arrange() {
    // The window's own screen, else the primary screen, else an 800 by 600 area when there is no
    // screen at all.
    const QScreen* screen =
        this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 800, 600);
    setGeometry(area);
    // Fixed to the screen's size, so the window always covers it.
    setFixedSize(area.size());
    background_->setGeometry(0, 0, area.width(), area.height());
    if (pixmap_.isNull()) {
        picture_->hide();
        picture_->setPixmap(QPixmap());
    } else {
        // PlacePicture chooses the picture's rectangle inside the screen area from the two sizes.
        const PicturePlacement place =
            PlacePicture(pixmap_.width(), pixmap_.height(), area.width(), area.height());
        // A scaled copy is made only when the chosen size differs from the file's; the aspect
        // ratio is ignored here because PlacePicture already chose both width and height.
        picture_->setPixmap(pixmap_.size() == QSize(place.width, place.height)
                                ? pixmap_
                                : pixmap_.scaled(place.width, place.height, Qt::IgnoreAspectRatio,
                                                 Qt::SmoothTransformation));
        picture_->setGeometry(place.left, place.top, place.width, place.height);
        picture_->show();
    }
    const int width = area.width() - 40;
    // Example: on a 1920 by 1080 screen the label is 1880 pixels wide; a description wrapping to
    // 40 pixels gets top 1080 - 18 - 40 = 1022, and an empty one still gets 20 pixels.
    const int height = std::max(description_->heightForWidth(width), 20);
    description_->setGeometry(20, area.height() - kDescriptionBottomGap - height, width, height);
    // Raised so the description lies over the picture when the two overlap.
    description_->raise();
}

void PictureWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || IsEnter(event)) {
        accept();
    } else {
        QDialog::keyPressEvent(event);
    }
}

void PictureWindow::mousePressEvent(QMouseEvent* event) {
    // Any left press anywhere closes the window.
    if (event->button() == Qt::LeftButton) {
        accept();
    }
}

void PictureWindow::showEvent(QShowEvent* event) {
    // Arranged again before showing, in case the window went to another screen.
    Arrange();
    QDialog::showEvent(event);
    PlayFile(context_, played_, DatabaseFile(context_, "b2.wav"));
}

// ---- The windows behind the scheduler ----------------------------------------------------

InterludeWindows::InterludeWindows(AppContext& context, QWidget* parent)
    : context_(context),
      quotation_(new QuotationWindow(context, parent)),
      fact_(new FactWindow(context, parent)),
      picture_(new PictureWindow(context, parent)) {}

InterludeWindows::~InterludeWindows() {
    // With a parent the windows may already be gone with it.
    delete quotation_.data();
    delete fact_.data();
    delete picture_.data();
}

const InterludePack* InterludeWindows::Pack(int pack, int kind1, int kind2) const {
    // Pack numbers start at 1 and go up to kInterludePacks; the number indexes the session's packs
    // directly.
    if (pack < 1 || pack > kInterludePacks) {
        return nullptr;
    }
    const InterludePack& found = context_.session.packs[static_cast<std::size_t>(pack)];
    // A pack that is not loaded, or is of another kind, is treated as absent; quotations and facts
    // accept one kind, pictures either of two.
    if (!found.loaded || (found.kind != kind1 && found.kind != kind2)) {
        return nullptr;
    }
    return &found;
}

namespace {

// Item n of items (1-based), item 1 when n lies outside; nullptr when there are none.
template <typename T>
const T* Item(const std::vector<T>& items, int n) {
    if (items.empty()) {
        return nullptr;
    }
    const int count = static_cast<int>(items.size());
    // Example with three items: n = 2 gives index 1, while n = 0 or n = 5 both give index 0.
    return &items[static_cast<std::size_t>(n < 1 || n > count ? 0 : n - 1)];
}

}  // namespace

void InterludeWindows::ShowQuotation(int pack, int item) {
    const InterludePack* found = Pack(pack, kQuotations, kQuotations);
    // Nothing shows when the pack is absent or of another kind, or when the window no longer
    // exists.
    if (found == nullptr || quotation_ == nullptr) {
        return;
    }
    if (const Quotation* quotation = Item(found->quotations, item)) {
        quotation_->SetQuotation(*quotation);
        // exec blocks until the learner closes the window.
        quotation_->exec();
    }
}

void InterludeWindows::ShowFact(int pack, int item) {
    const InterludePack* found = Pack(pack, kFacts, kFacts);
    if (found == nullptr || fact_ == nullptr) {
        return;
    }
    if (const std::string* fact = Item(found->facts, item)) {
        fact_->SetFact(*fact);
        fact_->exec();
    }
}

void InterludeWindows::ShowPicture(int pack, int item) {
    const InterludePack* found = Pack(pack, kPictures1, kPictures2);
    if (found == nullptr || picture_ == nullptr) {
        return;
    }
    if (const PictureItem* picture = Item(found->pictures, item)) {
        picture_->SetPicture(*picture);
        picture_->exec();
    }
}

bool InterludeWindows::OfferMatching() {
    // Without a matching callback, matching is never offered.
    return matching_ ? matching_() : false;
}

void InterludeWindows::SetPlayedHook(const PlayedHook& hook) {
    // The same hook goes to every window still present; a window already deleted is passed over.
    for (InterludeTextWindow* window : {static_cast<InterludeTextWindow*>(quotation_.data()),
                                        static_cast<InterludeTextWindow*>(fact_.data())}) {
        if (window != nullptr) {
            window->SetPlayedHook(hook);
        }
    }
    if (picture_ != nullptr) {
        picture_->SetPlayedHook(hook);
    }
}

}  // namespace dyd::ui
