#include "framework/ui/actions/TKvAction.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/routines/KvUtils.h"
#include "framework/ui/actions/KvActionUpdatePump.h"
#include "framework/ui/actions/TKvActionList.h"
#include "framework/ui/gui/KvEventBoundary.h"
#include "framework/ui/pagelinks/KvOpenPageLink.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "platform/base/KvUiService.h"
#include "platform/db/dataset/KvDataSetError.h"

#include <QtCore/QEvent>
#include <QtGui/QShortcutEvent>
#include <QtWidgets/QWidget>

TKvAction::TKvAction(QObject* owner, TKvCustomPageLink* pageLink) : QAction(owner), pageLink_(pageLink) {
  // A plain action without a page link and without an execute handler is disabled.
  disableIfNoHandler_ = pageLink == nullptr;
  connect(this, &QAction::triggered, this, &TKvAction::onTriggered);
  connect(this, &QAction::toggled, this, [this](bool on) {
    if (on) checkExclusive();
  });
}

TKvAction::~TKvAction() {
  if (list_) list_->RemoveAction(this);
}

void TKvAction::SetActionList(TKvActionList* list) {
  list_ = list;
  listObject_ = list;
  form_ = list ? list->Form() : nullptr;
}

void TKvAction::SetListObject(QObject* list, QWidget* form) {
  list_ = nullptr;
  listObject_ = list;
  form_ = form;
}
TKvCustomPageLink* TKvAction::PageLink() const { return pageLink_.data(); }
TKvActionList* TKvAction::ActionList() const { return list_.data(); }

void TKvAction::SetHint(const QString& value) {
  hint_ = value;
  setToolTip(value);
}

void TKvAction::SetAutoCheck(bool value) {
  autoCheck_ = value;
  setCheckable(value || isChecked());
}

void TKvAction::SetEnabled(bool value) {
  if (lockCount_ > 0) {
    if (value != internalEnabled_) {
      internalEnabled_ = value;
      changed_ = true;
    }
    return;
  }
  setEnabled(value);
}

void TKvAction::BeginUpdateLock() { ++lockCount_; }

void TKvAction::EndUpdateLock() {
  if (lockCount_ == 0) return;
  if (--lockCount_ == 0 && changed_) {
    changed_ = false;
    setEnabled(internalEnabled_);
  }
}

QWidget* TKvAction::ListForm() const { return list_ ? list_->Form() : form_.data(); }

void TKvAction::checkExclusive() {
  if (groupIndex_ == 0 || !listObject_) return;
  const QList<TKvAction*> siblings =
      list_ ? list_->Actions() : listObject_->findChildren<TKvAction*>(QString(), Qt::FindDirectChildrenOnly);
  for (TKvAction* other : siblings)
    if (other != this && other->groupIndex_ == groupIndex_ && other->isChecked()) other->setChecked(false);
}

bool TKvAction::Update() {
  BeginUpdateLock();
  internalEnabled_ = isEnabled();
  bool result = false;
  try {
    bool handled = false;
    if (onUpdate_) {
      onUpdate_(this);
      handled = true;
    } else if (disableIfNoHandler_ && !onExecute_) {
      SetEnabled(false);
    }
    result = handled;
    if (!handled || internalEnabled_) result = DoUpdate();
  } catch (...) {
    EndUpdateLock();
    throw;
  }
  EndUpdateLock();
  return result;
}

bool TKvAction::HandleShortCut() {
  try {
    Update();
  } catch (...) {
    // As in the update pump: an update that fails leaves the state as it was.
  }
  return isEnabled() && isVisible();
}

bool TKvAction::event(QEvent* e) {
  if (e->type() == QEvent::Shortcut) {
    // The list decides which action a key runs (two may share it, and Qt
    // runs neither of an ambiguous pair): the first that takes it now.
    const QKeySequence key = static_cast<QShortcutEvent*>(e)->key();
    TKvAction* target = nullptr;
    if (listObject_ && TKvActionList::ActionsOf(listObject_.data()).contains(this))
      target = TKvActionList::ActionForShortCut(listObject_.data(), key);
    else if (HandleShortCut())
      target = this;
    if (target) target->activate(QAction::Trigger);
    return true;
  }
  return QAction::event(e);
}

bool TKvAction::Execute() {
  bool result = false;
  QString failure;
  try {
    Update();
    // A disabled action does nothing: neither its handler nor its own work runs.
    if (!isEnabled()) return false;
    if (onExecute_) {
      onExecute_(this);
      result = true;
    }
    if (!result) result = DoExecute();
    if (TKvCustomPageLink* link = pageLink_.data()) {
      QWidget* form = ListForm();
      link->SetSourceForm(form);
      kvPostOpenPageLink(link, GetLinkSourceProvider(), form);
      result = true;
    }
  } catch (const EKvAbort&) {
    // The silent abort: the action simply did not happen.
  } catch (const EKvException&) {
    throw;
  } catch (const std::exception& e) {
    // Any other error is shown (outside the catch block); the result is what
    // was reached before it.
    failure = DBErrorMessage(e);
    if (failure.isEmpty()) failure = QStringLiteral("Wystąpił nieznany błąd.");
  }
  if (!failure.isNull()) KvUiService::instance().showError(failure, QStringLiteral("Kavrin"));
  KvActionUpdatePump::Request();
  return result;
}

void TKvAction::onTriggered() {
  if (executing_) return;
  executing_ = true;
  KvEventBoundary::Run([this] { Execute(); });
  executing_ = false;
}
