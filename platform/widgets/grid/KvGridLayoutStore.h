#pragma once
// A grid's layout as text of our own (JSON, versioned): column order,
// widths, visibility, grouping, sorting, pin kinds (FixedKind), footer
// summaries, conditional-formatting rules, the detail area's height and, on
// request, the filter. Restoring drops a stored column that the grid no
// longer has and leaves a column the text does not know at its defaults.

#include <QtCore/QByteArray>

class KvGridTableView;

class KvGridLayoutStore {
 public:
  static constexpr int version = 1;
  struct Options {
    bool filter = false;     // store / restore the filter
    bool sorting = true;     // store / restore the sort order
    bool summaries = true;   // store / restore footer summaries
  };
  static QByteArray save(const KvGridTableView& view, const Options& options, int detailHeight = -1);
  // False (and nothing changed) when `data` is not a layout this code reads.
  static bool restore(KvGridTableView& view, const QByteArray& data, const Options& options, int* detailHeight = nullptr);
};
