#pragma once
// Page forms of the view and grid tests: a window over a layout control that
// answers IKvPage. It hands out providers of the factory (a new one on every
// ask, or one per data source and statement with `reuseProviders`) and
// records the asks; the looks and the action list are whatever a test puts
// there. The scripted form adds a script that records its calls; the
// scripted form that is no page holds the same script without IKvPage.

#include "support/KvQStringPrinter.h"
#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/KvIntf.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "support/KvTestScript.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <ostream>

class KvFixturePageForm : public QWidget, public IKvPage {
  Q_OBJECT
  Q_INTERFACES(IKvPage)
 public:
  explicit KvFixturePageForm(const QString& name = QStringLiteral("StronaTowary"), const QSize& size = {800, 600});
  QObject* GetPageActionList() override { return actionList; }
  QObject* GetPageBarManager() override { return nullptr; }
  QObject* GetPageLookAndFeelList() override { return nullptr; }
  QObject* GetEditViewLookAndFeel() override { return nullptr; }
  QObject* GetBoldCaptionLookAndFeel() override { return boldCaptionLook; }
  QObject* GetLinkCaptionLookAndFeel() override { return nullptr; }
  QObject* GetRedCaptionLookAndFeel() override { return redCaptionLook; }
  QObject* GetCaptionLookAndFeel() override { return captionLook; }
  QObject* GetRowLookAndFeel() override { return nullptr; }
  QObject* GetDefaultLookAndFeel() override { return nullptr; }
  QObject* GetPageImageList() override { return nullptr; }
  QObject* GetProviderByDatasetName(const QString& name, const QString& statement, bool activate) override;
  void RebuildProviders() override {}

  KvLayoutControl* layout;
  QStringList asks;  // "name|statement|activate" per ask
  bool reuseProviders = false;
  QObject* actionList = nullptr;
  QObject* captionLook = nullptr;
  QObject* boldCaptionLook = nullptr;
  QObject* redCaptionLook = nullptr;

 private:
  QHash<QString, QPointer<QObject>> m_providers;
};

class KvFixtureScriptedPageForm : public KvFixturePageForm, public IKvScriptedObject {
  Q_OBJECT
  Q_INTERFACES(IKvScriptedObject)
 public:
  KvFixtureScriptedPageForm(const QString& name, const QSize& size, KvTestScript::ArgText argText)
      : KvFixturePageForm(name, size), script(std::move(argText)) {}
  IKvScriptingProvider* GetScriptingProvider() override { return &script; }
  bool IsScriptingProviderExists() override { return true; }
  KvTestScript script;
};

class KvFixtureScriptedForm : public QWidget, public IKvScriptedObject {
  Q_OBJECT
  Q_INTERFACES(IKvScriptedObject)
 public:
  explicit KvFixtureScriptedForm(KvTestScript::ArgText argText = KvTestScript::ClassName);
  IKvScriptingProvider* GetScriptingProvider() override { return &script; }
  bool IsScriptingProviderExists() override { return true; }
  KvLayoutControl* layout;
  KvTestScript script;
};
