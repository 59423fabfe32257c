#pragma once
// The designer's script editor: a plain text editor with a line-number
// gutter, a footer showing "line:column" of the cursor, PascalScript
// colouring and Ctrl+Space completion of the names a script engine knows.
// A compile error is shown with MarkError: the cursor goes to its place and
// the line is marked (background and gutter) until the text is next edited.

#include <QtWidgets/QPlainTextEdit>

#include <functional>

class KvPascalHighlighter;
class KvScriptEngine;
class QCompleter;
class QLabel;
class QStringListModel;

class KvScriptEditor : public QPlainTextEdit {
  Q_OBJECT

 public:
  // The colour of a marked error line.
  static QColor ErrorLineColor();

  explicit KvScriptEditor(QWidget* parent = nullptr);
  ~KvScriptEditor() override;

  KvPascalHighlighter* Highlighter() const { return highlighter_; }
  QLabel* Footer() const { return footer_; }
  QWidget* Gutter() const { return gutter_; }
  int GutterWidth() const;

  // Where completion takes its names from: the engine's chain (the engine
  // must outlive the editor or be replaced first), or any list.
  void SetCompletionEngine(const KvScriptEngine* engine);
  void SetCompletionSource(std::function<QStringList()> source);
  // The names offered for the word before the cursor.
  QStringList Completions() const;
  // Completes the word before the cursor: one candidate is inserted, several
  // are offered in a popup.
  void Complete();
  QCompleter* Completer() const { return completer_; }

  // Marks a compile error (1-based line and column); 0 when none is marked.
  void MarkError(int line, int col);
  void ClearError();
  int ErrorLine() const { return errorLine_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class KvScriptEditorGutter;
  void paintGutter(QPaintEvent* event);
  void updateMargins();
  void updateFooter();
  void updateErrorSelection();
  QString wordBeforeCursor() const;
  void insertCompletion(const QString& name);

  KvPascalHighlighter* highlighter_ = nullptr;
  QWidget* gutter_ = nullptr;
  QLabel* footer_ = nullptr;
  QCompleter* completer_ = nullptr;
  QStringListModel* completionModel_ = nullptr;
  std::function<QStringList()> source_;
  int errorLine_ = 0;
  QString markedText_;
};
