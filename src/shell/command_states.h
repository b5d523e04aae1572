#pragma once
// What the screens and the run control ask of the main window's commands. Only the main window
// knows its menu items and its windows, so it decides which of them a request switches; the
// screens below it never look them up.

namespace quellsim {

class CommandStates {
  public:
    virtual ~CommandStates() = default;

    // While a run or a run list is in progress the engine lets every event through once per
    // time step, and nothing may start another run, read or build a model or end the program
    // inside it: the commands that would are switched off and the close boxes of the program's
    // windows are refused with a beep. Calls nest; the last unlock switches back on what the
    // first lock switched off and lets the close boxes act again.
    virtual void lockForRun() = 0;
    virtual void unlockAfterRun() = 0;

    // The Edit menu on or off, as the screen in front has something for the Edit commands.
    virtual void setEditMenuEnabled(bool enabled) = 0;
};

} // namespace quellsim
