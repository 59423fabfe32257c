/*
 * Answers small questions for a table view from plain values, keeping no state. The script rules
 * look only at the view's name, so the ending that kvGridViewName adds is what turns them on, and
 * the required-value check builds on the focused-record rule.
 */
#include "framework/ui/grid/KvGridViewRules.h"

#include "platform/base/KvVariant.h"

QString kvGridViewName(const QString& definitionName) { return definitionName + QStringLiteral("GridView"); }

QString kvGridColumnName(const QString& viewName, const QString& fieldName) {
  QString base = viewName;
  // 8 is the length of "GridView", so the two must change together. A view name without that
  // ending is used whole.
  if (base.endsWith(QStringLiteral("GridView"))) base.chop(8);
  return base + fieldName;
}

bool kvGridRunsEditingScripts(const QString& viewName) { return viewName.contains(QStringLiteral("GridView")); }

bool kvGridRunsFocusedRecordScript(const QString& viewName) {
  // "ExtLookupGridView" itself contains "GridView", so it has to be excluded separately.
  return viewName.contains(QStringLiteral("GridView")) && !viewName.contains(QStringLiteral("ExtLookupGridView"));
}

bool kvGridRunsRequiredCheck(const QString& viewName, bool canValidate) {
  return canValidate && kvGridRunsFocusedRecordScript(viewName);
}

QString kvGridRequiredValueError(bool required, bool readOnlyByDefinition, const QVariant& value, const QString& displayLabel) {
  if (!required || readOnlyByDefinition) return {};
  // The text is not trimmed, so a single space counts as a value.
  const bool empty = kvIsNull(value) || !value.isValid() || (value.metaType().id() == QMetaType::QString && value.toString().isEmpty());
  return empty ? QStringLiteral("Wpisz wymaganą wartość do pola %1").arg(displayLabel) : QString();
}

int kvGridScrollBars(int definitionScrollBars, const std::optional<QVariant>& parameter) {
  bool vertical = false;
  if (parameter && parameter->isValid() && !kvIsNull(*parameter)) {
    const QVariant& p = *parameter;
    if (p.metaType().id() == QMetaType::Bool) {
      vertical = p.toBool();
    } else {
      const QString t = p.toString().trimmed();
      // " TAK " and the number 1 count as true, 2 does not.
      vertical = t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("1") ||
                 t.compare(QStringLiteral("tak"), Qt::CaseInsensitive) == 0;
    }
  }
  // A true parameter cannot add a bar the definition lacks: 1 stays 1. Otherwise the mask below
  // keeps just the horizontal bit, so 3 becomes 1 and 2 becomes 0.
  if (vertical) return definitionScrollBars;
  // Without the parameter the vertical bar is left out.
  return definitionScrollBars & 1;
}

KvGridDoubleClick kvGridDoubleClickAction(bool editingOn, bool modifiable, bool definitionReadOnly, bool hasPageLink,
                                          bool handledByScript) {
  // The order of the tests is the priority: script, then editing, then page link.
  if (handledByScript) return KvGridDoubleClick::Nothing;
  if (editingOn && modifiable && !definitionReadOnly) return KvGridDoubleClick::Edit;
  if (hasPageLink) return KvGridDoubleClick::OpenPageLink;
  return KvGridDoubleClick::Nothing;
}

QStringList kvGridTokenFilterValues(const QVariantList& values, const QString& delimiter) {
  QStringList out;
  for (const QVariant& v : values) {
    if (kvIsNull(v) || !v.isValid()) continue;
    // With ";" as delimiter, "a;b" and "b;;c" give a, b, c. Tokens are compared exactly, untrimmed
    // and case-sensitive.
    for (const QString& token : v.toString().split(delimiter, Qt::SkipEmptyParts))
      if (!out.contains(token)) out << token;
  }
  return out;
}
