#include "EditViewTestSupport.h"

#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvWindowMessages.h"

#include <QtWidgets/QVBoxLayout>

namespace {

QString describe(const QVariant& a) {
  if (a.metaType() == QMetaType::fromType<QObject*>()) {
    QObject* o = a.value<QObject*>();
    return o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("nil");
  }
  return a.toString();
}

}  // namespace

bool KvEditViewScript::FindLocal(const QString& name) const {
  for (const QString& d : defined)
    if (d.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QVariant KvEditViewScript::CallFunction(const QString& name, const QVariant& params, KvScriptCallMode mode) {
  QVariant copy = params;
  return CallFunction1(name, copy, mode);
}

QVariant KvEditViewScript::CallFunction1(const QString& name, QVariant& params, KvScriptCallMode) {
  QVariantList list = params.toList();
  QStringList args;
  for (const QVariant& a : list) args << describe(a);
  calls << name + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
  if (handlers.contains(name)) {
    handlers[name](list);
    params = list;
  }
  return {};
}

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
