/*
 * Splits each text block into words and gives a red wave to those the dictionary rejects.
 * Highlighting and wordAt() share one pattern, so a word looked up by position has the same bounds
 * as the underlined one. The dictionary may be null or not yet loaded, and no word then counts as
 * misspelled.
 */
#include "platform/widgets/richtext/KvSpellHighlighter.h"

#include "platform/os/KvSpellDictionary.h"

#include <QtCore/QRegularExpression>

namespace {

const QRegularExpression& wordPattern() {
  // Letters (with their marks) and digits; an inner apostrophe or hyphen
  // keeps a word together.
  static const QRegularExpression re(QStringLiteral("[\\p{L}\\p{M}\\p{Nd}]+(?:['’-][\\p{L}\\p{M}\\p{Nd}]+)*"));
  return re;
}

// Needs a lower-case letter and no digit: "Word" is checked, "ABC" and "x2" are not.
bool checked(const QString& word) {
  bool lower = false;
  for (const QChar c : word) {
    if (c.isDigit()) return false;
    if (c.isLower()) lower = true;
  }
  return lower;  // words in capitals are skipped
}

}  // namespace

KvSpellHighlighter::KvSpellHighlighter(QTextDocument* document, const KvSpellDictionary* dictionary)
    : QSyntaxHighlighter(document), dictionary_(dictionary) {}

void KvSpellHighlighter::setDictionary(const KvSpellDictionary* dictionary) {
  dictionary_ = dictionary;
  // Runs highlightBlock() over the whole document again, which also removes waves set under the
  // previous dictionary.
  rehighlight();
}

bool KvSpellHighlighter::isMisspelled(const QString& word) const {
  return dictionary_ && dictionary_->loaded() && checked(word) && !dictionary_->check(word);
}

void KvSpellHighlighter::wordAt(const QString& text, int position, int& start, int& length) {
  start = -1;
  length = 0;
  auto it = wordPattern().globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    // The end counts as inside, so a caret just behind a word finds it: in "ab cd" position 2
    // gives start 0, length 2.
    if (position >= m.capturedStart() && position <= m.capturedEnd()) {
      start = int(m.capturedStart());
      length = int(m.capturedLength());
      return;
    }
  }
}

void KvSpellHighlighter::highlightBlock(const QString& text) {
  if (!dictionary_ || !dictionary_->loaded()) return;
  QTextCharFormat wave;
  wave.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  wave.setUnderlineColor(Qt::red);
  auto it = wordPattern().globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    if (isMisspelled(m.captured())) setFormat(int(m.capturedStart()), int(m.capturedLength()), wave);
  }
}
