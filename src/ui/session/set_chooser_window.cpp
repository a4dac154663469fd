/*
 * Lets the learner pick an exercise set by section and start it, or see learning results per
 * thematic group, in a borderless fixed-size window with two views chosen by mode_. Both views
 * share the section list; the sets view adds a set list, an info line and start and delete
 * buttons, and the results view adds the Learnt/Mastered toggle and a statistics panel over the
 * set list's area. Each list is a QListView over a ChooserListModel that shows only the rows from
 * a top index on, so scrolling is done by ScrollSections and ScrollSets moving that top, driven by
 * the arrow buttons and the keys. Prepare must run before each showing, as it resets the
 * selections, tops and visible widgets for the mode. Loading a set fills the session's CurrentSet
 * and then either hands its unit numbers back to a modal caller or builds a plan and opens the
 * plan window, after which RefreshAfterReturn rebuilds the rows.
 */
#include "ui/session/set_chooser_window.h"

#include <QAbstractListModel>
#include <QBitmap>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "core/exercise_sets.h"
#include "core/history.h"
#include "core/text.h"
#include "runner/runner.h"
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

// Window size, used by MakeBorderlessCentred in the constructor and in showEvent, and as the right
// edge at which the close button is placed.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Picture indices of the scroll buttons' images, passed to MakeImageButton.
constexpr int kImageUp = 13;
constexpr int kImageDown = 14;
// Geometry of the section list, the set list (also given to the statistics panel in the results
// view) and the info line just above the set list; the scroll and action buttons are placed
// relative to these.
const QRect kSectionArea(48, 71, 310, 341);
const QRect kSetArea(437, 150, 317, 343);
const QRect kInfoArea(437, 100, 317, 46);
// Auto-repeat timings in milliseconds: holding a scroll button steps once after 250 ms, then every
// 60 ms.
constexpr int kRepeatDelay = 250;
constexpr int kRepeatInterval = 60;

// Custom data roles start at Qt::UserRole so they cannot clash with Qt's own roles; the model
// answers them and the row delegate reads them.
enum Role {
    kLevelRole = Qt::UserRole,
    kDoneRole,
    kSelectedRole,
    kPercentRole,
    kBarRole,
    kResultsRole,
};

// Text colour, selection bar colour, and the fill and frame colours of the result bars.
const QColor kInk(25, 35, 50);
const QColor kSelection(0, 0, 128);
const QColor kBarFill(70, 140, 90);
const QColor kBarFrame(120, 120, 120);

// The one font for list rows and statistics lines, so row text and panel text match.
QFont ListFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    return font;
}

}  // namespace

// One row of a chooser list as the view draws it.
struct ChooserRow {
    // Text of the row, passed through Polish by the builders.
    QString name;
    // Only values 1 to 4 draw a level picture; others leave that column empty.
    int level = 0;
    bool done = false;
    bool results = false;  // a results row: percentage and bar
    // Percent is printed with a trailing %; bar is the fill width in pixels, clamped to
    // 0..kResultBarWidth when drawn.
    int percent = 0;
    int bar = 0;
    // Tooltip text; an empty tip shows no tooltip.
    QString tip;
};

// The rows of one list; the view shows the kChooserVisibleRows rows from top on, so a scroll step
// is a change of top and the view itself never scrolls.
class ChooserListModel final : public QAbstractListModel {
  public:
    using QAbstractListModel::QAbstractListModel;

    // Replacing the rows also resets the top to 0 and clears the selection, so a caller must set
    // its own top and selection afterwards, as BuildSections and BuildSetList do through
    // ScrollSections and ScrollSets.
    void SetRows(std::vector<ChooserRow> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        top_ = 0;
        selected_ = -1;
        endResetModel();
    }
    int size() const { return static_cast<int>(rows_.size()); }
    int top() const { return top_; }
    // A new top shifts which stored row every view position shows, so the whole model is reset; an
    // unchanged top returns early to avoid a needless reset.
    void SetTop(int top) {
        if (top == top_) {
            return;
        }
        beginResetModel();
        top_ = top;
        endResetModel();
    }
    // Only the old and the new row are repainted; passing -1 clears the selection, and Changed
    // ignores rows outside the visible window.
    void SetSelected(int row) {
        const int old = selected_;
        selected_ = row;
        Changed(old);
        Changed(row);
    }

    // At most kChooserVisibleRows rows are visible from top_ on; for example with 20 rows, top 15
    // and 12 visible rows the view gets 5, and a top past the end gives 0 rather than a negative
    // count.
    int rowCount(const QModelIndex& parent) const override {
        if (parent.isValid()) {
            return 0;
        }
        return std::clamp(size() - top_, 0, kChooserVisibleRows);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // The view's row is a position within the visible window; adding top_ gives the index into
        // rows_.
        const int row = top_ + index.row();
        if (!index.isValid() || row < 0 || row >= size()) {
            return {};
        }
        const ChooserRow& r = rows_[static_cast<std::size_t>(row)];
        switch (role) {
            case Qt::DisplayRole:
                return r.name;
            case Qt::ToolTipRole:
                return r.tip.isEmpty() ? QVariant() : QVariant(r.tip);
            case kLevelRole:
                return r.level;
            case kDoneRole:
                return r.done;
            case kSelectedRole:
                // Selection is kept in the model, not in the view's selection model, which
                // MakeList switches off with NoSelection.
                return row == selected_;
            case kPercentRole:
                return r.percent;
            case kBarRole:
                return r.bar;
            case kResultsRole:
                return r.results;
            default:
                return {};
        }
    }

