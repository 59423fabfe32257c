/*
 * Holds the state common to the GUI elements and decides when an edit marks the page as modified.
 * The value setters store and then call Changed, which climbs to the page root and does nothing
 * outside designing, while reading or during destruction. Compose here is only the shared step: it
 * updates the layout item between two hooks, and derived classes create the item before calling
 * it. Searches go down the child tree depth first.
 */
#include "framework/ui/elements/TKvUIElement.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/ui/elements/IKvUIPageRoot.h"
#include "framework/ui/elements/KvUiLayoutMap.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/elements/TKvUIContainer.h"
#include "platform/widgets/layout/KvLayoutItem.h"

#include <QtCore/QUuid>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

// Accepts ASCII letters, digits and underscores with no leading digit: Edit_1 passes, 1Edit and
// Edit-1 fail. An empty name passes, since an element may be unnamed. Script routine names are
// built from these names.
bool isIdentifier(const QString& s) {
  if (s.isEmpty()) return true;
  auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
  if (!letter(s[0])) return false;
  for (QChar c : s)
    if (!letter(c) && !(c >= u'0' && c <= u'9')) return false;
  return true;
}

// Text comparison that folds the ASCII letters only.
bool sameName(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char16_t x = a[i].unicode(), y = b[i].unicode();
    // Lower case lies 32 above upper case in ASCII, so 'a' (97) becomes 'A' (65). Other letters
    // must match exactly.
    if (x >= u'a' && x <= u'z') x -= 32;
    if (y >= u'a' && y <= u'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

}  // namespace

TKvUIElement::TKvUIElement(QObject* owner) : TPersistent(owner) {}

TKvUIElement::~TKvUIElement() {
  // Set first, so that any Changed call made while the parent forgets this child is ignored.
  destroying_ = true;
  wrapped_.clear();
  if (parent_) parent_->forgetChild(this);
}

void TKvUIElement::SetName(const QString& value) {
  // Both checks come before the name is stored, so a refused name leaves the old one in place.
  if (!isIdentifier(value))
    throw EKvException(QStringLiteral("\"%1\" nie jest poprawną nazwą elementu").arg(value));
  // Empty names are not compared, so several siblings may be unnamed.
  if (!value.isEmpty() && value != objectName()) {
    // Unique among the elements held by the same owner.
    if (QObject* owner = parent()) {
      for (QObject* sibling : owner->children()) {
        // Other objects under the same owner, such as option objects, do not count. Between
        // elements case is ignored, so EDIT1 clashes with Edit1.
        if (sibling == this || !qobject_cast<TKvUIElement*>(sibling)) continue;
        if (sameName(sibling->objectName(), value))
          throw EKvException(QStringLiteral("Element o nazwie %1 już istnieje").arg(value));
      }
    }
  }
  setObjectName(value);
  Changed(ectLight);
}

void TKvUIElement::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  if (layoutItem_) layoutItem_->setEnabled(value);
  Changed(ectLight);
}

void TKvUIElement::SetCaption(const QString& value) {
  if (value == caption_) return;
  caption_ = value;
  Changed(ectLight);
}

void TKvUIElement::SetDescription(const QString& value) {
  if (value == description_) return;
  description_ = value;
  Changed(ectLight);
}

void TKvUIElement::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  Changed(ectLight);
}

void TKvUIElement::SetAlignHorz(KvUi::TdxLayoutAlignHorz value) {
  if (value == alignHorz_) return;
  alignHorz_ = value;
  // Alignment is reported as ectHard, which gives the page a new GUID; caption, description and
  // visibility are reported as ectLight.
  Changed(ectHard);
}

void TKvUIElement::SetAlignVert(KvUi::TdxLayoutAlignVert value) {
  if (value == alignVert_) return;
  alignVert_ = value;
  Changed(ectHard);
}

int TKvUIElement::Index() const { return parent_ ? parent_->IndexOf(this) : -1; }

void TKvUIElement::SetIndex(int value) {
  // An element without a parent, or a move the container refuses, gives a beep and no exception.
  if (!parent_ || !parent_->MoveElement(this, value)) QApplication::beep();
}

void TKvUIElement::SetWrappedObject(QObject* object) {
  // The name is copied at this moment. Null is accepted and simply drops the wrapped object.
  if (object) object->setObjectName(Name());
  wrapped_ = object;
}

void TKvUIElement::RunClickScript() {
  auto* control = qobject_cast<QWidget*>(WrappedObject());
  // Nothing runs unless the wrapped object is a widget, because the form and its script are found
  // from that widget.
  if (!control) return;
  if (IKvScriptingProvider* provider = KvUiScripting::ProviderOf(KvUiScripting::FormOf(control)))
    provider->CallFunction(Name() + QStringLiteral("_OnClick"), QVariant());
}

