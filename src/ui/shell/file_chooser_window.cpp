/*
 * Shows a modal chooser for a recording, any file or a folder. It holds a list of places (home,
 * the program folder, mounted volumes), the subfolders of the folder shown, and that folder's
 * files. Choose calls Prepare, which sets the file filter, fills the places and opens the last
 * chosen folder or a fallback; it then runs exec and returns result_, which only Confirm fills.
 * OpenFolder is the one path that changes folder: it roots both file-system models and their
 * filtering proxies at the same path, shows the path and marks the place holding it. Confirm
 * checks the choice and stores its folder in a static shared by every chooser in the run.
 */
#include "ui/shell/file_chooser_window.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QSortFilterProxyModel>
#include <QStorageInfo>

#include "sound/sound_player.h"
#include "ui/app_context.h"
#include "ui/shell/dialogs.h"
#include "ui/widgets/focus_return.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/sound_output.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/window_paint.h"
#include "ui/widgets/window_parts.h"

namespace dyd::ui {
namespace {

// Window size; the three lists share a top edge and height.
constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr int kImageSmallSpeaker = 12;
constexpr int kListTop = 122;
constexpr int kListHeight = 214;

// The folder of the last chosen file or folder, for the whole program run: every chooser opens
// where the learner was last.
QString& LastChosenFolder() {
    // A function-local static created on first use and empty until the first Confirm; Prepare
    // falls back when it is empty or no longer a folder.
    static QString folder;
    return folder;
}

QString DefaultTitle(FileChooserMode mode) {
    // Used only when Prepare is given an empty title; the trailing return covers values outside
    // the enum.
    switch (mode) {
        case FileChooserMode::Recording:
            return QStringLiteral("Wybierz plik z nagraniem (*.wav)");
        case FileChooserMode::AnyFile:
            return QStringLiteral("Wybierz plik");
        case FileChooserMode::Folder:
            return QStringLiteral("Wybierz katalog");
    }
    return {};
}

// Volumes worth offering: mounted, readable, not the system's own pseudo file systems.
bool IsUserVolume(const QStorageInfo& volume) {
    // Volumes that are invalid or not ready are never offered.
    if (!volume.isValid() || !volume.isReady()) {
        return false;
    }
    const QByteArray type = volume.fileSystemType();
    static const char* const kHidden[] = {"tmpfs", "devtmpfs", "proc", "sysfs", "cgroup",
                                          "cgroup2", "overlay", "squashfs", "devpts", "mqueue",
                                          "debugfs", "tracefs", "securityfs", "pstore",
                                          "bpf", "autofs", "fusectl", "configfs", "hugetlbfs",
                                          "binfmt_misc", "nsfs", "ramfs", "efivarfs"};
    // A volume of a listed type is hidden unless it is mounted at "/", so the root stays offered
    // whatever its type.
    for (const char* hidden : kHidden) {
        if (type == hidden) {
            return volume.rootPath() == QStringLiteral("/");
        }
    }
    // Every other type, unknown ones included, is offered.
    return true;
}

QListView* MakeList(QWidget* parent, const QString& name, const QRect& area) {
    auto* list = new QListView(parent);
    list->setObjectName(name);
    list->setGeometry(area);
    // Read-only lists; uniform item sizes let the view skip measuring each row.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformItemSizes(true);
    return list;
}

}  // namespace

// The entries of the folder shown, in name order, letter case aside (".." first); for the file
// list without the subfolders: the file-system model keeps listing a folder that once was a root
// (it lies on a path the model has walked), whatever its filter says.
class FolderEntries final : public QSortFilterProxyModel {
  public:
    FolderEntries(QFileSystemModel* source, bool filesOnly, QObject* parent)
        : QSortFilterProxyModel(parent), source_(source), filesOnly_(filesOnly) {
        setSourceModel(source);
        setSortCaseSensitivity(Qt::CaseInsensitive);
        // Sorts column 0 ascending; the proxy keeps that order as the source adds rows.
        sort(0);
    }

