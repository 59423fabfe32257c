/*
 * Composes a document control into a layout group and keeps it tied to the provider's data source.
 * Compose creates and wraps the control, then calls Link, which hands it the data source and the
 * field name. The control is not stored here: each method finds it again through the wrapped
 * object, so before composing they get null and do nothing.
 */
#include "framework/ui/views/TKvUIDocumentView.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtWidgets/QWidget>

TKvUIDocumentView::TKvUIDocumentView(QObject* owner) : TKvUICustomView(owner) { SetAlignVert(KvUi::avClient); }

TKvUIDocumentView::~TKvUIDocumentView() {
  // The control may outlive the definition while its form is open: it
  // leaves the data and forgets the definition.
  QWidget* control = Control();
  MarkDestroying();
  if (!control) return;
  if (IKvDocumentControl* c = dynamic_cast<IKvDocumentControl*>(control)) c->SetDataSource(nullptr);
  // The control may by now belong to another definition, so its view is cleared only while it
  // still points here.
  if (auto* v = qobject_cast<IKvView*>(control); v && v->GetView() == this) v->SetView(nullptr);
}

void TKvUIDocumentView::SetField(const QString& value) {
  if (value == field_) return;
  field_ = value;
  Changed(ectLight);
}

QWidget* TKvUIDocumentView::Control() const { return qobject_cast<QWidget*>(WrappedObject()); }

IKvDocumentControl* TKvUIDocumentView::documentControl() const { return dynamic_cast<IKvDocumentControl*>(Control()); }

QObject* TKvUIDocumentView::Compose(QObject* owner) {
  // This check and the group check come before CreateControl, so a refused compose leaves no
  // control behind.
  if (Dataset().isEmpty())
    throw EKvException(QStringLiteral("Niezdefiniowana właściwość Dataset dla widoku [%1]").arg(Name()));
  BeforeCompose(owner);
  auto* group = qobject_cast<KvLayoutGroup*>(owner);
  if (!group)
    throw EKvException(QStringLiteral("Widok [%1] można umieścić tylko w grupie układu").arg(Name()));
  QWidget* control = CreateControl();
  KvLayoutControlItem* item = group->addControl(control, QStringLiteral("Widok, obraz"), Name());
  item->setCaptionVisible(false);
  SetLayoutItem(item);
  // Must precede Link, which reaches the control through WrappedObject and would otherwise bind
  // nothing.
  SetWrappedObject(control);
  ApplyToLayoutItem();
  ComposeChildren(owner);
  Link();
  AfterCompose(owner);
  EditingChanged(nullptr);
  return control;
}

void TKvUIDocumentView::Link() {
  TKvCustomProvider* p = LinkProvider();
  IKvDocumentControl* c = documentControl();
  if (!p || !c) return;
  c->SetDataSource(p->DataSource());
  c->SetField(field_);
}

void TKvUIDocumentView::Unlink() {
  if (IKvDocumentControl* c = documentControl()) c->SetDataSource(nullptr);
}

void TKvUIDocumentView::Assign(const QObject* source) {
  // The exact class must match; a source of another kind, or null, leaves Field unchanged.
  if (auto* s = qobject_cast<const TKvUIDocumentView*>(source); s && s->metaObject() == metaObject())
    SetField(s->Field());
  TKvUICustomView::Assign(source);
}