void TKvUIElement::BeforeCompose(QObject*) {}
void TKvUIElement::AfterCompose(QObject*) {}

void TKvUIElement::ApplyToLayoutItem() {
  if (!layoutItem_) return;
  layoutItem_->setAlignHorz(KvToLayout(alignHorz_));
  layoutItem_->setAlignVert(KvToLayout(alignVert_));
  layoutItem_->setEnabled(enabled_);
}

// The layout item must be set before this runs, or alignment and enabled state go nowhere. It
// returns null because it creates no object; overriding methods return their own.
QObject* TKvUIElement::Compose(QObject* owner) {
  BeforeCompose(owner);
  ApplyToLayoutItem();
  AfterCompose(owner);
  return nullptr;
}

void TKvUIElement::Assign(const QObject* source) {
  auto* src = qobject_cast<const TKvUIElement*>(source);
  if (!src) return;
  SetAlignHorz(src->AlignHorz());
  SetAlignVert(src->AlignVert());
  SetCaption(src->Caption());
  SetDescription(src->Description());
  SetEnabled(src->Enabled());
  // Names are unique under one owner, so a copy of Edit1 becomes COPY_Edit1 while copying_ is set.
  // Otherwise the name is taken as it is, and SetName throws if a sibling has it, with the values
  // above already copied.
  SetName(copying_ && !src->Name().isEmpty() ? QStringLiteral("COPY_") + src->Name() : src->Name());
  SetVisible(src->Visible());
}

bool TKvUIElement::SchemaDesigning() {
  TKvSchema* schema = SchemaIfAlive();
  return schema && schema->CanMarkModified();
}

bool TKvUIElement::IsReading() const {
  // A reading flag on any ancestor counts, so loading a container also silences everything inside
  // it.
  for (const TKvUIElement* e = this; e; e = e->parent_)
    if (e->reading_) return true;
  return false;
}

void TKvUIElement::Changed(TKvElementChangeType type) {
  if (!SchemaDesigning()) return;
  if (IsReading() || destroying_) return;
  TKvUIElement* root = FindRootElement(this);
  auto* page = dynamic_cast<IKvUIPageRoot*>(root);
  // An element in a tree not yet attached to a page has nobody to report to.
  if (!page) return;
  if (type == ectHard) page->SetPageGUID(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
  page->SetPageModified(true);
}

// Stops at the nearest page root even if that has a parent itself; without one, the topmost
// element is returned.
TKvUIElement* TKvUIElement::FindRootElement(TKvUIElement* element) {
  if (!element) throw EKvException(QStringLiteral("Brak elementu GUI"));
  TKvUIElement* e = element;
  while (e->parent_ && !dynamic_cast<IKvUIPageRoot*>(e)) e = e->parent_;
  return e;
}

TKvUIElement* TKvUIElement::FindElement(const QString& name) const {
  auto* self = qobject_cast<const TKvUIContainer*>(this);
  if (!self) return nullptr;
  for (int i = 0; i < self->Count(); ++i) {
    TKvUIElement* child = self->GetChild(i);
    // Each child is tested before its own descendants, and those before the next child. The
    // element the search starts from is not tested.
    if (sameName(child->Name(), name)) return child;
    if (TKvUIElement* hit = child->FindElement(name)) return hit;
  }
  return nullptr;
}

// For callers that need the element: a missing name throws instead of giving null.
TKvUIElement* TKvUIElement::FindElementByName(const QString& name) const {
  if (TKvUIElement* e = FindElement(name)) return e;
  throw EKvException(QStringLiteral("Nie znaleziono elementu GUI [%1]").arg(name));
}

TKvUIElement* TKvUIElement::FindElementByClass(const char* className) const {
  auto* self = qobject_cast<const TKvUIContainer*>(this);
  if (!self) return nullptr;
  for (int i = 0; i < self->Count(); ++i) {
    TKvUIElement* child = self->GetChild(i);
    // inherits also accepts derived classes, so the first match need not be of exactly the named
    // class.
    if (child->inherits(className)) return child;
    if (TKvUIElement* hit = child->FindElementByClass(className)) return hit;
  }
  return nullptr;
}

bool TKvUIElement::CanSetFocus() const {
  if (auto* w = qobject_cast<QWidget*>(WrappedObject())) {
    if (w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus) return true;
  }
  // Reached when there is no widget or the widget does not qualify; the real visibility of the
  // layout item then decides.
  return layoutItem_ && layoutItem_->isActuallyVisible();
}
