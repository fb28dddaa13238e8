#pragma once
// Baud rates that termios has no constant for (14400, 56000), set through Linux's termios2
// interface. Kept apart: its kernel header clashes with <termios.h>.

// Sets both speeds of the open terminal to the rate; false when the driver refuses it.
bool SetCustomBaudRate(int fd, unsigned baud);
// The output speed in baud as the driver holds it (0 when it cannot be read).
unsigned GetBaudRate(int fd);
