/*
 * Holds the images of a page at one fixed size and turns them into a single text and back. SetText
 * either decodes its own form into images_ or puts an unrecognised text into kept_, and Text looks
 * at the kept text before the images. Add and Clear drop the kept text, so the two are not filled
 * at the same time.
 */
#include "shell/pages/KvPageImageList.h"

#include <QtCore/QBuffer>
#include <QtCore/QStringList>

namespace {
const QString kMagic = QStringLiteral("KVIL1");
}

QIcon KvPageImageList::Icon(int index) const {
  if (index < 0 || index >= images_.size()) return {};
  return QIcon(images_[index]);
}

QList<QIcon> KvPageImageList::Icons() const {
  QList<QIcon> out;
  for (const QPixmap& p : images_) out.append(QIcon(p));
  return out;
}

void KvPageImageList::Add(const QPixmap& image) {
  kept_.clear();
  images_.append(image.size() == QSize(size_, size_)
                     ? image
                     : image.scaled(size_, size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void KvPageImageList::Clear() {
  images_.clear();
  kept_.clear();
}

QString KvPageImageList::Text() const {
  if (!kept_.isEmpty()) return kept_;
  if (images_.isEmpty()) return {};
  QStringList parts{kMagic, QString::number(size_)};
  for (const QPixmap& p : images_) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    p.save(&buffer, "PNG");
    parts.append(QString::fromLatin1(png.toBase64()));
  }
  return parts.join(QLatin1Char(';'));
}

void KvPageImageList::SetText(const QString& text) {
  images_.clear();
  kept_.clear();
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return;
  if (!trimmed.startsWith(kMagic + QLatin1Char(';'))) {
    kept_ = text;
    return;
  }
  const QStringList parts = trimmed.split(QLatin1Char(';'));
  // Decoded images gather here first, so one unreadable part leaves images_ empty instead of half
  // filled.
  QList<QPixmap> read;
  // Parts 0 and 1 are the marker and the size: "KVIL1;24;A;B" gives four parts, with images at 2
  // and 3.
  for (int i = 2; i < parts.size(); ++i) {
    QPixmap p;
    if (!p.loadFromData(QByteArray::fromBase64(parts[i].toLatin1()), "PNG")) return;  // damaged: no images
    read.append(p);
  }
  for (const QPixmap& p : read) Add(p);
}
