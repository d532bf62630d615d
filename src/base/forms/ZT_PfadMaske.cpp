/*
 * Provides a modal directory picker. A combo box lists the roots of the mounted volumes, and a
 * tree fed by a QFileSystemModel shows the folders of the chosen volume. The path label holds the
 * chosen directory and is what OK returns. SelectDirectory places the dialog and opens it at a
 * start folder (BeginSelection), runs exec, and reads the label back (FinishSelection). Until the
 * user scrolls, clicks or types, the tree keeps scrolling the start folder into view as the model
 * loads. PfadMaskeDirectoryDialog reuses the instance registered in PfadMaske, or creates and
 * deletes a temporary one.
 */
#include "base/forms/ZT_PfadMaske.h"

#include "base/ZT_Tools.h"
#include "platform/forms/WindowFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

// Set by every constructor and cleared by a destructor only if it still points to that instance,
// so the most recently created dialog is the one registered.
TPfadMaske* PfadMaske = nullptr;

namespace {

// A directory without its closing separator; the root stays "/".
QString WithoutClosingSeparator(const QString& directory)
{
    QString d = directory;
    // The size > 1 test keeps the root, e.g. "/home/u//" becomes "/home/u" while "/" stays "/".
    while (d.size() > 1 && d.endsWith(u'/'))
        d.chop(1);
    return d;
}

bool HasHiddenComponent(const QString& directory)
{
    // Empty parts are skipped, so the leading slash is harmless. For example, "/home/u/.cache/x"
    // has a hidden component.
    const QStringList parts = directory.split(u'/', Qt::SkipEmptyParts);
    return std::any_of(parts.begin(), parts.end(), [](const QString& p) { return p.startsWith(u'.'); });
}

} // namespace

