// The page form's keys, mouse, drops and posted messages.
#include "framework/core/KvExceptions.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/actions/TKvActionList.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/elements/TKvUIElement.h"
#include "framework/ui/gui/KvEventBoundary.h"
#include "framework/ui/pagelinks/KvPageLinkInformation.h"
#include "framework/ui/views/TKvUICustomView.h"
#include "platform/base/KvKeys.h"
#include "platform/os/KvPostedEvent.h"
#include "platform/widgets/bars/KvBarItem.h"
#include "platform/widgets/bars/KvPopupMenu.h"
#include "platform/widgets/buttons/KvButton.h"
#include "platform/os/KvSettings.h"
#include "platform/os/KvWindowMessages.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "scripting/TKvScriptingProviders.h"
#include "shell/forms/KvFormProviders.h"
#include "shell/forms/KvModalScheduler.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/pages/TKvUICustomPage.h"

#include <QtGui/QAction>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtCore/QMimeData>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

void TKvCustomForm::callScript(const QString& function, QVariant& params) {
  if (!scripting_) return;
  scripting_->CallFunction1(function, params);
}

bool TKvCustomForm::handleKey(int& key, Qt::KeyboardModifiers modifiers) {
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  if (page_ && page_->Customizable() && ctrl && key == Qt::Key_F7) {
    layoutControl_->setCustomizing(true);
    defaultLayout_ = false;
    key = 0;
    return true;
  }
  if (page_ && page_->Customizable() && ctrl && key == Qt::Key_F6) {
    layoutControl_->setCustomizing(false);
    KvSettings& settings = KvSettings::user();
    if (settings.deleteKey(LayoutKeyPath() + QLatin1Char('\\') + LayoutPresenceKey())) {
      forceClearLayout_ = true;
      settings.sync();
      KvUiService::instance().showInfo(QStringLiteral("Usunięto ustawienia wyglądu strony"));
    }
    key = 0;
    return true;
  }
  if (!page_) return false;
  if (key == Qt::Key_F5 && !ctrl) {
    providers_->RefreshMasters();
  } else if (key == Qt::Key_Escape && !ctrl) {
    if (providers_->CancelFirstModifiedMaster()) {
      key = 0;
      return true;
    }
  }
  // The page's "<form>_OnKeyDown" sees the key as Windows numbers it.
  const QString function = objectName() + QStringLiteral("_OnKeyDown");
  if (scripting_ && scripting_->FindLocal(function)) {
    QVariant params = QVariantList{QVariant::fromValue<QObject*>(this), kvVirtualKeyFromQt(key, modifiers),
                                   int(kvShiftStateFromQt(modifiers) & 0xFF)};
    callScript(function, params);
    const QVariantList back = params.toList();
    const int vk = back.value(1).toInt();
    if (vk == 0) {
      key = 0;
      return true;
    }
    key = kvQtKeyFromVirtualKey(vk);
  }
  if (key == Qt::Key_Escape) {
    key = 0;
    cancelRequested();
    return true;
  }
  return false;
}

QString TKvCustomForm::filterCharacter(const QString& text) {
  if (!page_ || text.isEmpty()) return text;
  const QString function = objectName() + QStringLiteral("_OnKeyPress");
  if (!scripting_ || !scripting_->FindLocal(function)) return text;
  QVariant params = QVariantList{QVariant::fromValue<QObject*>(this), text.left(1)};
  callScript(function, params);
  const QString back = params.toList().value(1).toString();
  return back.left(1);
}

void TKvCustomForm::keyPressEvent(QKeyEvent* event) {
  // A key of a control of this form was handled on its way to the control;
  // what the control left goes up to here and is not handled again.
  QWidget* focused = QApplication::focusWidget();
  if (focused && focused != this && KvUiScripting::FormOf(focused) == this) {
    TKvBaseForm::keyPressEvent(event);
    return;
  }
  int key = event->key();
  bool handled = true;
  // The page's key scripts: an abort or an error takes the key.
  KvEventBoundary::Run([&] { handled = handleKey(key, event->modifiers()); });
  if (handled) {
    event->accept();
    return;
  }
  TKvBaseForm::keyPressEvent(event);
}

