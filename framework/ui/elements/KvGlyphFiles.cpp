/*
 * Turns a stored picture name into a real path in two stages: Refusal judges the text alone, then
 * Resolve looks at the disk and compares canonical paths. Root is read on each call, so SetRoot
 * takes effect from the next name on.
 */
#include "framework/ui/elements/KvGlyphFiles.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {
QString& rootOverride() {
  static QString root;
  return root;
}
}  // namespace

namespace KvGlyphFiles {

QString Root() {
  if (!rootOverride().isEmpty()) return rootOverride();
  return QCoreApplication::applicationDirPath();
}

void SetRoot(const QString& folder) { rootOverride() = folder; }

bool IsAllowed(const QString& glyph) { return Refusal(glyph).isEmpty(); }

QString Refusal(const QString& glyph) {
  if (glyph.isEmpty()) return {};
  // Backslashes count as separators, so "..\a.png" splits into ".." and "a.png" and is refused,
  // while "a..b.png" passes.
  const QString slashed = QString(glyph).replace(u'\\', u'/');
  const bool absolute = QDir::isAbsolutePath(slashed) || slashed.startsWith(u'/') ||
                        (slashed.size() > 1 && slashed.at(1) == u':');
  const QStringList parts = slashed.split(u'/');
  if (absolute || parts.contains(QStringLiteral("..")) || glyph.contains(QChar(0)))
    return QStringLiteral("Nieprawidłowa nazwa pliku obrazu [%1]: podaj ścieżkę względną w folderze programu, "
                          "bez \"..\"")
        .arg(glyph);
  return {};
}

QString Resolve(const QString& glyph) {
  if (glyph.isEmpty() || !IsAllowed(glyph)) return {};
  const QString root = QFileInfo(Root()).canonicalFilePath();
  if (root.isEmpty()) return {};
  const QFileInfo file(QDir(root).filePath(QString(glyph).replace(u'\\', u'/')));
  const QString real = file.canonicalFilePath();  // empty when missing
  if (real.isEmpty() || !file.isFile()) return {};
  // The added slash keeps siblings out: with root /app, /app2/x.png starts with /app but not with
  // /app/.
  if (!real.startsWith(root + u'/')) return {};
  return real;
}

}  // namespace KvGlyphFiles
