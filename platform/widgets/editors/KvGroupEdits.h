/*
 * Declares editors that offer the items of their settings side by side instead of in a drop-down.
 * TcxCustomButtonGroup manages the box and the buttons but knows nothing of values; its
 * descendants add these by overriding ApplyControlProperties, ShowValue and ControlValue.
 * TcxCheckListBox follows the same pattern on a list widget. The data-aware classes add no more
 * than a constructor.
 */
#pragma once
// Editors made of several buttons or list entries: radio group, check group
// and check list box, stand-alone and data-aware.

#include "platform/widgets/editors/TcxCustomEdit.h"

class QAbstractButton;
class QGroupBox;
class QListWidget;

class TcxCustomButtonGroup : public TcxCustomEdit {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)

 public:
  explicit TcxCustomButtonGroup(QObject* owner = nullptr);
  QString Caption() const;
  void SetCaption(const QString& caption);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  // The list is a copy, but its pointers die with the next BuildButtons, so do not keep them
  // across a change of the settings.
  QList<QAbstractButton*> Buttons() const { return buttons_; }

 protected:
  QWidget* CreateControl() override;
  void SetControlReadOnly(bool readOnly) override;
  // Rebuilds the buttons from the captions.
  void BuildButtons(const QStringList& captions, int columns, bool radio);
  // Null until CreateControl has run; a child of this editor, which deletes it.
  QGroupBox* box_ = nullptr;
  // The index in this list is the index of the item in the settings.
  QList<QAbstractButton*> buttons_;

 private:
  // Holds the opposite of the box's auto-fill flag once SetTransparent has been called.
  bool transparent_ = false;
};

class TcxRadioGroup : public TcxCustomButtonGroup {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxRadioGroup(QObject* owner = nullptr);
  // Position of the checked button, or -1 when none is checked.
  int ItemIndex() const;

 protected:
  void ApplyControlProperties() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;
};
class TcxDBRadioGroup : public TcxRadioGroup {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBRadioGroup(QObject* owner = nullptr);
};

class TcxCheckGroup : public TcxCustomButtonGroup {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxCheckGroup(QObject* owner = nullptr);

 protected:
  void ApplyControlProperties() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;
};

class TcxCheckListBox : public TcxCustomEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxCheckListBox(QObject* owner = nullptr);
  QListWidget* ListBox() const;

 protected:
  QWidget* CreateControl() override;
  void ApplyControlProperties() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;
  void SetControlReadOnly(bool readOnly) override;

 private:
  // Holds the last state passed to SetControlReadOnly.
  bool readOnly_ = false;
};
class TcxDBCheckListBox : public TcxCheckListBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBCheckListBox(QObject* owner = nullptr);
};