bool TKvCustomForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::Wheel) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !widget->isWidgetType()) return false;
  if (type == QEvent::Wheel) return redirectWheel(watched, event);
  // Keys of the controls inside this form (and not inside a form nested in
  // it) reach the form first.
  // Keys come to the control with the focus first, then go up its parents:
  // the form sees each once, before the control.
  if (redelivering_ || widget == this || widget != QApplication::focusWidget() || KvUiScripting::FormOf(widget) != this)
    return false;
  bool handled = true;
  // The page's key scripts: an abort or an error takes the key.
  KvEventBoundary::Run([&] { handled = filterKey(widget, static_cast<QKeyEvent*>(event)); });
  return handled;
}

bool TKvCustomForm::filterKey(QWidget* widget, QKeyEvent* ke) {
  int key = ke->key();
  if (handleKey(key, ke->modifiers())) return true;
  if (key != ke->key()) {
    // The script changed the key: the control gets the new one.
    QKeyEvent changed(QEvent::KeyPress, key, ke->modifiers(), QKeySequence(key).toString());
    redeliver(widget, &changed);
    return true;
  }
  if (!ke->text().isEmpty() && ke->text().at(0).isPrint()) {
    const QString ch = filterCharacter(ke->text());
    if (ch.isEmpty()) return true;  // swallowed by the script
    if (ch != ke->text().left(1)) {
      QKeyEvent changed(QEvent::KeyPress, ke->key(), ke->modifiers(), ch);
      redeliver(widget, &changed);
      return true;
    }
  }
  return false;
}

void TKvCustomForm::redeliver(QWidget* widget, QEvent* event) {
  // The changed key goes to the control without passing the form again.
  redelivering_ = true;
  try {
    QApplication::sendEvent(widget, event);
  } catch (...) {
    redelivering_ = false;
    throw;
  }
  redelivering_ = false;
}

bool TKvCustomForm::redirectWheel(QObject* watched, QEvent* event) {
  if (redirectingWheel_ || !page_ || !page_->RedirectMouseWheelMessagesToGrid() || !isEnabled() || !isVisible())
    return false;
  auto* wheel = static_cast<QWheelEvent*>(event);
  // A wheel turn is delivered to the widget under the cursor first, then to
  // its parents while nobody takes it.
  auto* under = qobject_cast<QWidget*>(watched);
  if (!under || KvUiScripting::FormOf(under) != this) return false;
  // The grid under the cursor scrolls although it has no focus.
  for (QWidget* w = under; w && w != this; w = w->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    // Item views and the painted grid tables.
    if (!area || area == layoutControl_ || !(area->inherits("QAbstractItemView") || area->inherits("KvGridTableView")))
      continue;
    if (area->hasFocus() || area->isAncestorOf(QApplication::focusWidget())) return false;
    // Delivered here (also a turn already going to the rows), so that the
    // rows handing it on to their scroll bar do not bring it back.
    QWheelEvent copy(area->viewport()->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                     wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                     wheel->inverted());
    redirectingWheel_ = true;
    try {
      QApplication::sendEvent(area->viewport(), &copy);
    } catch (...) {
      redirectingWheel_ = false;
      throw;
    }
    redirectingWheel_ = false;
    return true;
  }
  return false;
}

void TKvCustomForm::contextMenuEvent(QContextMenuEvent* event) {
  if (page_ && page_->ShowPagePopupMenu()) {
    popupMenu_->popup(event->globalPos());
    event->accept();
    return;
  }
  TKvBaseForm::contextMenuEvent(event);
}

void TKvCustomForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TKvCustomForm::dropEvent(QDropEvent* event) {
  // Files dropped on the form itself are ignored (grids take their own drops).
  event->acceptProposedAction();
}

bool TKvCustomForm::event(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == WM_KV_EDITING_CHANGED) {
    KvEventBoundary::Run([&] { handleEditingChanged(static_cast<KvPostedEvent*>(event)->wObject()); });
    return true;
  }
  if (type == WM_KV_LOCATE_RECORD) {
    KvEventBoundary::Run([&] { handleLocateRecord(event); });
    return true;
  }
  if (type == WM_KV_SET_ELEMENT_VISIBLE) {
    KvEventBoundary::Run([&] { handleSetElementVisible(event); });
    return true;
  }
  if (type == QEvent::ShortcutOverride) {
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->key() == Qt::Key_Escape) {
      event->accept();  // Esc belongs to the form's own handling
      return true;
    }
  }
  return TKvBaseForm::event(event);
}

