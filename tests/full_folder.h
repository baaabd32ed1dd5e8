#pragma once
// A folder in which writing fails for lack of room, for the tests of writers
// that must leave nothing half-written.
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A folder in which writing fails for lack of room after bytes (64 KiB unless
// said): a small tmpfs mounted on it where the test may mount one, else a
// file-size limit on the process (writes past it fail with "File too large"). The folder holds
// an older output file, which a failed write must leave as it was.
class FullFolder {
 public:
  explicit FullFolder(std::size_t bytes = 64 * 1024) {
    char pattern[] = "/tmp/orvanta_full_XXXXXX";
    if (!::mkdtemp(pattern)) return;
    path_ = pattern;
    const std::string size = "size=" + std::to_string(bytes);
    mounted_ = ::mount("tmpfs", pattern, "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) == 0;
    if (!mounted_) {
      ::getrlimit(RLIMIT_FSIZE, &previousLimit_);
      rlimit limit = previousLimit_;
      limit.rlim_cur = bytes;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      previousSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    }
    std::ofstream(path_ + "/old.out") << "older output";
  }
  ~FullFolder() {
    if (path_.empty()) return;
    if (mounted_) {
      ::umount2(path_.c_str(), MNT_DETACH);
    } else {
      ::setrlimit(RLIMIT_FSIZE, &previousLimit_);
      ::signal(SIGXFSZ, previousSignal_);
    }
    std::filesystem::remove_all(path_);
  }
  FullFolder(const FullFolder&) = delete;
  FullFolder& operator=(const FullFolder&) = delete;

  const std::string& Path() const { return path_; }
  const char* Reason() const { return mounted_ ? "No space left on device" : "File too large"; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    return names;
  }
  std::string OldContent() const {
    std::ifstream in(path_ + "/old.out");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
  bool mounted_ = false;
  rlimit previousLimit_{};
  sighandler_t previousSignal_ = SIG_DFL;
};

