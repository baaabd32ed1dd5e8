#pragma once
// A stop asked of the whole process from outside it: SIGTERM or SIGINT
// (Ctrl+C). The signal handler only records the signal here; the program's
// yield hooks and the file writers look at it and end their work the way a
// cancel or a failure does, so that every temporary file is removed on the
// way out. Process-wide by nature: one lock-free atomic, written by the
// handler, read from any thread.
namespace landscape {

// Records signal as the reason to stop; the first one stays. Safe to call
// from a signal handler, and does nothing else.
void RequestInterruption(int signal) noexcept;

// The signal that asked the process to stop, or 0.
int InterruptionSignal() noexcept;

// Makes SIGTERM and SIGINT call RequestInterruption instead of ending the
// process at once. Call once at start.
void InterruptOnTerminationSignals();

// The exit code of a process stopped by signal: 128 + its number (130 for
// SIGINT, 143 for SIGTERM), as a shell reports it.
constexpr int ExitCodeOfSignal(int signal) { return 128 + signal; }

}  // namespace landscape
