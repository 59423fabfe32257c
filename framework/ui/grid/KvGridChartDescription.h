#pragma once
// What a table grid view needs to know of a chart to follow it: the chart's
// data groups in order (field, visibility, the value the chart drilled into
// on that group's level), its series (field, visibility) and how many levels
// the user drilled into.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

struct KvGridChartDescription {
  struct DataGroup {
    QString fieldName;
    bool visible = true;
    QVariant activeValue;  // the drilled value on this group's level
  };
  struct Series {
    QString fieldName;
    bool visible = true;
  };
  QList<DataGroup> dataGroups;
  QList<Series> series;
  int activeDataLevel = 0;  // drilled levels (0: none)
};
