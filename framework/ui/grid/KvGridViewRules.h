#pragma once
// The rules of the runtime table view that do not need the view itself:
// names the scripts see, the required-value check, the scroll-bar rule of
// the user parameter, what a double click does and the values a token
// column offers in its filter list.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>

// "Orders" -> "OrdersGridView" (the runtime view's name).
QString kvGridViewName(const QString& definitionName);
// The runtime name of a view field's column: the view's name without
// "GridView" followed by the field name ("OrdersNR").
QString kvGridColumnName(const QString& viewName, const QString& fieldName);

// Which scripts a view of this name runs.
bool kvGridRunsEditingScripts(const QString& viewName);        // names containing "GridView"
bool kvGridRunsFocusedRecordScript(const QString& viewName);   // and not "ExtLookupGridView"
bool kvGridRunsRequiredCheck(const QString& viewName, bool canValidate);

// The error of a required value: "Wpisz wymaganą wartość do pola %s" with the
// display label when the field is required, not read-only by the definition,
// and the value is Null or an empty text; empty otherwise.
QString kvGridRequiredValueError(bool required, bool readOnlyByDefinition, const QVariant& value,
                                 const QString& displayLabel);

// The scroll bars shown for the definition's ScrollBars (0 ssNone,
// 1 ssHorizontal, 2 ssVertical, 3 ssBoth) and the user parameter
// "SYSTEM_POKAZ_PIONOWY_PASEK_PRZEWIJANIA_TABELE": the vertical bar only
// when the parameter is true; a missing parameter or one that is neither
// true nor false counts as not true.
int kvGridScrollBars(int definitionScrollBars, const std::optional<QVariant>& verticalBarParameter);

// What a double click on a record does.
enum class KvGridDoubleClick { Edit, OpenPageLink, Nothing };
KvGridDoubleClick kvGridDoubleClickAction(bool editingOn, bool dataSetModifiable, bool definitionReadOnly,
                                          bool hasPageLink, bool handledByScript);

// A token column's filter values: every token of every non-empty value,
// split at the delimiter, once each in order of appearance.
QStringList kvGridTokenFilterValues(const QVariantList& values, const QString& delimiter);
