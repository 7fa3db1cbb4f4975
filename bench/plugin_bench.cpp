// Output plug-ins through the real host: cost of a tick's DLL_Senddata calls, frames per second, sender CPU
// and the time from a changed value to its packet on a loopback socket.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "output/plugin_host.h"

using namespace vdj;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kCallsPerTick = 24 + 4 + 5 + 32 * 32;  // 1,057: every patched channel of a full show

struct Receiver {
  Receiver() {
    fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    const int big = 4 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
  }
  ~Receiver() { close(fd); }
  int fd;
  std::uint16_t port;
};

// One shipped plug-in loaded through the host from a folder of its own, sending to a loopback receiver.
struct LoadedPlugin {
  LoadedPlugin(const std::string& name, std::uint16_t port) {
    char tmpl[] = "/tmp/vdj_plugin_bench_XXXXXX";
    dir = mkdtemp(tmpl);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    fs::create_directories(dir / "config" / "VeltranoDJ" / "plugins");
    fs::create_directories(dir / "Plugin");
    std::ofstream(dir / "config" / "VeltranoDJ" / "plugins" / (name + ".ini"))
        << "[output]\naddress=127.0.0.1\nport=" << port << "\n";
    fs::copy_file(fs::path(VDJ_PLUGIN_BUILD_DIR) / (name + ".so"), dir / "Plugin" / (name + ".so"));
    host = std::make_unique<PluginHost>(flags);
    host->LoadPlugins(dir);
    if (host->PluginCount() == 1) sink = host->Outputs().at(0);
  }
  ~LoadedPlugin() {
    host.reset();
    fs::remove_all(dir);
  }
  void Tick(int base) {
    for (int i = 0; i < kCallsPerTick; ++i) sink->SendData(i % 512 + 1, (base + i) & 255);
  }
  fs::path dir;
  Arr1<u8, kStatusFlags> flags{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
  std::unique_ptr<PluginHost> host;
  OutputSink* sink = nullptr;
};

double ThreadCpuSeconds(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// The 1,057 calls of one full tick, with values that change every tick (the worst case for the buffer).
void BM_SenddataTick(benchmark::State& state, const char* name) {
  Receiver rx;
  LoadedPlugin p(name, rx.port);
  if (p.sink == nullptr) {
    state.SkipWithError("plug-in not loaded");
    return;
  }
  int base = 0;
  for (auto _ : state) {
    p.Tick(base++);
    benchmark::ClobberMemory();
  }
  state.counters["calls_per_tick"] = kCallsPerTick;
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kCallsPerTick,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Two seconds of a 1 kHz engine: frames per second on the wire, the sender's CPU share, and for every
// change of channel 1 the time until a packet carrying it arrives.
void BM_SenderAtOneKilohertz(benchmark::State& state, const char* name, std::size_t offset, int everyTicks) {
  Receiver rx;
  LoadedPlugin p(name, rx.port);
  if (p.sink == nullptr) {
    state.SkipWithError("plug-in not loaded");
    return;
  }
  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::atomic<int> wanted{-1};
    std::atomic<long long> changedAtNs{0};
    std::vector<double> latencies;
    std::uint64_t packets = 0;
    std::thread reader([&] {
      std::uint8_t buf[2048];
      while (!done) {
        pollfd pfd{rx.fd, POLLIN, 0};
        if (poll(&pfd, 1, 50) <= 0) continue;
        const ssize_t n = recv(rx.fd, buf, sizeof buf, 0);
        const auto now = Clock::now().time_since_epoch().count();
        if (n <= static_cast<ssize_t>(offset)) continue;
        ++packets;
        const int w = wanted.load();
        if (w >= 0 && buf[offset] == w) {
          latencies.push_back((now - changedAtNs.load()) / 1e6);
          wanted = -1;
        }
      }
    });
    const double cpu0 = ThreadCpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - ThreadCpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = Clock::now();
    auto deadline = start;
    int value = 0;
    for (int tick = 0; tick < 2000; ++tick) {
      deadline += std::chrono::milliseconds(1);
      std::this_thread::sleep_until(deadline);
      // A new value on channel 1 every everyTicks ms; the other channels stay put.
      if (tick % everyTicks == 0 && wanted.load() < 0) {
        value = (value + 37) % 256;
        changedAtNs = Clock::now().time_since_epoch().count();
        wanted = value;
      }
      p.sink->SendData(1, value);
      for (int i = 1; i < kCallsPerTick; ++i) p.sink->SendData(i % 511 + 2, 100);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    done = true;
    reader.join();
    const double cpu1 = ThreadCpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - ThreadCpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    state.counters["frames_per_s"] = packets / seconds;
    state.counters["other_threads_cpu_%"] = 100.0 * (cpu1 - cpu0) / seconds;
    if (!latencies.empty()) {
      double sum = 0;
      for (double l : latencies) sum += l;
      state.counters["latency_ms_mean"] = sum / latencies.size();
      state.counters["latency_ms_max"] = *std::max_element(latencies.begin(), latencies.end());
      state.counters["changes_seen"] = static_cast<double>(latencies.size());
    }
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_SenddataTick, artnet, "artnet");
BENCHMARK_CAPTURE(BM_SenddataTick, e131, "e131");
BENCHMARK_CAPTURE(BM_SenddataTick, ola_without_daemon, "ola");
// A change every 100 ms: latency of a lone change. A change every tick: the sender's full frame rate.
BENCHMARK_CAPTURE(BM_SenderAtOneKilohertz, artnet_change_100ms, "artnet", 18, 100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SenderAtOneKilohertz, e131_change_100ms, "e131", 126, 100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SenderAtOneKilohertz, artnet_change_1ms, "artnet", 18, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SenderAtOneKilohertz, e131_change_1ms, "e131", 126, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
