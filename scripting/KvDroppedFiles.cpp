/*
 * Stores each list under a running number until it is released.
 */
#include "scripting/KvDroppedFiles.h"

#include <QtCore/QHash>

namespace {
QHash<quint32, QStringList>& table() {
  static QHash<quint32, QStringList> t;
  return t;
}
quint32 g_next = 1;
}  // namespace

quint32 KvDroppedFiles::add(const QStringList& files) {
  quint32 h = g_next++;
  // Skips 0 and 0xFFFFFFFF: after handle 0xFFFFFFFE the next one is 1.
  if (g_next == 0 || g_next == 0xFFFFFFFFu) g_next = 1;
  table().insert(h, files);
  return h;
}

void KvDroppedFiles::release(quint32 handle) { table().remove(handle); }

const QStringList* KvDroppedFiles::find(quint32 handle) {
  auto it = table().constFind(handle);
  // Points into the table, so use it before the next add or release.
  return it == table().constEnd() ? nullptr : &it.value();
}
