#include "framework/ui/pagelinks/TKvPageLinks.h"

#include "framework/core/model/KvDataSetOptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/ui/pagelinks/IKvPageOpener.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"

#include <QtCore/QMetaProperty>
#include <QtWidgets/QWidget>

// ---- modal -----------------------------------------------------------------

TKvModalPageLink::TKvModalPageLink(QObject* parent) : TKvCustomPageLink(parent) {}

void TKvModalPageLink::SetModalType(TKvModalType value) {
  modalType_ = value;
  LinkChanged();
}

// Locate and refresh commands run only before the page has been created,
// which OpenPage never asks for: a modal link opens without them.
void TKvModalPageLink::ExecuteCommands(QWidget* form) {
  if (!IsAfterPageCreate()) TKvCustomPageLink::ExecuteCommands(form);
}

namespace {

// The control with the focus in `form`; an editor's inner text editor (the
// focus proxy of its parent) is not remembered.
QWidget* activeControl(QWidget* form) {
  if (!form) return nullptr;
  QWidget* w = form->focusWidget();
  if (!w) return nullptr;
  if (w->parentWidget() && w->parentWidget()->focusProxy() == w) return nullptr;
  return w;
}

}  // namespace

void TKvModalPageLink::OpenPage(QObject* sourceProvider, QWidget* sourceForm) {
  QWidget* from = sourceForm ? sourceForm : SourceForm();
  if (!from)
    if (IKvPageOpener* opener = KvPageOpener::Instance()) from = opener->MainForm();
  const QPointer<QWidget> focused = activeControl(from);
  TKvCustomPageLink::OpenPage(sourceProvider, sourceForm);
  if (focused) focused->setFocus();
}

void TKvModalPageLink::Assign(const QObject* source) {
  if (auto* src = qobject_cast<const TKvModalPageLink*>(source)) modalType_ = src->modalType_;
  TKvCustomPageLink::Assign(source);
}

// ---- docked ----------------------------------------------------------------

TKvDockedPageLink::TKvDockedPageLink(QObject* parent) : TKvCustomPageLink(parent) {}

// ---- dynamic ---------------------------------------------------------------

TKvDynamicPageLink::TKvDynamicPageLink(QObject* parent) : TKvDockedPageLink(parent) {}

void TKvDynamicPageLink::SetBusinessObjectTypeIdField(const QString& value) {
  typeIdField_ = value;
  LinkChanged();
}

void TKvDynamicPageLink::SetBusinessObjectIdFields(const QString& value) {
  idFields_ = value;
  LinkChanged();
}

// The dataset definition whose id the source row's type-id field holds;
// nullptr while designing, without a source provider or type-id field.
// Raises when the field or the definition is missing.
TKvDataSet* TKvDynamicPageLink::sourceDefinition() const {
  if (KvSchemaDesigning() || !SourceProvider() || typeIdField_.isEmpty()) return nullptr;
  KvDataSet* source = SourceDataSet();
  if (!source) return nullptr;
  const int id = kvVarToInt(source->fieldByName(typeIdField_)->value());
  return SchemaInstance()->GetDatasetByID(id);
}

QString TKvDynamicPageLink::GetPage() const {
  try {
    TKvDataSet* definition = sourceDefinition();
    return definition ? definition->BusinessObjectOptions()->BusinessObjectPage() : QString();
  } catch (const std::exception&) {
    return QString();
  }
}

QString TKvDynamicPageLink::GetKeyFieldNames() const {
  try {
    TKvDataSet* definition = sourceDefinition();
    return definition ? definition->GetKeyFieldNames() : QString();
  } catch (const std::exception&) {
    return QString();
  }
}

bool TKvDynamicPageLink::IsStored(const QMetaProperty& property) const {
  if (qstrcmp(property.name(), "Page") == 0) return false;
  return TKvDockedPageLink::IsStored(property);
}

void TKvDynamicPageLink::Assign(const QObject* source) {
  if (auto* src = qobject_cast<const TKvDynamicPageLink*>(source)) {
    idFields_ = src->idFields_;
    typeIdField_ = src->typeIdField_;
  }
  TKvDockedPageLink::Assign(source);
}
