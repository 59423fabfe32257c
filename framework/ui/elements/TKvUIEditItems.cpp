/*
 * Builds the live editors for the two edit elements and carries each edit back to the variable and
 * the page script. Both Compose methods create the editor, record the wrapped object and set the
 * starting value before they begin to listen, so that first value raises no script calls. On an
 * edit, valueChanged writes the variable first and calls the script afterwards, so the script
 * finds the variable already written.
 */
#include "framework/ui/elements/TKvUIEditItems.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/xml/KvEditPropertiesXml.h"
#include "framework/ui/actions/KvActionUpdatePump.h"
#include "framework/ui/elements/KvBarCompose.h"
#include "framework/ui/elements/KvControlHelpers.h"
#include "framework/ui/elements/KvEditValue.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/elements/TKvUIBars.h"
#include "framework/ui/gui/KvEventBoundary.h"
#include "platform/base/KvShortCut.h"
#include "platform/base/KvUiService.h"
#include "platform/widgets/bars/KvBarItem.h"
#include "platform/widgets/bars/KvBarItemLinks.h"
#include "platform/widgets/bars/KvBarManager.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtCore/QMetaProperty>
#include <QtWidgets/QWidget>

// ---- button-row item --------------------------------------------------------

TKvUIBRItem::TKvUIBRItem(QObject* owner) : TKvUIVariableElement(owner) {
  KvElementReadScope quiet(this);
  // Matches the default "avClient" declared for AlignVert in the header; change the two together.
  SetAlignVert(KvUi::avClient);
}

QWidget* TKvUIBRItem::Editor() const { return qobject_cast<QWidget*>(WrappedObject()); }

void TKvUIBRItem::SetEditProperties(const QString& v) {
  if (v == editProperties_) return;
  editProperties_ = v;
  Changed(ectLight);
}

void TKvUIBRItem::SetWidth(int v) {
  if (v == width_) return;
  width_ = v;
  Changed(ectLight);
}

bool TKvUIBRItem::IsStored(const QMetaProperty& property) const {
  // The shortcut is stored whatever its value, zero included.
  if (qstrcmp(property.name(), "ShortCut") == 0) return true;
  return TKvUIVariableElement::IsStored(property);
}

void TKvUIBRItem::SetEnabled(bool value) {
  // Done outside the base's test for an unchanged value, so the live editor is brought into line
  // even when the stored flag already equals value.
  if (QWidget* e = Editor()) e->setEnabled(value);
  TKvUIVariableElement::SetEnabled(value);
}

QObject* TKvUIBRItem::Compose(QObject* owner) {
  auto* group = qobject_cast<KvLayoutGroup*>(owner);
  // A button-row item can only live in a layout group; otherwise no editor is created.
  if (!group) return nullptr;
  QWidget* editor = KvEditValue::Create(editPropertiesClass_, group->control());
  KvLayoutControlItem* item = group->addControl(editor);
  SetLayoutItem(item);
  item->setCaptionVisible(false);
  item->setAlignVert(KvAlignVert::Client);
  // Writes the stored alignment and enabled state to the layout item, so SetLayoutItem must have
  // run. The element's own AlignVert therefore replaces the Client value set just above.
  TKvUIElement::Compose(owner);
  // Also gives the editor the element's name. From here on Editor() finds it, which valueChanged
  // relies on.
  SetWrappedObject(editor);
  KvEditValue::Set(editor, ComposeValue());
  ApplyBRItemToControl(editor, this);
  // Freezes the width the editor has once ApplyBRItemToControl is done with it, so this must stay
  // after that call.
  editor->setFixedWidth(editor->width());
  KvEditValue::OnChanged(editor, editor, [this] {
    KvEventBoundary::Run([this] { valueChanged(); });
    // Requested after valueChanged, so that the actions are updated from the new value.
    KvActionUpdatePump::Request();
  });
  return editor;
}

void TKvUIBRItem::valueChanged() {
  QWidget* editor = Editor();
  // Comes before the search for a script provider, so the variable is written even on a page
  // without one.
  WriteVariable();
  IKvScriptingProvider* provider = KvUiScripting::ProviderOf(KvUiScripting::FormOf(editor));
  if (!provider) return;
  // For an element named Edit1 this calls Edit1_OnChange with an empty argument, and then
  // Edit1_OnEditValueChanged with the editor.
  provider->CallFunction(Name() + QStringLiteral("_OnChange"), QVariant());
  provider->CallFunction(Name() + QStringLiteral("_OnEditValueChanged"),
                         QVariantList{QVariant::fromValue<QObject*>(editor)});
}

