#pragma once
// One entry of an object work list's query selector: a statement of its
// business object, or a query the user saved (criteria with the statement
// they ran on). The work list owns its entries.

#include "framework/core/model/TKvStatement.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QString>

class TKvOWLStatement {
 public:
  QPointer<TKvStatement> Statement;
  // The readable criteria of a saved query (shown, never run).
  QString FilterText;
  bool Default = false;
  bool Custom = false;
  QString Description;
  int ID = 0;
  // The work list's name: the settings key of its saved queries.
  QString PageName;
  // The saved query's name (empty for statements).
  QString Name;
  // The saved criteria bytes.
  QByteArray Filter;
  // The statement's name, or the name stored with the query when the
  // statement is not at hand.
  QString StatementName() const { return Statement ? Statement->Name() : QueryName; }
  QString QueryName;
};