  private:
    void Changed(int row) {
        // Converts an absolute row to its position in the view; rows scrolled out of sight, and
        // -1, emit nothing.
        const int shown = row - top_;
        if (shown >= 0 && shown < rowCount({})) {
            emit dataChanged(index(shown), index(shown));
        }
    }

    std::vector<ChooserRow> rows_;
    int top_ = 0;
    int selected_ = -1;
};

namespace {

// Draws a row: the selection bar, then for a set its level and done pictures and its name, for
// a results row the name, the percentage and the bar.
class ChooserRowDelegate final : public QStyledItemDelegate {
  public:
    // The pictures are held by reference to the window's members, so pictures assigned later by
    // LoadPictures are seen without rebuilding the delegate; setRows picks the set-row layout over
    // the plain-name layout.
    ChooserRowDelegate(const std::array<QPixmap, 4>& levels, const QPixmap& done,
                       const QPixmap& notDone, bool setRows, QObject* parent)
        : QStyledItemDelegate(parent),
          levels_(levels),
          done_(done),
          notDone_(notDone),
          setRows_(setRows) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect rect = option.rect;
        const bool selected = index.data(kSelectedRole).toBool();
        painter->save();
        painter->setFont(ListFont());
        if (selected) {
            // The selection bar is inset by one pixel on each side; text on it is drawn white.
            painter->fillRect(rect.adjusted(1, 0, -1, 0), kSelection);
        }
        painter->setPen(selected ? QColor(Qt::white) : kInk);
        const QString name = index.data(Qt::DisplayRole).toString();
        if (index.data(kResultsRole).toBool()) {
            // Results layout: the name elided to 175 px, the percentage at +183, then a frame at
            // +220 one pixel wider than the largest bar so a full bar fits inside it.
            const QRect nameRect(rect.left() + 4, rect.top(), 175, rect.height());
            painter->drawText(
                nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                painter->fontMetrics().elidedText(name, Qt::ElideRight, nameRect.width()));
            painter->drawText(QRect(rect.left() + 183, rect.top(), 36, rect.height()),
                              Qt::AlignVCenter | Qt::AlignLeft,
                              QString::number(index.data(kPercentRole).toInt()) + QLatin1Char('%'));
            const QRect frame(rect.left() + 220, rect.top() + 4, kResultBarWidth + 1,
                              rect.height() - 8);
            const int fill = std::clamp(index.data(kBarRole).toInt(), 0, kResultBarWidth);
            painter->fillRect(QRect(frame.left() + 1, frame.top() + 1, fill, frame.height() - 1),
                              kBarFill);
            painter->setPen(kBarFrame);
            painter->drawRect(frame);
        } else if (setRows_) {
            const int level = index.data(kLevelRole).toInt();
            // Centres a 16-px picture vertically; for example a 20-px row puts it 2 px below the
            // row's top.
            const int y = rect.top() + (rect.height() - 16) / 2;
            if (level >= 1 && level <= 4) {
                const QPixmap& picture = levels_[static_cast<std::size_t>(level - 1)];
                if (!picture.isNull()) {
                    painter->drawPixmap(rect.left() + 4, y, picture);
                } else {
                    painter->drawText(QRect(rect.left() + 4, y, 16, 16), Qt::AlignCenter,
                                      QString::number(level));
                }
            }
            const bool done = index.data(kDoneRole).toBool();
            const QPixmap& mark = done ? done_ : notDone_;
            if (!mark.isNull()) {
                painter->drawPixmap(rect.left() + 22, y, mark);
            } else {
                // Without the done or not-done picture a check mark or a dot stands in.
                painter->drawText(QRect(rect.left() + 22, y, 16, 16), Qt::AlignCenter,
                                  done ? QStringLiteral("✓") : QStringLiteral("·"));
            }
            // The name starts after the two 16-px picture columns at +4 and +22.
            const QRect nameRect(rect.left() + 42, rect.top(), rect.width() - 46, rect.height());
            painter->drawText(
                nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                painter->fontMetrics().elidedText(name, Qt::ElideRight, nameRect.width()));
        } else {
            // Section rows in the sets view show only the elided name.
            const QRect nameRect = rect.adjusted(6, 0, -4, 0);
            painter->drawText(
                nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                painter->fontMetrics().elidedText(name, Qt::ElideRight, nameRect.width()));
        }
        painter->restore();
    }

    // Fixed row height, which with uniform item sizes makes every row the same and keeps the
    // visible window at kChooserVisibleRows rows.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {100, kChooserRowHeight};
    }

  private:
    const std::array<QPixmap, 4>& levels_;
    const QPixmap& done_;
    const QPixmap& notDone_;
    bool setRows_;
};