    // Shows the folder (a source index) and gives its index in this model.
    QModelIndex SetRoot(const QModelIndex& sourceRoot) {
        // root_ is a persistent index, so it stays valid as the source inserts rows.
        // invalidateFilter reruns filterAcceptsRow for the new root, so the source root must
        // already be set.
        root_ = sourceRoot;
        invalidateFilter();
        return mapFromSource(sourceRoot);
    }
    QString FilePath(const QModelIndex& index) const {
        // Maps back to the source, which knows the path.
        return source_->filePath(mapToSource(index));
    }

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        // Rows outside the shown folder are the path down to it. Dropping one would drop the root
        // under it, leaving the view nothing to show.
        if (!filesOnly_ || parent != root_) {
            return true;  // the folders above the one shown
        }
        return !source_->isDir(source_->index(row, 0, parent));
    }

  private:
    QFileSystemModel* source_;
    bool filesOnly_;
    QPersistentModelIndex root_;
};

FileChooserWindow::FileChooserWindow(AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    // Every model and list is a child of the window and dies with it.
    setObjectName(QStringLiteral("TForm34"));
    ReturnFocusOnClose(this);
    setModal(true);
    MakeBorderlessCentred(this, kWidth, kHeight);
    background_ = InterfacePicture(context.programPaths, "wybor_pliku.bmp");

    title_ = MakeLabel(this, QStringLiteral("L_Tytul"), QString(), QRect(20, 74, 560, 22), 11);
    // Plain text, so a title or path holding markup characters is shown as typed, not read as rich
    // text.
    title_->setTextFormat(Qt::PlainText);
    pathLabel_ = MakeLabel(this, QStringLiteral("L_Katalog"), QString(), QRect(20, 98, 560, 20), 9);
    pathLabel_->setTextFormat(Qt::PlainText);

    places_ = new QListWidget(this);
    places_->setObjectName(QStringLiteral("LB_Miejsca"));
    places_->setAccessibleName(QStringLiteral("Miejsca"));
    places_->setGeometry(20, kListTop, 150, kListHeight);

    folderModel_ = new QFileSystemModel(this);
    // Only folders and "..", with no "." entry; AllDirs lists folders whatever the name filters
    // say.
    folderModel_->setFilter(QDir::AllDirs | QDir::NoDot);
    folderModel_->setReadOnly(true);
    folders_ = MakeList(this, QStringLiteral("LB_Katalogi"), QRect(180, kListTop, 190, kListHeight));
    folders_->setAccessibleName(QStringLiteral("Katalogi"));
    folderEntries_ = new FolderEntries(folderModel_, false, this);
    folders_->setModel(folderEntries_);

    fileModel_ = new QFileSystemModel(this);
    fileModel_->setReadOnly(true);
    // Files that fail the name filters are hidden rather than greyed.
    fileModel_->setNameFilterDisables(false);
    // A second model lets the file list use its own filter over the same folder as the folder
    // list.
    fileEntries_ = new FolderEntries(fileModel_, true, this);
    files_ = MakeList(this, QStringLiteral("LB_Pliki"), QRect(380, kListTop, 200, kListHeight));
    files_->setAccessibleName(QStringLiteral("Pliki"));
    files_->setModel(fileEntries_);

    playButton_ = MakeImageButton(context, kImageSmallSpeaker, QStringLiteral("k_graj"),
                                  QStringLiteral("♪"), this, QPoint(kWidth - 130, kHeight - 50),
                                  QSize(32, 32));
    playButton_->setToolTip(QStringLiteral("Odtwórz nagranie"));
    // Hidden until a recording is clicked.
    playButton_->hide();
    okButton_ = MakeImageButton(context, kImageOk, QStringLiteral("K_OK"), QStringLiteral("OK"),
                                this, QPoint(kWidth - 20, kHeight - 50), QSize(90, 32));
    closeButton_ = MakeImageButton(context, kImageClose, QStringLiteral("B_Zamknij"),
                                   QStringLiteral("X"), this, QPoint(kWidth, 0), QSize(24, 24));

    // Both clicking and activating a place open it.
    connect(places_, &QListWidget::itemClicked, this, [this] { PlaceChosen(); });
    connect(places_, &QListWidget::itemActivated, this, [this] { PlaceChosen(); });
    connect(folders_, &QListView::activated, this, &FileChooserWindow::FolderActivated);
    // A single click only updates the play button; activation chooses.
    connect(files_, &QListView::clicked, this, &FileChooserWindow::FileClicked);
    connect(files_, &QListView::activated, this, &FileChooserWindow::FileActivated);
    connect(playButton_, &QAbstractButton::clicked, this, &FileChooserWindow::Play);
    connect(okButton_, &QAbstractButton::clicked, this, &FileChooserWindow::Confirm);
    connect(closeButton_, &QAbstractButton::clicked, this, &QDialog::reject);
}

