#pragma once
// The images of a page (24 x 24 or 32 x 32) and their stored text. The text
// we write is "KVIL1;<size>;" followed by one base64 PNG per image, ';'
// between them. A text in another form (pages stored by another program,
// whose image format we do not read) leaves the list without images but is
// kept and written back exactly as it came, so saving never drops it.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

class KvPageImageList {
 public:
  explicit KvPageImageList(int size) : size_(size) {}

  int Size() const { return size_; }
  int Count() const { return int(images_.size()); }
  bool IsEmpty() const { return images_.isEmpty(); }
  QPixmap Pixmap(int index) const { return images_.value(index); }
  QIcon Icon(int index) const;
  QList<QIcon> Icons() const;
  // Appends an image, scaled to the list's size.
  void Add(const QPixmap& image);
  void Clear();

  // The stored text: empty without images and without a kept foreign text.
  QString Text() const;
  // Reads a stored text. Our own form fills the images (a damaged one leaves
  // the list empty); any other non-blank text is kept as it is.
  void SetText(const QString& text);
  // A foreign text is being kept.
  bool HasKeptText() const { return !kept_.isEmpty(); }
  // Whether the stored form holds anything (images or a kept text).
  bool HasContent() const { return !images_.isEmpty() || !kept_.isEmpty(); }

  bool operator==(const KvPageImageList& other) const { return Text() == other.Text(); }

 private:
  int size_;
  QList<QPixmap> images_;
  QString kept_;
};
