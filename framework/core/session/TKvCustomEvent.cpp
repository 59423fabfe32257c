/*
 * Splits a colon-separated alert text into typed fields. Members are assigned after every check
 * has passed, so a rejected text leaves them all at their defaults.
 */
#include "framework/core/session/TKvCustomEvent.h"

#include <QtCore/QStringList>

TKvCustomEvent::TKvCustomEvent(const QString& event) {
  const QStringList f = event.split(QLatin1Char(':'));
  // Fields after the seventh are ignored. "prc:120:x:45:U:id:7" gives object prc, pid 120, session
  // 45, ekUpdate, key field id and key 7.
  if (f.size() < 7) return;
  bool ok1 = false, ok2 = false;
  const int pid = f[1].toInt(&ok1);
  const int session = f[3].toInt(&ok2);
  if (!ok1 || !ok2) return;
  TKvEventKind kind = ekNone;
  if (f[4] == QLatin1String("I")) kind = ekInsert;
  else if (f[4] == QLatin1String("U")) kind = ekUpdate;
  else if (f[4] == QLatin1String("D")) kind = ekDelete;
  else if (f[4] == QLatin1String("R")) kind = ekRefresh;
  else return;  // "Niezaimplementowane lub nieobsługiwany typ alertu"
  m_objectName = f[0];
  m_pid = pid;
  m_sessionID = session;
  m_kind = kind;
  m_keyFields = f[5];
  m_keys = f[6];
  m_valid = true;
}
