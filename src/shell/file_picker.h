#pragma once
// The file picker embedded in several windows: a drive list `Drive1`, a folder list `Dir1`,
// a file list `File1` and, where its window lets a person choose the kind of file, a file type box
// `fttext`, each under its label box (`vollab`, `pathlab`, `filelab`, `ftlabel`). It is folded until
// a window's S button opens it, as a drop-down of that window (shell/drop_down.h) under the button:
// it keeps no room in the window and moves nothing there, and it is as wide as the names of its
// folder need, up to the screen's width. A chosen file is reported by fileChosen and folds the
// picker again, and so do Escape and a click outside it without a choice (in Expanded Tab mode, and
// in a window that keeps it open beside its other controls, a click outside it in its own window
// leaves it to that window). Its keyboard rules are the drop-down's, in the Tab mode the program is
// in when it opens; a window states where its own differ (FilePickerKeys). All pickers share one
// FilePickerState, so each starts in the folder chosen last anywhere in the program.

#include <QPointer>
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

// Where a window's keyboard rules for its picker differ from the picker's own. The picker's own: in
// Expanded Tab mode its captions, lists and file type box are Tab stops, in its window's Tab order
// where it was made, and it opens with the focus in its file list; in the usual Tab mode none of
// them is a Tab stop, and the open picker holds the keys in its file list until a pick, Tab or
// Escape folds it.
struct FilePickerKeys {
    // False keeps the captions ("Vol", "Path", "File Name" and, with a file type box, "File Type")
    // out of the Tab order in Expanded Tab mode too.
    bool captionsAreTabStops = true;
    // True opens it in Expanded Tab mode with the focus on "Vol".
    bool opensOnVol = false;
    // True keeps the open picker beside its window's other controls in either Tab mode, for a
    // window that leaves it open while they are used: it is in its window's Tab order (with no
    // Tab stops of its own in the usual Tab mode), and its window says what folds it besides a
    // pick and Escape.
    bool besideItsWindow = false;
};

class FilePicker : public QWidget {
    Q_OBJECT
  public:
    // The ways a file is chosen in the file list: a click, or a selection moved with the keys
    // (outside Expanded Tab mode); a double click or Enter; the space bar.
    enum class PickWay { Selection, Activation, SpaceKey };
    // With a file type box a person lists other kinds of files; without one the picker lists only
    // the kind its window opens it with.
    enum class FileType { Typed, Fixed };
    // The most characters a short file type box takes, where a window gives its box that limit.
    static constexpr int kShortFileType = 8;

    FilePicker(FilePickerState& state, const ViewOptions& view, QWidget* parent = nullptr,
               FileType fileType = FileType::Typed, const FilePickerKeys& keys = {});

    // Re-reads the file list with `pattern`, moves to the folder chosen last when there is
    // one, and opens under `opener` (the control that had the focus where none is given), in the
    // program's Tab mode, with the focus where its keyboard rules put it on opening. The file type
    // box keeps its text.
    void open(const QString& pattern, QWidget* opener = nullptr);
    // open() with the file type box showing `pattern`; the list is read afresh even when the
    // pattern is the one it already had.
    void openWithPattern(const QString& pattern, QWidget* opener = nullptr);
    // Folds the picker.
    void close();
    // Folds the picker as a person's Escape does: the focus, when it was in the picker, goes back
    // to the control that opened it.
    void fold();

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

    // The whole lines its lists show while it is open: five, fewer where the screen has no room
    // for five on either side of the control that opened it.
    int linesInSight() const { return lines_; }
    // Whether the file list lies under the folder list: where the screen is too narrow for the
    // names of both side by side.
    bool listsStacked() const { return stacked_; }

    // The drives offered: the file system root and the user's home folder.
    static QStringList drives();
    // The drive a folder lies on: the longest drive that contains it.
    static QString driveOf(const QString& folder);
    // The full path of a file named in a folder, with one separator between them.
    static QString joinPath(const QString& folder, const QString& name);

    QComboBox* driveList() const { return drive_; }
    QListWidget* folderList() const { return dirs_; }
    QListWidget* fileList() const { return files_; }
    // The file type box; none in a picker of a fixed kind of file.
    QLineEdit* patternBox() const { return pattern_box_; }
    // The label boxes `vollab`, `pathlab`, `filelab` and, with a file type box, `ftlabel`, in
    // that order.
    const QList<QLineEdit*>& labelBoxes() const { return labels_; }
    // `vollab`, over the drive list: where Tab starts its round through an opened picker.
    QLineEdit* driveLabel() const { return labels_.front(); }

  signals:
    void fileChosen(const QString& path);
    void folderChanged(const QString& folder);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Tab from its last Tab stop and Shift+Tab from its first go on to its window's controls (see
    // shell/drop_down.h).
    bool focusNextPrevChild(bool next) override;

  private:
    // Label boxes, lists and the file type box are Tab stops only in Expanded Tab mode (the
    // captions where the window's keys say so), and there the opened picker takes part in its
    // window's Tab order where it was made among the window's controls, and stays open while the
    // focus goes on to them (see shell/drop_down.h). Applied while the picker is folded.
    void applyTabStops(bool expanded);
    // Where the focus goes as the picker opens.
    QWidget* openingStop() const;
    // Puts the labels, lists and boxes into the picker's grid, the lists side by side or stacked.
    void arrange(bool stacked);
    // Sizes the label boxes and the file type box for the font they now have.
    void fitToFont();
    // Sizes the lists for `lines` whole lines and for the names they hold, side by side where the
    // screen is wide enough for both and else stacked; returns the picker's size.
    QSize sizeFor(int lines);
    // Opens the picker under the control it opens from, or places it again while it is open.
    void place();
    void refreshFolders();
    void refreshFiles();
    void chooseDrive(int index);
    void pick(QListWidgetItem* item, PickWay way);
    // After a folding: the control that opened the picker takes the focus where its window gives it
    // to none.
    void giveFocusBack();
    // A pick by a click or a double click: the rest of that double click is kept from the window.
    void pickByMouse(QListWidgetItem* item, PickWay way);

    FilePickerState& state_;
    const ViewOptions& view_;
    QString folder_;
    QString pattern_;
    PickWay lastPickWay_ = PickWay::Selection;
    QComboBox* drive_;
    QListWidget* dirs_;
    QListWidget* files_;
    QLineEdit* pattern_box_ = nullptr;
    QList<QLineEdit*> labels_;
    bool stacked_ = false;
    int lines_ = 0;
    FilePickerKeys keys_;
    // The control that had the focus when the picker opened (its window's S button): it takes the
    // focus back after a pick where the window gives it to nothing else.
    QPointer<QWidget> opener_;
    // The control the picker opens under.
    QPointer<QWidget> anchor_;
    // Watches the file list's clicks and, after a pick by mouse, keeps the rest of that double
    // click from the window, where it would land on whatever lies under the folded picker.
    DoubleClickGuard* clickGuard_;
};

} // namespace quellsim
