#pragma once
// Fixtures of the edit-view tests: a page form (IKvPage and
// IKvScriptedObject) over a layout control, handing out providers of the
// factory, with caption looks, an action list and a script that records its
// calls; and a table on the test server with a data-source definition.

#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/KvIntf.h"
#include "framework/ui/actions/TKvActionList.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutLook.h"
#include "support/KvTestScript.h"

#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <ostream>

class KvConnection;
class TKvDataSet;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class KvEditViewPageForm : public QWidget, public IKvPage, public IKvScriptedObject {
  Q_OBJECT
  Q_INTERFACES(IKvPage IKvScriptedObject)
 public:
  // With `scripted` false the form is a page without a script.
  explicit KvEditViewPageForm(bool page = true);
  QObject* GetPageActionList() override { return actions; }
  QObject* GetPageBarManager() override { return nullptr; }
  QObject* GetPageLookAndFeelList() override { return nullptr; }
  QObject* GetEditViewLookAndFeel() override { return nullptr; }
  QObject* GetBoldCaptionLookAndFeel() override { return bold; }
  QObject* GetLinkCaptionLookAndFeel() override { return nullptr; }
  QObject* GetRedCaptionLookAndFeel() override { return red; }
  QObject* GetCaptionLookAndFeel() override { return plain; }
  QObject* GetRowLookAndFeel() override { return nullptr; }
  QObject* GetDefaultLookAndFeel() override { return nullptr; }
  QObject* GetPageImageList() override { return nullptr; }
  QObject* GetProviderByDatasetName(const QString& name, const QString& statement, bool activate) override;
  void RebuildProviders() override {}
  IKvScriptingProvider* GetScriptingProvider() override { return &script; }
  bool IsScriptingProviderExists() override { return true; }

  KvLayoutControl* layout;
  TKvActionList* actions;
  KvLayoutLook* plain;
  KvLayoutLook* bold;
  KvLayoutLook* red;
  KvTestScript script;
  QStringList asks;
  // Posted WM_KV_EDITING_CHANGED events received, with their view.
  QList<QObject*> editingChanged;

 protected:
  bool event(QEvent* e) override;
};

// A scripted object that is not a page (buttons without actions).
class KvEditViewPlainForm : public QWidget, public IKvScriptedObject {
  Q_OBJECT
  Q_INTERFACES(IKvScriptedObject)
 public:
  KvEditViewPlainForm();
  IKvScriptingProvider* GetScriptingProvider() override { return &script; }
  bool IsScriptingProviderExists() override { return true; }
  KvLayoutControl* layout;
  KvTestScript script;
};
