// Compiled alone: the X11 headers define names such as None and Bool as macros.
#include "busy_window_manager.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Set only by the error handler while start probes the root window. Start clears it before the
// probe.
bool g_other_manager = false;

// Any BadAccess raised during the probe means another client already selected substructure
// redirection on the root window. Returning 0 lets Xlib carry on.
int note_other_manager(Display*, XErrorEvent* e) {
    if (e->error_code == BadAccess) g_other_manager = true;
    return 0;
}

// Runs its own event thread, which grants map requests at once and carries out configure requests
// in order. Size changes are deferred while hold is in effect.
class Manager final : public BusyWindowManager {
  public:
    // The thread starts in the body, after every member is initialised, because run reads all of
    // them.
    explicit Manager(Display* display) : display_(display) {
        thread_ = std::thread([this] { run(); });
    }
    // The thread is stopped and joined before the display is closed, since run uses the connection
    // until it exits.
    ~Manager() override {
        stop_ = true;
        thread_.join();
        XCloseDisplay(display_);
    }
    void hold() override { holding_ = true; }
    // Clearing the flag is enough, because the thread carries out the held requests on its next
    // pass, at most about 10 ms later.
    void apply() override { holding_ = false; }

  private:
    void run() {
        while (!stop_) {
            // All queued events are drained before any held request is handled. Only this thread
            // touches held_.
            while (XPending(display_) > 0) {
                XEvent e;
                XNextEvent(display_, &e);
                if (e.type == MapRequest) {
                    XMapWindow(display_, e.xmaprequest.window);
                } else if (e.type == ConfigureRequest) {
                    held_.push_back(e.xconfigurerequest);
                }
            }
            // Requests are carried out in their order; a size change waits while holding,
            // and so does everything after it.
            std::size_t done = 0;
            for (; done < held_.size(); ++done) {
                const XConfigureRequestEvent& r = held_[done];
                // Breaking here, rather than skipping, keeps every later request behind the held
                // size change.
                if (holding_ && (r.value_mask & (CWWidth | CWHeight)) != 0) break;
                XWindowChanges changes{};
                changes.x = r.x;
                changes.y = r.y;
                changes.width = r.width;
                changes.height = r.height;
                changes.border_width = r.border_width;
                changes.sibling = r.above;
                changes.stack_mode = r.detail;
                // value_mask tells the server which of the copied fields to apply.
                XConfigureWindow(display_, r.window, static_cast<unsigned>(r.value_mask), &changes);
            }
            // Only the requests carried out are removed, so the rest keep their order for the next
            // pass.
            held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(done));
            XFlush(display_);
            // Waits up to 10 ms for new events, so stop_ and holding_ are checked at least that
            // often.
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            poll(&fd, 1, 10);
        }
    }

    Display* display_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> holding_{false};
    std::vector<XConfigureRequestEvent> held_;
};

}  // namespace

std::unique_ptr<BusyWindowManager> BusyWindowManager::start(std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        error = "no display";
        return nullptr;
    }
    g_other_manager = false;
    // The handler is installed only around the probe, and the previous handler is restored
    // afterwards.
    auto* previous = XSetErrorHandler(note_other_manager);
    XSelectInput(display, DefaultRootWindow(display),
                 SubstructureRedirectMask | SubstructureNotifyMask);
    // XSync makes the server answer the selection now, so a BadAccess reaches the handler before
    // it is removed.
    XSync(display, False);
    XSetErrorHandler(previous);
    if (g_other_manager) {
        XCloseDisplay(display);
        error = "another window manager runs";
        return nullptr;
    }
    return std::make_unique<Manager>(display);
}
