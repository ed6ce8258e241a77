// A user's program on the suite's I/O layer.
#include "fortio.h"

int main() {
  fortio::write(6, "(a,f8.4)", "a =", 5.4309);
  return 0;
}
