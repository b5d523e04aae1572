#pragma once
// Answers the modal windows of a widget test by their object names.

#include <QApplication>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace quellsim::test {

// Answers the modal windows as they come up, by their names, until stopped. Each answer runs
// from its own single-shot call, so a modal window it opens in turn (a step from a step) is
// answered as well: a timer never fires again while its own slot is running.
class ModalScript : public QObject {
  public:
    std::map<QString, std::function<void(QWidget*)>> answers;
    std::vector<QString> seen;
    ModalScript() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || std::find(busy_.begin(), busy_.end(), w) != busy_.end())
                return;
            auto it = answers.find(w->objectName());
            if (it == answers.end())
                return;
            busy_.push_back(w);
            seen.push_back(w->objectName());
            QTimer::singleShot(0, this, [this, w, answer = it->second] {
                answer(w);
                busy_.erase(std::find(busy_.begin(), busy_.end(), w));
            });
        });
        timer_.start();
    }

  private:
    QTimer timer_;
    std::vector<QWidget*> busy_;
};

} // namespace quellsim::test