void FileChooserWindow::FillPlaces() {
    places_->clear();
    // Skips empty paths, paths that are not folders, and duplicates after normalising, so the
    // first label given to a path wins. The stored path in UserRole is what OpenFolder and
    // PlaceChosen compare with.
    const auto add = [this](const QString& text, const QString& path) {
        if (path.isEmpty() || !QFileInfo(path).isDir()) {
            return;
        }
        const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        for (int row = 0; row < places_->count(); ++row) {
            if (places_->item(row)->data(Qt::UserRole).toString() == clean) {
                return;
            }
        }
        auto* item = new QListWidgetItem(text, places_);
        item->setData(Qt::UserRole, clean);
        item->setToolTip(clean);
    };
    add(QStringLiteral("Katalog domowy"), QDir::homePath());
    add(QStringLiteral("Katalog programu"), Utf8(context_.programPaths.programDir));
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!IsUserVolume(volume)) {
            continue;
        }
        const QString root = volume.rootPath();
        QString name = volume.displayName();
        // An unnamed or root-named volume gets the fixed label at "/", otherwise its root. A
        // volume named DATA at /mnt/data shows "DATA (/mnt/data)".
        if (name.isEmpty() || name == root) {
            name = root == QStringLiteral("/") ? QStringLiteral("System plików (/)") : root;
        } else {
            name = QStringLiteral("%1 (%2)").arg(name, root);
        }
        add(name, root);
    }
}

void FileChooserWindow::Prepare(FileChooserMode mode, const QString& title) {
    mode_ = mode;
    // Resetting result_ keeps a reused window from returning the previous choice.
    result_.reset();
    const QString shown = title.isEmpty() ? DefaultTitle(mode) : title;
    setWindowTitle(shown);
    title_->setText(shown);
    switch (mode) {
        case FileChooserMode::Recording:
            fileModel_->setFilter(QDir::Files);
            // Matches .wav in any letter case, such as .WAV or .Wav.
            fileModel_->setNameFilters({QStringLiteral("*.[wW][aA][vV]")});
            break;
        case FileChooserMode::AnyFile:
            fileModel_->setFilter(QDir::Files);
            fileModel_->setNameFilters({});
            break;
        case FileChooserMode::Folder:
            // The files are shown so that the learner sees what the folder holds; they are not
            // chosen.
            fileModel_->setFilter(QDir::Files);
            fileModel_->setNameFilters({});
            break;
    }
    // In folder mode no file can be selected; Confirm takes the folder shown instead.
    files_->setSelectionMode(mode == FileChooserMode::Folder ? QAbstractItemView::NoSelection
                                                             : QAbstractItemView::SingleSelection);
    FillPlaces();
    // Tried in order: the last chosen folder, then the program folder, then home.
    QString start = LastChosenFolder();
    if (start.isEmpty() || !QFileInfo(start).isDir()) {
        start = Utf8(context_.programPaths.programDir);
    }
    if (start.isEmpty() || !QFileInfo(start).isDir()) {
        start = QDir::homePath();
    }
    OpenFolder(start);
}

