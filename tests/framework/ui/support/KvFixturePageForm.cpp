/*
 * Builds test windows filled by one layout control and answers provider requests through the
 * provider factory, optionally reusing earlier providers.
 */
#include "KvFixturePageForm.h"

#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"

#include <QtWidgets/QVBoxLayout>

namespace {
// Both objects get the form as parent, so Qt deletes them with it.
KvLayoutControl* fillWithLayout(QWidget* form) {
  auto* box = new QVBoxLayout(form);
  box->setContentsMargins(0, 0, 0, 0);
  auto* layout = new KvLayoutControl(form);
  box->addWidget(layout);
  return layout;
}
}  // namespace

KvFixturePageForm::KvFixturePageForm(const QString& name, const QSize& size) {
  setObjectName(name);
  layout = fillWithLayout(this);
  resize(size);
}

QObject* KvFixturePageForm::GetProviderByDatasetName(const QString& name, const QString& statement, bool activate) {
  // Logged before the lookup, so reused providers are recorded too.
  asks << QStringLiteral("%1|%2|%3").arg(name, statement, activate ? "1" : "0");
  // Case is ignored and activate is left out, so a reused provider comes back whatever activation
  // is asked for.
  const QString key = name.toLower() + QLatin1Char('|') + statement.toLower();
  if (reuseProviders)
    if (QPointer<QObject> known = m_providers.value(key); known) return known.data();
  QObject* made = ProviderFactory()->CreateProvider(name, statement, objectName(), nullptr, activate);
  if (reuseProviders) m_providers.insert(key, made);
  return made;
}

KvFixtureScriptedForm::KvFixtureScriptedForm(KvTestScript::ArgText argText) : script(std::move(argText)) {
  layout = fillWithLayout(this);
  resize(640, 480);
}
