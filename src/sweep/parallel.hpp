// A sweep's starts in chunks of consecutive starts, worked on every thread
// of every process: each chunk's result is handed over on the first
// process's calling thread in chunk order, so that what is written does not
// depend on how many threads or processes there are.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sweep {

// What one chunk gives: its CSV text and the numbers its picture needs.
struct ChunkResult {
  std::string text;
  std::vector<double> data;
};

// The processes of a sweep (one, or the ranks of MPI): this one's number and
// how many there are, and the results of chunks sent to the first.
class Processes {
 public:
  virtual ~Processes() = default;
  virtual int rank() const { return 0; }
  virtual int size() const { return 1; }
  // From a process other than the first: its next chunk's result.
  virtual void send(const ChunkResult& result) { (void)result; }
  // On the first, where it cannot go on: ends every process with `status`
  // (the others would wait on it for ever); nothing for a single process.
  virtual void abort(int status) { (void)status; }
  // On the first: the next chunk's result from process `from`.
  virtual ChunkResult receive(int from) {
    (void)from;
    return {};
  }
};

// A single process.
Processes& single_process();

struct Work {
  std::int64_t starts = 0;  // how many, numbered 0 to starts - 1
  std::int64_t chunk = 16;  // starts in a chunk
  int jobs = 1;             // threads of this process
  // The result of the starts [first, first + count): called on any thread.
  std::function<ChunkResult(std::int64_t first, std::int64_t count)> work;
};

// Runs the work; on the first process calls deliver(result) for each chunk in
// order (and progress(starts done) now and then), on the others nothing.
// Chunk k is worked on by process k mod size.
void run(const Work& work, Processes& processes, const std::function<void(ChunkResult&&)>& deliver,
         const std::function<void(std::int64_t)>& progress);

// The cores this process may use (its affinity, where the system tells
// it), 1 where it cannot tell.
int all_cores();

}  // namespace sweep
