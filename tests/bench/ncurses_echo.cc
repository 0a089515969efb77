// The peer of key-to-echo time: a minimal ncursesw program that reads keys
// and echoes them into a reply line the way a curses program usually does,
// one refresh per key. Ends at end of input.
#include <curses.h>

#include <clocale>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  mvaddstr(LINES - 1, 0, "? ");
  refresh();
  wint_t key = 0;
  int kind = 0;
  while ((kind = get_wch(&key)) != ERR) {
    int row = 0, column = 0;
    getyx(stdscr, row, column);
    if ((kind == KEY_CODE_YES && key == KEY_BACKSPACE) || key == 0x7F) {
      if (column > 2) {
        mvaddch(row, column - 1, ' ');
        move(row, column - 1);
      }
    } else if (kind == OK) {
      const wchar_t text[2] = {static_cast<wchar_t>(key), 0};
      addwstr(text);
    }
    refresh();
  }
  endwin();
  return 0;
}
