#pragma once
// A page form for grid views on the test server: hands out the providers of
// the factory, carries a script that records its calls (and answers them
// from routines a test sets), and a table "towary_<n>" of 20 rows with the
// data source "Towary" over it.

#include "KvFixturePageForm.h"
#include "KvPgTableFixture.h"
#include "framework/ui/grid/TKvGridDBTableView.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/db/conn/KvConnection.h"

#include <QtCore/QStringList>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QApplication>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

// The page form: one provider per data source and statement, a script that
// writes objects by name, and a root group that fills the page.
class KvGridTestPageForm : public KvFixtureScriptedPageForm {
  Q_OBJECT
 public:
  KvGridTestPageForm();
};

class GridPg : public KvPgViewTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<KvGridTestPageForm> form;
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
  // An editable view of "Towary" on the shown page; `provider` is its provider.
  TKvGridDBTableView* editable(const std::function<void(TKvUIGridView*)>& more = {}) {
    TKvUIGridView* view = compose(QStringLiteral("Towary"), [&](TKvUIGridView* v) {
      v->SetReadOnly(false);
      v->OptionsData()->SetEditing(true);
      if (more) more(v);
    });
    showForm();
    provider = view->CurrentProvider();
    return view->RuntimeView();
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
  TKvCustomProvider* provider = nullptr;
};

// The action at "Menu/Sub-menu/Item" of a menu (null when there is none).
QAction* kvFindMenuAction(QMenu* menu, const QString& path);

// Grid views whose fields name editor kinds and styles.
class GridEditorsPg : public GridViewPg {
 protected:
  void SetUp() override;
  void TearDown() override;
  TKvField* field(const char* name);
};
