/*
 * Writes an image list as lines of text and reads it back. The writer puts out a header and then
 * one base64 PNG line per image; the reader checks the header, the size, the count, each image and
 * the lines left over. A failed check throws through malformed(), and the caller's structure is
 * assigned only after the last one.
 */
#include "framework/ui/editors/KvImageListText.h"

#include "framework/core/KvExceptions.h"

#include <QtCore/QBuffer>
#include <QtCore/QStringList>

namespace {

const QString kTag = QStringLiteral("KvImageList");

[[noreturn]] void malformed(const QString& why) {
  throw EKvException(QStringLiteral("Błędny format listy obrazków: %1").arg(why));
}

}  // namespace

QString KvImageListToText(const KvImageListData& list) {
  // Two images of size 16x16 start with "KvImageList 1 16x16 2", followed by two image lines.
  QString out = QStringLiteral("%1 1 %2x%3 %4\n")
                    .arg(kTag)
                    .arg(list.size.width())
                    .arg(list.size.height())
                    .arg(list.images.size());
  for (const QPixmap& pm : list.images) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pm.save(&buffer, "PNG");
    out += QString::fromLatin1(bytes.toBase64()) + QLatin1Char('\n');
  }
  return out;
}

void KvImageListFromText(const QString& text, KvImageListData* out) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  const QStringList head = lines.value(0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (head.size() != 4 || head[0] != kTag) malformed(QStringLiteral("brak nagłówka"));
  if (head[1] != QLatin1String("1")) malformed(QStringLiteral("nieznana wersja %1").arg(head[1]));
  const QStringList dims = head[2].split(QLatin1Char('x'));
  bool okW = false, okH = false, okN = false;
  // A missing part reads as an empty string, which toInt rejects: "16" without a height leaves okH
  // false.
  const int w = dims.value(0).toInt(&okW), h = dims.value(1).toInt(&okH), n = head[3].toInt(&okN);
  if (dims.size() != 2 || !okW || !okH || w <= 0 || h <= 0 || w > 4096 || h > 4096)
    malformed(QStringLiteral("rozmiar %1").arg(head[2]));
  // Limiting the count to the lines after the header keeps lines[i] in range below.
  if (!okN || n < 0 || n > lines.size() - 1) malformed(QStringLiteral("liczba obrazków %1").arg(head[3]));
  KvImageListData read;
  read.size = QSize(w, h);
  for (int i = 1; i <= n; ++i) {
    // With this flag a stray character gives an empty array, which the next check reports as a bad
    // image.
    const QByteArray bytes = QByteArray::fromBase64(lines[i].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QPixmap pm;
    if (bytes.isEmpty() || !pm.loadFromData(bytes, "PNG")) malformed(QStringLiteral("obrazek %1").arg(i));
    read.images.append(pm);
  }
  for (int i = n + 1; i < lines.size(); ++i)
    if (!lines[i].trimmed().isEmpty()) malformed(QStringLiteral("nadmiarowe dane w wierszu %1").arg(i + 1));
  *out = std::move(read);
}