void TKvCustomForm::handleEditingChanged(QObject* view) {
  auto* element = qobject_cast<TKvUIElement*>(view);
  if (!element || !element->property("FocusOnEdit").toBool() || !element->CanSetFocus()) return;
  QObject* provider = providers_->Find(element->property("Dataset").toString());
  if (!provider || !KvFormProviders::IsEditing(provider)) return;
  // A view knows where its focus goes (an edit view: its first editable editor).
  if (auto* v = qobject_cast<TKvUICustomView*>(element)) {
    v->SetFocus();
    return;
  }
  if (auto* w = qobject_cast<QWidget*>(element->WrappedObject())) w->setFocus(Qt::OtherFocusReason);
}

void TKvCustomForm::handleLocateRecord(QEvent* event) {
  auto request = static_cast<KvPostedEvent*>(event)->takePayload<KV_PAGE_LINK_INFORMATION>();
  if (!request) return;
  bool found = true;
  if (!KvEventBoundary::Run([&] { found = providers_->Locate(request->Dataset, request->KeyFields, request->Values); }))
    return;
  if (!found && request->ErrorIfNotFound) {
    KvUiService::instance().showWarning(
        QStringLiteral("System nie może odnaleźć rekordu w bieżących danych. Spróbuj włączyć opcję \"Pokaż "
                       "wszystkie\" w docelowym oknie."));
  }
}

void TKvCustomForm::handleSetElementVisible(QEvent* event) {
  auto* posted = static_cast<KvPostedEvent*>(event);
  std::unique_ptr<QString> name = posted->takePayload<QString>();
  if (!name || !page_) return;
  try {
    TKvUIElement* element = page_->FindElement(*name);
    if (element && element->LayoutItem()) element->LayoutItem()->setVisible(posted->lParam() != 0);
  } catch (...) {
    // No such element or no layout item: nothing to do.
  }
}

namespace {

// The action a control carries out when clicked, or nullptr.
QAction* controlAction(QWidget* w) {
  if (auto* b = qobject_cast<KvButton*>(w)) return b->action();
  if (auto* t = qobject_cast<QToolButton*>(w)) return t->defaultAction();
  return nullptr;
}

// A page action is updated first: a disabled one does not take its key.
bool matches(QAction* a, const QKeySequence& key) {
  if (!a || a->shortcut().isEmpty() || a->shortcut() != key) return false;
  if (auto* own = qobject_cast<TKvAction*>(a)) return own->HandleShortCut();
  return a->isEnabled();
}

// Depth first through the controls of `parent` (not into other windows): the
// first control that can take the focus and whose action has the shortcut.
QAction* actionOfControls(QObject* parent, const QKeySequence& key) {
  for (QObject* child : parent->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w->isWindow()) continue;
    QAction* a = controlAction(w);
    if (matches(a, key) && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) return a;
    if (QAction* inner = actionOfControls(w, key)) return inner;
  }
  return nullptr;
}

}  // namespace

bool TKvCustomForm::IsShortCut(int key) {
  // A page of a wizard would first search the wizard's active page; no page
  // form of this build holds a wizard.
  if (HasOpenChildren()) return false;
  const QKeySequence wanted(key);
  if (QAction* a = actionOfControls(this, wanted)) {
    a->trigger();
    return true;
  }
  // The form's own shortcut handling: the page's actions in list order,
  // the form's other actions, then its pop-up menu.
  if (TKvAction* a = actionList_->ActionForShortCut(wanted)) {
    a->trigger();
    return true;
  }
  QList<QAction*> own = actions();
  for (QAction* a : actionList_->findChildren<QAction*>())
    if (!own.contains(a)) own << a;
  for (QAction* a : own)
    if (!qobject_cast<TKvAction*>(a) && matches(a, wanted)) {
      a->trigger();
      return true;
    }
  if (KvBarItem* item = popupMenu_->itemForShortCut(wanted))
    if (auto* button = qobject_cast<KvBarButton*>(item); button && button->isEnabled()) {
      button->click();
      return true;
    }
  return false;
}
