/*
 * Draws a bar chart of per-day counts and keeps one chosen day. That day's caption is printed
 * above the plot, shown as the column's tooltip and set as the accessible description. Every
 * rectangle is recomputed on demand from the widget size and font: CaptionRect on top, then
 * PlotRect with the scale strip to its left and the axis strip below, then ColumnRect and BarRect
 * inside the plot. ScaleTop, the rounded maximum of all counts, sets both the bar heights and the
 * scale strip's width. Hover, clicks, keys and SetDays all go through ChooseDay, which clamps the
 * index and repaints only on a change.
 */
#include "ui/session/forecast_chart.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace dyd::ui {
namespace {

const QColor kInk(25, 35, 50);
const QColor kBar(62, 112, 168);
const QColor kChosenBar(28, 66, 112);
const QColor kOverdue(176, 62, 48);
const QColor kGrid(25, 35, 50, 60);

constexpr int kCaptionLines = 2;
constexpr int kMargin = 4;
constexpr int kLabelEvery = 7;  // a date under every week's first bar

}  // namespace

ForecastChart::ForecastChart(QWidget* parent) : QWidget(parent) {
    // Mouse tracking delivers move events without a pressed button, so hovering alone changes the
    // chosen day.
    setMouseTracking(true);
    // Strong focus lets both Tab and a click give the chart the arrow keys.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Prognoza powtórek"));
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
}

void ForecastChart::SetDays(std::vector<Day> days) {
    days_ = std::move(days);
    // Set to -1 so that ChooseDay(0) always differs from it and refreshes the description, even
    // when day 0 was chosen before.
    chosen_ = -1;
    ChooseDay(0);
    update();
}

void ForecastChart::ChooseDay(int day) {
    // With no days, chosen_ becomes 0, not -1; paintEvent reads a caption only when days_ is
    // non-empty.
    if (days_.empty()) {
        chosen_ = 0;
        setAccessibleDescription(QString());
        return;
    }
    // Requests past either end stick to it: from day 0, Left asks for -1, is clamped to 0 and
    // returns early below.
    day = std::clamp(day, 0, static_cast<int>(days_.size()) - 1);
    if (day == chosen_) {
        return;
    }
    chosen_ = day;
    setAccessibleDescription(days_[static_cast<std::size_t>(day)].caption);
    update();
}

QRect ForecastChart::CaptionRect() const {
    QFont bold = font();
    bold.setBold(true);
    // Measured with the bold font the caption is painted in, two line spacings tall.
    return QRect(kMargin + 2, kMargin, width() - 2 * kMargin - 4,
                 QFontMetrics(bold).lineSpacing() * kCaptionLines);
}

QRect ForecastChart::PlotRect() const {
    // The scale's top figure stands half a line above the plot: it keeps clear of the caption's
    // second line.
    const int top = CaptionRect().bottom() + 6 + fontMetrics().height() / 2;
    // The plot starts right of the scale strip and ends above the axis strip; its size follows the
    // widget and font on every call.
    return QRect(kMargin + ScaleWidth(), top, width() - 2 * kMargin - ScaleWidth() - 2,
                 height() - top - AxisHeight() - kMargin);
}

QRect ForecastChart::ScaleLabelRect(int value) const {
    const QRect plot = PlotRect();
    const int top = ScaleTop();
    // Same mapping as the bars: with a plot 80 high and ScaleTop 50, value 25 sits 40 pixels above
    // the bottom.
    const int y = plot.bottom() - plot.height() * value / top;
    const int height = fontMetrics().height();
    return QRect(kMargin, y - height / 2, ScaleWidth() - 4, height);
}

int ForecastChart::AxisHeight() const {
    return fontMetrics().height() + 4;
}

int ForecastChart::ScaleWidth() const {
    // Sized to the top figure, the widest the scale writes, plus padding; a larger scale widens
    // the strip and narrows the plot.
    return fontMetrics().horizontalAdvance(QString::number(ScaleTop())) + 8;
}

