#pragma once
// Shared by the fuzz targets: the entry points libFuzzer calls (the replay
// main calls them the same way) and the application object the platform
// layers expect.

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// One QCoreApplication for the whole run.
inline void kvFuzzApplication() {
  static int argc = 1;
  static char name[] = "kavrin-fuzz";
  static char *argv[] = {name, nullptr};
  static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;
}

// The input as text (invalid UTF-8 becomes replacement characters, as a
// stored text read by the program would).
inline QString kvFuzzText(const uint8_t *data, size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}
