#include "sweep/parallel.hpp"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace sweep {

Processes& single_process() {
  static Processes one;
  return one;
}

int all_cores() {
#if defined(__linux__)
  // The cores this process may run on: those mpirun or Slurm bound it to.
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
    return CPU_COUNT(&allowed);
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

void run(const Work& work, Processes& processes, const std::function<void(ChunkResult&&)>& deliver,
         const std::function<void(std::int64_t)>& progress) {
  const std::int64_t chunks = (work.starts + work.chunk - 1) / work.chunk;
  const int rank = processes.rank();
  const int size = processes.size();
  // This process's chunks: rank, rank + size, ...
  const std::int64_t own = rank < chunks ? (chunks - rank + size - 1) / size : 0;

  std::mutex lock;
  std::condition_variable done_one;
  std::map<std::int64_t, ChunkResult> done;  // by chunk, until handed over
  std::atomic<std::int64_t> next{0};         // of this process's chunks
  const auto compute = [&](std::int64_t chunk) {
    const std::int64_t first = chunk * work.chunk;
    return work.work(first, std::min(work.chunk, work.starts - first));
  };
  const auto worker = [&] {
    for (std::int64_t n; (n = next.fetch_add(1)) < own;) {
      const std::int64_t chunk = rank + n * size;
      ChunkResult result = compute(chunk);
      {
        const std::lock_guard<std::mutex> held(lock);
        done.emplace(chunk, std::move(result));
      }
      done_one.notify_one();
    }
  };
  // One job is this thread's own; where no thread can be started (a build
  // without threads, such as WebAssembly's), this thread does the work too.
  std::vector<std::thread> threads;
  const std::int64_t jobs = std::clamp<std::int64_t>(work.jobs, 1, std::max<std::int64_t>(own, 1));
  if (jobs > 1) {
    threads.reserve(static_cast<std::size_t>(jobs));
    try {
      for (std::int64_t j = 0; j < jobs; ++j) threads.emplace_back(worker);
    } catch (const std::system_error&) {
      // As many as could be started.
    }
  }

  // This process's chunk `chunk` once it is done; they are asked for in
  // order, the order in which this thread alone would work them.
  const auto take = [&](std::int64_t chunk) {
    if (threads.empty()) return compute(chunk);
    std::unique_lock<std::mutex> held(lock);
    done_one.wait(held, [&] { return done.count(chunk) != 0; });
    auto found = done.find(chunk);
    ChunkResult result = std::move(found->second);
    done.erase(found);
    return result;
  };
  if (rank == 0) {
    for (std::int64_t chunk = 0; chunk < chunks; ++chunk) {
      const int from = static_cast<int>(chunk % size);
      deliver(from == 0 ? take(chunk) : processes.receive(from));
      progress(std::min(work.starts, (chunk + 1) * work.chunk));
    }
  } else {
    for (std::int64_t n = 0; n < own; ++n) processes.send(take(rank + n * size));
  }
  for (std::thread& t : threads) t.join();
}

}  // namespace sweep