TPfadMaske::TPfadMaske(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PfadMaske"));
    setWindowTitle(QStringLiteral("Pfadauswahl"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    Laufwerke_Label = new QLabel(QStringLiteral("&Laufwerke:"), this);
    Laufwerke_Label->setObjectName(QStringLiteral("Laufwerke_Label"));
    DriveBox = new QComboBox(this);
    DriveBox->setObjectName(QStringLiteral("DriveBox"));
    DriveBox->setToolTip(QStringLiteral("Auswahl des Laufwerks"));
    Laufwerke_Label->setBuddy(DriveBox);

    Verzeichnisse_Label = new QLabel(QStringLiteral("&Verzeichnisse"), this);
    Verzeichnisse_Label->setObjectName(QStringLiteral("Verzeichnisse_Label"));
    DirectoryList = new QTreeView(this);
    DirectoryList->setObjectName(QStringLiteral("DirectoryList"));
    DirectoryList->setToolTip(QStringLiteral("Auswahl des Dateipfades durch Doppelklick."));
    Verzeichnisse_Label->setBuddy(DirectoryList);

    AktPfad_Label = new QLabel(QStringLiteral("Aktueller Pfad"), this);
    AktPfad_Label->setObjectName(QStringLiteral("AktPfad_Label"));
    PathLabel = new QLabel(this);
    PathLabel->setObjectName(QStringLiteral("PathLabel"));
    PathLabel->setTextFormat(Qt::PlainText);
    PathLabel->setWordWrap(true);

    OK_Knopf = new QPushButton(QStringLiteral("&OK"), this);
    OK_Knopf->setObjectName(QStringLiteral("OK_Knopf"));
    OK_Knopf->setToolTip(QStringLiteral("Beenden mit Übernahme des aktuellen Pfades"));
    OK_Knopf->setDefault(true);
    Abbruch_Knopf = new QPushButton(QStringLiteral("&Abbruch"), this);
    Abbruch_Knopf->setObjectName(QStringLiteral("Abbruch_Knopf"));
    Abbruch_Knopf->setToolTip(QStringLiteral("Beenden ohne Übernahme des aktuellen Dateipfades"));

    model_ = new QFileSystemModel(this);
    model_->setReadOnly(true);
    // Only directories are shown, without "." and "..". Hidden folders stay out until
    // SetCurrentDirectory needs one.
    model_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    DirectoryList->setModel(model_);
    DirectoryList->setHeaderHidden(true);
    // Only the name column stays visible; size, type and date are hidden.
    for (int c = 1; c < model_->columnCount(); ++c)
        DirectoryList->hideColumn(c);
    DirectoryList->setUniformRowHeights(true);
    DirectoryList->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Laufwerke_Label);
    layout->addWidget(DriveBox);
    layout->addWidget(Verzeichnisse_Label);
    layout->addWidget(DirectoryList, 1);
    layout->addWidget(AktPfad_Label);
    layout->addWidget(PathLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OK_Knopf);
    buttons->addWidget(Abbruch_Knopf);
    layout->addLayout(buttons);
    // 320 x 400 pixels, frame included; opened again, it stays where it was.
    resize(320, 400);
    platform::KeepOuterPlace(this);

    // Each item's text and data are both the root path, and VolumeIndexFor and DriveBoxChange read
    // the data.
    for (const QString& root : MountedVolumeRoots())
        DriveBox->addItem(root, root);

    // The folders come in from a background thread after the window opened:
    // each time some did, the folder opened in is scrolled into sight again.
    scrollTimer_ = new QTimer(this);
    scrollTimer_->setSingleShot(true);
    // A zero-interval single shot folds the many model signals of one event-loop pass into one
    // scroll.
    scrollTimer_->setInterval(0);
    connect(scrollTimer_, &QTimer::timeout, this, &TPfadMaske::ScrollToCurrentFolder);
    auto follow = [this] {
        if (!shownFolder_.isEmpty())
            scrollTimer_->start();
    };
    connect(model_, &QFileSystemModel::directoryLoaded, this, follow);
    connect(model_, &QAbstractItemModel::rowsInserted, this, follow);
    connect(model_, &QAbstractItemModel::layoutChanged, this, follow);

    // This fires on the user's choice. SetCurrentDirectory blocks the box's signals so that its
    // own switch does not reset the label.
    connect(DriveBox, &QComboBox::currentIndexChanged, this, &TPfadMaske::DriveBoxChange);
    // A click only marks a folder; a double click (or Enter) makes it the
    // current directory, as the list's hint says.
    connect(DirectoryList, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { DirectoryListDblClick(index); });
    // The list, its viewport and its scroll bar are all watched, so any press, wheel or key on
    // them ends the following.
    DirectoryList->installEventFilter(this);
    DirectoryList->viewport()->installEventFilter(this);
    DirectoryList->verticalScrollBar()->installEventFilter(this);
    connect(OK_Knopf, &QPushButton::clicked, this, &QDialog::accept);
    connect(Abbruch_Knopf, &QPushButton::clicked, this, &QDialog::reject);

    using K = platform::TTranslatableKind;
    // The three labels and the cancel button are registered under form tag 10 with numbers 1 to 4.
    // The OK button is not registered.
    translations_.SetFormTag(10);
    translations_.Register(Verzeichnisse_Label, 1, K::Label);
    translations_.Register(Laufwerke_Label, 2, K::Label);
    translations_.Register(AktPfad_Label, 3, K::Label);
    translations_.Register(Abbruch_Knopf, 4, K::Button);

    // The first item is always the root, as MountedVolumeRoots puts it first.
    if (DriveBox->count() > 0)
        ShowVolume(DriveBox->itemData(0).toString());

    PfadMaske = this;
}

TPfadMaske::~TPfadMaske()
{
    if (PfadMaske == this)
        PfadMaske = nullptr;
}

QStringList TPfadMaske::MountedVolumeRoots()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Volumes that are invalid or not ready are skipped.
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
        // Single files can be mounted too (containers do so); only folders count.
        if (root.isEmpty() || !QFileInfo(root).isDir())
            continue;
        // Roots mounted more than once are listed once.
        if (!roots.contains(root))
            roots << root;
    }
    const QString top = QDir::rootPath();
    roots.removeAll(top);
    std::sort(roots.begin(), roots.end());
    // The root comes first even when no mounted volume reported it, and the rest are sorted. For
    // example, "/home", "/", "/boot" becomes "/", "/boot", "/home".
    roots.prepend(top);
    return roots;
}

