/*
 * Copies the caption in one pass, looking one character ahead at each ampersand: "A&&B&" comes out
 * as "A&B_".
 */
#include "shell/mainwindow/KvMenuCaption.h"

QString kvNavBarCaption(const QString& caption) {
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    const QChar c = caption[i];
    if (c != QLatin1Char('&')) {
      out += c;
    } else if (i + 1 == caption.size()) {
      out += QLatin1Char('_');
    } else if (caption[i + 1] == QLatin1Char('&')) {
      out += QLatin1Char('&');
      // Skips the second ampersand of the pair, which would otherwise be judged again as a mark of
      // its own.
      ++i;
    }
  }
  return out;
}
