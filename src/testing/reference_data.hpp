// The tests' access to the independent reference of the run in
// testdata/reference (made by tools/reference/reference.py): the tables of
// hexadecimal doubles and the results of the two searches. Needs
// SELVORIN_TESTDATA, the path of testdata/, from the test's build.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace reference {

// The rows of a reference table (fvect.csv, trajectory.csv) below its line of
// column names, each field read as a double (hexadecimal or decimal).
inline std::vector<std::vector<double>> read_table(const std::string& name) {
  std::ifstream file(std::string(SELVORIN_TESTDATA "/reference/") + name);
  std::vector<std::vector<double>> rows;
  std::string line;
  std::getline(file, line);  // column names
  while (std::getline(file, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string field;
    std::vector<double> row;
    while (std::getline(fields, field, ',')) row.push_back(std::strtod(field.c_str(), nullptr));
    rows.push_back(row);
  }
  return rows;
}

// searches.txt: mintime, minmag, minclos and closmag by name.
inline std::map<std::string, double> read_searches() {
  std::ifstream file(SELVORIN_TESTDATA "/reference/searches.txt");
  std::map<std::string, double> values;
  std::string name, value;
  while (file >> name >> value) values[name] = std::strtod(value.c_str(), nullptr);
  return values;
}

}  // namespace reference
