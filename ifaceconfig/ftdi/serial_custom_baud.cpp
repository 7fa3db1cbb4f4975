// Rates without a termios constant (14,400 baud) through termios2; kept apart because its header clashes with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace ifc {

bool setCustomBaudRate(int fd, int rate) {
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  tio.c_cflag &= ~CBAUD;
  tio.c_cflag |= BOTHER;
  tio.c_ispeed = static_cast<speed_t>(rate);
  tio.c_ospeed = static_cast<speed_t>(rate);
  return ioctl(fd, TCSETS2, &tio) == 0;
}

}  // namespace ifc
