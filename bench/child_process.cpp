/*
 * Spawns a program with its standard output redirected into a pipe and collects that output until
 * end of file. It then reaps the child with wait4 for its exit status and resource usage, timing
 * the whole run.
 */
#include "child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace bench {

ChildRun RunChild(const std::vector<std::string>& args) {
  ChildRun run;
  int out[2];
  // If the pipe cannot be made, the run keeps its defaults: Ok false and zero seconds.
  if (pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that read sees end of file once the child exits.
  close(out[1]);
  if (spawned == 0) {
    char buffer[4096];
    // Draining all output before waiting keeps the child from blocking on a full pipe.
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) run.Output.append(buffer, got);
    int status = 0;
    if (wait4(pid, &status, 0, &run.Usage) == pid) run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  close(out[0]);
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

double CpuSeconds(const rusage& usage) {
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  // For example, 1 s 500000 us of user time plus 0 s 250000 us of system time gives 1.75.
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace bench
