#pragma once
// A view of a grid that takes files dropped on the grid control (the grid
// control asks its views for it).

#include <QtCore/QStringList>

class IKvGridFileDropSite {
 public:
  virtual ~IKvGridFileDropSite() = default;
  // Whether the view accepts dropped files at all.
  virtual bool AcceptsFiles() const = 0;
  // The files dropped (local paths).
  virtual void DropFiles(const QStringList& paths) = 0;
};
