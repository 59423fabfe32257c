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

// One application object for the whole run: a QCoreApplication, or the
// given kind (a QGuiApplication where the program has one and Qt needs it).
template <typename App = QCoreApplication>
inline void kvFuzzApplication() {
  static int argc = 1;
  static char name[] = "kavrin-fuzz";
  static char *argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static App *app = QCoreApplication::instance() ? nullptr : new App(argc, argv);
  (void)app;
}

// The input as text (invalid UTF-8 becomes replacement characters, as a
// stored text read by the program would).
inline QString kvFuzzText(const uint8_t *data, size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}
