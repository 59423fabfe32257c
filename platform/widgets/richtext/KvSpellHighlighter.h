#pragma once
// Underlines, with a red wave, the words the spelling dictionary rejects.
// Words with digits and words in capitals are skipped; without a loaded
// dictionary nothing is underlined.

#include <QtGui/QSyntaxHighlighter>

class KvSpellDictionary;

class KvSpellHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  KvSpellHighlighter(QTextDocument* document, const KvSpellDictionary* dictionary);
  void setDictionary(const KvSpellDictionary* dictionary);
  const KvSpellDictionary* dictionary() const { return dictionary_; }
  // Whether the word is one to check and the dictionary rejects it.
  bool isMisspelled(const QString& word) const;
  // The word at a position of a block's text: its start and length (-1
  // when the position is in no word).
  static void wordAt(const QString& text, int position, int& start, int& length);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  const KvSpellDictionary* dictionary_;
};