QRect ForecastChart::ColumnRect(int day) const {
    if (day < 0 || day >= static_cast<int>(days_.size())) {
        return {};
    }
    const QRect plot = PlotRect();
    const int n = static_cast<int>(days_.size());
    // Integer edges share pixels exactly: with width 200 and 14 days, day 0 spans 0 to 13 and day
    // 1 starts at 14. Columns neither overlap nor leave gaps, and the last ends at plot.right().
    const int left = plot.left() + plot.width() * day / n;
    const int right = plot.left() + plot.width() * (day + 1) / n;
    return QRect(left, plot.top(), right - left, plot.height());
}

int ForecastChart::ScaleTop() const {
    // Starts at 1 so an empty or all-zero chart still divides by a positive top.
    int highest = 1;
    for (const Day& day : days_) {
        highest = std::max(highest, day.count);
    }
    // Tries 1, 2, 5, 10, 20, 50 and so on: a tallest count of 37 gives 50, 20 gives 20, 1 gives 1.
    for (int power = 1;; power *= 10) {
        for (int step : {1, 2, 5}) {
            if (step * power >= highest) {
                return step * power;
            }
        }
    }
}

QRect ForecastChart::BarRect(int day) const {
    const QRect column = ColumnRect(day);
    if (column.isEmpty() || days_[static_cast<std::size_t>(day)].count == 0) {
        return {};
    }
    const int count = days_[static_cast<std::size_t>(day)].count;
    // Every day with units shows at least a sliver.
    const int height = std::max(2, column.height() * count / ScaleTop());
    // Narrow columns keep a one-pixel gap; a 14-pixel column gives a bar 12 wide, starting 2
    // pixels in.
    const int gap = column.width() >= 6 ? 2 : 1;
    return QRect(column.left() + gap / 2 + 1, column.bottom() - height + 1,
                 std::max(1, column.width() - gap), height);
}

int ForecastChart::DayAt(QPoint point) const {
    const QRect plot = PlotRect();
    // The accepted band reaches below the plot by the axis height, so pointing at a date label
    // picks its day.
    if (days_.empty() || point.x() < plot.left() || point.x() > plot.right() ||
        point.y() < plot.top() || point.y() > plot.bottom() + AxisHeight()) {
        return -1;
    }
    // Columns tile the plot's full width, so any x that passed the check above falls in one of
    // them.
    for (int d = 0; d < static_cast<int>(days_.size()); ++d) {
        const QRect column = ColumnRect(d);
        if (point.x() >= column.left() && point.x() <= column.right()) {
            return d;
        }
    }
    return -1;
}

QSize ForecastChart::sizeHint() const {
    return {260, 132};
}

bool ForecastChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int day = DayAt(help->pos());
        if (day >= 0) {
            // Tied to the column's rectangle, the tooltip hides once the pointer leaves that
            // column.
            QToolTip::showText(help->globalPos(), days_[static_cast<std::size_t>(day)].caption,
                               this, ColumnRect(day));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        // Returning true even outside the bars keeps the base class from showing a tooltip of its
        // own.
        return true;
    }
    return QWidget::event(event);
}

void ForecastChart::mouseMoveEvent(QMouseEvent* event) {
    const int day = DayAt(event->position().toPoint());
    if (day >= 0) {
        ChooseDay(day);
    }
    QWidget::mouseMoveEvent(event);
}

void ForecastChart::mousePressEvent(QMouseEvent* event) {
    const int day = DayAt(event->position().toPoint());
    if (day >= 0) {
        ChooseDay(day);
    }
    QWidget::mousePressEvent(event);
}

