/*
 * Runs a modal dialog that adds or edits one vocabulary unit: text fields for each EditorField,
 * combos for kind, group, level and part of speech, plus controls to attach, record, play and
 * remove a WAV recording. Prepare must run before the dialog is shown; Edit does that and then
 * blocks in exec. Prepare builds a fresh UnitEditor over the session's database, and the form is
 * filled from it. Every user edit is checked against the field's code page and taken back if
 * refused. Save reads the form into EditorFields, hands them to UnitEditor::Store, and then either
 * closes (editing) or clears the form for the next unit (adding). Recording-button events go to a
 * UnitRecordingControl made by SetRecorder, which calls back through this window as its
 * UnitRecordingHost; dirty_, lastGood_ and recordingRef_ carry form state between these steps.
 */
#include "ui/content/unit_editor_window.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <algorithm>
#include <filesystem>

#include "core/text.h"
#include "runner/answer_check.h"
#include "runner/runner.h"
#include "sound/sound_player.h"
#include "sound/wav_file.h"
#include "ui/app_context.h"
#include "ui/shell/comment_dialog.h"
#include "ui/shell/dialogs.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/record_button.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/window_paint.h"
#include "ui/widgets/window_parts.h"

namespace dyd::ui {
namespace {

constexpr int kNoPicture = -1;  // text buttons: drawn on a plain face
constexpr int kLabelX = 8;
constexpr int kLabelWidth = 264;
constexpr int kFieldX = 278;
constexpr int kFieldWidth = 252;
constexpr int kRowHeight = 24;
constexpr int kSideX = 540;
constexpr int kSideWidth = 88;
constexpr int kRecordRowY = 162;
constexpr int kGroupRowY = 300;
constexpr const char* kHelpPage = "wlasne_bazy.html";

// Rows 0..2 lie in the low window, rows 3..5 below the recording controls.
int RowY(int row) {
    // Row 1 gives 106 and row 2 gives 132; row 3 jumps to 196 and row 5 gives 248, which leaves
    // space for the recording row at kRecordRowY (162).
    return row < 3 ? 80 + row * 26 : 196 + (row - 3) * 26;
}

// Passes the area's top-right corner, one pixel further right, together with the area's size,
// instead of its top-left corner; every text button gets a 9-point font and a tooltip.
ImageButton* TextButton(const AppContext& context, const char* name, const QString& text,
                        const QString& hint, QWidget* parent, const QRect& area) {
    ImageButton* button = MakeImageButton(context, kNoPicture, QString::fromLatin1(name), text,
                                          parent, area.topRight() + QPoint(1, 0), area.size());
    button->setToolTip(hint);
    QFont font = button->font();
    font.setPointSize(9);
    button->setFont(font);
    return button;
}

// Strong focus lets the combos take focus both by Tab and by click.
QComboBox* MakeCombo(QWidget* parent, const char* name, const QRect& area) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setGeometry(area);
    combo->setCursor(Qt::PointingHandCursor);
    combo->setFocusPolicy(Qt::StrongFocus);
    return combo;
}

QString Text(std::string_view utf8) {
    return Utf8(utf8);
}

}  // namespace

// Starts borderless and centred at the low height. Build creates every child widget here, but the
// form stays empty until Prepare.
UnitEditorWindow::UnitEditorWindow(AppContext& context, QWidget* parent)
    : KeyedDialog(parent), context_(context) {
    setObjectName(QStringLiteral("TForm13"));
    setWindowTitle(QStringLiteral("Edycja jednostki"));
    setModal(true);
    MakeBorderlessCentred(this, kEditorWidth, kEditorLowHeight);
    Build();
}

UnitEditorWindow::~UnitEditorWindow() = default;

