// Audio capture from an ALSA input: a fixed ring of 8-bit mono 44.1 kHz buffers handed to the UI thread.
#include "platform/wave_in.h"

#include <chrono>

#include <fcntl.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

namespace vdj {

namespace {

constexpr unsigned kRate = 44100;
// 100 ms of device latency, passed to snd_pcm_set_params.
constexpr unsigned kLatencyUs = 100000;
// The longest the capture thread waits for data before checking stopThread_ again, which bounds
// how long StopThread's join can wait.
constexpr int kWaitMs = 50;

// A null text gives an empty string. Hint descriptions can span several lines; only the first is
// kept.
std::string FirstLine(const char* s) {
  std::string t = s ? s : "";
  const auto nl = t.find('\n');
  if (nl != std::string::npos) t.resize(nl);
  return t;
}

// Names of the PCMs defined in the user's and the administrator's own ALSA files (not those ALSA ships).
std::set<std::string> OwnPcmNames() {
  // The user file follows the XDG rule: XDG_CONFIG_HOME/alsa/asoundrc when that variable is set,
  // else ~/.config/alsa/asoundrc. An unreadable file is skipped by the access check.
  std::vector<std::string> files{"/etc/asound.conf"};
  const char* home = std::getenv("HOME");
  if (home && *home) files.push_back(std::string(home) + "/.asoundrc");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) {
    files.push_back(std::string(xdg) + "/alsa/asoundrc");
  } else if (home && *home) {
    files.push_back(std::string(home) + "/.config/alsa/asoundrc");
  }
  std::set<std::string> names;
  for (const std::string& f : files) {
    snd_input_t* in = nullptr;
    if (::access(f.c_str(), R_OK) != 0 || snd_input_stdio_open(&in, f.c_str(), "r") < 0) continue;
    snd_config_t* top = nullptr;
    // Each file loads into its own fresh tree, which is deleted even when the load fails.
    if (snd_config_top(&top) == 0 && snd_config_load(top, in) == 0) {
      snd_config_t* pcm = nullptr;
      if (snd_config_search(top, "pcm", &pcm) == 0 && snd_config_get_type(pcm) == SND_CONFIG_TYPE_COMPOUND) {
        snd_config_iterator_t i, next;
        snd_config_for_each(i, next, pcm) {
          const char* id = nullptr;
          // The ids of the children of the "pcm" compound are the PCM names the file defines.
          if (snd_config_get_id(snd_config_iterator_entry(i), &id) == 0 && id) names.insert(id);
        }
      }
    }
    if (top) snd_config_delete(top);
    snd_input_close(in);
  }
  // "default" is dropped here because ListCaptureInputs already lists it first as the system
  // default.
  names.erase("default");
  return names;
}

bool DefaultCaptureOpens() {
  snd_pcm_t* pcm = nullptr;
  // Opened non-blocking only to test it, so a busy device fails at once instead of hanging. It is
  // closed straight away.
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) return false;
  snd_pcm_close(pcm);
  return true;
}

}  // namespace

