// A build with MPI: the ranks of the run, rank 0 the first, which gathers
// every chunk's result and writes. Only the calling thread speaks MPI.
#include <mpi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sweep/processes.hpp"

namespace sweep {

namespace {

constexpr int result_tag = 34;  // of the messages that carry a chunk's result

// [text bytes][text][numbers][the numbers], the counts as 64-bit words.
std::string packed(const ChunkResult& r) {
  std::string bytes;
  const std::uint64_t text = r.text.size(), numbers = r.data.size();
  bytes.append(reinterpret_cast<const char*>(&text), sizeof text);
  bytes.append(r.text);
  bytes.append(reinterpret_cast<const char*>(&numbers), sizeof numbers);
  bytes.append(reinterpret_cast<const char*>(r.data.data()), numbers * sizeof(double));
  return bytes;
}

ChunkResult unpacked(const std::string& bytes) {
  ChunkResult r;
  std::uint64_t text = 0, numbers = 0;
  std::size_t at = 0;
  std::memcpy(&text, bytes.data() + at, sizeof text);
  at += sizeof text;
  r.text.assign(bytes, at, text);
  at += text;
  std::memcpy(&numbers, bytes.data() + at, sizeof numbers);
  at += sizeof numbers;
  r.data.resize(numbers);
  std::memcpy(r.data.data(), bytes.data() + at, numbers * sizeof(double));
  return r;
}

[[noreturn]] void mpi_failed(const char* what) {
  std::fprintf(stderr, "selvorin-sweep: MPI: %s failed\n", what);
  MPI_Abort(MPI_COMM_WORLD, 2);
  std::abort();
}

class Ranks : public Processes {
 public:
  Ranks() {
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &size_);
  }
  int rank() const override { return rank_; }
  int size() const override { return size_; }
  void send(const ChunkResult& result) override {
    const std::string bytes = packed(result);
    if (MPI_Send(bytes.data(), static_cast<int>(bytes.size()), MPI_BYTE, 0, result_tag,
                 MPI_COMM_WORLD) != MPI_SUCCESS) {
      mpi_failed("sending a chunk");
    }
  }
  void abort(int status) override { MPI_Abort(MPI_COMM_WORLD, status); }
  ChunkResult receive(int from) override {
    MPI_Status status;
    int size = 0;
    if (MPI_Probe(from, result_tag, MPI_COMM_WORLD, &status) != MPI_SUCCESS ||
        MPI_Get_count(&status, MPI_BYTE, &size) != MPI_SUCCESS) {
      mpi_failed("waiting for a chunk");
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (MPI_Recv(bytes.data(), size, MPI_BYTE, from, result_tag, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE) != MPI_SUCCESS) {
      mpi_failed("receiving a chunk");
    }
    return unpacked(bytes);
  }

 private:
  int rank_ = 0;
  int size_ = 1;
};

Ranks* ranks = nullptr;

// Whether a launcher started this process as a rank: Open MPI's mpirun, a
// PMI or PMIx launcher (Slurm's srun, MPICH's mpiexec). A program started
// alone is one process without starting MPI, which takes a good part of a
// second.
bool launched_as_rank() {
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"}) {
    if (std::getenv(name) != nullptr) return true;
  }
  return false;
}

bool started = false;  // MPI was started here

}  // namespace

ProcessesOfRun::ProcessesOfRun(int& argc, char**& argv) {
  if (!launched_as_rank()) return;
  int provided = 0;
  if (MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided) != MPI_SUCCESS) {
    std::fprintf(stderr, "selvorin-sweep: MPI could not be started\n");
    std::exit(2);
  }
  started = true;
  ranks = new Ranks();
}

ProcessesOfRun::~ProcessesOfRun() {
  if (!started) return;
  delete ranks;
  ranks = nullptr;
  MPI_Finalize();
}

Processes& ProcessesOfRun::get() { return started ? *ranks : single_process(); }

}  // namespace sweep
