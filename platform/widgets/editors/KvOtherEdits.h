#pragma once
// The remaining editors: check box and toggle switch, memo and rich edit,
// label and formatted label, image, progress bar, track bar and sparkline,
// stand-alone and data-aware.

#include "platform/widgets/editors/TcxCustomEdit.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QSlider;
class QTextEdit;

class TcxCustomCheckBox : public TcxCustomEdit {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
  Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)

 public:
  explicit TcxCustomCheckBox(QObject* owner = nullptr);
  QCheckBox* CheckBox() const;
  QString Caption() const;
  void SetCaption(const QString& caption);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  bool Checked() const;
  void SetChecked(bool value);
  void FitIntoForm() override { SetTransparent(true); }

 protected:
  QWidget* CreateControl() override;
  void ApplyControlProperties() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;
  void SetControlReadOnly(bool readOnly) override;

 private:
  bool transparent_ = false;
};

class TcxCheckBox : public TcxCustomCheckBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxCheckBox(QObject* owner = nullptr);
};
class TcxDBCheckBox : public TcxCheckBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBCheckBox(QObject* owner = nullptr);
};

// A check box drawn as a switch; the state indicators are its text.
class TdxToggleSwitch : public TcxCustomCheckBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TdxToggleSwitch(QObject* owner = nullptr);

 protected:
  void ShowValue(const QVariant& value) override;
};
class TdxDBToggleSwitch : public TdxToggleSwitch {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TdxDBToggleSwitch(QObject* owner = nullptr);
};

class TcxMemo : public TcxCustomEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxMemo(QObject* owner = nullptr);
  QPlainTextEdit* Memo() const;
  bool WantsReturnKey() const override { return true; }

 protected:
  QWidget* CreateControl() override;
  void ApplyControlProperties() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;
};
class TcxDBMemo : public TcxMemo {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBMemo(QObject* owner = nullptr);
};

// Rich text: a value holding RTF (or HTML) is shown formatted and written
// back as RTF; plain text stays plain, and so does everything with
// PlainText or MemoMode.
class TcxRichEdit : public TcxCustomEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxRichEdit(QObject* owner = nullptr);
  QTextEdit* RichEdit() const;
  bool WantsReturnKey() const override { return true; }

 protected:
  QWidget* CreateControl() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;

 private:
  bool plainShown_ = true;
  bool bytesShown_ = false;  // the value shown was bytes (a blob)
};
class TcxDBRichEdit : public TcxRichEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBRichEdit(QObject* owner = nullptr);
};

class TcxCustomLabel : public TcxCustomEdit {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)

 public:
  explicit TcxCustomLabel(QObject* owner = nullptr);
  QLabel* Label() const;
  QString Caption() const;
  void SetCaption(const QString& caption);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  // On (the start): the label is as wide as its text. Off: it takes the
  // width its place gives it, and a longer text does not widen the form.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  void FitIntoForm() override;

 protected:
  QWidget* CreateControl() override;
  void ApplyControlProperties() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;
  void SetControlReadOnly(bool) override {}

 private:
  bool transparent_ = false;
  bool autoSize_ = true;
};

class TcxLabel : public TcxCustomLabel {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxLabel(QObject* owner = nullptr);
};
class TcxDBLabel : public TcxLabel {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBLabel(QObject* owner = nullptr);
};

class TdxFormattedLabel : public TcxCustomLabel {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TdxFormattedLabel(QObject* owner = nullptr);
  // A click on a link of the text: the handler when one is set, else the
  // desktop opens the address.
  std::function<void(QObject* sender, const QString& link)> OnHyperlinkClick;

 protected:
  void ShowValue(const QVariant& value) override;
};
class TdxDBFormattedLabel : public TdxFormattedLabel {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TdxDBFormattedLabel(QObject* owner = nullptr);
};

// A picture whose value is the bytes of an image file (PNG, JPEG, BMP ...).
class TcxImage : public TcxCustomEdit {
  Q_OBJECT
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)

 public:
  Q_INVOKABLE explicit TcxImage(QObject* owner = nullptr);
  QLabel* Picture() const;
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  // Takes a picture as the new value (as a paste would).
  void LoadPicture(const QByteArray& bytes);

 protected:
  QWidget* CreateControl() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;
  void SetControlReadOnly(bool) override {}
  void resizeEvent(QResizeEvent* event) override;

 private:
  QByteArray pending_;
  bool transparent_ = false;
};
class TcxDBImage : public TcxImage {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBImage(QObject* owner = nullptr);
};

class TcxProgressBar : public TcxCustomEdit {
  Q_OBJECT
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)

 public:
  Q_INVOKABLE explicit TcxProgressBar(QObject* owner = nullptr);
  QProgressBar* Bar() const;
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }

 protected:
  QWidget* CreateControl() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;
  void SetControlReadOnly(bool) override {}

 private:
  bool transparent_ = false;
};
class TcxDBProgressBar : public TcxProgressBar {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBProgressBar(QObject* owner = nullptr);
};

class TcxTrackBar : public TcxCustomEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxTrackBar(QObject* owner = nullptr);
  QSlider* Slider() const;

 protected:
  QWidget* CreateControl() override;
  void ApplyControlProperties() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;
};

class TdxSparklineEdit : public TcxCustomEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TdxSparklineEdit(QObject* owner = nullptr);

 protected:
  QWidget* CreateControl() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;
  void SetControlReadOnly(bool) override {}
};
class TdxDBSparklineEdit : public TdxSparklineEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TdxDBSparklineEdit(QObject* owner = nullptr);
};
