// Device file loading: time for one file with 50 used programs, memory for 32 loaded slots.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "model/show.h"
#include "storage/device_file.h"

using namespace vdj;

namespace {

// A 32-channel device with 50 programs of 200 steps, saved once per run.
const std::string& DeviceFile() {
  // Built once per process in a folder named after the process id, so parallel runs do not share
  // the file.
  static const std::string file = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("vdj_device_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto def = std::make_unique<DeviceDefinition>();
    def->DeviceName.set("Bench");
    def->DeviceType.set("Bench 32");
    def->ChannelCount = 32;
    for (int c = 1; c <= 32; ++c) {
      // Channels 1 and 2 get functions 1 and 2, and every other channel gets function 5.
      def->Channel(c).Function = c <= 2 ? c : 5;
      def->Channel(c).RangeCount = 1;
      def->Channel(c).Ranges[1].To = 255;
    }
    unsigned seed = 1;
    for (int p = 1; p <= 50; ++p) {
      // Program numbers 7, 14, … 350 leave gaps between the used programs.
      Program& pr = def->mutableProgram(p * 7);
      pr.StepCount = 200;
      for (int s = 1; s <= 200; ++s)
        for (int c = 1; c <= 32; ++c) pr.StepValue(s, c) = static_cast<u8>((seed = seed * 1103515245u + 12345u) >> 24);
    }
    const std::string path = (dir / "bench.VTDJ").string();
    // Every benchmark below reads this file, so a failed write aborts rather than timing nothing.
    if (!WriteDeviceFile(path, *def).ok) std::abort();
    return path;
  }();
  return file;
}

// The second statm field is resident pages; with 4096-byte pages, 25600 pages give 100 MB, and an
// unreadable file or failed parse gives 0.
double ResidentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

double PeakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MB.
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_LoadDeviceFile50Programs(benchmark::State& state) {
  const std::string& file = DeviceFile();
  // One definition is reused, so each iteration reads over the previous load.
  auto def = std::make_unique<DeviceDefinition>();
  for (auto _ : state) {
    const DeviceLoadResult r = ReadDeviceFile(file, *def);
    if (!r.loaded()) state.SkipWithError(r.message.c_str());
    benchmark::DoNotOptimize(def->programsHeld());
  }
}
BENCHMARK(BM_LoadDeviceFile50Programs)->Unit(benchmark::kMillisecond);

// Resident memory of a show with the file in all 32 slots; peak is the process's high-water mark.
void BM_Load32Slots(benchmark::State& state) {
  const std::string& file = DeviceFile();
  for (auto _ : state) {
    auto show = std::make_unique<Show>();
    for (int d = 1; d <= kDeviceSlots; ++d)
      if (!LoadDeviceFile(file, *show, d).loaded()) state.SkipWithError("load failed");
    state.counters["resident_MB"] = ResidentMb();
    state.counters["peak_MB"] = PeakMb();
  }
}
// One iteration only, since the peak is a process-wide high-water mark that earlier iterations
// would raise.
BENCHMARK(BM_Load32Slots)->Unit(benchmark::kMillisecond)->Iterations(1);

// What a start waits for: 32 slots through the start-up loader, all naming one file (arg 1) or each
// its own copy (arg 32); and a file with 3 programs.
void BM_StartupLoad32Slots(benchmark::State& state) {
  const std::string& file = DeviceFile();
  // Indexed by slot 1 to 32; element 0 stays empty.
  std::array<std::string, 33> files{};
  for (int d = 1; d <= kDeviceSlots; ++d) {
    if (state.range(0) == 1) {
      files[static_cast<std::size_t>(d)] = file;
    } else {
      // Arg 32 gives each slot its own copy, named like the file with the slot number appended,
      // and overwrites copies left from earlier runs.
      const std::string copy = file + "." + std::to_string(d);
      std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
      files[static_cast<std::size_t>(d)] = copy;
    }
  }
  for (auto _ : state) {
    auto show = std::make_unique<Show>();
    const auto r = LoadDeviceFiles(files, *show);
    // Only the last slot's result is checked.
    if (!r[32].loaded()) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_StartupLoad32Slots)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadDeviceFile3Programs(benchmark::State& state) {
  static const std::string file = [] {
    auto def = std::make_unique<DeviceDefinition>();
    def->ChannelCount = 8;
    for (int p = 1; p <= 3; ++p) def->mutableProgram(p).StepCount = 4;
    // DeviceFile() is called here so its folder exists before the small file is written next to
    // it.
    const std::string path = DeviceFile() + ".three";
    if (!WriteDeviceFile(path, *def).ok) std::abort();
    return path;
  }();
  auto def = std::make_unique<DeviceDefinition>();
  for (auto _ : state) {
    const DeviceLoadResult r = ReadDeviceFile(file, *def);
    if (!r.loaded()) state.SkipWithError(r.message.c_str());
  }
}
BENCHMARK(BM_LoadDeviceFile3Programs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
