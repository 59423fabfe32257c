/*
 * Builds the routine names under which components look up script handlers, and tells which of
 * those names belong to events that can stop an operation.
 */
#include "framework/core/KvScriptEventNames.h"

#include <QtCore/QStringList>

QString KvScriptEventName::element(const QString& elementName, const QString& event) {
  return elementName + QStringLiteral("_On") + event;
}

QString KvScriptEventName::viewField(const QString& viewName, const QString& fieldName, const QString& event) {
  return viewName + QLatin1Char('_') + fieldName + QStringLiteral("_On") + event;
}

QString KvScriptEventName::resolve(const QString& tableName, const QString& elementName, const QString& fieldName) {
  // Tested before the placeholders, so a "%s" in a name that starts with "_On" stays as it is.
  if (tableName.startsWith(QStringLiteral("_On"))) return elementName + tableName;
  if (!tableName.contains(QStringLiteral("%s"))) return tableName;
  // Placeholders in order; the names are inserted as they are (a "%s" inside
  // a name is not expanded again).
  const QString values[2] = {elementName, fieldName};
  QString out;
  int next = 0;
  for (qsizetype i = 0; i < tableName.size(); ++i) {
    if (tableName.at(i) == QLatin1Char('%') && i + 1 < tableName.size() && tableName.at(i + 1) == QLatin1Char('s')) {
      // With "grid" and "Kwota", "%s_%s_OnValidate" gives "grid_Kwota_OnValidate". A third or
      // later placeholder is dropped.
      out += next < 2 ? values[next] : QString();
      ++next;
      // Steps over the "s"; the loop's own increment steps over the "%".
      ++i;
    } else {
      out += tableName.at(i);
    }
  }
  return out;
}

bool KvScriptEventName::isVeto(const QString& routineName) {
  static const QStringList kVeto = {QStringLiteral("BeforePost"), QStringLiteral("BeforeDelete"),
                                    QStringLiteral("BeforeEdit"), QStringLiteral("BeforeInsert")};
  if (kVeto.contains(routineName, Qt::CaseInsensitive)) return true;
  // Matches by ending, so the element or field in front does not matter.
  return routineName.endsWith(QStringLiteral("_OnValidate"), Qt::CaseInsensitive);
}
