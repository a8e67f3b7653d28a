// The frozen table's lines: one case and its outcome a line.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "case.hpp"

namespace numeric::cases {

// One line of the frozen table:
//   op a b = value fault
// a, b and value as sign_exp:sig in hex ("-" for an unused b); a double or
// an integer as its 64 bits; fault one of - invalid divide_by_zero overflow.
// weighted_sum has four operands, "op a b c d = value fault".
inline std::string format_line(const Case& c, const Outcome& o) {
  static constexpr const char* fault_words[] = {"invalid", "divide_by_zero", "overflow"};
  char line[200];
  const auto word = o.fault ? fault_words[static_cast<int>(*o.fault)] : "-";
  const bits80 v = o.fault ? bits80{} : o.value;
  char b[24] = "-";
  if (info(c.op).operands == 2)
    std::snprintf(b, sizeof b, "%04x:%016" PRIx64, c.b.sign_exp, c.b.sig);
  if (info(c.op).operands == 4) {
    std::snprintf(line, sizeof line,
                  "%s %04x:%016" PRIx64 " %04x:%016" PRIx64 " 0000:%016" PRIx64 " 0000:%016" PRIx64
                  " = %04x:%016" PRIx64 " %s",
                  info(c.op).name, c.a.sign_exp, c.a.sig, c.b.sign_exp, c.b.sig, c.c, c.d,
                  v.sign_exp, v.sig, word);
    return line;
  }
  std::snprintf(line, sizeof line, "%s %04x:%016" PRIx64 " %s = %04x:%016" PRIx64 " %s",
                info(c.op).name, c.a.sign_exp, c.a.sig, b, v.sign_exp, v.sig, word);
  return line;
}

// Reads a line written by format_line; false if it is not one.
inline bool parse_line(const std::string& line, Case& c, Outcome& o) {
  char word[16];
  unsigned aExp, vExp;
  std::uint64_t aSig, vSig;
  if (line.rfind("weighted_sum ", 0) == 0) {  // four double operands
    unsigned bExp, cExp, dExp;
    std::uint64_t bSig, cSig, dSig;
    if (std::sscanf(line.c_str(),
                    "weighted_sum %x:%" SCNx64 " %x:%" SCNx64 " %x:%" SCNx64 " %x:%" SCNx64
                    " = %x:%" SCNx64 " %15s",
                    &aExp, &aSig, &bExp, &bSig, &cExp, &cSig, &dExp, &dSig, &vExp, &vSig,
                    word) != 11 ||
        aExp != 0 || bExp != 0 || cExp != 0 || dExp != 0) {
      return false;
    }
    c = Case{Op::weighted_sum, {0, aSig}, {0, bSig}, cSig, dSig};
  } else {
    char op[24], b[24];
    if (std::sscanf(line.c_str(), "%23s %x:%" SCNx64 " %23s = %x:%" SCNx64 " %15s", op, &aExp,
                    &aSig, b, &vExp, &vSig, word) != 7) {
      return false;
    }
    const OpInfo* found = nullptr;
    for (const OpInfo& row : op_table) {
      if (std::strcmp(row.name, op) == 0) found = &row;
    }
    if (found == nullptr || found->operands == 4) return false;
    c = Case{found->op, {static_cast<std::uint16_t>(aExp), aSig}, {}};
    if (info(c.op).operands == 2) {
      unsigned bExp;
      std::uint64_t bSig;
      if (std::sscanf(b, "%x:%" SCNx64, &bExp, &bSig) != 2) return false;
      c.b = {static_cast<std::uint16_t>(bExp), bSig};
    }
  }
  o = Outcome{{static_cast<std::uint16_t>(vExp), vSig}, std::nullopt};
  if (std::strcmp(word, "invalid") == 0)
    o.fault = Fault::invalid;
  else if (std::strcmp(word, "divide_by_zero") == 0)
    o.fault = Fault::divide_by_zero;
  else if (std::strcmp(word, "overflow") == 0)
    o.fault = Fault::overflow;
  else if (std::strcmp(word, "-") != 0)
    return false;
  return true;
}

}  // namespace numeric::cases
