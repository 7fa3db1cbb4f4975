// Argument checks and tables of the FTDI chip operations, shared by both device backends.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ifc {

// Misuse of a chip (open twice, invalid parameter): thrown before anything is done.
class ChipProgrammingError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

struct LineSettings {
  int dataBits;  // 8 or 7
  int stopBits;  // 1 or 2
  int parity;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
};

// Flow-control masks as the device understands them.
inline constexpr int kFlowNone = 0x000, kFlowRtsCts = 0x100, kFlowDtrDsr = 0x200, kFlowXonXoff = 0x400;

// Event masks and wait results of the event engine.
inline constexpr unsigned kEventRxChar = 1, kEventModemStatus = 2;
enum WaitResult : int { kWaitBytes = 0, kWaitModem = 1, kWaitNothing = 3, kWaitStatusFailed = 4 };

int baudRateForIndex(int index);  // throws for an index above 13 (after modulo 128)
LineSettings lineSettings(int wordLength, int stopBits, int parity);
int flowControlMask(int mode);
unsigned eventMaskForKind(int kind);
int waitResult(bool statusOk, unsigned eventStatus, std::uint32_t rxBytes);

}  // namespace ifc