void UnitEditorWindow::Build() {
    // Item i stands for kind i + 1; ApplyKind, PageOf and ReadFields all add 1 to the current
    // index.
    kind_ = MakeCombo(this, "CB_Typ_Cw", QRect(kLabelX, 48, 130, kRowHeight));
    for (const std::string_view kind : kKindNames) {
        kind_->addItem(Text(kind));
    }
    editPicture_ = MakeLabel(this, QStringLiteral("I_edycja"), QStringLiteral("✎ edycja"),
                             QRect(156, 48, 90, kRowHeight), 9);
    editPicture_->setStyleSheet(
        QStringLiteral("QLabel { background: #f4d27a; color: #3a2a00; border: 1px solid #b08a30;"
                       " border-radius: 4px; padding-left: 6px; font-weight: bold; }"));
    // Width 278 + 252 - 256 = 274, so the status text ends at the right edge of the fields.
    status_ = MakeLabel(this, QStringLiteral("L_Opis"), QString(),
                        QRect(256, 48, kFieldX + kFieldWidth - 256, kRowHeight), 9);
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont statusFont = status_->font();
    statusFont.setBold(true);
    status_->setFont(statusFont);

    AddField(EditorField::Foreign, "E_Ang", "L_Ang", 0);
    AddField(EditorField::Native, "E_Pol", "L_Pol", 1);
    AddField(EditorField::Synonyms, "E_Synonimy", "L_Synonimy", 2);
    AddField(EditorField::Plural, "E_L_Mnoga", "L_l_mnoga", 3);
    Field(EditorField::Plural)->setAccessibleName(QStringLiteral("Liczba mnoga"));
    AddField(EditorField::Comment, "E_Komentarz", "L_Komentarz", 4);
    AddField(EditorField::Hint, "E_Podpowiedz", "L_Podpowiedz", 5);
    // ApplyKind never relabels the Comment field, so it gets its fixed caption once here.
    Label(EditorField::Comment)->setText(Text(kCommentCaption));
    // Never shown: its attribute is kept as the unit holds it.
    AddField(EditorField::ExtraTranslation, "E_Tlumaczenie_2", "L_Tlumaczenie_2", 5);
    Field(EditorField::ExtraTranslation)->hide();
    Label(EditorField::ExtraTranslation)->hide();

    // Height 2 * 24 + 2 = 50 covers rows 0 and 1 (y 80 to 130).
    save_ = TextButton(context_, "K_zapisz_i_nowe", QStringLiteral("Zapisz"),
                       QStringLiteral("Zapisz i dodaj następne"), this,
                       QRect(kSideX, RowY(0), kSideWidth, 2 * kRowHeight + 2));
    close_ = MakeImageButton(context_, kImageClose, QStringLiteral("B_Zamknij"),
                             QStringLiteral("X"), this, QPoint(kEditorWidth, 0), QSize(24, 24));
    close_->setToolTip(QStringLiteral("Zamknij"));

    // The recording.
    attach_ = TextButton(context_, "K_Nagranie", QStringLiteral("Wczytaj"),
                         QStringLiteral("Wczytaj nagranie"), this,
                         QRect(kLabelX, kRecordRowY, 70, kRowHeight));
    const QString recordText = QStringLiteral("Nagraj");
    record_ = new RecordButton(QStringLiteral("K_nagraj"), recordText, this);
    record_->setGeometry(90, kRecordRowY, 70, kRowHeight);
    QFont recordFont = record_->font();
    recordFont.setPointSize(9);
    recordFont.setBold(true);
    record_->setFont(recordFont);
    record_->setToolTip(QStringLiteral("Nagraj z mikrofonu"));
    record_->setCursor(Qt::PointingHandCursor);
    // The order must match ShowRecordPicture's indices: Idle 0, Recording 1, Hover 2. The pictures
    // are rendered with the button's font, so the font has to be set before this loop.
    const RecordPicture states[] = {RecordPicture::Idle, RecordPicture::Recording,
                                    RecordPicture::Hover};
    for (std::size_t i = 0; i < recordPictures_.size(); ++i) {
        recordPictures_[i] = RecordButtonPicture(states[i], recordText, record_->font());
    }
    record_->ShowPicture(recordPictures_[0]);
    // The timer must exist before SetRecorder, which binds the recording control to it. Until then
    // the handler does nothing.
    recordTimer_ = new RecordLimitTimer(this);
    recordTimer_->SetHandler([this] {
        if (recording_) {
            recording_->TimerFired();
        }
    });
    play_ = TextButton(context_, "k_graj", QStringLiteral("Odtwórz"),
                       QStringLiteral("Odtwórz nagranie"), this,
                       QRect(164, kRecordRowY, 70, kRowHeight));
    removeRecording_ =
        TextButton(context_, "k_kasuj_nag", QStringLiteral("usuń"), QStringLiteral("Usuń nagranie"),
                   this, QRect(238, kRecordRowY, 50, kRowHeight));
    recordingName_ = MakeLabel(this, QStringLiteral("L_Wav_Ang"), QString(),
                               QRect(296, kRecordRowY, kFieldX + kFieldWidth - 296, kRowHeight), 9);
    recordingName_->setTextFormat(Qt::PlainText);

    // more_ and less_ share one rectangle; SetTall shows exactly one of them.
    more_ = TextButton(context_, "k_opcje_wiecej", QStringLiteral("więcej ▼"),
                       QStringLiteral("Pokaż dodatkowe opcje"), this,
                       QRect(kSideX, kRecordRowY, kSideWidth, kRowHeight));
    less_ = TextButton(context_, "K_Ukryj", QStringLiteral("mniej ▲"),
                       QStringLiteral("Schowaj dodatkowe opcje"), this,
                       QRect(kSideX, kRecordRowY, kSideWidth, kRowHeight));

    // Group, level and part of speech, each headed by its word.
    const int groupX = 16;
    const int levelX = 250;
    const int partX = 316;
    groupHeading_ = MakeLabel(this, QStringLiteral("L_Grupa"), QStringLiteral("Grupa tematyczna:"),
                              QRect(groupX, kGroupRowY - 20, 200, 18), 9);
    levelHeading_ = MakeLabel(this, QStringLiteral("L_Poziom"), QStringLiteral("Poziom:"),
                              QRect(levelX, kGroupRowY - 20, 60, 18), 9);
    partHeading_ = MakeLabel(this, QStringLiteral("L_Typ"), QStringLiteral("Typ:"),
                             QRect(partX, kGroupRowY - 20, 100, 18), 9);
    group_ = MakeCombo(this, "CB_Gr_Tem", QRect(groupX, kGroupRowY, 196, kRowHeight));
    newGroup_ = TextButton(context_, "K_nowa_g_tem", QStringLiteral("+"),
                           QStringLiteral("Dodaj nową grupę tematyczną"), this,
                           QRect(groupX + 200, kGroupRowY, 26, kRowHeight));
    level_ = MakeCombo(this, "CB_Poziom", QRect(levelX, kGroupRowY, 56, kRowHeight));
    // Item i is level i + 1.
    for (int level = 1; level <= 4; ++level) {
        level_->addItem(QString::number(level));
    }
    part_ = MakeCombo(this, "CB_Rodzaj",
                      QRect(partX, kGroupRowY, kFieldX + kFieldWidth - partX, kRowHeight));
    for (const std::string_view part : kPartNames) {
        part_->addItem(Text(part));
    }
    saveSet_ = TextButton(context_, "K_Zapisz_cw", QStringLiteral("Zapisz\nćwiczenie"),
                          QStringLiteral("Zapisz wprowadzone słówka jako nowe ćwiczenie"), this,
                          QRect(kSideX, RowY(4), kSideWidth, 2 * kRowHeight + 2));

    // Wiring.
    connect(save_, &QAbstractButton::clicked, this, &UnitEditorWindow::Save);
    connect(close_, &QAbstractButton::clicked, this, &UnitEditorWindow::reject);
    connect(attach_, &QAbstractButton::clicked, this, &UnitEditorWindow::AttachFile);
    connect(play_, &QAbstractButton::clicked, this, &UnitEditorWindow::Play);
    connect(removeRecording_, &QAbstractButton::clicked, this, &UnitEditorWindow::RemoveRecording);
    connect(more_, &QAbstractButton::clicked, this, [this] { SetTall(true); });
    connect(less_, &QAbstractButton::clicked, this, [this] { SetTall(false); });
    connect(newGroup_, &QAbstractButton::clicked, this, &UnitEditorWindow::NewGroup);
    connect(saveSet_, &QAbstractButton::clicked, this, &UnitEditorWindow::SaveAsSet);
    // Relabels the fields for the new kind and marks the form dirty. Code that loads a unit blocks
    // this signal so that loading does not count as a change.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
        ApplyKind();
        Changed();
    });
    for (QComboBox* box : {group_, level_, part_}) {
        connect(box, &QComboBox::currentIndexChanged, this, &UnitEditorWindow::Changed);
    }
    connect(record_, &RecordButton::entered, this, [this] {
        if (recording_) {
            recording_->PointerEntered();
        }
    });
    connect(record_, &RecordButton::left, this, [this] {
        if (recording_) {
            recording_->PointerLeft();
        }
    });
    // The target is read again at every press, so a take always goes to the unit that is open now.
    connect(record_, &RecordButton::pressed, this, [this](PointerButton button) {
        if (recording_) {
            recording_->SetTarget(editor_ != nullptr ? editor_->RecordingTarget() : std::string());
            recording_->ButtonDown(button);
        }
    });
    connect(record_, &RecordButton::released, this, [this] {
        if (recording_) {
            recording_->ButtonUp();
        }
    });

    // Save is both the dialog's main action and the button tied to it.
    DialogKeys keys;
    keys.context = &context_;
    keys.helpPage = QString::fromLatin1(kHelpPage);
    keys.mainButton = save_;
    keys.main = [this] { Save(); };
    SetKeys(std::move(keys));
    // These are not line edits, so eventFilter passes their keys straight on to KeyedDialog.
    for (QWidget* control : {static_cast<QWidget*>(kind_), static_cast<QWidget*>(group_),
                             static_cast<QWidget*>(level_), static_cast<QWidget*>(part_)}) {
        control->installEventFilter(this);
    }
    // composed_ is still unset here. This is harmless only because isTall is false, which stops
    // SetTall before it reads composed_.
    SetTall(false);
}

