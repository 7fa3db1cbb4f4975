// A second tempo estimate of the captured sound: onset envelope (spectral flux) and a comb over its
// autocorrelation, one octave wide, so that missed or extra beats and half or double time do not move it.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

namespace vdj {

class TempoTracker {
 public:
  static constexpr int kHop = 256;                         // samples per envelope frame
  static constexpr int kFrame = 512;                       // samples per spectrum
  static constexpr double kFrameRate = 44100.0 / kHop;     // 172.3 envelope frames per second
  static constexpr int kHistory = 1792;                    // 10.4 s of envelope
  static constexpr int kMinFrames = 520;                   // 3 s before the first estimate
  static constexpr int kUpdateBuffers = 8;                 // an estimate every 8 buffers (0.19 s)
  static constexpr int kLowBpm10 = 800, kHighBpm10 = 1600;  // the octave the answer lies in
  static constexpr int kRecentFrames = 430;   // 2.5 s: the part of the envelope that shows a change
  static constexpr int kMiddleFrames = 860;   // 5 s: what the confidence tells of
  static constexpr int kSureConfidence = 40;  // percent from which an estimate may set the tempo

  // One look at an envelope: the tempo and how clearly the envelope repeats at it (percent, 0: no period).
  struct Estimate {
    int bpm10 = 0;
    int confidence = 0;
  };

  TempoTracker();

  // One capture buffer of unsigned 8-bit samples (any length, normally 1,024); true when the estimate changed.
  bool AddBuffer(const std::uint8_t* samples, int count);
  // BPM x 10 within 80.0..159.9, or 0 while there is no estimate yet.
  int Bpm10() const { return bpm10_; }
  // Forgets the envelope (a new input); the last estimate stays until a new one exists.
  void Restart();
  // How clearly the last 5 s of input show a beat, in percent; estimates below kSureConfidence do not
  // change Bpm10, which keeps the last sure tempo (or stays 0).
  int Confidence() const { return confidence_; }
  // The onset envelope held, oldest first, one value per kHop samples.
  std::vector<double> Envelope() const { return Ordered(envelope_); }
  // The same below 430 Hz (kicks, the body of snares, bass; not the hats), frame for frame.
  std::vector<double> LowEnvelope() const { return Ordered(lowEnvelope_); }
  static constexpr int kLowBins = 5;
  // Samples taken since the newest envelope frame was made.
  int SamplesSinceFrame() const { return fill_; }

  // The estimate from an onset envelope at kFrameRate (exposed for tests); 0 when it has no clear period.
  static int EstimateBpm10(const std::vector<double>& envelope);
  static Estimate EstimateTempo(const std::vector<double>& envelope);

 private:
  void Frame();
  bool Update();
  std::vector<double> Newest(int frames) const;
  std::vector<double> Ordered(const std::vector<double>& ring) const;

  std::array<double, kFrame> window_{};
  std::array<double, kFrame> samples_{};  // ring of the newest kFrame samples
  int write_ = 0;                         // next slot, which holds the oldest sample
  int fill_ = 0;                          // samples since the last frame
  std::vector<double> lastSpectrum_;
  std::vector<std::complex<double>> fft_;
  std::vector<double> envelope_;  // ring of kHistory frames
  std::vector<double> lowEnvelope_;
  int head_ = 0;                  // next slot of the ring
  int frames_ = 0;                // frames held (up to kHistory)
  int buffers_ = 0;
  int bpm10_ = 0;
  int lastRaw_ = 0;  // the last estimate, accepted or not
  int confidence_ = 0;
  int candidate_ = 0;  // a new tempo the last seconds agree on, not yet taken
  int candidateRuns_ = 0;
  int candidateSum_ = 0;
};

}  // namespace vdj
