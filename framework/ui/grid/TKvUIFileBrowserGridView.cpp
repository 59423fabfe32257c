#include "framework/ui/grid/TKvUIFileBrowserGridView.h"

#include "framework/ui/grid/TKvGridDBTableView.h"
#include "platform/base/KvError.h"
#include "platform/db/dataset/KvDataSet.h"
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

QObject* TKvUIFileBrowserGridView::Compose(QObject* owner) {
  QObject* made = TKvUIGridView::Compose(owner);
  // Cells are chosen one by one; the name can take the focus.
  if (TKvGridDBTableView* rt = RuntimeView()) {
    KvGridTableView::Options o = rt->options();
    o.cellSelect = true;
    rt->setOptions(o);
    if (KvGridColumn* nazwa = rt->controller()->columnByField(QStringLiteral("nazwa"))) nazwa->canFocus = true;
  }
  return made;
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