std::optional<std::string> FileChooserWindow::Choose(FileChooserMode mode, const QString& title) {
    Prepare(mode, title);
    // exec blocks until Confirm accepts or the window is rejected.
    exec();
    if (context_.sound != nullptr) {
        // Called however the window closed, after any playback started by Play.
        context_.sound->CloseMediaPlayer();
    }
    // Empty unless Confirm ran, since Prepare reset it.
    return result_;
}

QString FileChooserWindow::currentFolder() const {
    // The path OpenFolder last set.
    return folderModel_->rootPath();
}

void FileChooserWindow::OpenFolder(const QString& folder) {
    // Normalised, so "/home/a/x/../b/" becomes "/home/a/b"; places are stored the same way for the
    // comparison below.
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // A path that is not a folder leaves the current folder as it is.
    if (!QFileInfo(clean).isDir()) {
        return;
    }
    playButton_->hide();
    // setRootPath returns the folder's source index; SetRoot then refilters and returns the proxy
    // index that becomes the view's root.
    folders_->setRootIndex(folderEntries_->SetRoot(folderModel_->setRootPath(clean)));
    files_->setRootIndex(fileEntries_->SetRoot(fileModel_->setRootPath(clean)));
    // Clears the selection so Confirm cannot pick a file from the previous folder.
    files_->clearSelection();
    files_->setCurrentIndex(QModelIndex());
    // A long path keeps its beginning and its end.
    const QString shownPath = QDir::toNativeSeparators(clean);
    pathLabel_->setText(
        pathLabel_->fontMetrics().elidedText(shownPath, Qt::ElideMiddle, pathLabel_->width()));
    pathLabel_->setToolTip(shownPath);
    // The place that holds the folder is marked, the deepest one when places nest.
    int best = -1;
    qsizetype bestLength = -1;
    for (int row = 0; row < places_->count(); ++row) {
        const QString place = places_->item(row)->data(Qt::UserRole).toString();
        // The added slash stops "/home/use" from holding "/home/user". For "/home/user/docs", both
        // "/" and "/home/user" hold it, and the longer one wins. With no holder, best stays -1 and
        // no row is marked.
        const bool holds = clean == place ||
                           clean.startsWith(place.endsWith(QLatin1Char('/'))
                                                ? place
                                                : place + QLatin1Char('/'));
        if (holds && place.size() > bestLength) {
            best = row;
            bestLength = place.size();
        }
    }
    // The list's signals are blocked while the row is marked by code.
    const QSignalBlocker quiet(places_);
    places_->setCurrentRow(best);
}

void FileChooserWindow::PlaceChosen() {
    const QListWidgetItem* item = places_->currentItem();
    // Nothing happens without a current place.
    if (item == nullptr) {
        return;
    }
    const QString place = item->data(Qt::UserRole).toString();
    if (!QFileInfo(place).isDir()) {
        // A volume taken out since the list was made.
        MessageBox::Show(context_,
                         QStringLiteral("Katalog „%1” jest niedostępny.")
                             .arg(QDir::toNativeSeparators(place)),
                         this);
        // Rebuilds the places and reopens the folder shown, which marks it again among the new
        // places.
        FillPlaces();
        OpenFolder(currentFolder());
        return;
    }
    OpenFolder(place);
}

void FileChooserWindow::FolderActivated(const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    // ".." goes up with cdUp, which fails at a file system root and then leaves the folder as it
    // is.
    if (index.data().toString() == QStringLiteral("..")) {
        QDir up(currentFolder());
        if (up.cdUp()) {
            OpenFolder(up.absolutePath());
        }
        return;
    }
    // Every other entry opens by its full path.
    OpenFolder(folderEntries_->FilePath(index));
}

