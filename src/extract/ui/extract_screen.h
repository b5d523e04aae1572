#pragma once
// The extraction screen `extract`: which monitor report is cut into extract files and how
// (report type, monitor format, input and output files, CP counts, SYSID and time filters), with
// its own file picker. Run copies the choices into ExtractionOptions and calls the extraction.

#include <QString>
#include <QWidget>
#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quellsim {

struct AppContext;
class FilePicker;

class Extract : public QWidget {
    Q_OBJECT
  public:
    Extract(AppContext& app, QWidget* parent = nullptr);

    FilePicker* picker() const { return picker_; }

    // The click of report-type option `index` and of format option `index`.
    void chooseReportType(int index);
    void chooseFormat(int index);
    void run();
    void cancel();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    enum Target { kInput = 1, kIps, kIcs, kOut1, kOut2, kOut3 };
    void openPicker(int target, const QString& pattern, QWidget* opener);
    void fileChosen(const QString& path);
    void setSysidFilter(bool on);
    void setTimeFilter(bool on);
    QString joined(const char* name) const;
    bool fieldHelp(QObject* field);

    AppContext& app_;
    std::array<QLineEdit*, 6> label1_{};
    std::array<QRadioButton*, 3> option1_{};
    std::array<QRadioButton*, 2> optformat_{};
    std::array<QRadioButton*, 2> option3_{};
    std::array<QRadioButton*, 2> option5_{};
    std::array<QLineEdit*, 4> timlab_{};
    QLineEdit* sysidlab_;
    QLineEdit* sysidtext_;
    QLineEdit* tim1hh_;
    QLineEdit* tim1mm_;
    QLineEdit* tim2hh_;
    QLineEdit* tim2mm_;
    QLineEdit* kpxinf_;
    QLineEdit* ipslabel_;
    QLineEdit* ipsfname_;
    QPushButton* ipsin_;
    QLineEdit* icslabel_;
    QLineEdit* icsfname_;
    QPushButton* icsin_;
    QLineEdit* out1lab_;
    QLineEdit* out1name_;
    QLineEdit* out2lab_;
    QLineEdit* out2name_;
    QPushButton* rep2out_;
    QLineEdit* out3lab_;
    QLineEdit* out3name_;
    QPushButton* rep3out_;
    QLineEdit* numcplab_;
    QComboBox* numcptext_;
    QLineEdit* numxetalab_;
    QComboBox* numxetatext_;
    QLineEdit* numyotalab_;
    QComboBox* numyotatext_;
    FilePicker* picker_;
};

} // namespace quellsim
