/*
 * Shows example sentences of the open database in a borderless modal window. ShowExamples puts the
 * given text into the markup box and runs the dialog, and a search over the units' sentences can
 * replace that text. The box reports a clicked icon as a token, and IconUnit maps it to a unit: a
 * sound token plays that unit's recording, and any other token shows the unit's translation line
 * below the box. The Right and G keys step through the sound icons now inside the box, one per
 * press, using playCursor_. Each new text resets that cursor, and so does each scroll by the arrow
 * buttons or keys. Texts are kept as bytes in the database's foreign code page and converted to
 * Unicode only for the Qt widgets.
 */
#include "ui/content/examples_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "content/sentence_search.h"
#include "core/recording_path.h"
#include "sound/sound_player.h"
#include "ui/app_context.h"
#include "ui/shell/dialogs.h"
#include "ui/widgets/focus_return.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/markup_view.h"
#include "ui/widgets/sound_output.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/window_paint.h"
#include "ui/widgets/window_parts.h"

namespace dyd::ui {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 260;
// Picture numbers that MakeImageButton takes for the two scroll arrows.
constexpr int kImageScrollUp = 13;
constexpr int kImageScrollDown = 14;
// The markup box. The scroll arrows sit at its top and near its bottom: 52 + 160 - 1 = 211 for
// bottom(), minus 22 puts the down arrow at y 189.
const QRect kBoxArea(20, 52, 496, 160);

// A sound icon's token starts with "#S=" or "#s=". For example "#s=7" counts, while any other
// token and anything shorter than three characters does not.
bool IsSoundToken(std::string_view token) {
    return token.size() >= 3 && token[0] == '#' && (token[1] == 'S' || token[1] == 's') &&
           token[2] == '=';
}

// With Tab-only focus and no auto-default, Enter in the search field goes to returnPressed and not
// to a default button.
QPushButton* MakeTextButton(QWidget* parent, const QString& name, const QString& text,
                            const QRect& area) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(area);
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The foreign code page is used for every conversion in this window, both for the shown texts and
// for the searched text.
CodePage DatabasePage(const AppContext& context) {
    return context.session.db.params.foreignCodePage();
}

}  // namespace