std::vector<CaptureInput> ListCaptureInputs() {
  std::vector<CaptureInput> list;
  // The system's default first: a sound server when one runs, else the first card's default.
  if (DefaultCaptureOpens()) list.push_back({"default", "System default capture"});

  // Each capture device of each card, by the card's id so the choice survives a changed card order.
  snd_ctl_card_info_t* card = nullptr;
  snd_pcm_info_t* info = nullptr;
  snd_ctl_card_info_malloc(&card);
  snd_pcm_info_malloc(&info);
  int number = -1;
  // snd_card_next sets number to -1 after the last card. A failed allocation of card or info skips
  // all cards.
  while (card && info && snd_card_next(&number) == 0 && number >= 0) {
    snd_ctl_t* ctl = nullptr;
    const std::string hw = "hw:" + std::to_string(number);
    // A card whose control device will not open is skipped; there is nothing to close.
    if (snd_ctl_open(&ctl, hw.c_str(), 0) < 0) continue;
    if (snd_ctl_card_info(ctl, card) == 0) {
      const std::string cardId = snd_ctl_card_info_get_id(card);
      const std::string cardName = snd_ctl_card_info_get_name(card);
      int dev = -1;
      while (snd_ctl_pcm_next_device(ctl, &dev) == 0 && dev >= 0) {
        snd_pcm_info_set_device(info, static_cast<unsigned>(dev));
        snd_pcm_info_set_subdevice(info, 0);
        snd_pcm_info_set_stream(info, SND_PCM_STREAM_CAPTURE);
        // Asking for subdevice 0 in the capture direction fails for a playback-only device, which
        // is then skipped.
        if (snd_ctl_pcm_info(ctl, info) < 0) continue;  // playback only
        // Example: card id "PCH", device 0 gives "plughw:CARD=PCH,DEV=0". The plug layer converts
        // format and rate, so U8 mono at 44100 Hz can be set on any card.
        list.push_back({"plughw:CARD=" + cardId + ",DEV=" + std::to_string(dev),
                        cardName + ": " + snd_pcm_info_get_name(info)});
      }
    }
    snd_ctl_close(ctl);
  }
  snd_pcm_info_free(info);
  snd_ctl_card_info_free(card);

  // Capture PCMs the user set up himself (a shared input, a loopback, a recording); none of ALSA's own plug-ins.
  const std::set<std::string> own = OwnPcmNames();
  void** hints = nullptr;
  // Hints are only read when the user's files define at least one PCM. Card -1 asks about every
  // card.
  if (!own.empty() && snd_device_name_hint(-1, "pcm", &hints) == 0 && hints) {
    for (void** h = hints; *h; ++h) {
      char* name = snd_device_name_get_hint(*h, "NAME");
      char* desc = snd_device_name_get_hint(*h, "DESC");
      char* ioid = snd_device_name_get_hint(*h, "IOID");
      // A hint with no IOID serves both directions, so it counts as an input.
      if (name && own.count(name) && (!ioid || std::strcmp(ioid, "Input") == 0)) {
        const std::string shown = FirstLine(desc);
        // Shown as "description (name)", or just the name when there is no description.
        list.push_back({name, shown.empty() ? name : shown + " (" + name + ")"});
      }
      // The hint strings are allocated by ALSA and each must be freed.
      std::free(name);
      std::free(desc);
      std::free(ioid);
    }
    snd_device_name_free_hint(hints);
  }
  return list;
}

TWaveIn::TWaveIn(QObject* callbackWindow, int bufferSize, int bufferCount, BufferHandler onBuffer)
    : BufferSize(bufferSize), BufferCount(bufferCount), callbackWindow_(callbackWindow), onBuffer_(std::move(onBuffer)) {
  // The input list is read once, at construction. Inputs that appear later are not seen by this
  // object.
  for (const CaptureInput& in : ListCaptureInputs()) {
    DeviceIds.push_back(in.id);
    // Shown names are cut to 128 characters.
    DeviceNames.push_back(in.name.size() > 128 ? in.name.substr(0, 128) : in.name);
  }
  DeviceCount = static_cast<int>(DeviceNames.size());

  // Headers, buffers_ and queue_ are fixed arrays of kWaveMaxBuffers, so only 2 to 8 buffers fit.
  // On this failure Usable stays false, and every Open fails.
  if (bufferSize <= 0 || bufferCount < 2 || bufferCount > kWaveMaxBuffers) {
    ReportError("Error Locking wave buffer memory");
    return;
  }
  for (int i = 0; i < bufferCount; ++i) {
    buffers_[i].reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bufferSize)]);
    if (!buffers_[i]) {
      ReportError("Error Locking wave buffer memory");
      return;
    }
    // Unsigned 8-bit samples centre on 128, so the byte 128 is the zero level.
    std::memset(buffers_[i].get(), 128, static_cast<std::size_t>(bufferSize));  // silence, never stale memory
    Headers[i].data = buffers_[i].get();
    Headers[i].index = i;
  }
  // The pipe carries one int per message from the capture thread to the UI thread. Its read end is
  // non-blocking so that Drain and OnNotified never block.
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    ReportError("Could not lock header memory for recording");
    return;
  }
  // The notifier lives on the thread of callbackWindow_. That is the only place OnNotified and the
  // buffer handler run.
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, callbackWindow_);
  QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { OnNotified(); });
  Usable = true;
}

TWaveIn::~TWaveIn() {
  // Stop joins the capture thread before the PCM is closed. The notifier is deleted before the
  // pipe descriptors it watches are closed.
  Stop();
  Close();
  delete notifier_;
  if (pipe_[0] >= 0) ::close(pipe_[0]);
  if (pipe_[1] >= 0) ::close(pipe_[1]);
}

void TWaveIn::ReportError(const std::string& text) {
  LastError = text;
  if (OnError) OnError(text);
}

std::string TWaveIn::ErrorText(int code) {
  std::string t = snd_strerror(code);
  if (t.size() > 255) t.resize(255);
  return t;
}