// The view itself never scrolls: scroll bars are off and the model supplies only the visible
// window, and the view's selection is off because the model keeps it.
QListView* MakeList(QWidget* parent, const QString& name, const QRect& area,
                    ChooserListModel* model) {
    auto* list = new QListView(parent);
    list->setObjectName(name);
    list->setGeometry(area);
    list->setModel(model);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformItemSizes(true);
    list->setFocusPolicy(Qt::StrongFocus);
    // A transparent list and viewport let the window's background picture show through the rows.
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list->viewport()->setAutoFillBackground(false);
    // Mouse tracking sends moves without a pressed button, which eventFilter uses to switch the
    // cursor.
    list->viewport()->setMouseTracking(true);
    list->setContentsMargins(0, 2, 0, 0);
    return list;
}

// An outline drawn around another widget; it passes mouse events through to what lies under it and
// starts hidden.
QFrame* MakeFrame(QWidget* parent, const QString& name, const QString& colour) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame { border: 2px solid %1; border-radius: 3px; "
                                        "background: transparent; }")
                             .arg(colour));
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame->hide();
    return frame;
}

}  // namespace

// The statistics panel of the results view: a line per count, each with its bar.
class StatisticsPanel final : public QWidget {
  public:
    explicit StatisticsPanel(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("pb_stat"));
    }
    // New lines trigger a repaint.
    void SetLines(std::vector<PanelLine> lines) {
        lines_ = std::move(lines);
        update();
    }
    const std::vector<PanelLine>& lines() const { return lines_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(ListFont());
        constexpr int kLeft = 10;
        constexpr int kTop = 12;
        for (const PanelLine& line : lines_) {
            // Each line's y is an offset from the panel's top margin; the text fills the space
            // left of the bar and the bar frame starts at kLeft + kPanelBarX.
            const int y = kTop + line.y;
            painter.setPen(kInk);
            painter.drawText(QRect(kLeft, y, kPanelBarX - kLeft - 4, kPanelLineStep),
                             Qt::AlignVCenter | Qt::AlignLeft, Utf8(line.text));
            const QRect frame(kLeft + kPanelBarX, y + 3, kResultBarWidth + 1, kPanelLineStep - 6);
            painter.fillRect(
                QRect(frame.left() + 1, frame.top() + 1,
                      std::clamp(line.barWidth, 0, kResultBarWidth), frame.height() - 1),
                kBarFill);
            painter.setPen(kBarFrame);
            painter.drawRect(frame);
        }
    }

  private:
    std::vector<PanelLine> lines_;
};

