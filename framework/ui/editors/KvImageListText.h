#pragma once
// The text form of an image list kept in one string property of stored edit
// settings:
//
//   KvImageList 1 <width>x<height> <count>
//   <image 1 as base64 of a PNG file>
//   ...
//
// one line per image, in list order. Lines end with LF (a CR before it is
// ignored); blank lines after the images are ignored.

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QPixmap>

struct KvImageListData {
  QSize size{16, 16};
  QList<QPixmap> images;
};

QString KvImageListToText(const KvImageListData& list);
// Reads the text; a text that is not in this form raises EKvException
// "Błędny format listy obrazków: ..." and `out` is left untouched.
void KvImageListFromText(const QString& text, KvImageListData* out);