ExamplesWindow::ExamplesWindow(AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("TInformacjaForm"));
    ReturnFocusOnClose(this);
    setModal(true);
    MakeBorderlessCentred(this, kWidth, kHeight);
    background_ = InterfacePicture(context.programPaths, "przyklady.bmp");

    box_ = new MarkupView(MarkupStyle::Example, this);
    box_->setObjectName(QStringLiteral("Pb1"));
    box_->setGeometry(kBoxArea);
    box_->setFocusPolicy(Qt::NoFocus);

    // A hidden label holding the current text as Unicode; SetText refreshes it together with the
    // box.
    textHolder_ = new QLabel(this);
    textHolder_->setObjectName(QStringLiteral("Label1"));
    textHolder_->hide();

    translation_ = MakeLabel(this, QStringLiteral("Label2"), QString(), QRect(20, 214, 496, 18));
    translation_->setTextFormat(Qt::PlainText);

    // The search button and the search field start at the same point (20, 233). OpenSearchField
    // shows the field and the Pokaż button in the button's place.
    searchButton_ = MakeTextButton(this, QStringLiteral("K_szukaj"), QStringLiteral("Szukaj"),
                                   QRect(20, 233, 84, 24));
    searchButton_->setToolTip(QStringLiteral("Szukaj zdań w bazie"));
    searchField_ = new QLineEdit(this);
    searchField_->setObjectName(QStringLiteral("E_Szukaj"));
    searchField_->setAccessibleName(QStringLiteral("Szukaj w zdaniach"));
    searchField_->setGeometry(20, 233, 300, 24);
    searchField_->setFont(QFont(QStringLiteral("Arial"), 10));
    showButton_ = MakeTextButton(this, QStringLiteral("K_Pokaz"), QStringLiteral("Pokaż"),
                                 QRect(326, 233, 70, 24));

    upButton_ =
        MakeImageButton(context, kImageScrollUp, QStringLiteral("btn_up"), QStringLiteral("▲"),
                        this, QPoint(kWidth - 2, kBoxArea.top()), QSize(22, 22));
    downButton_ =
        MakeImageButton(context, kImageScrollDown, QStringLiteral("btn_dn"), QStringLiteral("▼"),
                        this, QPoint(kWidth - 2, kBoxArea.bottom() - 22), QSize(22, 22));
    box_->AttachScrollButtons(upButton_, downButton_);
    okButton_ = MakeImageButton(context, kImageClose, QStringLiteral("B_OK"), QStringLiteral("X"),
                                this, QPoint(kWidth, 0), QSize(24, 24));
    okButton_->setToolTip(QStringLiteral("Wyjście"));

    // The icons the box draws, kept as in the window's set of pictures.
    for (const char* name : {"img_1", "img_2"}) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QString::fromLatin1(name));
        picture->hide();
    }

    connect(okButton_, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(searchButton_, &QAbstractButton::clicked, this, &ExamplesWindow::OpenSearchField);
    connect(showButton_, &QAbstractButton::clicked, this, &ExamplesWindow::Search);
    connect(searchField_, &QLineEdit::returnPressed, this, &ExamplesWindow::Search);
    connect(box_, &MarkupView::iconClicked, this, &ExamplesWindow::IconClicked);
    // Scrolling starts the walk over the sound icons again from the first visible one.
    connect(upButton_, &QAbstractButton::clicked, this, &ExamplesWindow::ResetPlayCursor);
    connect(downButton_, &QAbstractButton::clicked, this, &ExamplesWindow::ResetPlayCursor);
}

// Blocks until the window closes.
void ExamplesWindow::ShowExamples(const std::string& text, const std::string& searchText) {
    Prepare(text, searchText);
    exec();
}

// Each opening starts with only the search button shown. The field is prefilled with searchText,
// converted from the database page, so opening it shows that text ready to search.
void ExamplesWindow::Prepare(const std::string& text, const std::string& searchText) {
    box_->SetCodePage(DatabasePage(context_));
    searchField_->setText(Foreign(searchText, DatabasePage(context_)));
    searchField_->hide();
    showButton_->hide();
    searchButton_->show();
    SetText(text);
}

// The play cursor and the translation line are reset before the box gets the new text, so neither
// refers to icons of the previous text.
void ExamplesWindow::SetText(const std::string& text) {
    text_ = text;
    textHolder_->setText(Foreign(text, DatabasePage(context_)));
    ResetPlayCursor();
    translation_->clear();
    translation_->setToolTip(QString());
    box_->SetText(text_);
}

void ExamplesWindow::OpenSearchField() {
    showButton_->show();
    searchField_->show();
    searchButton_->hide();
    searchField_->setFocus();
}

// FromUtf8 fails when a typed character has no byte in the database page, and it names that
// character. The learner is told, and the field keeps the focus so the text can be corrected.
void ExamplesWindow::Search() {
    const CodePage page = DatabasePage(context_);
    const QByteArray typed = searchField_->text().toUtf8();
    std::string bad;
    const std::optional<std::string> bytes = FromUtf8(
        std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())), page, &bad);
    if (!bytes) {
        MessageBox::Show(
            context_, QStringLiteral("Znak „%1” nie występuje w tekstach tej bazy.").arg(Utf8(bad)),
            this);
        searchField_->setFocus();
        return;
    }
    const std::optional<std::string> found = SearchSentences(context_.session.db.units, *bytes);
    // When the search finds nothing, the shown text and the play cursor stay as they were.
    if (!found) {
        return;
    }
    SetText(*found);
}

