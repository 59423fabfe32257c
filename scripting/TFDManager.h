#pragma once
// The connection manager as scripts see it (ADMANAGER): a script object over
// the data-access layer's KvConnectionManager.

#include <QtCore/QObject>
#include <QtCore/QStringList>

class KvConnectionManager;

class TFDManager : public QObject {
  Q_OBJECT
 public:
  explicit TFDManager(QObject* parent = nullptr);
  KvConnectionManager& manager() const;

  Q_INVOKABLE QStringList ConnectionNames() const;

  // The process's object.
  static TFDManager* instance();
};
