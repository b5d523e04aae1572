#include "shell/file_dialogs.h"

#include <QFileDialog>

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

std::optional<std::string> run(QFileDialog& dialog) {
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
