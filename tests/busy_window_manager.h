// A window manager for the window tests, on its own thread and its own display
// connection: it maps windows and applies what they ask of their size and place, except
// that, while told to hold, it keeps the size changes back until told to apply them, as a
// window manager on a busy machine does.
#pragma once

#include <memory>
#include <string>

class BusyWindowManager {
  public:
    // Starts managing the display's windows: call before any window exists. Null, with the
    // reason in `error`, when there is no display or another window manager runs.
    static std::unique_ptr<BusyWindowManager> start(std::string& error);
    virtual ~BusyWindowManager() = default;
    // From now on size changes wait.
    virtual void hold() = 0;
    // Applies the size changes that wait, and those to come.
    virtual void apply() = 0;
};
