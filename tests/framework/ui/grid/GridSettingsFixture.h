#pragma once
// A settings file of the test's own and dialogs answered by script, for the
// tests of a grid's stored settings and of its options dialog.

#include "framework/ui/grid/KvGridSettings.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/os/KvSettings.h"

#include <QtCore/QTemporaryDir>

#include <memory>
#include <optional>

#include <gtest/gtest.h>

class KvGridSettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = std::make_unique<KvSettings>(dir.filePath(QStringLiteral("k.ini")));
    auto s = std::make_unique<KvScriptedUiService>();
    ui = s.get();
    KvUiService::install(std::move(s));
  }
  void TearDown() override { KvUiService::uninstall(); }
  // The grid's key, when it exists.
  std::optional<KvSettingsKey> gridKey(const QString& guid) const {
    return settings->openKey(KvGridSettings::keyPath(guid), false);
  }

  QTemporaryDir dir;
  std::unique_ptr<KvSettings> settings;
  KvScriptedUiService* ui = nullptr;
};