void TKvUIBRItem::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUIBRItem*>(source)) {
    SetEditProperties(s->EditProperties());
    SetEditPropertiesClass(s->EditPropertiesClass());
    SetVariable(s->Variable());
    SetWidth(s->Width());
  }
  TKvUIVariableElement::Assign(source);
}

// ---- bar item ---------------------------------------------------------------

void TKvUIBarItem::SetAlign(KvUiEl::TdxBarItemAlign v) {
  if (v == align_) return;
  align_ = v;
  Changed(ectLight);
}

void TKvUIBarItem::SetBeginGroup(bool v) {
  if (v == beginGroup_) return;
  beginGroup_ = v;
  Changed(ectLight);
}

void TKvUIBarItem::SetButtonStyle(KvUiEl::TdxBarButtonStyle v) {
  if (v == buttonStyle_) return;
  buttonStyle_ = v;
  Changed(ectLight);
}

void TKvUIBarItem::SetEditProperties(const QString& v) {
  if (v == editProperties_) return;
  editProperties_ = v;
  Changed(ectLight);
}

void TKvUIBarItem::SetWidth(int v) {
  if (v > 0 && v != width_) width_ = v;
}

KvBarEditItem* TKvUIBarItem::BarItem() const { return qobject_cast<KvBarEditItem*>(WrappedObject()); }

// The wrapped object is the bar item, not the edit box, so the editor has to be fetched through
// it.
QObject* TKvUIBarItem::EditControl() const {
  KvBarEditItem* item = BarItem();
  return item ? item->editor() : nullptr;
}

QObject* TKvUIBarItem::Compose(QObject* owner) {
  KvBarItemLinks* links = KvBarCompose::LinksOf(owner);
  KvBarManager* manager = KvBarCompose::ManagerOf(owner);
  // A bar item has a place only in a bar, a popup menu or a sub item.
  if (!links || !manager) return nullptr;
  auto* item = new KvBarEditItem(manager, manager->mainForm());
  SetWrappedObject(item);
  QWidget* editor = KvEditValue::CreateForProperties(editPropertiesClass_, nullptr);
  // SetWrappedObject named only the bar item; the editor needs the name separately.
  editor->setObjectName(Name());
  item->setEditor(editor);
  KvEditValue::Set(editor, ComposeValue());
  item->setCaption(Caption());
  KvEditValue::OnChanged(editor, editor, [this, editor] {
    KvEventBoundary::Run([this, editor] { valueChanged(editor); });
    KvActionUpdatePump::Request();
  });
  item->setShowCaption(showCaption_);
  item->setWidth(width_);
  KvBarItemLink* link = links->add(item);
  // Group start, position, visibility and user width belong to the link, which is this item's one
  // place in the bar, and not to the item. They are plain fields, so the links are told about them
  // at the end by notifyChanged.
  link->beginGroup = beginGroup_;
  link->position = KvBarItemPosition(KvBarMap::Position(position_));
  item->setDescription(Description());
  item->setShortcut(kvShortCutToKeySequence(TShortCut(shortCut_)));
  link->visible = Visible();
  link->userWidth = width_;
  // The XML is loaded into the editor's "Properties" object when it has one that is not null, and
  // otherwise into the editor itself.
  QObject* properties = editor;
  if (editor->metaObject()->indexOfProperty("Properties") >= 0)
    if (auto* p = editor->property("Properties").value<QObject*>()) properties = p;
  LoadEditPropertiesXML(editProperties_, properties);
  links->notifyChanged();
  return item;
}

void TKvUIBarItem::valueChanged(QObject* sender) {
  // The form comes from the bar manager here, not from the editor. A missing item or manager
  // leaves it null, and the variable is still written.
  KvBarEditItem* item = BarItem();
  QObject* form = item && item->manager() ? item->manager()->mainForm() : nullptr;
  WriteVariable();
  IKvScriptingProvider* provider = KvUiScripting::ProviderOf(form);
  if (!provider) return;
  // Both routines receive the editor, whereas the button-row item passes nothing to its _OnChange.
  provider->CallFunction(Name() + QStringLiteral("_OnChange"), QVariantList{QVariant::fromValue(sender)});
  provider->CallFunction(Name() + QStringLiteral("_OnEditValueChanged"), QVariantList{QVariant::fromValue(sender)});
}

void TKvUIBarItem::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUIBarItem*>(source)) {
    SetBeginGroup(s->BeginGroup());
    SetEditProperties(s->EditProperties());
    SetEditPropertiesClass(s->EditPropertiesClass());
    SetShowCaption(s->ShowCaption());
    SetVariable(s->Variable());
    SetWidth(s->Width());
  }
  TKvUIVariableElement::Assign(source);
}
