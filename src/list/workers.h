// Images hashed several at once, their outcomes handed on in the list's order.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace korvastel::list {

// One worker a processor, as the system counts them; at least one.
unsigned processor_count();

// Runs `work(i)` (or `work(i, worker)`, the worker's number below `workers`) for every i below
// `count` on `workers` threads, and hands each result to `deliver(i, result)` on the calling
// thread, in the order of i, as soon as it and every one before it are done; while it waits, it
// calls `tick()` every TICK. `work` must not throw. When `deliver` throws, the workers stop
// taking new items, the ones under way finish, and the exception goes on to the caller.
inline constexpr std::chrono::milliseconds TICK{100};
template <typename Result, typename Work, typename Deliver, typename Tick>
void in_order_on_workers(std::size_t count, unsigned workers, const Work& work,
                         const Deliver& deliver, const Tick& tick) {
  std::vector<std::optional<Result>> results(count);
  std::mutex lock;
  std::condition_variable done;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  auto take_items = [&](unsigned worker) {
    for (std::size_t i = next++; i < count && !stop; i = next++) {
      Result result = [&] {
        if constexpr (std::is_invocable_v<const Work&, std::size_t, unsigned>) {
          return work(i, worker);
        } else {
          (void)worker;
          return work(i);
        }
      }();
      const std::scoped_lock held(lock);
      results[i] = std::move(result);
      done.notify_one();
    }
  };
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers && w < count; ++w) {
    threads.emplace_back(take_items, w);
  }
  std::exception_ptr failure;
  try {
    for (std::size_t i = 0; i < count; ++i) {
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
