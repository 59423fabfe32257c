#pragma once
// Shared by the shell tests: a private settings tree and a scripted UI
// service for the scope of a test.

#include "platform/base/KvScriptedUiService.h"
#include "platform/os/KvSettings.h"

#include <QtCore/QTemporaryDir>

#include <memory>

class KvShellTestScope {
 public:
  KvShellTestScope() {
    KvSettings::installUser(std::make_unique<KvSettings>(m_dir.path() + QStringLiteral("/Kavrin.ini")));
  }
  ~KvShellTestScope() { KvSettings::installUser(nullptr); }
  KvScriptedUiService& ui() { return m_ui.scripted(); }
  QString folder() const { return m_dir.path(); }

 private:
  QTemporaryDir m_dir;
  KvScopedUiService m_ui;
};