// textEdited fires only for user edits, not for setText or clear, so loading a unit does not run
// FieldEdited. Widgets are stored by the enum's value for Field and Label.
QLineEdit* UnitEditorWindow::AddField(EditorField field, const char* name, const char* labelName,
                                      int row) {
    auto* label = MakeLabel(this, QString::fromLatin1(labelName), QString(),
                            QRect(kLabelX, RowY(row), kLabelWidth, kRowHeight), 9);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(kFieldX, RowY(row), kFieldWidth, kRowHeight);
    edit->setMaxLength(FieldLength(field));
    edit->setFont(QFont(QStringLiteral("Arial"), 10));
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this, field] { FieldEdited(field); });
    label->setBuddy(edit);  // the label names the field for screen readers
    fields_[static_cast<std::size_t>(field)] = edit;
    labels_[static_cast<std::size_t>(field)] = label;
    return edit;
}

void UnitEditorWindow::SetRecorder(Recorder& recorder) {
    // Replaces any earlier control; this window serves as its host.
    recording_ = std::make_unique<UnitRecordingControl>(recorder, *recordTimer_,
                                                        static_cast<UnitRecordingHost&>(*this));
}

// ---- Opening ------------------------------------------------------------------------------------

void UnitEditorWindow::Prepare(int editedUnit, std::vector<int>* composed) {
    // Uses the caller's list of composed units when one is given, otherwise the window's own list.
    composed_ = composed != nullptr ? composed : &ownComposed_;
    LearnerSession& session = context_.session;
    // A new UnitEditor each time, bound to the session's paths, database, repetitions and the
    // chosen composed list.
    editor_ =
        std::make_unique<UnitEditor>(session.paths, session.db, session.repetitions, *composed_);
    unitsStored_ = false;
    groupsChanged_ = false;
    if (recording_) {
        recording_->Forget();
    }
    // Groups must be filled before PrepareForUnit, because ShowFields looks the unit's groupId up
    // in groupIds_.
    editor_->Open(editedUnit);
    FillGroups();
    {
        // Defaults without firing Changed: index 1 means level 2, kOtherPart - 1 selects that
        // part, and index 0 means kind 1.
        const QSignalBlocker quietLevel(level_);
        const QSignalBlocker quietPart(part_);
        const QSignalBlocker quietKind(kind_);
        level_->setCurrentIndex(1);
        part_->setCurrentIndex(kOtherPart - 1);
        kind_->setCurrentIndex(0);
    }
    saveSet_->hide();
    SetTall(false);
    PrepareForUnit();
    Field(EditorField::Foreign)->setFocus();
}