bool TWaveIn::Open(int deviceId) {
  // Reopening first stops any running capture and resets the counters. A negative deviceId opens
  // "default".
  if (Recording) Stop();
  if (Opened) Close();
  NextBuffer = 0;
  BuffersQueued = 0;
  BuffersDone = 0;
  if (!Usable) {
    ReportError("Could not open the input device for recording: \r " + ErrorText(-ENOMEM));
    return false;
  }
  std::string name = "default";
  if (deviceId >= 0) {
    if (deviceId >= DeviceCount) {
      ReportError("Could not open the input device for recording: \r " + ErrorText(-ENODEV));
      return false;
    }
    name = DeviceIds[static_cast<std::size_t>(deviceId)];
  }
  // Non-blocking, so a busy or vanished device never hangs the UI thread or the capture thread.
  int rc = snd_pcm_open(&pcm_, name.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
  if (rc < 0) {
    pcm_ = nullptr;
    ReportError("Could not open the input device for recording: \r " + ErrorText(rc));
    return false;
  }
  Opened = true;
  // One channel of 8-bit samples is one byte per frame, so CaptureLoop reads BufferBytes frames
  // per buffer.
  BufferBytes = BufferSize;  // block alignment 1
  for (int i = 0; i < BufferCount; ++i) {
    Headers[i].bufferLength = BufferBytes;
    Headers[i].bytesRecorded = 0;
    Headers[i].sampleEnd = 0;
  }
  // U8 samples, interleaved access, 1 channel, 44100 Hz, resampling allowed, 100 ms latency.
  rc = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_U8, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1, kLatencyUs);
  if (rc < 0) {
    Close();
    ReportError("Error preparing header for recording: \r" + ErrorText(rc));
    return false;
  }
  // Recording is still false here, so AddNextBuffer queues nothing and returns true. Queuing
  // starts in Start.
  return AddNextBuffer();
}

bool TWaveIn::Start() {
  if (!Opened) {
    ReportError("Error starting wavein, close attempted: " + ErrorText(-EBADFD));
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    queueHead_ = queueCount_ = 0;
    stopThread_ = false;
  }
  samples_ = 0;
  int rc = snd_pcm_start(pcm_);
  if (rc < 0 && rc != -EBADFD) {  // a plug-in that starts on the first read refuses an explicit start
    Close();
    ReportError("Error starting wavein, close attempted: " + ErrorText(rc));
    return false;
  }
  try {
    // The thread blocks on wake_ until a buffer is queued, so starting it before Recording is set
    // is harmless.
    thread_ = std::thread([this] { CaptureLoop(); });
  } catch (const std::system_error&) {
    Close();
    ReportError("Error starting wavein, close attempted: " + ErrorText(-EAGAIN));
    return false;
  }
  // Recording must be true first, because AddNextBuffer queues nothing while it is false.
  Recording = true;
  // Queues BufferCount - 1 buffers; with 4 buffers, that is 0, 1 and 2. Each handled buffer then
  // queues the next index in turn (3, 0, 1, ...). The buffers in the queue plus those waiting for
  // the UI therefore stay at BufferCount - 1.
  for (int i = 0; i < BufferCount - 1; ++i) {
    if (!AddNextBuffer()) {
      // AddNextBuffer has already stopped capture when it fails.
      ReportError("AddNextBuffer failed from open");
      return false;
    }
  }
  return true;
}

bool TWaveIn::AddNextBuffer() {
  if (!Recording) return true;
  bool full = false;
  {
    std::lock_guard lock(mutex_);
    if (queueCount_ >= BufferCount) {
      full = true;
    } else {
      // Appends at the ring's tail. Example: head 3, count 2, BufferCount 4 puts the index in slot
      // 1.
      queue_[(queueHead_ + queueCount_) % BufferCount] = NextBuffer;
      ++queueCount_;
    }
  }
  if (full) {
    Stop();
    ReportError("Error adding buffer, recording stopped: " + ErrorText(-ENOBUFS));
    return false;
  }
  // The capture thread is woken after the lock is released.
  wake_.notify_one();
  NextBuffer = (NextBuffer + 1) % BufferCount;
  ++BuffersQueued;
  return true;
}

void TWaveIn::StopThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    // The flag is set under the mutex so that the wait predicate in CaptureLoop sees it.
    stopThread_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void TWaveIn::Drain() {
  int v[64];
  // Reads until the non-blocking pipe is empty.
  while (::read(pipe_[0], v, sizeof v) > 0) {
  }
}

