#pragma once
// Files dropped on a view, kept under a handle for the script's
// DragQueryFile while the event "_OnDragAndDropFiles" runs. The view that
// raises the event registers the list and releases it afterwards.

#include <QtCore/QStringList>

class KvDroppedFiles {
 public:
  // A new handle (never 0) for the list.
  static quint32 add(const QStringList& files);
  static void release(quint32 handle);
  // The list of a handle; nullptr for an unknown one.
  static const QStringList* find(quint32 handle);
};