// True if any Store succeeded while the dialog was open, even when it was later closed without
// saving.
bool UnitEditorWindow::Edit(int editedUnit, std::vector<int>* composed) {
    Prepare(editedUnit, composed);
    exec();
    return unitsStored_;
}

// Skips group id 0 and selects the first kDefaultGroupId entry, else the first entry, else none.
// For ids 0, 5, D (the default) the combo holds 5 and D, groupIds_ is {5, D}, and index 1 is
// chosen.
void UnitEditorWindow::FillGroups() {
    const QSignalBlocker quiet(group_);
    group_->clear();
    groupIds_.clear();
    int chosen = -1;
    for (const Group& group : context_.session.db.groups) {
        if (group.groupId == 0) {
            continue;
        }
        if (group.groupId == kDefaultGroupId && chosen < 0) {
            chosen = group_->count();
        }
        group_->addItem(Polish(group.name));
        groupIds_.push_back(group.groupId);
    }
    group_->setCurrentIndex(chosen >= 0 ? chosen : (group_->count() > 0 ? 0 : -1));
}

// In add mode it clears every field and the recording; in edit mode it loads the unit. lastGood_
// is then taken as the baseline for undoing refused letters.
void UnitEditorWindow::PrepareForUnit() {
    const bool edit = editor_->editMode();
    const EditorFields& fields = editor_->fields();
    if (edit) {
        ShowFields(fields);
    } else {
        for (QLineEdit* field : fields_) {
            field->clear();
        }
        ShowRecording({});
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        lastGood_[i] = fields_[i]->text();
    }
    editPicture_->setVisible(edit);
    // Play and remove appear only when editing a unit that already has a recording.
    const bool hasRecording = edit && !recordingRef_.empty();
    play_->setVisible(hasRecording);
    removeRecording_->setVisible(hasRecording);
    save_->setToolTip(edit ? QStringLiteral("Zapisz") : QStringLiteral("Zapisz i dodaj następne"));
    if (recording_) {
        recording_->Forget();
        recording_->SetTarget(editor_->RecordingTarget());
    }
    status_->clear();
    newGroup_->setVisible(tall() && context_.session.db.params.learnerMade);
    ApplyKind();
    // Loading counts as clean. UpdateButtons sets the record and attach visibility, and then Save
    // is hidden anyway, so only a later edit can bring it back.
    dirty_ = false;
    UpdateButtons();
    save_->hide();
    // Editing shows attach even if the foreign field is empty, which UpdateButtons would not do.
    if (edit) {
        attach_->show();
    }
}

