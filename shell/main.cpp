#include "KvVersion.h"

#include <cstdio>

int main(int, char**) {
  std::printf("%s %s\n", KAVRIN_SYSNAME, KAVRIN_VERSION);
  return 0;
}
