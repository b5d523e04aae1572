#include "shell/file_dialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "files/text_file.h"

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

// The dialog greys its Open or Save button while the name typed is longer than the folder takes,
// and says nothing: a line under the name box says why, in the words the program uses for such a
// name wherever it meets one.
void tellWhyANameIsRefused(QFileDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!edit || !grid)
        return;
    auto* note = new QLabel(&dialog);
    note->setObjectName("nameProblem");
    note->setWordWrap(true);
    note->hide();
    grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    const auto update = [&dialog, note] {
        const QStringList chosen = dialog.selectedFiles();
        const std::string problem = chosen.isEmpty() || chosen.first().isEmpty()
                                        ? std::string()
                                        : lengthProblem(chosen.first().toStdString());
        note->setText(QString::fromStdString(problem));
        note->setVisible(!problem.empty());
    };
    QObject::connect(edit, &QLineEdit::textChanged, note, update);
    QObject::connect(&dialog, &QFileDialog::directoryEntered, note, update);
}

std::optional<std::string> run(QFileDialog& dialog) {
    tellWhyANameIsRefused(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

} // namespace

std::optional<std::string> QtFileDialogs::openModelFile(const std::string& startFolder) {
    QFileDialog dialog(parent_, "Open", QString::fromStdString(startFolder));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    prepare(dialog);
    return run(dialog);
}

std::optional<std::string> QtFileDialogs::saveModelFile(const std::string& startFolder,
                                                        const std::string& proposedName) {
    QFileDialog dialog(parent_, "Save As", QString::fromStdString(startFolder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    prepare(dialog);
    if (!proposedName.empty())
        dialog.selectFile(QString::fromStdString(proposedName));
    return run(dialog);
}

} // namespace quellsim