// Out-of-range values are clamped to valid items: kind 0 selects index 0 and kind 7 selects index
// 2.
void UnitEditorWindow::ShowFields(const EditorFields& fields) {
    const DatabaseParameters& params = context_.session.db.params;
    {
        const QSignalBlocker quiet(kind_);
        kind_->setCurrentIndex(std::clamp(fields.kind, 1, 3) - 1);
    }
    for (int i = 0; i < kEditorFieldCount; ++i) {
        const auto field = static_cast<EditorField>(i);
        const std::string& bytes = fields[field];
        // Stored bytes are decoded with the code page that fits this field for the unit's kind.
        Field(field)->setText(Utf8(ToUtf8(bytes, FieldCodePage(field, fields.kind, params))));
    }
    const QSignalBlocker quietGroup(group_);
    const QSignalBlocker quietLevel(level_);
    const QSignalBlocker quietPart(part_);
    // A groupId not in the list leaves FillGroups' choice as it was.
    const auto at = std::find(groupIds_.begin(), groupIds_.end(), fields.groupId);
    if (at != groupIds_.end()) {
        group_->setCurrentIndex(static_cast<int>(at - groupIds_.begin()));
    }
    level_->setCurrentIndex(std::clamp(fields.level, 1, 4) - 1);
    part_->setCurrentIndex(std::clamp(fields.partOfSpeech, 1, 6) - 1);
    ShowRecording(fields.recording);
}

// Shows the reference, with the name it was chosen under in brackets; reference r.wav chosen as
// a.wav shows "r.wav (a.wav)".
void UnitEditorWindow::ShowRecording(std::string reference, const std::string& chosenName) {
    recordingRef_ = std::move(reference);
    QString shown = Polish(recordingRef_);
    // A file copied under the unit's id is still recognised by the name it was chosen under.
    if (!chosenName.empty()) {
        shown += QStringLiteral(" (") + QString::fromStdString(chosenName) + QLatin1Char(')');
    }
    recordingName_->setText(shown);
}

// Captions depend on kind and course language. Synonyms follow the captions alone, while Plural
// and Hint also need the tall layout. SetTall calls this again on every height change.
void UnitEditorWindow::ApplyKind() {
    const int kind = kind_->currentIndex() + 1;
    const EditorCaptions captions = CaptionsOf(kind, context_.session.db.params.language);
    Label(EditorField::Foreign)->setText(Text(captions.foreign));
    Label(EditorField::Native)->setText(Text(captions.native));
    Label(EditorField::Synonyms)->setText(Text(captions.synonyms));
    Label(EditorField::Plural)->setText(Text(captions.plural));
    Label(EditorField::Hint)->setText(Text(captions.hint));
    const bool tallNow = tall();
    const auto show = [](QLabel* label, QLineEdit* field, bool visible) {
        label->setVisible(visible);
        field->setVisible(visible);
    };
    show(Label(EditorField::Synonyms), Field(EditorField::Synonyms), captions.synonymsShown);
    show(Label(EditorField::Plural), Field(EditorField::Plural), tallNow && captions.pluralShown);
    show(Label(EditorField::Hint), Field(EditorField::Hint), tallNow && captions.hintShown);
}

