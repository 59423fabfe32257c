#include "framework/ui/grid/TKvUIFileBrowserGridView.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/actions/TKvProviderAction.h"
#include "framework/ui/elements/TKvUIActionButton.h"
#include "framework/ui/elements/TKvUIButtonRow.h"
#include "framework/ui/elements/TKvUILayoutGroup.h"
#include "framework/ui/grid/TKvGrid.h"
#include "framework/ui/grid/TKvGridDBTableView.h"
#include "platform/base/KvUiService.h"
#include "platform/base/KvError.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/grid/KvGridDataController.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

TKvUIFileBrowserGridView::TKvUIFileBrowserGridView(QObject* owner) : TKvUIGridView(owner) {
  SetDragAndDropFiles(true);
}

void TKvUIFileBrowserGridView::SetCanScan(bool v) {
  if (v == canScan_) return;
  canScan_ = v;
  Changed(ectLight);
}

void TKvUIFileBrowserGridView::Assign(const QObject* source) {
  if (auto* src = qobject_cast<const TKvUIFileBrowserGridView*>(source)) {
    SetBrowserType(src->BrowserType());
    SetCanScan(src->CanScan());
  }
  TKvUIGridView::Assign(source);
}

namespace {
// Drops the record being written without asking: it was never accepted.
void cancelEditing(TKvCustomProvider* p) {
  const TDataSetState s = p->State();
  if (s == dsEdit || s == dsInsert) p->ForceCancel();
}
}  // namespace

QObject* TKvUIFileBrowserGridView::Compose(QObject* owner) {
  // Composed in a page, the view wraps itself once; composed on its own (or
  // again inside its group) it is a plain table grid.
  TKvUIContainer* parent = Parent();
  QObject* made = (composing_ || !parent || static_cast<QObject*>(parent) == wrapper_.data()) ? TKvUIGridView::Compose(owner)
                                                                       : ComposeWrapped(owner);
  // Cells are chosen one by one; the name can take the focus.
  if (TKvGridDBTableView* rt = RuntimeView()) {
    KvGridTableView::Options o = rt->options();
    o.cellSelect = true;
    rt->setOptions(o);
    if (KvGridColumn* nazwa = rt->controller()->columnByField(QStringLiteral("nazwa"))) nazwa->canFocus = true;
  }
  return made;
}

TKvUIActionButton* TKvUIFileBrowserGridView::AddButton() const {
  return qobject_cast<TKvUIActionButton*>(addButton_.data());
}

TKvUIActionButton* TKvUIFileBrowserGridView::DeleteButton() const {
  return qobject_cast<TKvUIActionButton*>(deleteButton_.data());
}

QObject* TKvUIFileBrowserGridView::ComposeWrapped(QObject* owner) {
  TKvUIContainer* parent = Parent();
  // The group takes the view's place, so the parent's pass over its children
  // composes every other child once and in its order.
  auto* group = new TKvUILayoutGroup();
  group->SetShowBorder(false);
  group->SetAlignHorz(AlignHorz());
  group->SetAlignVert(AlignVert());
  const int at = parent->IndexOf(this);
  parent->AddElement(group);
  parent->MoveElement(group, at);
  wrapper_ = group;
  auto* row = new TKvUIButtonRow();
  group->AddElement(row);
  const auto button = [&](KvActions::TKvActionType type) {
    auto* b = new TKvUIActionButton();
    b->SetName(Name() + (type == KvActions::atAppend ? QStringLiteral("_Dodaj") : QStringLiteral("_Usun")));
    b->SetDataset(Dataset());
    b->SetActionType(type);
    row->AddElement(b);
    return b;
  };
  addButton_ = button(KvActions::atAppend);
  deleteButton_ = button(KvActions::atDelete);
  group->AddElement(this);
  composing_ = true;
  try {
    group->Compose(owner);
  } catch (...) {
    composing_ = false;
    throw;
  }
  composing_ = false;
  // The buttons work on the view's provider (the page form gives the same
  // one to its actions later) and keep the standard enabling rules; adding
  // takes a file, deleting stays the standard delete.
  for (TKvUIActionButton* b : {AddButton(), DeleteButton()})
    if (auto* action = qobject_cast<TKvProviderAction*>(b ? b->Action() : nullptr); action && !action->Provider())
      action->SetProvider(CurrentProvider());
  if (TKvAction* add = AddButton() ? AddButton()->Action() : nullptr)
    add->SetOnExecute([this](QObject*) { AddFileFromDialog(); });
  return Grid();
}

void TKvUIFileBrowserGridView::AddFileFromDialog() {
  TKvCustomProvider* p = CurrentProvider();
  if (!p || !p->DataSet()) return;
  const QString path = KvUiService::instance().openFileName(QStringLiteral("Dodaj plik"), QStringLiteral("Wszystkie pliki|*.*"));
  if (path.isEmpty() || !QFileInfo(path).isFile()) return;
  try {
    KvGridFileList::addFile(p->DataSet(), path);
  } catch (const EKvAbort&) {
    cancelEditing(p);  // refused by the data set, which has said why
  } catch (const std::exception& e) {
    // The half-made record goes; the user learns why nothing was added.
    cancelEditing(p);
    KvUiService::instance().showError(QString::fromUtf8(e.what()));
  }
}

namespace KvGridFileList {

QString namePart(const QString& storedName) {
  const qsizetype cut = std::max(storedName.lastIndexOf(QLatin1Char('/')), storedName.lastIndexOf(QLatin1Char('\\')));
  const QString name = storedName.mid(cut + 1);
  if (name == QStringLiteral(".") || name == QStringLiteral("..")) return {};
  return name;
}

void addFile(KvDataSet* ds, const QString& path) {
  if (!ds || path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw EKvError(QStringLiteral("Nie można otworzyć pliku %1: %2").arg(path, file.errorString()));
  const QByteArray contents = file.readAll();
  ds->checkBrowseMode();
  ds->append();
  ds->fieldByName(QStringLiteral("nazwa"))->setValue(QFileInfo(path).fileName());
  ds->fieldByName(QStringLiteral("plik"))->setValue(contents);
  ds->fieldByName(QStringLiteral("rozmiar"))->setValue(QFileInfo(path).size());
  ds->post();
}

QString writeFile(KvDataSet* ds, const QString& folder) {
  if (!ds) return {};
  const QString name = namePart(ds->fieldByName(QStringLiteral("nazwa"))->asString());
  if (name.isEmpty()) return {};
  const QString path = QDir(folder).filePath(name);
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(ds->fieldByName(QStringLiteral("plik"))->value().toByteArray()) < 0 ||
      !out.commit())
    throw EKvError(QStringLiteral("Nie zapisano pliku %1: %2").arg(path, out.errorString()));
  return path;
}

}  // namespace KvGridFileList