// Builds the widgets of both views at once; Prepare later decides which of them are visible for
// the current mode.
SetChooserWindow::SetChooserWindow(AppContext& context, PlanWindow* planWindow, QWidget* parent)
    : KeyedDialog(parent), context_(context), planWindow_(planWindow) {
    setObjectName(QStringLiteral("TWyborZdanForm"));
    setWindowTitle(QStringLiteral("Ćwiczenia"));
    MakeBorderlessCentred(this, kWidth, kHeight);

    sectionModel_ = new ChooserListModel(this);
    setModel_ = new ChooserListModel(this);
    sectionList_ = MakeList(this, QStringLiteral("pb_dzialy2"), kSectionArea, sectionModel_);
    setList_ = MakeList(this, QStringLiteral("pb_paczki"), kSetArea, setModel_);
    setList_->setAccessibleName(QStringLiteral("Zestawy ćwiczeń w dziale"));
    sectionList_->setAccessibleName(QStringLiteral("Działy"));
    // The section list uses the plain-name layout (false) and the set list the layout with level
    // and done pictures (true).
    sectionList_->setItemDelegate(
        new ChooserRowDelegate(levelPictures_, donePicture_, notDonePicture_, false, sectionList_));
    setList_->setItemDelegate(
        new ChooserRowDelegate(levelPictures_, donePicture_, notDonePicture_, true, setList_));
    focusFrame_ = MakeFrame(this, QStringLiteral("shp_focus"), QStringLiteral("#d89a2a"));

    info_ = MakeLabel(this, QStringLiteral("lbl_info"), QString(), kInfoArea, 9);
    info_->setWordWrap(true);
    info_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Scroll buttons repeat while held and start hidden; ScrollSections and ScrollSets show each
    // only when there is somewhere to scroll.
    const auto scrollButton = [&context, this](const char* name, int image, const QString& text,
                                               QPoint topRight) {
        ImageButton* button = MakeImageButton(context, image, QString::fromLatin1(name), text, this,
                                              topRight, QSize(24, 24));
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(kRepeatDelay);
        button->setAutoRepeatInterval(kRepeatInterval);
        button->hide();
        return button;
    };
    // QRect::right() is left + width - 1, so adding 1 gives the true right edge; for the section
    // area that is 48 + 310 = 358, with the down button ending there and the up button ending 28
    // px to its left.
    const int sectionRight = kSectionArea.right() + 1;
    const int setRight = kSetArea.right() + 1;
    sectionUp_ = scrollButton("L_btn_up", kImageUp, QStringLiteral("▲"),
                              QPoint(sectionRight - 28, kSectionArea.bottom() + 6));
    sectionDown_ = scrollButton("L_btn_dn", kImageDown, QStringLiteral("▼"),
                                QPoint(sectionRight, kSectionArea.bottom() + 6));
    setUp_ = scrollButton("btn_up", kImageUp, QStringLiteral("▲"),
                          QPoint(setRight - 28, kSetArea.bottom() + 6));
    setDown_ = scrollButton("btn_dn", kImageDown, QStringLiteral("▼"),
                            QPoint(setRight, kSetArea.bottom() + 6));

    // Drawn as its neighbour "Usuń" is (the image list has no picture for that one).
    okButton_ = MakeImageButton(context, -1, QStringLiteral("B_OK"), QStringLiteral("Rozpocznij"),
                                this, QPoint(setRight, kSetArea.bottom() + 40), QSize(110, 30));
    // Start is shown only for a set with no problem, by SelectSet.
    okButton_->setToolTip(QStringLiteral("Rozpocznij ćwiczenie."));
    // Delete sits to the left of start under the set list, shown only for sets that UserSetId
    // accepts.
    deleteButton_ =
        MakeImageButton(context, -1, QStringLiteral("k_usun"), QStringLiteral("Usuń"), this,
                        QPoint(kSetArea.left() + 90, kSetArea.bottom() + 40), QSize(90, 30));
    deleteButton_->setToolTip(QStringLiteral("Wykasuj cwiczenie."));

    // Toggle buttons of the results view, switching ShowResults between learnt and mastered units.
    learntButton_ = MakeImageButton(context, -1, QStringLiteral("btnWyniki_powtorek"),
                                    QStringLiteral("Nauczone"), this,
                                    QPoint(kSetArea.left() + 150, 106), QSize(150, 30));
    learntButton_->setToolTip(QStringLiteral("Jednostki, których się uczysz."));
    masteredButton_ =
        MakeImageButton(context, -1, QStringLiteral("k_wynik_powt_2"), QStringLiteral("Opanowane"),
                        this, QPoint(setRight, 106), QSize(150, 30));
    masteredButton_->setToolTip(QStringLiteral("Jednostki, które już umiesz."));
    // Red outline around the active results toggle, placed by ShowResults.
    toggleFrame_ = MakeFrame(this, QStringLiteral("Shape1"), QStringLiteral("#d02020"));
    // The statistics panel takes the set list's area, which is hidden in the results view.
    statistics_ = new StatisticsPanel(this);
    statistics_->setGeometry(kSetArea);
    statistics_->hide();

    closeButton_ = MakeImageButton(context, kImageClose, QStringLiteral("B_Zamknij"),
                                   QStringLiteral("X"), this, QPoint(kWidth, 0), QSize(24, 24));
    closeButton_->setToolTip(QStringLiteral("Zamknij"));
    // All action buttons start hidden and are shown per mode or per selection; only the close
    // button is always visible.
    for (ImageButton* button :
         {okButton_, deleteButton_, learntButton_, masteredButton_, closeButton_}) {
        button->setCursor(Qt::PointingHandCursor);
        button->hide();
    }
    closeButton_->show();

    // ScrollSections and ScrollSets clamp the new top, so a step past either end does nothing.
    connect(sectionUp_, &QAbstractButton::clicked, this,
            [this] { ScrollSections(sectionTop_ - 1); });
    connect(sectionDown_, &QAbstractButton::clicked, this,
            [this] { ScrollSections(sectionTop_ + 1); });
    connect(setUp_, &QAbstractButton::clicked, this, [this] { ScrollSets(setTop_ - 1); });
    connect(setDown_, &QAbstractButton::clicked, this, [this] { ScrollSets(setTop_ + 1); });
    // The clicked index is a view position, so the current top is added; clicks on the section
    // list in the results view are ignored.
    connect(sectionList_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (mode_ == Mode::Sets) {
            FocusList(false);
            SelectSection(sectionTop_ + index.row());
        }
    });
    connect(setList_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        FocusList(true);
        SelectSet(setTop_ + index.row());
    });
    // A double click selects the row if needed, then loads it; LoadSelected itself refuses a set
    // whose start button is hidden.
    connect(setList_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (selectedSet_ != setTop_ + index.row()) {
            SelectSet(setTop_ + index.row());
        }
        LoadSelected();
    });
    connect(okButton_, &QAbstractButton::clicked, this, &SetChooserWindow::LoadSelected);
    connect(deleteButton_, &QAbstractButton::clicked, this, &SetChooserWindow::DeleteSelected);
    connect(learntButton_, &QAbstractButton::clicked, this,
            [this] { ShowResults(ResultsView::Learnt); });
    connect(masteredButton_, &QAbstractButton::clicked, this,
            [this] { ShowResults(ResultsView::Mastered); });
    connect(closeButton_, &QAbstractButton::clicked, this, &QDialog::reject);

    // The viewport's mouse moves reach eventFilter for the cursor; all events go on to
    // KeyedDialog::eventFilter.
    for (QListView* list : {sectionList_, setList_}) {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }
    // Gives KeyedDialog the context, the help page, the start button and LoadSelected as the key
    // action.
    SetKeys({&context_, QStringLiteral("jak.html"), false, okButton_, [this] { LoadSelected(); }});
}

SetChooserWindow::~SetChooserWindow() = default;

// ---- Opening ------------------------------------------------------------------------------------