// Recentres only while visible, because showEvent centres the window when it appears.
void UnitEditorWindow::SetTall(bool isTall) {
    setFixedSize(kEditorWidth, isTall ? kEditorHighHeight : kEditorLowHeight);
    if (isVisible()) {
        MakeBorderlessCentred(this, kEditorWidth, height());
    }
    for (QWidget* w : std::initializer_list<QWidget*>{
             Label(EditorField::Comment), Field(EditorField::Comment), groupHeading_, levelHeading_,
             partHeading_, group_, level_, part_, less_}) {
        w->setVisible(isTall);
    }
    more_->setVisible(!isTall);
    newGroup_->setVisible(isTall && context_.session.db.params.learnerMade);
    // Save-as-set needs the tall layout, at least one composed unit, and add mode.
    saveSet_->setVisible(isTall && !composed_->empty() && !(editor_ && editor_->editMode()));
    ApplyKind();
}

// ---- Changes ------------------------------------------------------------------------------------

void UnitEditorWindow::Changed() {
    // Shows Save even if foreign or native is empty, unlike UpdateButtons.
    dirty_ = true;
    save_->show();
}

// Follows the kind currently selected, so changing the kind changes which code page later checks
// use.
CodePage UnitEditorWindow::PageOf(EditorField field) const {
    return FieldCodePage(field, kind_->currentIndex() + 1, context_.session.db.params);
}

void UnitEditorWindow::FieldEdited(EditorField field) {
    QLineEdit* edit = Field(field);
    const auto index = static_cast<std::size_t>(field);
    const QByteArray utf8 = edit->text().toUtf8();
    std::string bad;
    if (!FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                  PageOf(field), &bad)) {
        // A letter the course's code page cannot hold is taken back at once.
        const int cursor = std::max(0, edit->cursorPosition() - 1);
        edit->setText(lastGood_[index]);
        edit->setCursorPosition(std::min(cursor, static_cast<int>(lastGood_[index].size())));
        ShowMessage(std::string(kCharacterRefusedMessage) + bad);
        return;
    }
    // An accepted edit becomes the new baseline for undoing refused letters.
    lastGood_[index] = edit->text();
    dirty_ = true;
    // For the two required fields, Save appears only once both are non-empty; any other field
    // shows it at once.
    if (field == EditorField::Foreign || field == EditorField::Native) {
        UpdateButtons();
    } else {
        save_->show();
    }
    if (field == EditorField::Foreign) {
        UpdateButtons();
    }
}

// Save needs both the foreign and the native text; attaching and recording need only the foreign
// text.
void UnitEditorWindow::UpdateButtons() {
    const bool foreign = !Field(EditorField::Foreign)->text().isEmpty();
    const bool native = !Field(EditorField::Native)->text().isEmpty();
    save_->setVisible(foreign && native);
    attach_->setVisible(foreign);
    record_->setVisible(foreign);
}

// Only A to Z keys are considered. NationalKey maps the letter and the Ctrl, Alt and Shift flags
// to one byte for the course language. The byte is decoded with the foreign code page whatever the
// field, and FieldEdited may still take it back. Returning true consumes the key; false lets
// normal typing go on.
bool UnitEditorWindow::TypeNationalKey(QLineEdit* field, const QKeyEvent* event) {
    const int key = event->key();
    if (key < Qt::Key_A || key > Qt::Key_Z) {
        return false;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const DatabaseParameters& params = context_.session.db.params;
    const std::optional<unsigned char> code =
        NationalKey(params.language, static_cast<char>('A' + (key - Qt::Key_A)),
                    modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::AltModifier),
                    modifiers.testFlag(Qt::ShiftModifier));
    if (!code) {
        return false;
    }
    const char byte = static_cast<char>(*code);
    field->insert(Utf8(ToUtf8(std::string_view(&byte, 1), params.foreignCodePage())));
    // Inserting is an edit like typing: the same checks and visibilities follow.
    for (int i = 0; i < kEditorFieldCount; ++i) {
        if (fields_[static_cast<std::size_t>(i)] == field) {
            FieldEdited(static_cast<EditorField>(i));
        }
    }
    return true;
}

bool UnitEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Only line edits get national letters; every other control's events go to the base
        // filter.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit != nullptr && TypeNationalKey(edit, static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    return KeyedDialog::eventFilter(watched, event);
}

// ---- Saving -------------------------------------------------------------------------------------

