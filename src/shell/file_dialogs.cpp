#include "shell/file_dialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>

#include "files/text_file.h"
#include "model/model_names.h"

namespace quellsim {

namespace {

// Model files are "*.SIM" whatever the case of the extension. The pattern that does this is the
// dialog's business: the type list shows only the description.
const QString kModelFilter = "*.SIM Files (*.[Ss][Ii][Mm])";

// Sets the dialog up for model files. Done before a name is proposed: choosing a filter in a save
// dialog rewrites the extension of the name in the name box to the filter's, which would turn
// "plan.sim" into "plan.[Ss][Ii][Mm]".
void prepare(QFileDialog& dialog) {
    // The program's own dialog everywhere, so the case-blind filter works the same on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(kModelFilter);
    // A typed name need not exist: Open completes a name without extension itself.
    dialog.setFileMode(QFileDialog::AnyFile);
}

// Why `path` cannot name a file to open or make: a name longer than its folder takes, or a path
// longer than the system takes. Empty where its length is no bar.
std::string lengthProblem(const std::filesystem::path& path) {
    long nameMax = ::pathconf(path.parent_path().c_str(), _PC_NAME_MAX);
    if (nameMax < 0)
        nameMax = NAME_MAX;
    const auto name = static_cast<long>(path.filename().native().size());
    const auto whole = static_cast<long>(path.native().size());
    if (name <= nameMax && whole < PATH_MAX)
        return {};
    return fileFailureText(ENAMETOOLONG, path);
}

// How the name chosen in a dialog becomes the name of the file read or written.
using NameAsWritten = std::function<std::string(const std::string&)>;

// The dialog greys its Open or Save button while the name typed is longer than the folder takes,
// but counts the name as typed, and says nothing. A line under the name box says why, in the words
// the program uses for such a name wherever it meets one, and the button is greyed, both counting
// the name as it will be written: Save As adds ".SIM" to a name, which may make it too long where
// the name typed is not. Run after the dialog's own
// look at the name, which sets the button whenever the name or the folder changes.
void tellWhyANameIsRefused(QFileDialog& dialog, NameAsWritten asWritten) {
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    if (!edit || !grid || !buttons)
        return;
    QPushButton* button = buttons->button(
        dialog.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open);
    auto* note = new QLabel(&dialog);
    note->setObjectName("nameProblem");
    note->setWordWrap(true);
    note->hide();
    grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    const auto update = [&dialog, note, button, asWritten = std::move(asWritten)] {
        const QStringList chosen = dialog.selectedFiles();
        const std::string problem = chosen.isEmpty() || chosen.first().isEmpty()
                                        ? std::string()
                                        : lengthProblem(asWritten(chosen.first().toStdString()));
        note->setText(QString::fromStdString(problem));
        note->setVisible(!problem.empty());
        if (!problem.empty() && button)
            button->setEnabled(false);
    };
    QObject::connect(edit, &QLineEdit::textChanged, note, update);
    QObject::connect(&dialog, &QFileDialog::directoryEntered, note, update);
}

std::optional<std::string> run(QFileDialog& dialog, NameAsWritten asWritten) {
    tellWhyANameIsRefused(dialog, std::move(asWritten));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

} // namespace

std::optional<std::string> QtFileDialogs::openModelFile(const std::string& startFolder) {
    QFileDialog dialog(parent_, "Open", QString::fromStdString(startFolder));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    prepare(dialog);
    return run(dialog, [](const std::string& name) { return name; });
}

std::optional<std::string> QtFileDialogs::saveModelFile(const std::string& startFolder,
                                                        const std::string& proposedName) {
    QFileDialog dialog(parent_, "Save As", QString::fromStdString(startFolder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    prepare(dialog);
    if (!proposedName.empty())
        dialog.selectFile(QString::fromStdString(proposedName));
    // The file gets ".SIM" unless it has an extension.
    return run(dialog, [](const std::string& name) { return completeSaveAsName(name, ""); });
}

} // namespace quellsim
