/*
 * Gives scripts an object that forwards to the one KvConnectionManager.
 */
#include "scripting/TFDManager.h"

#include "platform/db/conn/KvConnectionManager.h"

#include <QtCore/QPointer>

TFDManager::TFDManager(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("ADMANAGER")); }

KvConnectionManager& TFDManager::manager() const { return KvConnectionManager::instance(); }

QStringList TFDManager::ConnectionNames() const { return manager().connectionNames(); }

TFDManager* TFDManager::instance() {
  // QPointer becomes null if the object is deleted, so the next call makes a new one.
  static QPointer<TFDManager> one;
  if (one.isNull()) one = new TFDManager();
  return one.data();
}