std::optional<EditorFields> UnitEditorWindow::ReadFields() {
    // Starting from the editor's copy keeps attributes the form does not show.
    EditorFields fields = editor_->fields();
    fields.kind = kind_->currentIndex() + 1;
    for (int i = 0; i < kEditorFieldCount; ++i) {
        const auto field = static_cast<EditorField>(i);
        const QByteArray utf8 = Field(field)->text().toUtf8();
        std::string bad;
        const std::optional<std::string> bytes =
            FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                     PageOf(field), &bad);
        // The first field that cannot be encoded gets focus, and nothing is stored.
        if (!bytes) {
            ShowMessage(std::string(kCharacterRefusedMessage) + bad);
            Field(field)->setFocus();
            return std::nullopt;
        }
        fields[field] = *bytes;
    }
    const int group = group_->currentIndex();
    // With no group selected (index -1), the unit keeps its existing groupId.
    fields.groupId = group >= 0 && group < static_cast<int>(groupIds_.size())
                         ? groupIds_[static_cast<std::size_t>(group)]
                         : fields.groupId;
    fields.level = level_->currentIndex() + 1;
    fields.partOfSpeech = part_->currentIndex() + 1;
    fields.recording = recordingRef_;
    return fields;
}

bool UnitEditorWindow::CheckAndStore() {
    const std::optional<EditorFields> fields = ReadFields();
    if (!fields) {
        return false;
    }
    // Messages are shown whether or not the store succeeded.
    const UnitEditor::StoreResult result = editor_->Store(*fields);
    for (const std::string& message : result.messages) {
        ShowMessage(message);
    }
    if (!result.stored) {
        return false;
    }
    unitsStored_ = true;
    dirty_ = false;
    // A unit added to the composed list makes save-as-set available in the tall layout.
    if (result.composedGrew) {
        saveSet_->setVisible(tall());
    }
    return true;
}

void UnitEditorWindow::Save() {
    const bool wasEditing = editor_->editMode();
    if (!CheckAndStore()) {
        return;
    }
    status_->setText(Text(kSavedText));
    if (wasEditing) {
        accept();
        return;
    }
    // In add mode the form resets for the next unit. PrepareForUnit clears the status, so the
    // "saved" text is kept and put back.
    editor_->PrepareNew();
    const QString saved = status_->text();
    PrepareForUnit();
    status_->setText(saved);
    Field(EditorField::Foreign)->setFocus();
}

void UnitEditorWindow::reject() {
    // Ends any recording in progress before the unsaved-changes check.
    FinishRecording();
    // If the user agrees to save and the store fails, the dialog stays open; if the user declines,
    // it closes without storing.
    if (dirty_ && Ask(kUnsavedQuestion) && !CheckAndStore()) {
        return;
    }
    dirty_ = false;
    KeyedDialog::reject();
}

void UnitEditorWindow::FinishRecording() {
    // Firing the limit timer early ends a take that is still running.
    if (recordTimer_->isActive()) {
        recordTimer_->Fire();
    }
}

bool UnitEditorWindow::Ask(std::string_view question) {
    // A confirmation set up in dialogs_ takes precedence over the standard dialog.
    if (dialogs_.confirmation != nullptr) {
        return dialogs_.confirmation->Ask(Text(question));
    }
    return ConfirmationDialog::Confirm(context_, Text(question), this);
}

// ---- Recordings ---------------------------------------------------------------------------------

void UnitEditorWindow::AttachFile() {
    // Marks the form changed even if choosing is then cancelled.
    Changed();
    if (!dialogs_.chooseRecording) {
        return;
    }
    const std::optional<std::string> chosen = dialogs_.chooseRecording();
    if (!chosen || chosen->empty()) {
        return;
    }
    AttachHooks hooks;
    // A file counts as playable when its WAV length can be read.
    hooks.playable = [](const std::string& path) { return WavLengthMs(path).has_value(); };
    hooks.confirmReplace = [this] { return Ask(kReplaceFileQuestion); };
    const AttachResult result =
        AttachRecordingFile(context_.session.paths, *chosen, hooks,
                            std::filesystem::path(editor_->RecordingTarget()).filename().string());
    // A copy that failed leaves the recording the unit had.
    if (result.status == AttachStatus::Attached) {
        // A fresh take is dropped so that Play uses the attached file.
        if (recording_) {
            recording_->Forget();
        }
        ShowRecording(result.name, result.chosenName);
        play_->show();
        removeRecording_->show();
    }
    if (!result.message.empty()) {
        ShowMessage(result.message);
    }
}

void UnitEditorWindow::Play() {
    if (context_.sound == nullptr) {
        return;
    }
    std::string name;
    // A take just recorded is played from its target's file name; otherwise the stored reference
    // is played. A blank name plays nothing.
    if (recording_ && recording_->recorded()) {
        name = std::filesystem::path(recording_->target()).filename().string();
    } else {
        name = recordingRef_;
    }
    if (!TrimView(name).empty()) {
        // Found as the unit's recording is found.
        context_.sound->PlaySound(ResolvePath(context_.session.paths.databaseDir, "wav/" + name),
                                  false);
    }
}