void FileChooserWindow::FileClicked(const QModelIndex& index) {
    // The play button shows only in recording mode, for a valid file.
    playButton_->setVisible(mode_ == FileChooserMode::Recording && index.isValid());
}

void FileChooserWindow::FileActivated(const QModelIndex& index) {
    // In file modes, activation makes the file current and confirms at once; in folder mode it is
    // ignored.
    if (index.isValid() && mode_ != FileChooserMode::Folder) {
        files_->setCurrentIndex(index);
        Confirm();
    }
}

void FileChooserWindow::Play() {
    const QModelIndex index = files_->currentIndex();
    // Nothing plays without a current file or a sound player.
    if (!index.isValid() || context_.sound == nullptr) {
        return;
    }
    // The path goes to the player as UTF-8.
    const QByteArray path = fileEntries_->FilePath(index).toUtf8();
    // Without a sound device that is said once in the program's run; the button shows it after.
    const PlayOutcome outcome =
        PlayRecording(context_, path.toStdString(), false,
                      [this](const QString& text) { MessageBox::Show(context_, text, this); });
    if (!outcome.fileError.isEmpty()) {
        MessageBox::Show(context_, outcome.fileError, this);
    }
    // The button shows the sound output's failing state and matching tooltip after each try.
    playButton_->SetMuted(context_.soundOutput.failing);
    playButton_->setToolTip(context_.soundOutput.failing ? NoSoundHint()
                                                         : QStringLiteral("Odtwórz nagranie"));
}

void FileChooserWindow::Confirm() {
    QString chosen;
    if (mode_ == FileChooserMode::Folder) {
        // In folder mode, the folder shown is the answer.
        chosen = currentFolder();
    } else {
        const QModelIndex index = files_->currentIndex();
        // A current index can remain without a selection, so both are required.
        if (!index.isValid() || !files_->selectionModel()->isSelected(index)) {
            MessageBox::Show(context_, QStringLiteral("Nie wybrano pliku."), this);
            return;
        }
        chosen = fileEntries_->FilePath(index);
        // Checked again on disk, as the list may be out of date.
        if (!QFileInfo(chosen).isFile()) {
            MessageBox::Show(context_,
                             QStringLiteral("Plik „%1” nie istnieje.").arg(QFileInfo(chosen).fileName()),
                             this);
            return;
        }
    }
    LastChosenFolder() =
        mode_ == FileChooserMode::Folder ? chosen : QFileInfo(chosen).absolutePath();
    // Stored as UTF-8, which Choose returns.
    result_ = chosen.toUtf8().toStdString();
    accept();
}

void FileChooserWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        reject();
    } else if (key == Qt::Key_Backspace) {
        // Backspace goes up like "..", and does nothing at a root.
        QDir up(currentFolder());
        if (up.cdUp()) {
            OpenFolder(up.absolutePath());
        }
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The lists act on Enter themselves: the place list opens the place, the folder list the
        // folder, the file list chooses its current file. Enter elsewhere confirms.
        const QWidget* focus = focusWidget();
        if (focus == places_ || focus == folders_) {
            return;
        }
        // Here the list's own activation has already confirmed, so returning avoids a second
        // Confirm for the same Enter.
        if (focus == files_ && mode_ != FileChooserMode::Folder && files_->currentIndex().isValid()) {
            return;
        }
        Confirm();
    } else {
        QDialog::keyPressEvent(event);
    }
}

void FileChooserWindow::paintEvent(QPaintEvent*) {
    // The title drawn is the one Prepare set.
    PaintWindowBackground(this, background_, windowTitle());
}

void FileChooserWindow::showEvent(QShowEvent* event) {
    MakeBorderlessCentred(this, width(), height());
    QDialog::showEvent(event);
    // The file list takes focus on every show, so keys act there first.
    files_->setFocus();
}

}  // namespace dyd::ui
