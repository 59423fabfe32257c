/*
 * Sends each trace line, tagged with its connection's name, to one process-wide sink.
 */
#include "platform/db/conn/KvDbTrace.h"

#include <QtCore/QDebug>

#include <mutex>

namespace {
std::mutex g_mutex;
KvDbTrace::Sink& sink() {
  static KvDbTrace::Sink s;
  return s;
}
}  // namespace

void KvDbTrace::setSink(Sink s) {
  std::lock_guard<std::mutex> lock(g_mutex);
  sink() = std::move(s);
}

void KvDbTrace::write(const QString& connectionName, const QString& text) {
  const QString line = QStringLiteral("[%1] %2").arg(connectionName, text);
  // Held while the sink runs, so a sink must not call write or setSink itself.
  std::lock_guard<std::mutex> lock(g_mutex);
  if (sink())
    sink()(line);
  else
    qDebug().noquote() << line;
}
