#pragma once
// Fixtures of the edit-view tests: a scripted page form with caption looks
// and an action list.

#include "support/KvQStringPrinter.h"
#include "KvFixturePageForm.h"
#include "framework/ui/actions/TKvActionList.h"
#include "platform/widgets/layout/KvLayoutLook.h"

#include <QtCore/QEvent>

// The page form: caption looks and an action list of its own, and a record
// of the posted WM_KV_EDITING_CHANGED events.
class KvEditViewPageForm : public KvFixtureScriptedPageForm {
  Q_OBJECT
 public:
  KvEditViewPageForm();

  TKvActionList* actions;
  KvLayoutLook* plain;
  KvLayoutLook* bold;
  KvLayoutLook* red;
  // Posted WM_KV_EDITING_CHANGED events received, with their view.
  QList<QObject*> editingChanged;

 protected:
  bool event(QEvent* e) override;
};

// A scripted object that is not a page (buttons without actions).
using KvEditViewPlainForm = KvFixtureScriptedForm;
