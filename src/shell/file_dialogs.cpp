#include "shell/file_dialogs.h"

#include <QFileDialog>

namespace quellsim {

namespace {

// Model files are "*.SIM" whatever the case of the extension.
const QString kModelFilter = "*.SIM Files (*.[Ss][Ii][Mm])";

std::optional<std::string> run(QFileDialog& dialog) {
    dialog.setNameFilter(kModelFilter);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The program's own dialog everywhere, so the case-blind filter works the same on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A typed name need not exist: Open completes a name without extension itself.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

} // namespace

std::optional<std::string> QtFileDialogs::openModelFile(const std::string& startFolder) {
    QFileDialog dialog(parent_, "Open", QString::fromStdString(startFolder));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    return run(dialog);
}

std::optional<std::string> QtFileDialogs::saveModelFile(const std::string& startFolder,
                                                        const std::string& proposedName) {
    QFileDialog dialog(parent_, "Save As", QString::fromStdString(startFolder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!proposedName.empty())
        dialog.selectFile(QString::fromStdString(proposedName));
    return run(dialog);
}

} // namespace quellsim
