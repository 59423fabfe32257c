/*
 * Translates button and title texts of Qt's dialogs by exact lookup in a fixed table. A text must
 * pass two filters, first its context and then its own bytes. Failing either gives a null string,
 * on which Qt tries its other translators and at last shows the source text.
 */
#include "shell/startup/KvPolishTranslator.h"

#include <QtCore/QHash>

namespace {
// Keys must match byte for byte, the ampersand included, so "Cancel" and "&Cancel" have an entry
// each and both give "&Anuluj". The table is built on the first call only.
const QHash<QByteArray, QString>& texts() {
  static const QHash<QByteArray, QString> table = {
      {"Cannot make a visible window modal", QStringLiteral("Nie można wyświetlić modalnej formatki")},
      {"Warning", QStringLiteral("Ostrzeżenie")},
      {"Error", QStringLiteral("Błąd")},
      {"Information", QStringLiteral("Informacja")},
      {"Confirm", QStringLiteral("Pytanie")},
      {"&Yes", QStringLiteral("&Tak")},
      {"&No", QStringLiteral("&Nie")},
      {"OK", QStringLiteral("&OK")},
      {"&OK", QStringLiteral("&OK")},
      {"Cancel", QStringLiteral("&Anuluj")},
      {"&Cancel", QStringLiteral("&Anuluj")},
      {"&Help", QStringLiteral("&Pomoc")},
      {"No help available", QStringLiteral("Pomoc niedostępna")},
      {"Help", QStringLiteral("Pomoc")},
      {"&Abort", QStringLiteral("Pr&zerwij")},
      {"Abort", QStringLiteral("Pr&zerwij")},
      {"&Retry", QStringLiteral("Powtó&rz")},
      {"Retry", QStringLiteral("Powtó&rz")},
      {"&Ignore", QStringLiteral("&Ignoruj")},
      {"Ignore", QStringLiteral("&Ignoruj")},
      {"&All", QStringLiteral("&Wszystko")},
      {"N&o to All", QStringLiteral("N&ie wszyst.")},
      {"No to All", QStringLiteral("N&ie wszyst.")},
      {"Yes to &All", QStringLiteral("&Tak wszyst.")},
      {"Yes to All", QStringLiteral("&Tak wszyst.")},
      {"Close", QStringLiteral("Zamknij")},
  };
  return table;
}
}  // namespace

QString KvPolishTranslator::translate(const char* context, const char* sourceText, const char*, int) const {
  // Only the texts of Qt's dialogs and button boxes; everything else keeps its own.
  static const QByteArrayList contexts = {"QPlatformTheme", "QDialogButtonBox", "QMessageBox", "QGnomeTheme"};
  if (!context || !sourceText || !contexts.contains(QByteArray(context))) return {};
  // A missing key gives a null QString, which Qt takes as not translated. The disambiguation and
  // the count play no part.
  return texts().value(QByteArray(sourceText));
}
