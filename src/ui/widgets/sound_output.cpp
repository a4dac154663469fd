/*
 * Plays recordings for the windows and keeps the sound output state they share in the AppContext,
 * with the texts and the crossed-out speaker mark used when no sound device works. PlayRecording
 * does nothing for a missing player or file. A clean play clears the failing flag. A play error is
 * either the file's own, returned to the caller, or an output failure, which sets the flag and
 * asks tell to show NoSoundMessage once per run.
 */
#include "ui/widgets/sound_output.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <algorithm>

#include "core/files.h"
#include "sound/sound_player.h"
#include "ui/app_context.h"
#include "ui/widgets/ui_text.h"

namespace dyd::ui {

QString NoSoundMessage() {
    return QStringLiteral(
        "Nie można odtworzyć nagrania: brak działającego urządzenia dźwiękowego. Program działa "
        "dalej bez dźwięku; ten komunikat nie pojawi się ponownie.");
}

QString NoSoundHint() {
    return QStringLiteral("Brak dźwięku: nie ma działającego urządzenia dźwiękowego");
}

QLabel* NoSoundMark(QWidget* parent, const QString& name, int size) {
    QPixmap icon(size, size);
    icon.fill(Qt::transparent);
    {
        // The painter lives in its own block, so it has finished with icon before the label takes
        // the pixmap.
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Points are fractions of size: a size of 20 puts the box at x 2.4 to 6.4 and the cone's
        // tip at x 11.6.
        const double s = size;
        // The speaker: a box and its cone.
        QPolygonF speaker;
        speaker << QPointF(0.12 * s, 0.38 * s) << QPointF(0.32 * s, 0.38 * s)
                << QPointF(0.58 * s, 0.14 * s) << QPointF(0.58 * s, 0.86 * s)
                << QPointF(0.32 * s, 0.62 * s) << QPointF(0.12 * s, 0.62 * s);
        painter.setPen(QPen(QColor(30, 50, 80), 1));
        painter.setBrush(QColor(90, 110, 140));
        painter.drawPolygon(speaker);
        // Crossed out.
        painter.setPen(
            QPen(QColor(190, 40, 30), std::max(1.5, s / 9), Qt::SolidLine, Qt::RoundCap));
        // The stroke is a ninth of the size wide, at least 1.5: a size of 27 gives 3.
        painter.drawLine(QPointF(0.1 * s, 0.9 * s), QPointF(0.9 * s, 0.1 * s));
    }
    auto* mark = new QLabel(parent);
    mark->setObjectName(name);
    mark->setPixmap(icon);
    mark->resize(size, size);
    mark->setToolTip(NoSoundHint());
    mark->setAccessibleName(NoSoundHint());
    mark->hide();
    return mark;
}

PlayOutcome PlayRecording(AppContext& context, const std::string& path, bool wait,
                          const std::function<void(const QString&)>& tell) {
    PlayOutcome outcome;
    // These cases return failed = false and leave the shared state untouched.
    if (context.sound == nullptr || path.empty() || !FileExists(path)) {
        return outcome;
    }
    const std::string error = context.sound->PlaySound(path, wait);
    SoundOutputState& state = context.soundOutput;
    if (error.empty()) {
        state.failing = false;
        return outcome;
    }
    outcome.failed = true;
    // The output works, so the failing flag is left as it was and only the file's message goes
    // back.
    if (!context.sound->outputFailed()) {
        outcome.fileError = Utf8(error);
        return outcome;
    }
    state.failing = true;
    if (!state.told) {
        // told is set before tell runs, and even when tell is empty, so the message never comes
        // later in the run.
        state.told = true;
        if (tell) {
            tell(NoSoundMessage());
        }
    }
    return outcome;
}

}  // namespace dyd::ui
