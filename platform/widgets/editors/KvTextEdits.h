#pragma once
// Editors that edit one line of text: text, hyperlink, mask, button, blob,
// calculator, popup, currency and token edits, stand-alone and data-aware.

#include "platform/widgets/editors/TcxCustomEdit.h"

class QLineEdit;

class TcxCustomTextEdit : public TcxCustomEdit {
  Q_OBJECT
 public:
  explicit TcxCustomTextEdit(QObject* owner = nullptr);
  QLineEdit* LineEdit() const;

 protected:
  QWidget* CreateControl() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;
  void ApplyControlProperties() override;
  // The text the control shows for a value while editing.
  virtual QString EditText(const QVariant& value) const;
};

class TcxTextEdit : public TcxCustomTextEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxTextEdit(QObject* owner = nullptr);
};
class TcxDBTextEdit : public TcxTextEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBTextEdit(QObject* owner = nullptr);
};

class TcxHyperLinkEdit : public TcxCustomTextEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxHyperLinkEdit(QObject* owner = nullptr);
  // The address the current value opens.
  QString Link() const;
  // Opens the link (a click with SingleClick, else a double click): the
  // OnStartClick handler when one is set, else the desktop opens the address.
  void StartClick();
  std::function<void(QObject* sender)> OnStartClick;

 protected:
  void ApplyControlProperties() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};
class TcxDBHyperLinkEdit : public TcxHyperLinkEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBHyperLinkEdit(QObject* owner = nullptr);
};

class TcxMaskEdit : public TcxCustomTextEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxMaskEdit(QObject* owner = nullptr);
  // A stored edit mask ("!99-999;1;_") as a Qt input mask ("00-000;_").
  static QString QtInputMask(const QString& editMask);

 protected:
  void ApplyControlProperties() override;
  QVariant ControlValue() const override;
};
class TcxDBMaskEdit : public TcxMaskEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBMaskEdit(QObject* owner = nullptr);
};

// Shows the settings' buttons at the right end; a click reaches the
// settings' OnButtonClick with the button's index.
class TcxCustomButtonEdit : public TcxCustomTextEdit {
  Q_OBJECT
 public:
  explicit TcxCustomButtonEdit(QObject* owner = nullptr);
  // Acts as a click of the button.
  void ClickButton(int index);
  void SetButtonsVisible(bool visible) override;

 protected:
  void ApplyControlProperties() override;

 private:
  QList<class QAction*> actions_;
};

class TcxButtonEdit : public TcxCustomButtonEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxButtonEdit(QObject* owner = nullptr);
};
class TcxDBButtonEdit : public TcxButtonEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBButtonEdit(QObject* owner = nullptr);
};

class TcxBlobEdit : public TcxCustomButtonEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxBlobEdit(QObject* owner = nullptr);

 protected:
  void ApplyControlProperties() override;
  QString EditText(const QVariant& value) const override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;

 private:
  // Data the line does not edit: the control holds the value it shows.
  QVariant shown_;
};

// A number edit whose button evaluates the arithmetic typed into it.
class TcxCalcEdit : public TcxCustomButtonEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxCalcEdit(QObject* owner = nullptr);
  // The value of "+ - * /" arithmetic with brackets; false for bad text.
  static bool Evaluate(const QString& text, double* result);

 protected:
  QVariant ControlValue() const override;
};

class TcxPopupEdit : public TcxCustomButtonEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxPopupEdit(QObject* owner = nullptr);
};

class TcxCurrencyEdit : public TcxCustomTextEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxCurrencyEdit(QObject* owner = nullptr);

 protected:
  QString EditText(const QVariant& value) const override;
  QVariant ControlValue() const override;
};
class TcxDBCurrencyEdit : public TcxCurrencyEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBCurrencyEdit(QObject* owner = nullptr);
};

// Tokens typed with any input delimiter; the value joins them with the
// value delimiter.
class TdxTokenEdit : public TcxCustomTextEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TdxTokenEdit(QObject* owner = nullptr);

 protected:
  QVariant ControlValue() const override;
  QString EditText(const QVariant& value) const override;
};
class TdxDBTokenEdit : public TdxTokenEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TdxDBTokenEdit(QObject* owner = nullptr);
};
