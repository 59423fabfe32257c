#pragma once
// Edits an image list held in its stored text form (a page's ImagesString or
// LargeImagesString): thumbnails, add PNG, SVG or ICO files, delete, move.
// OK writes the new text through the owner's setter; Cancel writes nothing.
// A list whose text we cannot read (kept as it came) is written back only
// when the user changed something.

#include "framework/ui/forms/TKvBaseForm.h"

#include <QtGui/QPixmap>

#include <functional>

class QListWidget;
class QPushButton;

class KvImageListEditor : public TKvBaseForm {
  Q_OBJECT

 public:
  using Setter = std::function<void(const QString&)>;
  KvImageListEditor(const QString& text, int size, Setter setter, QWidget* parent = nullptr);

  QListWidget* Thumbnails() const { return list_; }
  int Count() const { return int(images_.size()); }
  // The edits (the buttons call these on the current thumbnail).
  // AddFile reads one file; false (and a message) when it holds no image.
  bool AddFile(const QString& path);
  void AddFromDialog();
  void DeleteCurrent();
  void Move(int step);
  // OK: writes the text through the setter and closes.
  void Accept();
  // The text the list has now.
  QString Text() const;

 private:
  void refill(int current);

  int size_;
  QString original_;
  Setter setter_;
  QList<QPixmap> images_;
  bool changed_ = false;
  QListWidget* list_ = nullptr;
};
