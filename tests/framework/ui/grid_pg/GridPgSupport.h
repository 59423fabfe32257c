#pragma once
// A page form for grid views on the test server: hands out the providers of
// the factory, carries a script that records its calls (and answers them
// from routines a test sets), and a table "towary_<n>" of 20 rows with the
// data source "Towary" over it.

#include "framework/core/IKvScriptingProvider.h"
#include "framework/ui/grid/TKvGridDBTableView.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "framework/core/KvIntf.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/query/TKvCustomQuery.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "support/KvTestScript.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class KvGridTestPageForm : public QWidget, public IKvPage, public IKvScriptedObject {
  Q_OBJECT
  Q_INTERFACES(IKvPage IKvScriptedObject)
 public:
  KvGridTestPageForm();
  QObject* GetPageActionList() override { return nullptr; }
  QObject* GetPageBarManager() override { return nullptr; }
  QObject* GetPageLookAndFeelList() override { return nullptr; }
  QObject* GetEditViewLookAndFeel() override { return nullptr; }
  QObject* GetBoldCaptionLookAndFeel() override { return nullptr; }
  QObject* GetLinkCaptionLookAndFeel() override { return nullptr; }
  QObject* GetRedCaptionLookAndFeel() override { return nullptr; }
  QObject* GetCaptionLookAndFeel() override { return nullptr; }
  QObject* GetRowLookAndFeel() override { return nullptr; }
  QObject* GetDefaultLookAndFeel() override { return nullptr; }
  QObject* GetPageImageList() override { return nullptr; }
  QObject* GetProviderByDatasetName(const QString& name, const QString& statement, bool activate) override;
  void RebuildProviders() override {}
  IKvScriptingProvider* GetScriptingProvider() override { return &script; }
  bool IsScriptingProviderExists() override { return true; }

  KvLayoutControl* layout;
  KvTestScript script{KvTestScript::ObjectName};
  QHash<QString, QPointer<QObject>> providers;
};

// A form with a script that is no page.
class KvGridScriptedForm : public QWidget, public IKvScriptedObject {
  Q_OBJECT
  Q_INTERFACES(IKvScriptedObject)
 public:
  IKvScriptingProvider* GetScriptingProvider() override { return &script; }
  bool IsScriptingProviderExists() override { return true; }
  KvTestScript script{KvTestScript::ObjectName};
};

class GridPg : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  KvScopedUiService ui;
  TKvCustomQuery::PermissionCheck previousCheck;
  KvConnection* admin = nullptr;
  QString table;
  TKvDataSet* def = nullptr;
  std::unique_ptr<KvGridTestPageForm> form;
  QString settingsFile;
};

// Grid views of "Towary" composed on the page form.
class GridViewPg : public GridPg {
 protected:
  void TearDown() override {
    views.clear();
    GridPg::TearDown();
  }
  // A grid view of "Towary" composed into the page's root group.
  TKvUIGridView* compose(const QString& name, const std::function<void(TKvUIGridView*)>& setUp = {}) {
    auto* v = new TKvUIGridView();
    v->SetName(name);
    v->SetDataset(QStringLiteral("Towary"));
    if (setUp) setUp(v);
    views.emplace_back(v);
    v->Compose(form->layout->root());
    return v;
  }
  void showForm() {
    form->show();
    QApplication::processEvents();
  }
  static int columnOf(TKvGridDBTableView* rt, const QString& field) {
    return rt->controller()->indexOf(rt->controller()->columnByField(field));
  }
  static QStringList shownNames(TKvGridDBTableView* rt, int count) {
    QStringList out;
    const int nazwa = columnOf(rt, QStringLiteral("nazwa"));
    for (int r = 0; r < count && r < rt->controller()->rowCount(); ++r) out << rt->controller()->displayText(r, nazwa);
    return out;
  }
  std::vector<std::unique_ptr<TKvUIGridView>> views;
};

// Grid views whose fields name editor kinds and styles.
class GridEditorsPg : public GridViewPg {
 protected:
  void SetUp() override;
  void TearDown() override;
  TKvField* field(const char* name);
};
