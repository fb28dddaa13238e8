/*
 * Sets a numeric line speed by changing the terminal's current settings, then reads it back to
 * confirm that the driver kept it.
 */
#include "serial/core/CustomBaud.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetCustomBaudRate(int fd, unsigned baud) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0)
        return false;
    // Both speed fields must be cleared before BOTHER selects the numeric speeds.
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = baud;
    settings.c_ospeed = baud;
    if (::ioctl(fd, TCSETS2, &settings) != 0)
        return false;
    return GetBaudRate(fd) == baud;
}

unsigned GetBaudRate(int fd) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0)
        return 0;
    return settings.c_ospeed;
}