void SetChooserWindow::ShowChooser(Mode mode) {
    // Modeless use: forCaller_ false makes LoadSelected build a plan and open the plan window
    // instead of returning units.
    mode_ = mode;
    forCaller_ = false;
    setModal(false);
    Prepare();
    show();
    raise();
    activateWindow();
    FocusList(false);
}

// Modal use for a caller wanting units: LoadSelected stores the set's unit numbers in chosen_ and
// accepts; closing without loading returns an empty optional.
std::optional<std::vector<std::int32_t>> SetChooserWindow::ChooseSetModally() {
    mode_ = Mode::Sets;
    forCaller_ = true;
    chosen_.reset();
    Prepare();
    exec();
    forCaller_ = false;
    return std::move(chosen_);
}

// Uses a temporary window with no plan window, which lives only for this one modal choice.
std::optional<std::vector<std::int32_t>> SetChooserWindow::ChooseSet(AppContext& context,
                                                                     QWidget* parent) {
    SetChooserWindow window(context, nullptr, parent);
    return window.ChooseSetModally();
}

// Re-centres on every showing; focus moves only for a show asked for by the program, not for one
// the window system sends.
void SetChooserWindow::showEvent(QShowEvent* event) {
    MakeBorderlessCentred(this, kWidth, kHeight);
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FocusList(false);
    }
}

namespace {

// The small pictures of a row are drawn on the list's paper; on the selected row their paper
// would show as a box, so the colour of their corner is made transparent.
QPixmap WithoutPaper(const QPixmap& picture) {
    // A null picture is returned as it is; otherwise every pixel with the colour of the top-left
    // pixel becomes transparent.
    if (picture.isNull()) {
        return picture;
    }
    const QImage image = picture.toImage();
    QPixmap cut = picture;
    cut.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, 0), Qt::MaskInColor)));
    return cut;
}

}  // namespace

// Pictures are read from the interface folder once per window; level pictures 1 to 4 go to indices
// 0 to 3.
void SetChooserWindow::LoadPictures() {
    if (picturesLoaded_) {
        return;
    }
    picturesLoaded_ = true;
    const AppPaths& paths = context_.paths();
    setsBackground_ = InterfacePicture(paths, "wybor_cw_a.bmp");
    resultsBackground_ = InterfacePicture(paths, "wybor_cw_2.bmp");
    for (int level = 1; level <= 4; ++level) {
        levelPictures_[static_cast<std::size_t>(level - 1)] =
            WithoutPaper(InterfacePicture(paths, "poziom" + std::to_string(level) + ".bmp"));
    }
    donePicture_ = WithoutPaper(InterfacePicture(paths, "cw_zrobione.bmp"));
    notDonePicture_ = WithoutPaper(InterfacePicture(paths, "cw_niezrobione.bmp"));
}

// Clears everything left from the last showing, then shows the widgets of the mode and fills its
// lists; ShowChooser and ChooseSetModally call it before each show.
void SetChooserWindow::Prepare() {
    LoadPictures();
    info_->clear();
    statistics_->SetLines({});
    deleteButton_->hide();
    okButton_->hide();
    selectedSection_ = -1;
    selectedSet_ = -1;
    sectionTop_ = 0;
    setTop_ = 0;
    setListFocused_ = false;
    sets_.clear();
    setModel_->SetRows({});
    const bool sets = mode_ == Mode::Sets;
    setWindowTitle(sets ? QStringLiteral("Ćwiczenia") : QStringLiteral("Wyniki"));
    setList_->setVisible(sets);
    info_->setVisible(sets);
    setUp_->hide();
    setDown_->hide();
    focusFrame_->setVisible(sets);
    learntButton_->setVisible(!sets);
    masteredButton_->setVisible(!sets);
    toggleFrame_->setVisible(!sets);
    statistics_->setVisible(!sets);
    sectionList_->viewport()->setCursor(Qt::ArrowCursor);
    if (sets) {
        BuildSections();
    } else {
        view_ = ResultsView::Learnt;
        ShowResults(ResultsView::Learnt);
    }
    update();
}

// ---- Sets view ----------------------------------------------------------------------------------

void SetChooserWindow::BuildSections() {
    // Each section becomes a name-only row; ScrollSections(0) then sets the top and shows the down
    // arrow only when there are more sections than visible rows.
    sections_ = SetSections(context_.session.history, context_.session.db.groups);
    std::vector<ChooserRow> rows;
    rows.reserve(sections_.size());
    for (const ChooserSection& section : sections_) {
        ChooserRow row;
        row.name = Polish(section.name);
        rows.push_back(std::move(row));
    }
    sectionModel_->SetRows(std::move(rows));
    sectionTop_ = -1;
    ScrollSections(0);
}

// Rebuilding the set list and clearing the set selection keeps no set of the previous section
// chosen.
void SetChooserWindow::SelectSection(int row) {
    if (mode_ != Mode::Sets || row < 0 || row >= static_cast<int>(sections_.size())) {
        return;
    }
    deleteButton_->hide();
    selectedSection_ = row;
    sectionModel_->SetSelected(row);
    BuildSetList();
    ClearSetSelection();
}

