#pragma once
// Editors that choose from a drop-down list: combo box, MRU edit, font name,
// colour, shell and image combo boxes, stand-alone and data-aware; and the
// check combo box.

#include "platform/widgets/editors/TcxCustomEdit.h"

class QComboBox;
class QMenu;
class QToolButton;

class TcxCustomComboBox : public TcxCustomEdit {
  Q_OBJECT
 public:
  explicit TcxCustomComboBox(QObject* owner = nullptr);
  QComboBox* ComboBox() const;

 protected:
  QWidget* CreateControl() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;
  void ApplyControlProperties() override;
  void SetControlReadOnly(bool readOnly) override;
  // Fills the list; the base fills nothing.
  virtual void FillItems() {}
  // The value of a list entry; the base takes its text.
  virtual QVariant ItemValue(int index) const;
  // The entry that shows a value, -1 when none.
  virtual int IndexOfValue(const QVariant& value) const;
  virtual void Accepted() {}
  bool fixedList() const;
};

class TcxComboBox : public TcxCustomComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxComboBox(QObject* owner = nullptr);

 protected:
  void FillItems() override;
};
class TcxDBComboBox : public TcxComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBComboBox(QObject* owner = nullptr);
};

// Remembers the accepted texts, newest first, in the settings' LookupItems.
class TcxMRUEdit : public TcxCustomComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxMRUEdit(QObject* owner = nullptr);

 protected:
  void FillItems() override;
  void Accepted() override;
};
class TcxDBMRUEdit : public TcxMRUEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBMRUEdit(QObject* owner = nullptr);
};

class TcxFontNameComboBox : public TcxCustomComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxFontNameComboBox(QObject* owner = nullptr);

 protected:
  void FillItems() override;
};

// The value is a colour (TColor); the list holds the settings' items, or the
// sixteen basic colours when there are none.
class TcxColorComboBox : public TcxCustomComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxColorComboBox(QObject* owner = nullptr);

 protected:
  void FillItems() override;
  QVariant ItemValue(int index) const override;
  int IndexOfValue(const QVariant& value) const override;
};

// Folders below the settings' root (the home folder when none is set).
class TcxShellComboBox : public TcxCustomComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxShellComboBox(QObject* owner = nullptr);

 protected:
  void FillItems() override;
};
class TcxDBShellComboBox : public TcxShellComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBShellComboBox(QObject* owner = nullptr);
};

// Items with a value, a description and an image index; the value is the
// chosen item's value.
class TcxCustomImageComboBox : public TcxCustomComboBox {
  Q_OBJECT
 public:
  explicit TcxCustomImageComboBox(QObject* owner = nullptr);

 protected:
  void FillItems() override;
  QVariant ItemValue(int index) const override;
  int IndexOfValue(const QVariant& value) const override;
};

class TcxImageComboBox : public TcxCustomImageComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxImageComboBox(QObject* owner = nullptr);
};
class TcxDBImageComboBox : public TcxImageComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBImageComboBox(QObject* owner = nullptr);
};

// A button with a drop-down of check items; the value encodes the checked
// items in the settings' format.
class TcxCheckComboBox : public TcxCustomEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxCheckComboBox(QObject* owner = nullptr);
  QMenu* Menu() const { return menu_; }

 protected:
  QWidget* CreateControl() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;
  void ApplyControlProperties() override;
  void SetControlReadOnly(bool readOnly) override;

 private:
  QToolButton* button_ = nullptr;
  QMenu* menu_ = nullptr;
};
