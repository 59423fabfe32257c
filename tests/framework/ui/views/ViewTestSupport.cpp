/*
 * Supplies the working parts of the view fixtures: building a control and wiring it to its view,
 * answering the control's provider through that view, and switching the schema's states.
 */
#include "ViewTestSupport.h"

#include "framework/core/providers/TKvCustomProvider.h"

#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

QObject* KvTestViewControl::GetProvider() { return view ? static_cast<QObject*>(view->Provider()) : nullptr; }

QObject* TKvUITestView::Compose(QObject* owner) {
  BeforeCompose(owner);
  auto* group = qobject_cast<KvLayoutGroup*>(owner);
  auto* control = new KvTestViewControl();
  // An owner that is not a layout group still gets a control, only without a layout item.
  if (group) SetLayoutItem(group->addControl(control, Caption(), Name()));
  SetWrappedObject(control);
  ApplyToLayoutItem();
  AfterCompose(owner);
  return control;
}

#include "framework/core/model/TKvSchema.h"
#include "framework/ui/views/TKvGridBandedViewField.h"

TKvViewFieldsClass TKvUITestBandedView::fieldsClass = KvViewFieldsClassOf<TKvGridBandedViewFields>();

TKvUITestBandedView::TKvUITestBandedView(QObject* owner) : TKvUITestView(owner), bands_(new TKvBands(this)) {}

KvViewSchemaStates::KvViewSchemaStates(bool designing, bool loading) : loading_(loading) {
  if (designing) SchemaInstance()->StartDesigning();
  else SchemaInstance()->Designed();
  if (loading) SchemaInstance()->StartLoading();
}

KvViewSchemaStates::~KvViewSchemaStates() {
  if (loading_) SchemaInstance()->EndLoading();
  // Leaves designing off, whatever the constructor had set.
  SchemaInstance()->Designed();
}
