#pragma once

// Playing a recording for a window, and what the learner is told when the sound output fails.
// A machine without a working sound device is told so once per run of the program, in Polish,
// in the window's message box, whichever window plays first; after that the windows only show it
// quietly (their play controls are drawn crossed out and say why in their tooltip) until a sound
// plays again. A file that cannot be played is the caller's to say.

#include <QString>
#include <functional>
#include <string>

class QLabel;
class QWidget;

namespace dyd::ui {

struct AppContext;

// What the windows share about the sound output; the AppContext holds it.
struct SoundOutputState {
    bool failing = false;  // the last sound failed at the output
    bool told = false;     // the learner has been told in this run
};

// The message said once, and the tooltip of the play controls after it.
QString NoSoundMessage();
QString NoSoundHint();

// A small crossed-out speaker with NoSoundHint as its tooltip and name, hidden at first: the
// quiet mark of a window that plays without a play button of its own.
QLabel* NoSoundMark(QWidget* parent, const QString& name, int size);

struct PlayOutcome {
    bool failed = false;  // nothing is heard
    QString fileError;    // the file's own message (the output was fine); empty otherwise
};

// Plays path through the context's player (nothing for an empty or missing file, or without a
// player). tell shows the once-told message in the caller's message box.
PlayOutcome PlayRecording(AppContext& context, const std::string& path, bool wait,
                          const std::function<void(const QString&)>& tell);

}  // namespace dyd::ui
