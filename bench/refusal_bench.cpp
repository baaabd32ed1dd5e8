// How long orvanta-gen takes to refuse what it can refuse before any build: a
// bad settings file, option or path, a missing images folder, a picture
// whose header claims more than its data holds, a build beyond a ulimit. Each
// is a fresh process, started by the shell as a user's would be (the shell's
// own start, about a millisecond, is in the time); the aim is well under
// 0.3 s for each. Also the reading of a settings file of 80,000 unknown keys
// on its own, in this process.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/settings_file.h"

namespace {

namespace fs = std::filesystem;

std::string Settings(const std::string& entries) {
  return R"({"format": "orvanta-settings", "version": 1, )" + entries + "}";
}

std::string EightyThousandUnknownKeys() {
  std::string entries = R"("depth": 5)";
  for (int k = 0; k < 80000; ++k) entries += ", \"k" + std::to_string(k) + "\": 0";
  return Settings(entries);
}

// The files the refusals need, made once in a folder of their own.
const fs::path& Fixtures() {
  static const fs::path folder = [] {
    const fs::path f = fs::temp_directory_path() / ("orvanta_refusal_bench_" + std::to_string(::getpid()));
    fs::create_directories(f / "images");
    std::ofstream(f / "deep.json") << Settings("\"depth\": " + std::string(100000, '[') + std::string(100000, ']'));
    std::ofstream(f / "big.json") << Settings(R"("depth": 1e400)");
    std::ofstream(f / "many.json") << EightyThousandUnknownKeys();
    std::ofstream(f / "afile") << "mine";
    fs::create_symlink(f / "loop", f / "loop2");
    fs::create_symlink(f / "loop2", f / "loop");
    ::mkfifo((f / "pipe").c_str(), 0600);
    fs::copy(ORVANTA_ASSETS_DIR, f / "images");
    fs::copy_file(fs::path(ORVANTA_TEST_DATA_DIR) / "jpeg" / "claims_16384_square.jpg", f / "images" / "mousse_1.jpg",
                  fs::copy_options::overwrite_existing);
    std::atexit([] { fs::remove_all(folder); });
    return f;
  }();
  return folder;
}

struct Refusal {
  const char* label;
  std::string command;  // after orvanta-gen; "{dir}" stands for the fixtures' folder
  std::string shellSetup = "";
};

void RefusedCommandLine(benchmark::State& state, const Refusal& refusal) {
  std::string args = refusal.command;
  for (std::size_t at; (at = args.find("{dir}")) != std::string::npos;) args.replace(at, 5, Fixtures().string());
  const std::string command =
      refusal.shellSetup + std::string(ORVANTA_GEN) + " " + args + " >/dev/null 2>&1";
  double longest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 0) {
      state.SkipWithError("not refused");
      return;
    }
    longest = std::max(longest, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["longest_ms"] = longest * 1000;
}

const Refusal kRefusals[] = {
    {"settings_nested_100000_deep", "--settings {dir}/deep.json --heights {dir}/h.f32"},
    {"settings_number_beyond_a_double", "--settings {dir}/big.json --heights {dir}/h.f32"},
    {"settings_without_a_name", "--settings '' --heights {dir}/h.f32"},
    {"mesh_triangles_beyond_64_bits", "--export {dir}/e --mesh-triangles 18446744073709551616"},
    {"not_a_number", "--depth abc --heights {dir}/h.f32"},
    {"prefix_dot", "--export {dir}/e --prefix ."},
    {"output_where_no_file_can_be_made", "--depth 12 --heights /sys/h.f32"},
    {"export_into_a_file", "--depth 12 --export {dir}/afile"},
    {"export_and_heights_on_one_path", "--depth 12 --export {dir}/e --heights {dir}/e"},
    {"output_in_a_missing_folder", "--depth 12 --heights {dir}/none/h.f32"},
    {"path_too_long", "--depth 12 --heights {dir}/" + std::string(5000, 'a')},
    {"symbolic_link_loop", "--depth 12 --heights {dir}/loop/h.f32"},
    {"named_pipe_without_a_reader", "--depth 12 --texture {dir}/pipe"},
    {"images_folder_missing", "--depth 12 --images {dir}/none --heights {dir}/h.f32"},
    {"image_claiming_more_than_its_data_holds", "--images {dir}/images --heights {dir}/h.f32"},
    {"depth_13_under_ulimit_v", "--depth 13 --heights {dir}/h.f32", "ulimit -v 4000000 && "},
};

// The 80,000 keys read in this process: what the reading itself costs.
void ReadSettingsOfEightyThousandUnknownKeys(benchmark::State& state) {
  const std::string text = EightyThousandUnknownKeys();
  for (auto _ : state) benchmark::DoNotOptimize(app::ReadSettings(text, "many.json"));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

const bool kRegistered = [] {
  for (const Refusal& refusal : kRefusals)
    benchmark::RegisterBenchmark((std::string("Refused/") + refusal.label).c_str(), RefusedCommandLine, refusal)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  benchmark::RegisterBenchmark("ReadSettings/80000_unknown_keys", ReadSettingsOfEightyThousandUnknownKeys)
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
