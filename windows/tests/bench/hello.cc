// The floor of the start-up benchmark: a program that prints one line, built
// as the Windows programs are.
#include <cstdio>

int main() {
  std::puts("hello");
  return 0;
}
