/*
 * Stands in for a page form's data provider: the test sets the flags, the form reads them back,
 * and calls such as Open, Refresh or Locate add a line to a log. Providers given the same log show
 * the order of calls across them.
 */
#pragma once
// A data provider of a page form that records what the form asks of it.

#include "shell/forms/KvFormProviders.h"

#include <QtCore/QStringList>

struct KvFakeFormProvider : IKvFormProvider {
  QObject object;
  QString name;
  bool active = false, master = false, modified = false, editing = false, cached = false, pending = false;
  bool locateResult = true, holds = false;
  // Belongs to the test and must outlive the provider's use; when null, nothing is recorded.
  QStringList* log = nullptr;

  void note(const QString& what) {
    if (log) *log << name + QLatin1Char(':') + what;
  }
  QObject* Object() override { return &object; }
  QString DatasetName() const override { return name; }
  bool IsActive() const override { return active; }
  void Open() override {
    active = true;
    note(QStringLiteral("open"));
  }
  void Refresh() override { note(QStringLiteral("refresh")); }
  bool HasMaster() const override { return master; }
  // Pending updates count as a modification, so Cancel alone does not clear this while pending is
  // set.
  bool IsModified() const override { return modified || pending; }
  void Cancel() override {
    // Logged only when there was something to cancel, so the flag is tested before it is cleared.
    if (modified) note(QStringLiteral("cancel"));
    modified = false;
    editing = false;
  }
  bool IsEditing() const override { return editing; }
  void PostEditors() override { note(QStringLiteral("post")); }
  bool UsesCachedUpdates() const override { return cached; }
  bool UpdatesPending() const override { return pending; }
  void CancelUpdates() override {
    pending = false;
    note(QStringLiteral("cancelUpdates"));
  }
  bool HoldsRecord(const QString&, const QVariant&) override { return holds; }
  bool Locate(const QString& keys, const QVariant& values) override {
    // With name "A", keys "ID" and value 7 the log gets "A:locate ID=7".
    note(QStringLiteral("locate ") + keys + QLatin1Char('=') + values.toString());
    return locateResult;
  }
  void BeginUpdate() override {}
  void EndUpdate() override {}
  void Disconnect() override {}
  void Rebuild() override {}
};
