// Audio capture from an ALSA input: a fixed ring of 8-bit mono 44.1 kHz buffers handed to the UI thread.
#pragma once

#include <alsa/asoundlib.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QObject;
class QSocketNotifier;

namespace vdj {

inline constexpr int kWaveMaxBuffers = 8;

// One capture buffer; `sampleEnd` is the sample clock (samples captured since `Open`) at its last sample.
struct WaveHeader {
  std::uint8_t* data = nullptr;
  int bufferLength = 0;
  int bytesRecorded = 0;
  std::int64_t sampleEnd = 0;
  std::int64_t filledNs = 0;  // steady clock when the buffer became full (latency measurements)
  int index = 0;
};

// One capture input: the ALSA name that opens it and the name the user sees.
struct CaptureInput {
  std::string id;
  std::string name;
};
// The system's default capture when it opens, then each capture device of each sound card, then
// capture PCMs of the user's own ALSA configuration; never ALSA's own plug-in PCMs (null, rate converters...).
std::vector<CaptureInput> ListCaptureInputs();

class TWaveIn {
 public:
  using BufferHandler = std::function<void(const WaveHeader&)>;

  // Lists the inputs and allocates the ring; `callbackWindow` lives on the UI thread, which receives
  // each filled buffer through `onBuffer` (one queued call per buffer).
  TWaveIn(QObject* callbackWindow, int bufferSize, int bufferCount, BufferHandler onBuffer);
  ~TWaveIn();  // Destroy: stops capture first
  TWaveIn(const TWaveIn&) = delete;
  TWaveIn& operator=(const TWaveIn&) = delete;

  bool Open(int deviceId);  // -1: the default input
  bool Start();
  bool AddNextBuffer();
  void Stop();
  void Close();
  void ReportError(const std::string& text);
  static std::string ErrorText(int code);

  // Fields read by the main window (UI thread only).
  int BufferSize;
  int BufferCount;
  int NextBuffer = 0;
  std::vector<std::string> DeviceNames;  // as the user sees them
  std::vector<std::string> DeviceIds;    // ALSA names, same index; stable across restarts
  int DeviceCount = 0;
  bool Opened = false;
  bool Recording = false;
  int BufferBytes = 0;
  bool Usable = false;
  std::string LastError;
  int BuffersQueued = 0;
  int BuffersDone = 0;
  std::array<WaveHeader, kWaveMaxBuffers> Headers{};
  std::function<void(const std::string&)> OnError;
  // The device failed while recording (gone, unplugged); capture has been stopped.
  std::function<void(const std::string&)> OnDeviceLost;

 private:
  void CaptureLoop();
  void StopThread();
  void Drain();
  void OnNotified();

  QObject* callbackWindow_;
  BufferHandler onBuffer_;
  std::array<std::unique_ptr<std::uint8_t[]>, kWaveMaxBuffers> buffers_;
  snd_pcm_t* pcm_ = nullptr;
  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
  std::thread thread_;
  int generation_ = 0;  // UI thread: counts stops

  // Shared between the UI thread and the capture thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::array<int, kWaveMaxBuffers> queue_{};
  int queueHead_ = 0;
  int queueCount_ = 0;
  bool stopThread_ = false;

  // Capture thread only (read by the UI thread after the thread has posted a buffer).
  std::int64_t samples_ = 0;
};

}  // namespace vdj
