#pragma once
// Programs run to their end as child processes by the benchmarks that time a
// whole process, as a user starts it.
#include <sys/resource.h>

#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  double Seconds = 0;  // from the start to the end of the process, wall clock
  rusage Usage{};      // the process's own, as wait4 reports it
  std::string Output;  // what it wrote to its standard output
  bool Ok = false;     // started and exited with code 0
};

// Runs args[0] (a path) with args and this process's environment, and waits
// for it to end.
ChildRun RunChild(const std::vector<std::string>& args);

// The processor time of usage, user and system, in seconds.
double CpuSeconds(const rusage& usage);

}  // namespace bench
