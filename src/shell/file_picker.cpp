#include "shell/file_picker.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

#include "shell/app_context.h"
#include "shell/double_click_guard.h"
#include "shell/drop_down.h"
#include "shell/label_box.h"

namespace quellsim {

namespace {

constexpr int kPathRole = Qt::UserRole;

// The lists are this many lines high, so that a choice can be seen among its neighbours; fewer
// where the screen has no room for them, down to the fewest that still show neighbours.
constexpr int kListLines = 5;
constexpr int kFewestListLines = 3;

// A list is at least this many average characters wide, so that a folder of short names does not
// open a sliver.
constexpr int kLeastListCharacters = 20;

// The width an item list needs to show `text` whole in its font, with the items' margins and its
// frame.
int listWidthFor(const QListWidget* list, const QString& text) {
    const int frame = 2 * list->frameWidth();
    const int itemMargin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    return list->fontMetrics().horizontalAdvance(text) + itemMargin + frame;
}

// The width a list needs for every name it holds whole: the widest name, the items' margins and
// spacing and the vertical scroll bar, which takes its width from the items when it shows.
int listRoomFor(const QListWidget* list) {
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    int widest = list->fontMetrics().averageCharWidth() * kLeastListCharacters;
    for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->item(i)->text()));
    return listWidthFor(list, QString()) + widest + 2 * list->spacing() + scrollBar + 1;
}

// A name as wide as its list at most: a name longer than the list's width (one longer than the
// screen is wide) loses its middle (the list's elide mode) and never makes the list scroll
// sideways, so that both its start and its end, where the run wizard's scenario names differ
// ("...Growth #1.SIM", "...Growth #2.SIM"), stay in sight. The list lays its items out at their
// measured width, so they are measured against it.
class NameDelegate : public QStyledItemDelegate {
  public:
    explicit NameDelegate(QListView* list) : QStyledItemDelegate(list), list_(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(std::min(size.width(), list_->viewport()->width()));
        return size;
    }

  private:
    QListView* list_;
};

// The height of a line of an item list in its font, as its items are drawn: measured as the style
// measures an item, so that an empty list is as high as a full one.
int lineHeightOf(const QListWidget* list) {
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    option.fontMetrics = list->fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    int height = list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), list).height();
    if (list->count() > 0)
        height = std::max(height, list->sizeHintForRow(0));
    return std::max(height, list->fontMetrics().height());
}

QString cleanFolder(const QString& folder) {
    QString p = QDir::cleanPath(QDir(folder).absolutePath());
    return p.isEmpty() ? QDir::rootPath() : p;
}

bool matchesAny(const QString& name, const QList<QRegularExpression>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const QRegularExpression& re) { return re.match(name).hasMatch(); });
}

} // namespace

FilePicker::FilePicker(FilePickerState& state, const ViewOptions& view, QWidget* parent, FileType fileType,
                       const FilePickerKeys& keys)
    : QWidget(parent), state_(state), view_(view), keys_(keys), clickGuard_(new DoubleClickGuard(this)) {
    setObjectName("filePicker");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 0)); // the picker opens on yellow
    setPalette(pal);

    // Made in the order Tab visits them: each list after its label, left to right.
    labels_ << makeLabelBox("vollab", "Vol", this);
    drive_ = new QComboBox(this);
    drive_->setObjectName("Drive1");
    drive_->addItems(drives());
    labels_ << makeLabelBox("pathlab", "Path", this);
    dirs_ = new QListWidget(this);
    dirs_->setObjectName("Dir1");
    labels_ << makeLabelBox("filelab", "File Name", this);
    files_ = new QListWidget(this);
    files_->setObjectName("File1");
    if (fileType == FileType::Typed) {
        labels_ << makeLabelBox("ftlabel", "File Type", this);
        pattern_box_ = new QLineEdit("*.txt", this);
        pattern_box_->setObjectName("fttext");
    }
    for (QListWidget* list : {dirs_, files_}) {
        list->setItemDelegate(new NameDelegate(list));
        list->setTextElideMode(Qt::ElideMiddle);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Laid out again when the list's width changes: the names are measured against it.
        list->viewport()->installEventFilter(this);
    }

    new QGridLayout(this);
    arrange(false);

    connect(drive_, &QComboBox::activated, this, &FilePicker::chooseDrive);
    connect(dirs_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { setFolderPath(item->data(kPathRole).toString()); });
    // A click picks, and so does a selection moved with the keys, but not in Expanded Tab
    // mode, where the keys only move; double-click and Space pick in both modes.
    connect(files_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!view_.expandedTab)
            pickByMouse(item, PickWay::Selection);
    });
    connect(files_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { pickByMouse(item, PickWay::Activation); });
    files_->installEventFilter(this);
    dirs_->installEventFilter(this);
    if (pattern_box_)
        connect(pattern_box_, &QLineEdit::textChanged, this, &FilePicker::setFilePattern);
    // Escape folds the open picker, wherever the focus is in its window, and does nothing else: a
    // dialog around it would take the key as its own Cancel and close with all that was chosen.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &FilePicker::fold);

    pattern_ = pattern_box_ ? pattern_box_->text() : QStringLiteral("*.*");
    folder_ = cleanFolder(QDir::currentPath());
    refreshFolders();
    refreshFiles();
    {
        QSignalBlocker block(drive_);
        drive_->setCurrentText(driveOf(folder_));
    }
    fitToFont();
    // A drop-down of the window it is made in: it opens over the window's fields and keeps no room
    // there while folded.
    makeDropDown(this);
    followItsControl(this, [this] { place(); });
    applyTabStops(view_.expandedTab == 1);
}

