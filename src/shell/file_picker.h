#pragma once
// The file picker embedded in several windows: a drive list `Drive1`, a folder list `Dir1`,
// a file list `File1` and a file type box `fttext`, each under its label box (`vollab`,
// `pathlab`, `filelab`, `ftlabel`). It is hidden until a window's S button opens it; a
// chosen file is reported by fileChosen and hides the picker again. All pickers share one
// FilePickerState, so each starts in the folder chosen last anywhere in the program.

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "shell/double_click_guard.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QWindow;

namespace quellsim {

struct FilePickerState;
struct ViewOptions;

class FilePicker : public QWidget {
    Q_OBJECT
  public:
    // The ways a file is chosen in the file list: a click, or a selection moved with the keys
    // (outside Expanded Tab mode); a double click or Enter; the space bar.
    enum class PickWay { Selection, Activation, SpaceKey };

    FilePicker(FilePickerState& state, const ViewOptions& view, QWidget* parent = nullptr);

    // Re-reads the file list with `pattern`, moves to the folder chosen last when there is
    // one, and shows the eight controls. The file type box keeps its text.
    void open(const QString& pattern);
    // open() with the file type box showing `pattern`; the list is read afresh even when the
    // pattern is the one it already had.
    void openWithPattern(const QString& pattern);
    // Hides the eight controls.
    void close();

    // Moves the folder list to `folder` as a user's choice does: the folder becomes the
    // last chosen folder and the program's current folder, the file list shows it and the
    // drive list its drive. False (and nothing changed) when the folder cannot be read.
    bool setFolderPath(const QString& folder);
    QString folderPath() const { return folder_; }
    // How the file reported by the last fileChosen was chosen, for windows whose choice does
    // more or less by the way it was made.
    PickWay lastPickWay() const { return lastPickWay_; }

    // The pattern the file list is read with (several patterns are separated by ";");
    // matching ignores case.
    void setFilePattern(const QString& pattern);
    QString filePattern() const { return pattern_; }

    // The file list under the folder list rather than beside it, for a window whose rows beside
    // the picker leave more height than width: each list then has the picker's whole width.
    void setListsStacked(bool stacked);

    // Label boxes, lists and the file type box are Tab stops only in Expanded Tab mode.
    void applyTabStops(bool expanded);

    // The drives offered: the file system root and the user's home folder.
    static QStringList drives();
    // The drive a folder lies on: the longest drive that contains it.
    static QString driveOf(const QString& folder);
    // The full path of a file named in a folder, with one separator between them.
    static QString joinPath(const QString& folder, const QString& name);

    QComboBox* driveList() const { return drive_; }
    QListWidget* folderList() const { return dirs_; }
    QListWidget* fileList() const { return files_; }
    QLineEdit* patternBox() const { return pattern_box_; }
    // The label boxes `vollab`, `pathlab`, `filelab` and `ftlabel`, in that order.
    const QList<QLineEdit*>& labelBoxes() const { return labels_; }
    // `vollab`, over the drive list: where Tab starts its round through an opened picker.
    QLineEdit* driveLabel() const { return labels_.front(); }

  signals:
    void fileChosen(const QString& path);
    void folderChanged(const QString& folder);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A window grown for the open picker gives that room back when the picker folds.
    void hideEvent(QHideEvent* event) override;

  private:
    // Puts the labels, lists and boxes into the picker's grid, the lists side by side or stacked.
    void arrange(bool stacked);
    // Sizes the lists and boxes for the font they now have.
    void fitToFont();
    // Widens each list to its longest name, and the window with it within its screen.
    void fitListsToNames();
    void refreshFolders();
    void refreshFiles();
    void chooseDrive(int index);
    void pick(QListWidgetItem* item, PickWay way);
    // A pick by a click or a double click: the rest of that double click is kept from the window.
    void pickByMouse(QListWidgetItem* item, PickWay way);
    // Shrinks a window grown for the picker back to its size before, unless it was resized since.
    void giveRoomBack();
    // Notes the size (and place) the window has grown to for the open picker.
    void noteWindowGrowth();

    FilePickerState& state_;
    const ViewOptions& view_;
    QString folder_;
    QString pattern_;
    PickWay lastPickWay_ = PickWay::Selection;
    QComboBox* drive_;
    QListWidget* dirs_;
    QListWidget* files_;
    QLineEdit* pattern_box_;
    QList<QLineEdit*> labels_;
    // The control that had the focus when the picker opened (its window's S button): it takes the
    // focus back after a pick where the window gives it to nothing else.
    QPointer<QWidget> opener_;
    // The window's size before it grew for the open picker, and the size it grew to; empty when
    // it did not grow.
    QSize windowBefore_;
    QSize windowGrown_;
    // Where the window stood before, and after the picker moved it within the screen.
    QPoint beforeAt_;
    QPoint grownAt_;
    // Watches the file list's clicks and, after a pick by mouse, keeps the rest of that double
    // click from the window; a folded picker's room is given back when it is over.
    DoubleClickGuard* clickGuard_;
};

} // namespace quellsim
