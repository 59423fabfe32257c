/*
 * Each filter item reaches its provider through the collection that holds it, so a changed text
 * takes effect at once.
 */
#include "framework/core/providers/TKvDBProviderFilters.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/providers/TKvCustomProvider.h"

void TKvDBProviderFilter::SetFilter(const QString& value) {
  // The owner is checked before the text is compared, so even an unchanged text raises outside a
  // provider's collection.
  auto* filters = qobject_cast<TKvDBProviderFilters*>(Collection());
  if (!filters || !filters->Provider())
    throw EKvException(QStringLiteral("Filtr nie należy do żadnego providera"));
  if (value == m_filter) return;
  m_filter = value;
  filters->Provider()->RefreshFilter();
}

TKvDBProviderFilters::TKvDBProviderFilters(QObject* owner, TKvCustomProvider* provider)
    : TKvCollection(owner, &TKvDBProviderFilter::staticMetaObject, FactoryOf<TKvDBProviderFilter>()),
      m_provider(provider) {}

QString TKvDBProviderFilters::GetFilterExpression() const {
  QStringList parts;
  for (int i = 0; i < Count(); ++i) {
    const QString f = Items(i)->Filter();
    // The brackets keep an "or" inside its own filter: "a = 1 or b = 2" with "c = 3" gives "(a = 1
    // or b = 2) and (c = 3)".
    if (!f.isEmpty()) parts << QLatin1Char('(') + f + QLatin1Char(')');
  }
  return parts.join(QStringLiteral(" and "));
}