void FilePicker::arrange(bool stacked) {
    stacked_ = stacked;
    auto* grid = static_cast<QGridLayout*>(layout());
    for (QWidget* w : {static_cast<QWidget*>(drive_), static_cast<QWidget*>(dirs_),
                       static_cast<QWidget*>(files_), static_cast<QWidget*>(pattern_box_)})
        if (w)
            grid->removeWidget(w);
    for (QLineEdit* label : labels_)
        grid->removeWidget(label);
    for (int row = 0; row < grid->rowCount(); ++row)
        grid->setRowStretch(row, 0);
    for (int column = 0; column < grid->columnCount(); ++column)
        grid->setColumnStretch(column, 0);
    if (stacked) {
        // One column, the drive and the file type each beside its label above the two lists: the
        // lists take the picker's whole width, and the picker beside rows no more than it needs.
        grid->addWidget(labels_[0], 0, 0);
        grid->addWidget(drive_, 0, 1);
        if (pattern_box_) {
            grid->addWidget(labels_[3], 1, 0);
            grid->addWidget(pattern_box_, 1, 1);
        }
        grid->addWidget(labels_[1], 2, 0, 1, 2);
        grid->addWidget(dirs_, 3, 0, 1, 2);
        grid->addWidget(labels_[2], 4, 0, 1, 2);
        grid->addWidget(files_, 5, 0, 1, 2);
        grid->setRowStretch(3, 1);
        grid->setRowStretch(5, 1);
        grid->setColumnStretch(1, 1);
        return;
    }
    // Side by side: the drive and the file type, each under its label, share the first column,
    // so that the two lists get the width for whole names.
    grid->addWidget(labels_[0], 0, 0);
    grid->addWidget(drive_, 1, 0);
    if (pattern_box_) {
        grid->addWidget(labels_[3], 2, 0);
        grid->addWidget(pattern_box_, 3, 0);
    }
    grid->setRowStretch(4, 1);
    grid->addWidget(labels_[1], 0, 1);
    grid->addWidget(dirs_, 1, 1, 4, 1);
    grid->addWidget(labels_[2], 0, 2);
    grid->addWidget(files_, 1, 2, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
}

void FilePicker::fitToFont() {
    for (QLineEdit* label : labels_)
        fitBoxToText(label, label->text());
    if (pattern_box_)
        fitBoxToText(pattern_box_, "*.SIM");
}

QSize FilePicker::sizeFor(int lines) {
    for (QListWidget* list : {dirs_, files_})
        list->setFixedHeight(lines * lineHeightOf(list) + 2 * list->frameWidth());
    const int dirsWidth = listRoomFor(dirs_);
    const int filesWidth = listRoomFor(files_);
    const QWidget* at = anchor_ ? anchor_.data() : ownerWindow(this);
    const QScreen* screen = at && at->screen() ? at->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : QWIDGETSIZE_MAX;
    // Side by side, each list as wide as its names, where the screen holds both.
    if (stacked_)
        arrange(false);
    dirs_->setFixedWidth(dirsWidth);
    files_->setFixedWidth(filesWidth);
    layout()->activate();
    const QSize sideBySide = layout()->sizeHint().expandedTo(layout()->minimumSize());
    if (sideBySide.width() <= screenWidth)
        return sideBySide;
    // Else one under the other, each as wide as the wider list needs, up to the screen's width: a
    // name longer than that loses its middle.
    arrange(true);
    for (QListWidget* list : {dirs_, files_}) {
        list->setMinimumWidth(0);
        list->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    const QMargins margins = layout()->contentsMargins();
    layout()->activate();
    const int width = std::clamp(std::max({dirsWidth, filesWidth}) + margins.left() + margins.right(),
                                 layout()->minimumSize().width(), screenWidth);
    const int height =
        layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : layout()->sizeHint().height();
    return {width, std::max(height, layout()->minimumSize().height())};
}

void FilePicker::place() {
    lines_ = openDropDown(
        this, anchor_, [this](int lines) { return sizeFor(lines); }, kListLines, kFewestListLines);
}

void FilePicker::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The window a picker opens over sets its font after making it.
    if (event->type() == QEvent::FontChange) {
        fitToFont();
        if (isVisible())
            place();
    }
}

QStringList FilePicker::drives() {
    QStringList list{QDir::rootPath()};
    const QString home = cleanFolder(QDir::homePath());
    if (!list.contains(home))
        list << home;
    return list;
}

QString FilePicker::driveOf(const QString& folder) {
    const QString path = cleanFolder(folder);
    QString best = QDir::rootPath();
    for (const QString& d : drives()) {
        const QString prefix = d.endsWith('/') ? d : d + '/';
        if ((path == d || path.startsWith(prefix)) && d.size() > best.size())
            best = d;
    }
    return best;
}

QString FilePicker::joinPath(const QString& folder, const QString& name) {
    const QString sep = QDir::separator();
    return folder.endsWith('/') || folder.endsWith(sep) ? folder + name : folder + sep + name;
}

void FilePicker::openWithPattern(const QString& pattern, QWidget* opener) {
    // Through another pattern first, so that the list is always read again.
    setFilePattern("*.x");
    if (pattern_box_)
        pattern_box_->setText(pattern);
    open(pattern, opener);
}

void FilePicker::open(const QString& pattern, QWidget* opener) {
    if (isHidden()) {
        QWidget* focus = QApplication::focusWidget();
        opener_ = focus && ownerWindow(focus) == ownerWindow(this) && !isAncestorOf(focus) ? focus : nullptr;
        anchor_ = opener ? opener : opener_.data();
        // The Tab mode the program is in now, also where it was switched since the window loaded:
        // the window's own opening already follows it.
        applyTabStops(view_.expandedTab == 1);
    } else if (opener) {
        anchor_ = opener;
    }
    pattern_ = pattern;
    refreshFiles();
    if (state_.directoryChosen == 1)
        setFolderPath(QString::fromStdString(state_.lastDirectory));
    place();
    // An open drop-down takes the keys, as a combo box's list does: the arrows, Space and Enter
    // choose in the file list at once. Opened again from its window while it is open, it takes
    // them back.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        openingStop()->setFocus(Qt::OtherFocusReason);
    giveKeysToDropDown(this);
}

QWidget* FilePicker::openingStop() const {
    if (view_.expandedTab == 1 && keys_.opensOnVol)
        return driveLabel();
    return files_;
}

void FilePicker::close() {
    hide();
}

void FilePicker::fold() {
    if (isHidden())
        return;
    foldDropDown(this);
    giveFocusBack();
}

void FilePicker::giveFocusBack() {
    // The picker is a window of its own: its window's focus stays on the control that had it, to
    // which the toolkit gives the keys back as the picker folds. Only where the window has none,
    // the control that opened the picker takes it.
    QWidget* owner = ownerWindow(this);
    if (owner && !owner->focusWidget() && opener_ && opener_->isVisible() && opener_->isEnabled())
        opener_->setFocus(Qt::OtherFocusReason);
}

bool FilePicker::setFolderPath(const QString& folder) {
    const QString path = cleanFolder(folder);
    QDir dir(path);
    if (!dir.exists() || !dir.isReadable())
        return false;
    folder_ = path;
    state_.lastDirectory = QDir::toNativeSeparators(path).toStdString();
    QDir::setCurrent(path);
    refreshFolders();
    refreshFiles();
    {
        QSignalBlocker block(drive_);
        drive_->setCurrentText(driveOf(path));
    }
    state_.directoryChosen = 1;
    // The picker takes the width the names of the new folder need.
    if (isVisible())
        place();
    emit folderChanged(path);
    return true;
}

void FilePicker::setFilePattern(const QString& pattern) {
    pattern_ = pattern;
    refreshFiles();
    if (isVisible())
        place();
}

void FilePicker::applyTabStops(bool expanded) {
    for (QLineEdit* label : labels_)
        setTabStop(label, expanded && keys_.captionsAreTabStops);
    setTabStop(drive_, expanded);
    setTabStop(dirs_, expanded);
    setTabStop(files_, expanded);
    if (pattern_box_)
        setTabStop(pattern_box_, expanded);
    setDropDownInTabOrder(this, expanded || keys_.besideItsWindow);
}

bool FilePicker::focusNextPrevChild(bool next) {
    return passFocusOutOfDropDown(this, next) || QWidget::focusNextPrevChild(next);
}

void FilePicker::chooseDrive(int index) {
    if (!setFolderPath(drive_->itemText(index))) {
        // A drive that cannot be read: the list goes back to the drive of the folder shown.
        QSignalBlocker block(drive_);
        drive_->setCurrentText(driveOf(folder_));
    }
}

void FilePicker::refreshFolders() {
    dirs_->clear();
    // The folder's ancestors from the root down, then its subfolders one level deeper.
    QStringList chain;
    for (QDir d(folder_);;) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp())
            break;
    }
    int depth = 0;
    for (const QString& p : chain) {
        const QString name = QDir(p).isRoot() ? p : QFileInfo(p).fileName();
        auto* item = new QListWidgetItem(QString(depth * 2, ' ') + name, dirs_);
        item->setData(kPathRole, p);
        ++depth;
    }
    dirs_->setCurrentRow(dirs_->count() - 1);
    QStringList subs =
        QDir(folder_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& s : subs) {
        auto* item = new QListWidgetItem(QString(depth * 2, ' ') + s, dirs_);
        item->setData(kPathRole, QDir(folder_).filePath(s));
    }
}

