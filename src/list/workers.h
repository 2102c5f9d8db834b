// Images hashed several at once, their outcomes handed on in the list's order.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace korvastel::list {

// The processors the process may run on (as `nproc` counts them); at least one.
unsigned processor_count();

// Starts a thread that runs `body`, or throws std::system_error when the system starts no more
// (a process or thread limit), as std::thread does. Tests give their own, to refuse a start.
using ThreadStart = std::function<std::thread(std::function<void()> body)>;
std::thread start_thread(std::function<void()> body);

// Runs `work(i)` (or `work(i, worker)`, the worker's number below `workers`) for every i below
// `count` on up to `workers` threads, and hands each result to `deliver(i, result)` on the
// calling thread, in the order of i, as soon as it and every one before it are done; while it
// waits, it calls `tick()` every TICK. `work` must not throw. When the system starts fewer
// threads than asked, the ones that started do the work, and when it starts none, the calling
// thread does it all itself, as worker 0. When `deliver` throws, no item is taken after it, the
// ones under way finish, and the exception goes on to the caller.
inline constexpr std::chrono::milliseconds TICK{100};
template <typename Result, typename Work, typename Deliver, typename Tick>
void in_order_on_workers(std::size_t count, unsigned workers, const Work& work,
                         const Deliver& deliver, const Tick& tick,
                         const ThreadStart& start = start_thread) {
  std::vector<std::optional<Result>> results(count);
  std::mutex lock;
  std::condition_variable done;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  auto work_on = [&](std::size_t i, unsigned worker) {
    if constexpr (std::is_invocable_v<const Work&, std::size_t, unsigned>) {
      return work(i, worker);
    } else {
      (void)worker;
      return work(i);
    }
  };
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers && w < count; ++w) {
    auto take_items = [&, w] {
      for (std::size_t i = next++; i < count && !stop; i = next++) {
        Result result = work_on(i, w);
        const std::scoped_lock held(lock);
        results[i] = std::move(result);
        done.notify_one();
      }
    };
    try {
      threads.push_back(start(take_items));
    } catch (const std::system_error&) {
      break;  // go on with those that started
    }
  }
  std::exception_ptr failure;
  try {
    for (std::size_t i = 0; i < count; ++i) {
      if (threads.empty()) {
        next = i + 1;
        deliver(i, work_on(i, 0));
        continue;
      }
      std::unique_lock held(lock);
      while (!done.wait_for(held, TICK, [&] { return results[i].has_value(); })) {
        held.unlock();
        tick();
        held.lock();
      }
      Result result = std::move(*results[i]);
      results[i].reset();
      held.unlock();
      deliver(i, result);
    }
  } catch (...) {
    failure = std::current_exception();
    stop = true;
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
}

template <typename Result, typename Work, typename Deliver>
void in_order_on_workers(std::size_t count, unsigned workers, const Work& work,
                         const Deliver& deliver) {
  in_order_on_workers<Result>(count, workers, work, deliver, [] {});
}

}  // namespace korvastel::list
