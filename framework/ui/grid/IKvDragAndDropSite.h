#pragma once
// A view of a grid that takes files dropped on the grid control.

#include <QtCore/QStringList>

class IKvDragAndDropSite {
 public:
  virtual ~IKvDragAndDropSite() = default;
  // Whether the view accepts dropped files at all.
  virtual bool AcceptsFiles() const = 0;
  // The files dropped (local paths).
  virtual void DropFiles(const QStringList& paths) = 0;
};