// With no valid section chosen the set list is emptied.
void SetChooserWindow::BuildSetList() {
    const LearnerSession& session = context_.session;
    sets_.clear();
    if (selectedSection_ >= 0 && selectedSection_ < static_cast<int>(sections_.size())) {
        sets_ =
            SetsOfSection(session.history,
                          GroupKey(sections_[static_cast<std::size_t>(selectedSection_)].groupId));
    }
    std::vector<ChooserRow> rows;
    rows.reserve(sets_.size());
    for (const ChooserSet& set : sets_) {
        // A set's record is a 1-based index into the history's records, so record 1 is records[0].
        const HistoryRecord& record =
            session.history.records[static_cast<std::size_t>(set.record - 1)];
        ChooserRow row;
        row.name = Polish(record.name);
        row.level = record.level;
        row.done = SetDone(record);
        rows.push_back(std::move(row));
    }
    setModel_->SetRows(std::move(rows));
    setTop_ = -1;
    ScrollSets(0);
}

void SetChooserWindow::ClearSetSelection() {
    selectedSet_ = -1;
    setModel_->SetSelected(-1);
    info_->clear();
    okButton_->hide();
    deleteButton_->hide();
}

// Probes the set before offering it: a problem-free set shows its latest result and the start
// button, a faulty one shows the problem text and no start button. The id is kept so
// RefreshAfterReturn can find the set again after its row moves.
void SetChooserWindow::SelectSet(int row) {
    if (mode_ != Mode::Sets || row < 0 || row >= static_cast<int>(sets_.size())) {
        return;
    }
    const LearnerSession& session = context_.session;
    selectedSet_ = row;
    setModel_->SetSelected(row);
    const HistoryRecord& record =
        session.history
            .records[static_cast<std::size_t>(sets_[static_cast<std::size_t>(row)].record - 1)];
    selectedSetId_ = record.id;
    const SetProblem problem =
        ProbeSet(session.paths, session.db.params.language, record.id, session.db.units);
    if (problem == SetProblem::None) {
        info_->setText(Utf8(LatestResultText(session.history, record.id)));
    } else {
        info_->setText(Utf8(SetProblemText(problem, record.name)));
    }
    okButton_->setVisible(problem == SetProblem::None);
    deleteButton_->setVisible(UserSetId(record.id));
}

// The top is clamped so the window stays full where possible; for example with 20 rows and 12
// visible rows the top lies in 0..8, and with fewer rows than visible it is 0. The arrows show
// only when rows lie above or below.
void SetChooserWindow::ScrollSections(int top) {
    const int count = sectionModel_->size();
    top = std::clamp(top, 0, std::max(0, count - kChooserVisibleRows));
    sectionTop_ = top;
    sectionModel_->SetTop(top);
    sectionUp_->setVisible(top > 0);
    sectionDown_->setVisible(top + kChooserVisibleRows < count);
}

// As ScrollSections, but the arrows never show in the results view, where the set list is hidden.
void SetChooserWindow::ScrollSets(int top) {
    const int count = setModel_->size();
    top = std::clamp(top, 0, std::max(0, count - kChooserVisibleRows));
    setTop_ = top;
    setModel_->SetTop(top);
    const bool sets = mode_ == Mode::Sets;
    setUp_->setVisible(sets && top > 0);
    setDown_->setVisible(sets && top + kChooserVisibleRows < count);
}

// In the results view only the section list takes focus and no frame is moved; in the sets view
// the frame is drawn 3 px around the chosen list.
void SetChooserWindow::FocusList(bool setList) {
    if (mode_ != Mode::Sets) {
        sectionList_->setFocus();
        return;
    }
    setListFocused_ = setList;
    QListView* list = setList ? setList_ : sectionList_;
    focusFrame_->setGeometry(list->geometry().adjusted(-3, -3, 3, 3));
    focusFrame_->raise();
    list->setFocus();
}

// With no selection any step selects row 0. The top moves just enough to keep the new row visible;
// for example top 0, 12 visible rows and row 12 give top 1.
void SetChooserWindow::MoveSelection(int step) {
    const bool setList = setListFocused_;
    const int count = setList ? static_cast<int>(sets_.size()) : static_cast<int>(sections_.size());
    if (count == 0) {
        return;
    }
    const int current = setList ? selectedSet_ : selectedSection_;
    const int row = current < 0 ? 0 : std::clamp(current + step, 0, count - 1);
    if (row == current) {
        return;
    }
    const int top = setList ? setTop_ : sectionTop_;
    int newTop = top;
    if (row < top) {
        newTop = row;
    } else if (row >= top + kChooserVisibleRows) {
        newTop = row - kChooserVisibleRows + 1;
    }
    if (setList) {
        ScrollSets(newTop);
        SelectSet(row);
    } else {
        ScrollSections(newTop);
        SelectSection(row);
    }
}

// F1 is always consumed, even when no help opener is set.
bool SetChooserWindow::HandleKey(int key) {
    if (key == Qt::Key_F1) {
        if (context_.openHelp) {
            context_.openHelp(mode_ == Mode::Results ? QStringLiteral("wyniki.html")
                                                     : QStringLiteral("jak.html"));
        }
        return true;
    }
    if (mode_ == Mode::Sets) {
        switch (key) {
            // Tab and Backtab both switch lists; entering a set list with nothing selected selects
            // its first set.
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                FocusList(!setListFocused_);
                if (setListFocused_ && selectedSet_ < 0 && !sets_.empty()) {
                    SelectSet(0);
                }
                return true;
            case Qt::Key_Up:
                MoveSelection(-1);
                return true;
            case Qt::Key_Down:
                MoveSelection(1);
                return true;
            default:
                break;
        }
    }
    return KeyedDialog::HandleKey(key);
}