void FilePicker::refreshFiles() {
    files_->clear();
    QList<QRegularExpression> patterns;
    for (const QString& p : pattern_.split(';', Qt::SkipEmptyParts)) {
        const QString trimmed = p.trimmed();
        if (trimmed.isEmpty())
            continue;
        patterns << QRegularExpression(QRegularExpression::wildcardToRegularExpression(trimmed),
                                       QRegularExpression::CaseInsensitiveOption);
    }
    const QStringList names = QDir(folder_).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& n : names)
        if (matchesAny(n, patterns))
            files_->addItem(n);
}

void FilePicker::pick(QListWidgetItem* item, PickWay way) {
    // One gesture can raise several pick events (press, release, double-click); only
    // the first one, while the picker is open, picks.
    if (!item || isHidden())
        return;
    const QString path = joinPath(QDir::toNativeSeparators(folder_), item->text());
    // The window that asked for the file puts the focus on the field it fills.
    hide();
    lastPickWay_ = way;
    emit fileChosen(path);
    giveFocusBack();
}

void FilePicker::pickByMouse(QListWidgetItem* item, PickWay way) {
    if (!item || isHidden())
        return;
    // The first click of a double click picks and folds the picker; the second one would reach
    // whatever control the window shows under the mouse by then (a field of another row, which
    // would take the focus). It belongs to the pick and goes nowhere.
    clickGuard_->guard(ownerWindow(this));
    pick(item, way);
}

bool FilePicker::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool mouseButton = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                             type == QEvent::MouseButtonDblClick;
    if (watched == files_->viewport() && mouseButton)
        clickGuard_->noteMouse(event);
    if ((watched == files_->viewport() || watched == dirs_->viewport()) && type == QEvent::Resize) {
        auto* list = watched == files_->viewport() ? files_ : dirs_;
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width())
            QMetaObject::invokeMethod(
                list, [list] { list->doItemsLayout(); }, Qt::QueuedConnection);
    }
    // Enter acts on the highlighted row of the list it is pressed in: it opens the folder or picks
    // the file. A list passes Enter on to its window, where it would also press the default
    // button (Run, say), so the key ends here.
    if ((watched == dirs_ || watched == files_) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == dirs_) {
                if (QListWidgetItem* item = dirs_->currentItem())
                    setFolderPath(item->data(kPathRole).toString());
            } else {
                pick(files_->currentItem(), PickWay::Activation);
            }
            return true;
        }
    }
    if (watched == files_ && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Space:
            pick(files_->currentItem(), PickWay::SpaceKey);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            if (!view_.expandedTab && !key->isAutoRepeat())
                pick(files_->currentItem(), PickWay::Selection);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quellsim