// Only the form changes here; the empty reference is written on the next store through ReadFields.
void UnitEditorWindow::RemoveRecording() {
    if (recording_) {
        recording_->Forget();
    }
    ShowRecording({});
    play_->hide();
    removeRecording_->hide();
    Changed();
}

void UnitEditorWindow::ShowRecordPicture(RecordPicture picture) {
    // Any picture other than Recording or Hover shows the idle face.
    const std::size_t index = picture == RecordPicture::Recording ? 1
                              : picture == RecordPicture::Hover   ? 2
                                                                  : 0;
    record_->ShowPicture(recordPictures_[index]);
}

void UnitEditorWindow::ShowMessage(std::string_view text) {
    // A message sink set up in dialogs_ takes precedence over the standard message box.
    if (dialogs_.messages != nullptr) {
        dialogs_.messages->ShowMessage(Text(text));
    } else {
        MessageBox::Show(context_, Text(text), this);
    }
}

void UnitEditorWindow::Pause(int ms) {
    // Sleeps on the calling thread, so the dialog does not process events during the pause.
    QThread::msleep(static_cast<unsigned long>(ms));
}

void UnitEditorWindow::StopPlayback() {
    if (context_.sound != nullptr) {
        context_.sound->CloseMediaPlayer();
    }
}

std::optional<long long> UnitEditorWindow::SoundLengthMs(const std::string& path) {
    return WavLengthMs(path);
}

// Called when a take is kept: shows its name and the play and remove buttons, and marks the form
// dirty.
void UnitEditorWindow::RecordingAccepted(const std::string& fileName) {
    ShowRecording(fileName);
    play_->show();
    removeRecording_->show();
    Changed();
}

// ---- Groups and sets ----------------------------------------------------------------------------

void UnitEditorWindow::NewGroup() {
    if (dialogs_.prompt == nullptr) {
        return;
    }
    // The name is read as CP1250 bytes, limited to kGroupNameLength; a blank name is ignored.
    const std::optional<std::string> name =
        dialogs_.prompt->AskBytes(Text(kNewGroupPrompt), {}, kGroupNameLength, CodePage::Cp1250);
    if (!name || Trim(*name).empty()) {
        return;
    }
    const AddGroupResult result = AddGroup(context_.session.paths, context_.session.db, *name);
    if (!result.added) {
        ShowMessage(result.message);
        return;
    }
    groupsChanged_ = true;
    const QSignalBlocker quiet(group_);
    // The trimmed name is appended and selected with signals blocked, so this selection alone does
    // not mark the form dirty.
    group_->addItem(Polish(Trim(*name)));
    groupIds_.push_back(result.groupId);
    group_->setCurrentIndex(group_->count() - 1);
}

void UnitEditorWindow::SaveAsSet() {
    // Needs a set-parameters dialog and at least one composed unit.
    if (!dialogs_.askSetParameters || composed_->empty()) {
        return;
    }
    const std::optional<EditorSetParameters> chosen = dialogs_.askSetParameters();
    if (!chosen || Trim(chosen->name).empty()) {
        return;
    }
    LearnerSession& session = context_.session;
    // Asks before replacing an existing set, and passes the history and the current time along.
    const SaveComposedResult result = SaveComposedAsSet(
        session.paths, session.db.params.language, session.db.units, *composed_, chosen->name,
        chosen->groupId, chosen->level, [this] { return Ask(kSetExistsQuestion); }, session.history,
        context_.clock.Now());
    // The listener is told after every attempt, whatever the result.
    if (dialogs_.setsChanged) {
        dialogs_.setsChanged();
    }
    if (!result.message.empty()) {
        ShowMessage(result.message);
    }
}

// ---- Painting -----------------------------------------------------------------------------------

void UnitEditorWindow::paintEvent(QPaintEvent*) {
    // background_ stays null until the first showEvent loads it.
    PaintWindowBackground(this, background_, QStringLiteral("Edycja jednostki"));
}

void UnitEditorWindow::showEvent(QShowEvent* event) {
    if (background_.isNull()) {
        // The picture is loaded only once, on first show.
        background_ = InterfacePicture(context_.programPaths, "nowe_sl.bmp");
    }
    MakeBorderlessCentred(this, kEditorWidth, height());
    KeyedDialog::showEvent(event);
    // Focus goes to the foreign field after the base class has shown the window.
    Field(EditorField::Foreign)->setFocus();
}

}  // namespace dyd::ui