// Tokens are Latin-1. A token that IconUnit cannot map to a unit is ignored.
void ExamplesWindow::IconClicked(const QString& token) {
    const QByteArray latin = token.toLatin1();
    const std::string_view marker(latin.constData(), static_cast<std::size_t>(latin.size()));
    const UnitTable& units = context_.session.db.units;
    const std::optional<int> unit = IconUnit(marker, units);
    if (!unit) {
        return;
    }
    if (IsSoundToken(marker)) {
        Play(*unit);
    } else {
        // A translation longer than the line shows whole under the mouse.
        const QString line = Polish(TranslationLine(units.unit(*unit)));
        translation_->setText(line);
        translation_->setToolTip(line);
    }
}

// Collects the units of sound icons whose hotspot lies vertically inside the box, in the box's
// hotspot order. With the box 160 high, y from 0 to 157 counts.
std::vector<int> ExamplesWindow::SoundUnitsInside() const {
    std::vector<int> units;
    for (const MarkupHotspot& hotspot : box_->hotspots()) {
        if (!IsSoundToken(hotspot.token) || hotspot.y < 0 || hotspot.y >= box_->height() - 2) {
            continue;
        }
        if (const std::optional<int> unit = IconUnit(hotspot.token, context_.session.db.units)) {
            units.push_back(*unit);
        }
    }
    return units;
}

// playCursor_ counts from 1. A value outside 1..count, after a reset or when fewer icons are
// visible than before, starts again at the first icon.
void ExamplesWindow::PlayNextSound() {
    if (box_->firstVisibleSound() < 0) {
        return;
    }
    const std::vector<int> units = SoundUnitsInside();
    if (units.empty()) {
        return;
    }
    const int count = static_cast<int>(units.size());
    if (playCursor_ < 1 || playCursor_ > count) {
        playCursor_ = 1;
    }
    const int unit = units[static_cast<std::size_t>(playCursor_ - 1)];
    // Moves forward and wraps. With 3 icons, cursor 3 plays the third and becomes 3 % 3 + 1 = 1.
    playCursor_ = playCursor_ % count + 1;
    Play(unit);
}

// playedHook_ sees every unit and path before the playing is tried, so it also records plays that
// then fail.
void ExamplesWindow::Play(int unit) {
    const std::string path = RecordingPath(context_.paths(), context_.session.db.units.unit(unit));
    if (playedHook_) {
        playedHook_(unit, path);
    }
    // Without a sound device that is said once in the program's run.
    const PlayOutcome outcome = PlayRecording(context_, path, false, [this](const QString& text) {
        MessageBox::Show(context_, text, this);
    });
    // A problem with the file itself is reported here on every play. Messages from PlayRecording
    // come through the lambda.
    if (!outcome.fileError.isEmpty()) {
        MessageBox::Show(context_, outcome.fileError, this);
    }
}

void ExamplesWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        // Escape closes the window with accept, like the close button.
        case Qt::Key_Escape:
            accept();
            return;
        // The arrows scroll only while their button is visible.
        case Qt::Key_Up:
            if (upButton_->isVisible()) {
                box_->ScrollUp();
                ResetPlayCursor();
            }
            return;
        case Qt::Key_Down:
            if (downButton_->isVisible()) {
                box_->ScrollDown();
                ResetPlayCursor();
            }
            return;
        case Qt::Key_Right:
        case Qt::Key_G:
            // The search field keeps its own letters and cursor keys.
            if (!searchField_->hasFocus()) {
                PlayNextSound();
            }
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter reaches the window only after the search field has run its search.
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void ExamplesWindow::paintEvent(QPaintEvent*) {
    PaintWindowBackground(this, background_, QStringLiteral("Przykładowe zdania"));
}

void ExamplesWindow::showEvent(QShowEvent* event) {
    MakeBorderlessCentred(this, width(), height());
    QDialog::showEvent(event);
}

}  // namespace dyd::ui
