// Project list on a 20-project file, and the run-light library load and save.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "model/show.h"
#include "storage/project_file.h"
#include "storage/user_registry.h"

using namespace vdj;
namespace fs = std::filesystem;

namespace {

// Built once per process by the static local's initialiser; the directory is created on the first
// call and then shared by both file benchmarks, and nothing here deletes it, so its files carry
// over to the next run.
fs::path Folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "vdj_storage_bench";
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

void BM_ListProjects20(benchmark::State& state) {
  const std::string file = (Folder() / "Device.dat").string();
  // The file is rebuilt only when it does not already hold exactly 20 projects, so a file left by
  // an earlier run is reused without rewriting.
  if (CountProjects(file) != 20) {
    fs::remove(file);
    auto show = std::make_unique<Show>();
    NewProject(show->Project());
    // One project is renamed and appended 20 times, giving "Project 0" to "Project 19".
    for (int i = 0; i < 20; ++i) {
      show->Project().Name.set("Project " + std::to_string(i));
      AppendProject(file, show->Project());
    }
  }
  std::vector<std::string> names;
  for (auto _ : state) {
    // Cleared each time so the final size check below sees a single listing, not a sum of all
    // iterations.
    names.clear();
    ListProjects(file, names);
    benchmark::DoNotOptimize(names.data());
  }
  if (names.size() != 20) state.SkipWithError("expected 20 projects");
}
BENCHMARK(BM_ListProjects20)->Unit(benchmark::kMillisecond);

void BM_LibraryLoadAndSave(benchmark::State& state) {
  const std::string file = (Folder() / "Index.dat").string();
  auto show = std::make_unique<Show>();
  NewGroupProgramLibrary(show->Library());
  // For each n from 1 to 16, steps 1 to 99 of program (n, 1) get 255, and the second index cycles
  // through 1..n; for n = 3 the steps 1, 2, 3, 4 use 1, 2, 3, 1.
  for (int n = 1; n <= 16; ++n)
    for (int s = 1; s <= 99; ++s) show->Library().Program(n, 1).Level(s, (s - 1) % n + 1) = 255;
  // Saved once before timing so the first LoadLibrary already finds a file.
  SaveLibrary(file, show->Library());
  for (auto _ : state) {
    LoadLibrary(file, show->Library());
    SaveLibrary(file, show->Library());
  }
}
BENCHMARK(BM_LibraryLoadAndSave)->Unit(benchmark::kMillisecond);

// A registry file grown to 110,000 keys (half of them values of one key) still loads at start.
void BM_RegistryLoad110kKeys(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 55000; ++i) text += "[Software/Many/Key" + std::to_string(i) + "]\nValue=" + std::to_string(i) + "\n";
  text += "[Software/Orvantic V4/Veltrano DJ]\n";
  for (int i = 0; i < 55000; ++i) text += "Name" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  for (auto _ : state) {
    // A fresh registry each iteration, so every Parse starts empty.
    vdj::UserRegistry reg("");
    reg.Parse(text);
    // Both lookups ask for the last entry of their half of the text.
    benchmark::DoNotOptimize(reg.ReadValue(vdj::kRegVeltranoKey, "name54999"));
    benchmark::DoNotOptimize(reg.KeyExists("Software/Many/Key54999"));
  }
}
BENCHMARK(BM_RegistryLoad110kKeys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
