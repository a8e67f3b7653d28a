// The state as CSV: "step,t,x,y,vx,vy,jacobi", a row for the start and for
// every K-th step, each number in the shortest form that reads back as the
// double the run holds. LF line ends.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/stream_file.hpp"
#include "dynamics/dynamics.hpp"

namespace orbit {

// The Jacobi constant of the state, C = x^2 + y^2 + 2 mustar/r1 + 2 mu/r2
// - (vx^2 + vy^2), every operation in double (the same bits on every
// machine) and with the arithmetic's traps held: at a primary it is an
// infinity, not a fault.
double jacobi_in_doubles(const matrix& X);

class CsvWriter {
 public:
  // Writes to a descriptor already open (common::StreamFile::attach), which
  // close() flushes but leaves open.
  void attach(int fd) { file_.attach(fd); }

  void header();
  void row(std::int64_t step, const matrix& X);
  // The same with a last column "h": the size of the step the row lies in
  // [time units], for an adaptive run.
  void header_with_step_size();
  void row(std::int64_t step, const matrix& X, double h);
  // False when a write or the close failed. After the first failed write
  // nothing more is written: the file ends where it broke.
  bool close() { return file_.close(); }
  bool ok() const { return file_.ok(); }
  int error() const { return file_.error(); }

 private:
  // A row, with h as its last column where it is given.
  void write_row(std::int64_t step, const matrix& X, const double* h);

  common::StreamFile file_;
};

}  // namespace orbit
