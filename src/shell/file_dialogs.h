#pragma once
// The model file dialogs of File > Open and Save As, behind a small interface so that tests
// can answer them from a script.

#include <optional>
#include <string>

class QWidget;

namespace quellsim {

class FileDialogPort {
  public:
    virtual ~FileDialogPort() = default;
    // The name chosen, or no value when the dialog was cancelled. Both list "*.SIM" files and
    // start in `startFolder`; Save As proposes `proposedName`.
    virtual std::optional<std::string> openModelFile(const std::string& startFolder) = 0;
    virtual std::optional<std::string> saveModelFile(const std::string& startFolder,
                                                     const std::string& proposedName) = 0;
};

// The program's own dialogs. Replacing a file is asked by Save As itself, not by the dialog.
class QtFileDialogs : public FileDialogPort {
  public:
    explicit QtFileDialogs(QWidget* parent) : parent_(parent) {}
    std::optional<std::string> openModelFile(const std::string& startFolder) override;
    std::optional<std::string> saveModelFile(const std::string& startFolder,
                                             const std::string& proposedName) override;

  private:
    QWidget* parent_;
};

} // namespace quellsim
