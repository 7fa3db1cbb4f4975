// Argument checks and tables of the FTDI chip operations, shared by both device backends.
#include "chip_params.h"

namespace ifc {

int baudRateForIndex(int index) {
  static constexpr int rates[] = {300,   600,   1200,  2400,   4800,   9600,   14400,
                                  19200, 38400, 57600, 115200, 230400, 460800, 921600};
  // The double modulo maps any int, negatives included, into 0..127: 130 gives 2 (1200 baud), and
  // -1 gives 127, which throws.
  const int i = ((index % 128) + 128) % 128;
  if (i > 13) throw ChipProgrammingError("tftdichip.setBaudRate: Invalid baud rate");
  return rates[i];
}

LineSettings lineSettings(int wordLength, int stopBits, int parity) {
  const std::string prefix = "tftdichip.setDataCharacteristics: ";
  if (wordLength != 0 && wordLength != 1) throw ChipProgrammingError(prefix + "Invalid wordLength");
  if (stopBits != 0 && stopBits != 1) throw ChipProgrammingError(prefix + "Invalid stopBits");
  if (parity < 0 || parity > 4) throw ChipProgrammingError(prefix + "Invalid parity");
  // Codes are turned into real values: wordLength 0 means 8 data bits and 1 means 7; stopBits 0
  // means 1 stop bit and 1 means 2; parity passes through.
  return {wordLength == 0 ? 8 : 7, stopBits == 0 ? 1 : 2, parity};
}

int flowControlMask(int mode) {
  switch (mode) {
    case 0: return kFlowNone;
    case 1: return kFlowRtsCts;
    case 2: return kFlowDtrDsr;
    case 3: return kFlowXonXoff;
    default: throw ChipProgrammingError("tftdichip.setFlowControl: Invalid flowcontrol");
  }
}

unsigned eventMaskForKind(int kind) {
  if (kind == 0) return kEventRxChar;
  if (kind == 1) return kEventModemStatus;
  // Any kind other than 0 or 1 asks for both events.
  return kEventRxChar | kEventModemStatus;
}

// The check order sets priority: a failed status wins, then a modem event, even when bytes are
// also waiting, and only then received bytes.
int waitResult(bool statusOk, unsigned eventStatus, std::uint32_t rxBytes) {
  if (!statusOk) return kWaitStatusFailed;
  if (eventStatus & kEventModemStatus) return kWaitModem;
  if (rxBytes > 0) return kWaitBytes;
  return kWaitNothing;
}

}  // namespace ifc