QString TPfadMaske::StartDirectoryFor(const QString& path)
{
    const QString part = ExtractPathPart(path);
    // When ExtractPathPart yields nothing, the process's current directory is used.
    if (part.isEmpty())
        return QDir::currentPath();
    QString dir = QDir::cleanPath(QFileInfo(part).absoluteFilePath());
    // Climbs to the nearest existing ancestor. For example, if "/data/a/b" is missing but "/data"
    // exists, the answer is "/data". A path whose parent equals itself ends the climb.
    for (;;) {
        if (QFileInfo(dir).isDir())
            return dir;
        const QString parent = QFileInfo(dir).path();
        if (parent == dir || parent.isEmpty())
            break;
        dir = parent;
    }
    return QDir::currentPath();
}

int TPfadMaske::VolumeIndexFor(const QString& directory) const
{
    int best = -1;
    qsizetype bestLength = -1;
    // The longest matching root wins. With "/" and "/home", "/home/u" maps to "/home". The added
    // '/' keeps "/homework" from matching "/home".
    for (int i = 0; i < DriveBox->count(); ++i) {
        const QString root = DriveBox->itemData(i).toString();
        const QString prefix = root.endsWith(u'/') ? root : root + u'/';
        const bool inside = directory == root || directory.startsWith(prefix);
        if (inside && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

void TPfadMaske::ShowVolume(const QString& root)
{
    // Both the model's root and the view's root index are set, so the tree shows only this volume.
    model_->setRootPath(root);
    DirectoryList->setRootIndex(model_->index(root));
}

bool TPfadMaske::SetCurrentDirectory(const QString& directory)
{
    const QString dir = QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
    // A path that is not an existing directory changes nothing and returns false.
    if (!QFileInfo(dir).isDir())
        return false;

    // The root is always offered, so every directory has a volume.
    const int volume = VolumeIndexFor(dir);
    // The volume is also re-shown when the box already shows it but the model's root path differs
    // from it.
    if (volume >= 0 && (volume != DriveBox->currentIndex()
                        || model_->rootPath() != DriveBox->itemData(volume).toString())) {
        const QSignalBlocker blocker(DriveBox);
        DriveBox->setCurrentIndex(volume);
        ShowVolume(DriveBox->itemData(volume).toString());
    }

    // The hidden flag is added only when the path has a hidden part; otherwise the folder would
    // have no row to select.
    const QDir::Filters wanted = HasHiddenComponent(dir)
        ? QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden
        : QDir::Dirs | QDir::NoDotAndDotDot;
    if (model_->filter() != wanted)
        model_->setFilter(wanted);

    const QModelIndex index = model_->index(dir);
    // Without a valid index, the label still shows dir, but nothing is selected or followed.
    if (index.isValid()) {
        DirectoryList->setCurrentIndex(index);
        shownFolder_ = dir;
        ScrollToCurrentFolder();
    }
    PathLabel->setText(dir);
    return true;
}

void TPfadMaske::ScrollToCurrentFolder()
{
    if (shownFolder_.isEmpty())
        return;
    const QModelIndex current = DirectoryList->currentIndex();
    // The user marked another folder: the list is his.
    if (!current.isValid() || model_->filePath(current) != shownFolder_) {
        shownFolder_.clear();
        return;
    }
    DirectoryList->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

void TPfadMaske::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Sized now: the middle of the list is known.
    if (!shownFolder_.isEmpty())
        scrollTimer_->start();
}

void TPfadMaske::hideEvent(QHideEvent* event)
{
    // Following is cleared on hide, so a reused dialog does not scroll toward the previous start
    // folder.
    shownFolder_.clear();
    QDialog::hideEvent(event);
}

QString TPfadMaske::CurrentDirectory() const
{
    // The label text is the result; selection alone never changes it.
    return PathLabel->text();
}

void TPfadMaske::DriveBoxChange(int index)
{
    if (index < 0)
        return;
    const QString root = DriveBox->itemData(index).toString();
    ShowVolume(root);
    const QModelIndex rootIndex = model_->index(root);
    // Clearing the selection ends any following, because ScrollToCurrentFolder then finds no
    // matching index.
    DirectoryList->setCurrentIndex(QModelIndex());
    PathLabel->setText(rootIndex.isValid() ? model_->filePath(rootIndex) : root);
}

void TPfadMaske::DirectoryListDblClick(const QModelIndex& index)
{
    // An invalid index, as with Enter when nothing is marked, leaves the label unchanged.
    if (index.isValid())
        PathLabel->setText(model_->filePath(index));
}

bool TPfadMaske::eventFilter(QObject* watched, QEvent* event)
{
    // Enter takes the marked folder, then goes on to the OK button as before:
    // the keyboard's way to choose a folder and confirm it.
    // The user's own scrolling or choosing ends the following of the folder
    // the window opened in.
    const QEvent::Type type = event->type();
    // Scrolling or choosing by the user ends the following of the start folder.
    if ((type == QEvent::MouseButtonPress || type == QEvent::Wheel || type == QEvent::KeyPress)
        && (watched == DirectoryList || watched == DirectoryList->viewport()
            || watched == DirectoryList->verticalScrollBar()))
        shownFolder_.clear();
    if (watched == DirectoryList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            DirectoryListDblClick(DirectoryList->currentIndex());
    }
    // The event is not consumed, so Enter still reaches the default OK button after the marked
    // folder is taken.
    return QDialog::eventFilter(watched, event);
}

void TPfadMaske::BeginSelection(const QString& path, int left, int top)
{
    // The frame's top left at left/top, every time.
    platform::SetOuterGeometry(this, QRect(QPoint(left, top), platform::OuterGeometry(this).size()));
    SetCurrentDirectory(StartDirectoryFor(path));
    // Focus goes to the list, so the keys and Enter act on the folders at once.
    DirectoryList->setFocus();
}

bool TPfadMaske::FinishSelection(int result, QString& path) const
{
    // On cancel, path keeps the value the caller passed in.
    if (result == QDialog::Rejected)
        return false;
    const QString dir = CurrentDirectory();
    if (dir.isEmpty())
        return false;
    // An empty label also counts as no choice. Otherwise path receives the directory through
    // AppendBackslash.
    path = AppendBackslash(dir);
    return true;
}

bool TPfadMaske::SelectDirectory(QString& path, int left, int top)
{
    BeginSelection(path, left, top);
    // exec blocks until OK or Abbruch ends the modal loop.
    const int result = exec();
    return FinishSelection(result, path);
}

platform::TDirectoryDialogAnswer PfadMaskeDirectoryDialog(const platform::TDirectoryDialogRequest& request)
{
    platform::TDirectoryDialogAnswer answer;
    QPointer<TPfadMaske> form = PfadMaske;
    // own is set only when a temporary dialog was created. Deleting its null data when the
    // registered one was reused does nothing.
    QPointer<TPfadMaske> own;
    if (!form) {
        own = new TPfadMaske(QApplication::activeWindow());
        form = own;
    }
    // An empty start directory stays empty instead of becoming a lone separator.
    QString path = request.StartDir.isEmpty() ? QString() : AppendBackslash(request.StartDir);
    const bool accepted = form->SelectDirectory(path, request.Left, request.Top);
    delete own.data();
    if (!accepted)
        return answer;
    answer.Accepted = true;
    // The closing separator is stripped again before the directory is handed back.
    answer.Directory = WithoutClosingSeparator(path);
    return answer;
}