// Only the cursor is changed here; the event always goes on to KeyedDialog.
bool SetChooserWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        // The pointing hand over rows that hold an entry, in the sets view.
        for (QListView* list : {sectionList_, setList_}) {
            if (watched == list->viewport()) {
                const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
                const bool entry = mode_ == Mode::Sets && list->indexAt(at).isValid();
                list->viewport()->setCursor(entry ? Qt::PointingHandCursor : Qt::ArrowCursor);
            }
        }
    }
    return KeyedDialog::eventFilter(watched, event);
}

// ---- Loading and deleting -----------------------------------------------------------------------

void SetChooserWindow::LoadSelected() {
    // Refuses unless a set is selected in the sets view and its start button is showing, that is
    // the set probed without a problem.
    if (mode_ != Mode::Sets || selectedSet_ < 0 || selectedSet_ >= static_cast<int>(sets_.size()) ||
        !okButton_->isVisible()) {
        return;
    }
    LearnerSession& session = context_.session;
    const HistoryRecord record = session.history.records[static_cast<std::size_t>(
        sets_[static_cast<std::size_t>(selectedSet_)].record - 1)];
    const int language = session.db.params.language;
    CurrentSet& set = session.currentSet;
    set.setKey = Trim(record.id);
    set.name = record.name;
    // Fills the session's CurrentSet and plan, then prepares the set; related sentences are wanted
    // only if the exampleSentences_ callback exists and returns true.
    LoadSet(session.paths, language, record.id, set, session.plan);
    PrepareSetForSession(
        set, session.db.units, session.db.relations,
        WantsRelatedSentences(session.settings, exampleSentences_ && exampleSentences_()),
        session.plan);
    // count not above zero means no unit remained, so the set is marked not ready and the problem
    // is re-probed; a probe that now finds nothing wrong is reported as NoUnits so the learner
    // still gets a reason.
    if (set.count <= 0) {
        // The set file changed since the set was chosen: nothing to practise.
        set.setKey.clear();
        set.ready = false;
        const SetProblem problem = ProbeSet(session.paths, language, record.id, session.db.units);
        const QString text = Utf8(SetProblemText(
            problem == SetProblem::None ? SetProblem::NoUnits : problem, record.name));
        info_->setText(text);
        okButton_->hide();
        ShowMessage(text);
        return;
    }
    // The modal caller receives the first count unit numbers and the dialog closes.
    if (forCaller_) {
        chosen_.emplace(set.unitNumbers.begin(), set.unitNumbers.begin() + set.count);
        accept();
        return;
    }
    // The plan's information text goes to the plan window; RefreshAfterReturn then brings done
    // marks and result texts up to date.
    const std::string info =
        BuildPlan(SelectedUnits(set), SessionMode::Learning, session.db.units, session.db.params,
                  session.settings, session.repetitions, session.plan);
    if (planWindow_ != nullptr) {
        planWindow_->Open(info);
    }
    RefreshAfterReturn();
    if (isVisible()) {
        activateWindow();
        FocusList(setListFocused_);
    }
}

// Only sets that UserSetId accepts can be deleted, and only after a yes from the injected
// confirmation_ or from a confirmation dialog.
void SetChooserWindow::DeleteSelected() {
    if (mode_ != Mode::Sets || selectedSet_ < 0 || selectedSet_ >= static_cast<int>(sets_.size())) {
        return;
    }
    LearnerSession& session = context_.session;
    const HistoryRecord record = session.history.records[static_cast<std::size_t>(
        sets_[static_cast<std::size_t>(selectedSet_)].record - 1)];
    if (!UserSetId(record.id)) {
        return;
    }
    const QString question = Utf8(DeleteSetQuestion(record.name));
    const bool yes = confirmation_ != nullptr
                         ? confirmation_->Ask(question)
                         : ConfirmationDialog::Confirm(context_, question, this);
    if (!yes) {
        return;
    }
    const int language = session.db.params.language;
    const SaveSetResult saved =
        SaveSet(session.paths, language, CurrentSet{}, {}, record.id, SaveSetMode::Delete);
    if (!saved.message.empty()) {
        ShowMessage(Utf8(saved.message));
    }
    // The history is synced only when the delete wrote or left the file unchanged; a sync message
    // wins over its error text.
    if (saved.status == SaveSetStatus::Written || saved.status == SaveSetStatus::Unchanged) {
        const SyncUserSetsResult sync =
            SyncUserSets(session.paths, language, context_.clock.Now(), session.history);
        if (!sync.message.empty()) {
            ShowMessage(Utf8(sync.message));
        } else if (!sync.saved && !sync.error.empty()) {
            ShowMessage(Utf8(std::string(kHistoryNotSavedMessage) + sync.error));
        }
        // The records of the deleted set were blanked; the store keeps no blanks, as the file
        // written from it holds none.
        std::erase_if(session.history.records,
                      [](const HistoryRecord& record) { return record.blank(); });
    }
    if (catalogueChanged_) {
        catalogueChanged_();
    }
    // Rebuilding the sections keeps the old top, clamped by ScrollSections if sections were
    // removed.
    deleteButton_->hide();
    // The section stays chosen while it still holds sets.
    const int groupId =
        selectedSection_ >= 0 ? sections_[static_cast<std::size_t>(selectedSection_)].groupId : -1;
    const int keepTop = sectionTop_;
    BuildSections();
    ScrollSections(keepTop);
    // Cleared first so a section that no longer exists leaves no stale index; the loop reselects
    // the section by group id, otherwise the set list is emptied.
    selectedSection_ = -1;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (sections_[i].groupId == groupId) {
            SelectSection(static_cast<int>(i));
            return;
        }
    }
    sets_.clear();
    setModel_->SetRows({});
    ScrollSets(0);
    ClearSetSelection();
}

