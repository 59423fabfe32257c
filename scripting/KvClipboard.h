#pragma once
// The clipboard scripts reach as CLIPBOARD (class TClipboard). The text and
// the formats live behind IKvClipboard: the shell installs the desktop's
// clipboard; until then (and in tests) an in-memory one serves.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class IKvClipboard {
 public:
  virtual ~IKvClipboard() = default;
  virtual QString text() const = 0;
  virtual void setText(const QString& text) = 0;
  virtual void clear() = 0;
  // Whether the clipboard holds data of the format (CF_TEXT, ...).
  virtual bool hasFormat(int format) const = 0;
};

class KvMemoryClipboard : public IKvClipboard {
 public:
  QString text() const override { return text_; }
  void setText(const QString& text) override { text_ = text; }
  void clear() override { text_.clear(); }
  bool hasFormat(int format) const override { return format == 1 && !text_.isEmpty(); }

 private:
  QString text_;
};

class TClipboard : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString AsText READ AsText WRITE SetAsText)

 public:
  explicit TClipboard(QObject* parent = nullptr);

  QString AsText() const;
  void SetAsText(const QString& text);
  Q_INVOKABLE void Clear();
  Q_INVOKABLE bool HasFormat(int format) const;

  // The process's clipboard object.
  static TClipboard* instance();
  // Replaces the backend (nullptr: the in-memory one); returns the previous.
  static std::unique_ptr<IKvClipboard> install(std::unique_ptr<IKvClipboard> backend);
  static IKvClipboard& backend();
};