void ForecastChart::keyPressEvent(QKeyEvent* event) {
    const int last = static_cast<int>(days_.size()) - 1;
    switch (event->key()) {
        case Qt::Key_Left:
            ChooseDay(chosen_ - 1);
            break;
        case Qt::Key_Right:
            ChooseDay(chosen_ + 1);
            break;
        case Qt::Key_Home:
            ChooseDay(0);
            break;
        case Qt::Key_End:
            ChooseDay(last);
            break;
        // Paging moves a week, the spacing of the date labels; ChooseDay clamps any overshoot, and
        // with no days End's -1 falls into its empty case.
        case Qt::Key_PageUp:
            ChooseDay(chosen_ - kLabelEvery);
            break;
        case Qt::Key_PageDown:
            ChooseDay(chosen_ + kLabelEvery);
            break;
        default:
            QWidget::keyPressEvent(event);  // the window's keys go on to the window
            return;
    }
    // Accepting marks the key as used, so it does not travel on to the parent.
    event->accept();
}

void ForecastChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Shrunk by one pixel so the pen's right and bottom edges fall inside the widget.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    // A dashed frame in the chosen-bar colour shows keyboard focus.
    painter.setPen(hasFocus() ? QPen(kChosenBar, 1, Qt::DashLine) : QPen(kGrid));
    painter.setBrush(QColor(255, 255, 255, 170));
    painter.drawRect(frame);

    const QFontMetrics metrics = fontMetrics();
    painter.setPen(kInk);
    if (!days_.empty()) {
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        // Kept to its two lines, whatever the text.
        painter.save();
        painter.setClipRect(CaptionRect());
        painter.drawText(CaptionRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         days_[static_cast<std::size_t>(chosen_)].caption);
        // Restoring drops the clip, so the scale and labels below are not cut off.
        painter.restore();
        painter.setFont(font());
    }

    // The scale: its top and middle figures with their grid lines, and the base line.
    const QRect plot = PlotRect();
    const int top = ScaleTop();
    for (int value : {top, top / 2}) {
        // The middle figure is written only when the top halves exactly: top 50 gets 25, top 5
        // skips it, and top 1 gives 0, which is skipped because the base figure is drawn
        // separately.
        if (value == 0 || (value == top / 2 && top % 2 != 0)) {
            continue;
        }
        const int y = plot.bottom() - plot.height() * value / top;
        painter.setPen(QPen(kGrid, 1, Qt::DotLine));
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.setPen(kInk);
        painter.drawText(ScaleLabelRect(value), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(value));
    }
    painter.setPen(kInk);
    painter.drawText(ScaleLabelRect(0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));

    for (int d = 0; d < static_cast<int>(days_.size()); ++d) {
        const Day& day = days_[static_cast<std::size_t>(d)];
        const QRect column = ColumnRect(d);
        if (d == chosen_) {
            painter.fillRect(column, QColor(62, 112, 168, 40));
        }
        const QRect bar = BarRect(d);
        if (!bar.isEmpty()) {
            painter.fillRect(bar, d == chosen_ ? kChosenBar : kBar);
            if (day.overdue > 0) {
                // The overdue part at the bottom: red and hatched, told apart without colour.
                const int height = std::max(1, bar.height() * day.overdue / day.count);
                const QRect part(bar.left(), bar.bottom() - height + 1, bar.width(), height);
                painter.fillRect(part, kOverdue);
                painter.fillRect(part, QBrush(Qt::white, Qt::BDiagPattern));
            }
        }
        // Days 0, 7, 14 and so on get a tick and a date label.
        if (d % kLabelEvery == 0) {
            const int labelWidth = metrics.horizontalAdvance(day.axisLabel);
            int x = column.center().x() - labelWidth / 2;
            // Clamped so the first and last labels stay inside the widget instead of being cut at
            // its edges.
            x = std::clamp(x, 1, width() - labelWidth - 2);
            painter.setPen(kInk);
            painter.drawLine(column.center().x(), plot.bottom() + 1, column.center().x(),
                             plot.bottom() + 3);
            painter.drawText(QRect(x, plot.bottom() + 3, labelWidth + 1, AxisHeight()),
                             Qt::AlignLeft | Qt::AlignTop, day.axisLabel);
        }
    }
    painter.setPen(kInk);
    // The base line runs one pixel under the bars' bottom row and is drawn last, so nothing covers
    // it.
    painter.drawLine(plot.left(), plot.bottom() + 1, plot.right(), plot.bottom() + 1);
}

}  // namespace dyd::ui
