// Rates without a termios constant (250,000 baud for DMX) through termios2; apart because its header clashes with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace vdjplug {

bool SetSerialCustomBaud(int fd, int rate) {
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  tio.c_cflag &= ~CBAUD;
  tio.c_cflag |= BOTHER;
  tio.c_ispeed = static_cast<speed_t>(rate);
  tio.c_ospeed = static_cast<speed_t>(rate);
  return ioctl(fd, TCSETS2, &tio) == 0;
}

}  // namespace vdjplug