void TWaveIn::Stop() {
  if (!Opened) return;
  // Recording goes false first so OnNotified ignores late messages. The generation bump tells a
  // running OnNotified loop that its handler stopped capture.
  Recording = false;
  ++generation_;
  StopThread();
  // Pending frames are discarded. Because Stop always ends with Close, capture needs Open again
  // before the next Start.
  if (snd_pcm_drop(pcm_) < 0) ReportError("Error in waveInReset");
  {
    std::lock_guard lock(mutex_);
    queueHead_ = queueCount_ = 0;
  }
  Drain();  // buffers filled before the stop are neither analysed nor re-queued
  Close();
}

void TWaveIn::Close() {
  if (!Opened) return;
  // The thread uses pcm_, so it must be joined before the PCM is closed.
  StopThread();
  if (snd_pcm_close(pcm_) < 0) ReportError("Error closing input device");
  pcm_ = nullptr;
  Opened = false;
}

void TWaveIn::CaptureLoop() {
  for (;;) {
    int idx = -1;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopThread_ || queueCount_ > 0; });
      if (stopThread_) return;
      // The head is only read here. It is popped once the buffer is full, so the queue count
      // includes the buffer being filled, and AddNextBuffer's full check sees it.
      idx = queue_[queueHead_];
    }
    WaveHeader& h = Headers[idx];
    snd_pcm_uframes_t got = 0;
    const auto want = static_cast<snd_pcm_uframes_t>(BufferBytes);
    int failure = 0;
    while (got < want && failure == 0) {
      {
        std::lock_guard lock(mutex_);
        // Checked on every pass, so a stop is seen within one read or one kWaitMs wait.
        if (stopThread_) return;
      }
      // At most one buffer per read.
      const snd_pcm_sframes_t n = snd_pcm_readi(pcm_, h.data + got, want - got);
      if (n > 0) {
        got += static_cast<snd_pcm_uframes_t>(n);
      } else if (n == -EAGAIN || n == 0) {
        // No data yet on the non-blocking PCM. The thread waits up to kWaitMs. A wait error is
        // passed to recovery, and if recovery fails the thread ends.
        const int w = snd_pcm_wait(pcm_, kWaitMs);
        if (w < 0 && snd_pcm_recover(pcm_, w, 1) < 0) failure = w;
      } else if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
        failure = static_cast<int>(n);
      } else {
        snd_pcm_start(pcm_);
      }
    }
    {
      std::lock_guard lock(mutex_);
      if (stopThread_) return;
      if (failure == 0) {
        // The sample clock advances by whole buffers. The header fields are written under the
        // mutex, and OnNotified reads them under the same mutex.
        samples_ += static_cast<std::int64_t>(got);
        h.bytesRecorded = static_cast<int>(got);
        h.sampleEnd = samples_;
        h.filledNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch()).count();
        queueHead_ = (queueHead_ + 1) % BufferCount;
        --queueCount_;
      }
    }
    // The message is the buffer index when the buffer was filled, and a negative code when it
    // failed.
    const int msg = failure == 0 ? idx : (failure < 0 ? failure : -EIO);
    // The thread ends if the pipe write fails, and also after it posts a failure.
    if (::write(pipe_[1], &msg, sizeof msg) != sizeof msg) return;
    if (failure != 0) return;
  }
}

void TWaveIn::OnNotified() {
  // One read per wake-up: a source faster than real time (a file, a stalled loop catching up)
  // refills the re-queued buffers as fast as they are handled, and draining to empty would
  // then never give the event loop back. The notifier is level-triggered and fires again.
  int msgs[16];
  {
    const ssize_t n = ::read(pipe_[0], msgs, sizeof msgs);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n / static_cast<ssize_t>(sizeof(int)); ++i) {
      const int m = msgs[i];
      if (!Recording) continue;  // returned after a stop
      if (m < 0) {
        // A negative message means the device failed. Capture is stopped, which also drains the
        // pipe. The error is reported, and the rest of this read is dropped.
        Stop();
        const std::string text = "Input device lost, recording stopped: " + ErrorText(m);
        ReportError(text);
        if (OnDeviceLost) OnDeviceLost(text);
        return;
      }
      WaveHeader h;
      {
        std::lock_guard lock(mutex_);  // pairs with the capture thread's hand-over
        // The header is copied so the handler gets a stable snapshot.
        h = Headers[static_cast<std::size_t>(m)];
      }
      const int generation = generation_;
      if (onBuffer_) onBuffer_(h);
      if (generation != generation_) return;  // the handler stopped or reopened: the rest is stale
    }
  }
}

}  // namespace vdj
