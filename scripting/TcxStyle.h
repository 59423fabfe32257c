#pragma once
// The display style of a named style as scripts see it (TKvStyle.Style,
// GetStyle): it reads and writes the style's own values, so a change shows
// wherever the style is used. It lives as a child of its style.

#include <QtCore/QObject>
#include <QtCore/QPointer>

class TKvStyle;

class TcxStyle : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(int TextColor READ TextColor WRITE SetTextColor)
  Q_PROPERTY(QObject* Font READ Font)

 public:
  // The display style of the style (made on first use); nullptr for nullptr.
  static TcxStyle* of(TKvStyle* style);

  int Color() const;
  void SetColor(int value);
  int TextColor() const;
  void SetTextColor(int value);
  QObject* Font() const;
  TKvStyle* style() const;

 private:
  explicit TcxStyle(TKvStyle* style);
  QPointer<TKvStyle> style_;
};
