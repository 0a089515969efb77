// The floor of key-to-echo time: a program that puts its terminal into raw
// mode and writes each key back at once, a typed character as itself and
// Backspace as "\b \b". Ends at end of input.
#include <termios.h>
#include <unistd.h>

int main() {
  termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return 1;
  cfmakeraw(&modes);
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  char byte;
  while (read(STDIN_FILENO, &byte, 1) == 1) {
    if (byte == 0x7F) {
      if (write(STDOUT_FILENO, "\b \b", 3) != 3) return 1;
    } else if (write(STDOUT_FILENO, &byte, 1) != 1) {
      return 1;
    }
  }
  return 0;
}
