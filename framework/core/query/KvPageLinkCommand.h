#pragma once
// A command of a page link that narrows or feeds the data sources of the page
// it opens: a Where condition appended to one data source's select, or a value
// for one of its parameters. The page-link layer fills the list; the query of
// a data source reads the commands that name it.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

enum TKvPageLinkCommandType { plctWhere, plctParam, plctOther };

struct KvPageLinkCommand {
  TKvPageLinkCommandType kind = plctOther;
  QString dataSet;      // the data source's name (compared exactly)
  QString customWhere;  // plctWhere: the condition
  QString paramName;    // plctParam: the query parameter
  QVariant value;       // plctParam: its value
};

using KvPageLinkCommandList = QList<KvPageLinkCommand>;
