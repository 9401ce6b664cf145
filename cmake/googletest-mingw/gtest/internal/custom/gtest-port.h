#pragma once

// GoogleTest's customisation point, taking the place of its empty default in
// the Windows builds. GCC 12's win32 thread model has no std::mutex or
// std::condition_variable, which GoogleTest's Notification is made of; only
// GoogleTest's own tests use that class, so a flag that the waiting thread
// polls does. Everything else threaded in GoogleTest uses Windows' own calls.

#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
  public:
    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { notified_.store(true, std::memory_order_release); }
    void WaitForNotification() {
        while (!notified_.load(std::memory_order_acquire)) {
        }
    }

  private:
    std::atomic<bool> notified_{false};
};

}  // namespace testing::internal
