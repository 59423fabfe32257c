/*
 * Serves clipboard requests from scripts through Qt, and does nothing or returns empty results
 * when no GUI application is running.
 */
#include "shell/KvQtClipboard.h"

#include "scripting/KvScriptVocabulary.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace {
// QGuiApplication::clipboard needs a GUI application object; with a console one, or none, this
// gives null and callers must check.
QClipboard* board() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }
}  // namespace

QString KvQtClipboard::text() const {
  QClipboard* c = board();
  return c ? c->text() : QString();
}

void KvQtClipboard::setText(const QString& text) {
  if (QClipboard* c = board()) c->setText(text);
}

void KvQtClipboard::clear() {
  if (QClipboard* c = board()) c->clear();
}

bool KvQtClipboard::hasFormat(int format) const {
  QClipboard* c = board();
  // The mime data can be null too, which counts as no format present.
  const QMimeData* data = c ? c->mimeData() : nullptr;
  if (!data) return false;
  switch (format) {
    case 1: return data->hasText();  // CF_TEXT
    case 2:                          // CF_BITMAP
    case 3:                          // CF_METAFILEPICT
    case kvClipboardFormatPicture: return data->hasImage();
    case kvClipboardFormatComponent: return data->hasFormat(QLatin1String(kvClipboardComponentMime));
    default: return false;
  }
}
