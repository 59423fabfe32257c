#include "EditViewTestSupport.h"

#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvWindowMessages.h"

#include <QtWidgets/QVBoxLayout>

KvEditViewPageForm::KvEditViewPageForm(bool) {
  setObjectName(QStringLiteral("StronaKontrahent"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  layout = new KvLayoutControl(this);
  box->addWidget(layout);
  actions = new TKvActionList(this);
  plain = new KvLayoutLook(QStringLiteral("plain"), KvLayoutLook::Kind::Standard, this);
  bold = new KvLayoutLook(QStringLiteral("bold"), KvLayoutLook::Kind::Standard, this);
  red = new KvLayoutLook(QStringLiteral("red"), KvLayoutLook::Kind::Standard, this);
  resize(640, 480);
}

QObject* KvEditViewPageForm::GetProviderByDatasetName(const QString& name, const QString& statement, bool activate) {
  asks << QStringLiteral("%1|%2|%3").arg(name, statement, activate ? "1" : "0");
  return ProviderFactory()->CreateProvider(name, statement, objectName(), nullptr, activate);
}

bool KvEditViewPageForm::event(QEvent* e) {
  if (e->type() == WM_KV_EDITING_CHANGED) {
    editingChanged << static_cast<KvPostedEvent*>(e)->wObject();
    return true;
  }
  return QWidget::event(e);
}

KvEditViewPlainForm::KvEditViewPlainForm() {
  auto* box = new QVBoxLayout(this);
  layout = new KvLayoutControl(this);
  box->addWidget(layout);
  resize(640, 480);
}