// ---- Results view -------------------------------------------------------------------------------

void SetChooserWindow::ShowResults(ResultsView view) {
    // Mastered rows also carry a tooltip with the group's text; the section top is kept across the
    // switch between learnt and mastered.
    view_ = view;
    const LearnerSession& session = context_.session;
    results_ = ComputeResults(session.db.units, session.db.groups, session.repetitions,
                              session.settings.masteredInterval, view);
    std::vector<ChooserRow> rows;
    rows.reserve(results_.groups.size());
    for (const GroupResult& group : results_.groups) {
        ChooserRow row;
        row.name = Polish(group.name);
        row.results = true;
        row.percent = group.percent;
        row.bar = group.barWidth;
        if (view == ResultsView::Mastered) {
            row.tip = Utf8(group.text);
        }
        rows.push_back(std::move(row));
    }
    const int keepTop = sectionTop_;
    sectionModel_->SetRows(std::move(rows));
    sectionTop_ = -1;
    ScrollSections(keepTop);
    statistics_->SetLines(PanelLines(results_.counters));
    ImageButton* active = view == ResultsView::Learnt ? learntButton_ : masteredButton_;
    toggleFrame_->setGeometry(active->geometry().adjusted(-3, -3, 3, 3));
    toggleFrame_->raise();
}

// ---- Coming back --------------------------------------------------------------------------------

void SetChooserWindow::RefreshAfterReturn() {
    // refreshing_ stops a nested call from starting a second refresh while one is running.
    if (refreshing_) {
        return;
    }
    refreshing_ = true;
    if (mode_ == Mode::Results) {
        ShowResults(view_);
    } else if (selectedSection_ >= 0) {
        // The done pictures and the result text follow the results just recorded. A result
        // moves its set's records to the end of the history, and with them the set's row: the
        // set stays chosen wherever its row went.
        const ExerciseHistory& history = context_.session.history;
        // The id is taken before the rebuild, because rows may move and the selected row number
        // may point at another set afterwards.
        const std::string selectedId = selectedSet_ >= 0 ? selectedSetId_ : std::string();
        const int top = setTop_;
        BuildSetList();
        ScrollSets(top);
        int row = -1;
        for (std::size_t i = 0; i < sets_.size() && !selectedId.empty(); ++i) {
            if (history.records[static_cast<std::size_t>(sets_[i].record - 1)].id == selectedId) {
                row = static_cast<int>(i);
                break;
            }
        }
        if (row >= 0) {
            if (row < setTop_ || row >= setTop_ + kChooserVisibleRows) {
                // A row outside the window is scrolled to be the last visible row; for example row
                // 20 with 12 visible rows gives top 9, clamped by ScrollSets.
                ScrollSets(row - kChooserVisibleRows + 1);
            }
            SelectSet(row);
        } else {
            ClearSetSelection();
        }
    }
    refreshing_ = false;
}

void SetChooserWindow::changeEvent(QEvent* event) {
    KeyedDialog::changeEvent(event);
    // Refreshes each time the visible window becomes active again, such as on return from the plan
    // window.
    if (event->type() == QEvent::ActivationChange && isVisible() && isActiveWindow()) {
        RefreshAfterReturn();
    }
}

// Uses the injected message box when set, otherwise a box of its own over this window.
void SetChooserWindow::ShowMessage(const QString& text) {
    if (messages_ != nullptr) {
        messages_->ShowMessage(text);
    } else {
        MessageBox::Show(context_, text, this);
    }
}

void SetChooserWindow::paintEvent(QPaintEvent*) {
    // Each view has its own background picture; with no picture, plain panels 2 px larger than the
    // list areas are drawn instead.
    const QPixmap& picture = mode_ == Mode::Sets ? setsBackground_ : resultsBackground_;
    PaintWindowBackground(this, picture, windowTitle());
    if (picture.isNull()) {
        // The panels the picture would hold, so that the lists read on the plain face.
        QPainter painter(this);
        painter.setPen(QColor(190, 185, 175));
        painter.setBrush(QColor(255, 253, 247));
        painter.drawRect(kSectionArea.adjusted(-2, -2, 1, 1));
        painter.drawRect(kSetArea.adjusted(-2, -2, 1, 1));
    }
}

}  // namespace dyd::ui
