#pragma once
// A rich-text editor without rulers: Ctrl+B/I/U switch bold, italic and
// underline, Ctrl+L/E/R/J align, Ctrl+Z/Y undo and redo. Copying puts the
// selection on the clipboard also as RTF ("text/rtf"), and pasting RTF keeps
// its formatting. The context menu offers "Cofnij", "Wytnij", "Kopiuj",
// "Wklej" and "Zaznacz wszystko", with the dictionary's suggestions for a
// misspelled word above them; a suggestion replaces the word in one undoable
// step. Words the dictionary rejects are underlined with a red wave.
//
// userChanged() reports every change of the document made by the user
// (typing, formatting, pasting, a suggestion), never one made by setRtf.

#include <QtWidgets/QTextEdit>

class KvSpellDictionary;
class KvSpellHighlighter;
class QMenu;

class KvRichEdit : public QTextEdit {
  Q_OBJECT
 public:
  explicit KvRichEdit(QWidget* parent = nullptr);
  ~KvRichEdit() override;

  // Shows the document of the RTF (raises EKvError for bytes that are no
  // RTF, keeping what is shown); an empty array shows an empty document.
  void setRtf(const QByteArray& rtf);
  QByteArray rtf() const;
  // Shows an empty document (or a text in grey, read-only).
  void clearDocument();

  void setSpellDictionary(const KvSpellDictionary* dictionary);
  KvSpellHighlighter* highlighter() const { return highlighter_; }
  // The menu the context menu shows at a point of the viewport (the caller
  // owns it).
  QMenu* createMenuAt(const QPoint& viewportPos);
  // Copy and cut put the selection on the clipboard with its RTF.
  void copySelection();
  void cutSelection();
  // Replaces the word under the cursor by `word`, undoably.
  void replaceWordAt(const QTextCursor& at, const QString& word);

 signals:
  void userChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void toggle(QTextFormat::Property property);
  void align(Qt::Alignment alignment);

  KvSpellHighlighter* highlighter_;
  bool loading_ = false;
};
