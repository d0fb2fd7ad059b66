// Loads the databases anew on a thread of its own, so that a reload, which takes tens of
// milliseconds over the large dictionaries, never holds up the signals: the main thread asks
// and goes back to waiting. Reloads asked for while one runs are folded into one more, which
// begins after it and so sees every change made before it was asked for. It does not know
// what a reload does.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace websterd {

class Reloader {
  public:
    explicit Reloader(std::function<void()> reload);
    ~Reloader();  // stops
    Reloader(const Reloader&) = delete;
    Reloader& operator=(const Reloader&) = delete;

    // From any thread: a reload is to run once the one running, if any, has ended.
    void Ask();
    // No reload begins after this; waits for the one running, if any.
    void Stop();

  private:
    void Run();

    const std::function<void()> reload_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool asked_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace websterd
