#pragma once
// An EngineHost without windows, for tests and the model runner. It keeps what the engine
// asked of the monitor and the screens so that a caller can look at it afterwards, answers
// messages through the UserPort it is given (or OK to everything), and reads a monotonic clock.

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "sim/engine_host.h"

namespace quellsim {

// A UserPort that answers every message with its first button and remembers the messages.
class AcceptingUserPort : public UserPort {
  public:
    struct Message {
        std::string title;
        std::string text;
    };
    std::vector<Message> messages;
    int beeps = 0;

    Answer message(const std::string& title, const std::string& text, MessageButtons buttons,
                   MessageIcon) override {
        messages.push_back({title, text});
        return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? Answer::Yes
                                                                                          : Answer::Ok;
    }
    void beep() override { ++beeps; }
};

class HeadlessHost : public EngineHost {
  public:
    HeadlessHost() : port_(&ownPort_) {}
    explicit HeadlessHost(UserPort& port) : port_(&port) {}

    // What the engine did to the monitor and the screens.
    std::array<bool, 8> buttonEnabled{}; // by MonitorButton
    float progressMinimum = 0;
    float progressMaximum = 0;
    float progressValue = 0;
    int monitorResets = 0;
    int monitorShows = 0;
    bool monitorVisible = false;
    bool monitorMaximized = false;
    int refreshes = 0;
    int graphCloses = 0;
    std::string calibrationPassesText;
    std::string largestMissText;
    int firstMonitorWorkload = 1;          // the page the monitor "shows"
    std::array<int, 20> monitorRowColor{}; // 0 until the engine paints a row
    std::vector<EngineScreen> screensMaximized;
    std::array<int, 3> firstScreenWorkload{0, 0, 0}; // 0: screen not loaded
    std::array<std::array<std::string, 20>, 3> pathLengthFields{};
    long long eventTurns = 0;

    bool enabled(MonitorButton b) const { return buttonEnabled[static_cast<int>(b)]; }

    UserPort& userPort() override { return *port_; }
    double clockSeconds() override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    void processEvents() override { ++eventTurns; }
    void setMonitorButtonEnabled(MonitorButton button, bool on) override {
        buttonEnabled[static_cast<int>(button)] = on;
    }
    void setProgressRange(float minimum, float maximum) override {
        progressMinimum = minimum;
        progressMaximum = maximum;
    }
    void setProgressValue(float value) override { progressValue = value; }
    void resetRunMonitor() override {
        ++monitorResets;
        firstMonitorWorkload = 1;
        setMonitorButtonEnabled(MonitorButton::Stop, true);
        setMonitorButtonEnabled(MonitorButton::Graph1, true);
        setMonitorButtonEnabled(MonitorButton::Graph2, true);
        setMonitorButtonEnabled(MonitorButton::Restart, false);
        setMonitorButtonEnabled(MonitorButton::Print, false);
        setMonitorButtonEnabled(MonitorButton::Return, false);
    }
    void showMonitor() override {
        ++monitorShows;
        monitorVisible = true;
    }
    void hideMonitor() override { monitorVisible = false; }
    void maximizeMonitorAndFocusReturn() override { monitorMaximized = true; }
    void refreshRunMonitor() override { ++refreshes; }
    void setMonitorText(MonitorText field, const std::string& text) override {
        (field == MonitorText::CalibrationPasses ? calibrationPassesText : largestMissText) = text;
    }
    int monitorFirstWorkload() override { return firstMonitorWorkload; }
    void setMonitorRowColor(int row, int color) override {
        if (row >= 0 && row < 20)
            monitorRowColor[row] = color;
    }
    void closeGraphs() override { ++graphCloses; }
    void showScreenMaximized(EngineScreen screen) override { screensMaximized.push_back(screen); }
    int workloadScreenFirstWorkload(int type) override { return firstScreenWorkload[type]; }
    void setWorkloadScreenPathLength(int type, int row, const std::string& text) override {
        if (type >= 0 && type < 3 && row >= 0 && row < 20)
            pathLengthFields[type][row] = text;
    }

    AcceptingUserPort& ownPort() { return ownPort_; }

  private:
    AcceptingUserPort ownPort_;
    UserPort* port_;
};

} // namespace quellsim
