/*
 * Builds the page form that edit-view tests compose on: its constructor creates an action list and
 * three caption looks, parented to the form and so freed with it, and its event handler records
 * editing notices for tests to count.
 */
#include "EditViewTestSupport.h"

#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvWindowMessages.h"

KvEditViewPageForm::KvEditViewPageForm()
    : KvFixtureScriptedPageForm(QStringLiteral("StronaKontrahent"), {640, 480}, KvTestScript::ClassName) {
  actions = new TKvActionList(this);
  plain = new KvLayoutLook(QStringLiteral("plain"), KvLayoutLook::Kind::Standard, this);
  bold = new KvLayoutLook(QStringLiteral("bold"), KvLayoutLook::Kind::Standard, this);
  red = new KvLayoutLook(QStringLiteral("red"), KvLayoutLook::Kind::Standard, this);
  actionList = actions;
  captionLook = plain;
  boldCaptionLook = bold;
  redCaptionLook = red;
}

bool KvEditViewPageForm::event(QEvent* e) {
  if (e->type() == WM_KV_EDITING_CHANGED) {
    editingChanged << static_cast<KvPostedEvent*>(e)->wObject();
    return true;
  }
  return QWidget::event(e);
}
