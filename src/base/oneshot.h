// A channel that carries exactly one message from one thread to another.
// Threads: the sending end and the receiving end may live on different threads; each end
// is used by one thread at a time. Neither end ever blocks or takes a lock.
//
// The receiver polls (`try_receive`) and never waits. The sender learns whether anyone
// still listens: when the receiving end has been dropped, `send` drops the message on the
// sender's own thread and returns false.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

template <class T>
class OneShotSender;
template <class T>
class OneShotReceiver;

namespace oneshot_detail {

template <class T>
struct State {
    std::optional<T> message;             // written by the sender before `sent` is raised
    std::atomic<bool> sent{false};        // release by the sender, acquire by the receiver
    std::atomic<bool> sender_open{true};  // false once the sender is gone
    std::atomic<bool> receiver_open{true};
};

}  // namespace oneshot_detail

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot_channel();

template <class T>
class OneShotSender {
  public:
    OneShotSender() = default;  // an empty end: every send fails
    OneShotSender(OneShotSender&& other) noexcept = default;
    OneShotSender& operator=(OneShotSender&& other) noexcept {
        if (this != &other) {
            close();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    OneShotSender(const OneShotSender&) = delete;
    OneShotSender& operator=(const OneShotSender&) = delete;
    ~OneShotSender() { close(); }

    // Hands the message over. Returns false, with the message already destroyed, when the
    // receiving end is gone or this end has sent before.
    bool send(T message) noexcept(std::is_nothrow_move_constructible_v<T>) {
        if (!state_ || !state_->receiver_open.load(std::memory_order_acquire)) {
            state_.reset();
            return false;
        }
        state_->message.emplace(std::move(message));
        state_->sent.store(true, std::memory_order_release);
        state_.reset();
        return true;
    }

  private:
    friend std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot_channel<T>();
    explicit OneShotSender(std::shared_ptr<oneshot_detail::State<T>> state)
        : state_(std::move(state)) {}

    void close() noexcept {
        if (state_) {
            state_->sender_open.store(false, std::memory_order_release);
            state_.reset();
        }
    }

    std::shared_ptr<oneshot_detail::State<T>> state_;
};

template <class T>
class OneShotReceiver {
  public:
    OneShotReceiver() = default;  // an empty end: nothing ever arrives
    OneShotReceiver(OneShotReceiver&& other) noexcept = default;
    OneShotReceiver& operator=(OneShotReceiver&& other) noexcept {
        if (this != &other) {
            close();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    OneShotReceiver(const OneShotReceiver&) = delete;
    OneShotReceiver& operator=(const OneShotReceiver&) = delete;
    ~OneShotReceiver() { close(); }

    // The message, once it has arrived; it is handed out once. Never waits.
    std::optional<T> try_receive() noexcept(std::is_nothrow_move_constructible_v<T>) {
        if (!state_ || !state_->sent.load(std::memory_order_acquire)) return std::nullopt;
        std::optional<T> message = std::move(state_->message);
        state_.reset();
        return message;
    }

    // True when the sending end is gone without a message: nothing will ever arrive.
    bool disconnected() const noexcept {
        if (!state_) return true;
        // The sender raises `sent` before it lets go, so check `sender_open` first.
        bool sender_gone = !state_->sender_open.load(std::memory_order_acquire);
        return sender_gone && !state_->sent.load(std::memory_order_acquire);
    }

  private:
    friend std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot_channel<T>();
    explicit OneShotReceiver(std::shared_ptr<oneshot_detail::State<T>> state)
        : state_(std::move(state)) {}

    void close() noexcept {
        if (state_) {
            state_->receiver_open.store(false, std::memory_order_release);
            state_.reset();
        }
    }

    std::shared_ptr<oneshot_detail::State<T>> state_;
};

// A new channel: give the sender to the producing thread, keep the receiver.
template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot_channel() {
    auto state = std::make_shared<oneshot_detail::State<T>>();
    return {OneShotSender<T>(state), OneShotReceiver<T>(state)};
}
