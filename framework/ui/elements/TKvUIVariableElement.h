#pragma once
// An element bound to a schema variable by name (the edit items of button
// rows and bars): it listens to the variable while the schema is designed, so
// a renamed variable is followed and a used one cannot be deleted, and its
// edit control follows the variable's value.

#include "framework/core/KvIntf.h"
#include "framework/core/variables/IKvVariableListeners.h"
#include "framework/ui/elements/TKvUIElement.h"

#include <QtCore/QPointer>

class TKvVariable;
class QWidget;

class TKvUIVariableElement : public TKvUIElement, public IKvChangeListener, public IKvVariableChangeListener {
  Q_OBJECT
  Q_INTERFACES(IKvChangeListener)
 public:
  ~TKvUIVariableElement() override;

  QString Variable() const { return variable_; }
  // Moves the listening to the variable of the new name. A name that finds no
  // variable is kept (while a page is read, and for button-row items always);
  // bar items refuse it outside reading ("Nie znaleziono zmiennej [%s]").
  void SetVariable(const QString& value);
  QVariant Value() const;
  void SetValue(const QVariant& value);

  // IKvChangeListener
  void Detach() override;
  void ItemDeleting(TKvCollectionItem* item) override;
  void ItemRenamed(TKvCollectionItem* item, const QString& oldName) override;
  void ItemDestroyed(TKvCollectionItem* item) override;
  // IKvVariableChangeListener
  void VariableChanged(TKvVariable* variable) override;

 protected:
  explicit TKvUIVariableElement(QObject* owner = nullptr) : TKvUIElement(owner) {}
  // "BRItem" or "BarItem": the word of the deletion refusal.
  virtual QString KindWord() const = 0;
  // Whether a missing variable is refused when set outside reading.
  virtual bool StrictVariable() const { return false; }
  // The composed edit control.
  virtual QObject* EditControl() const = 0;
  // The variable of the name, or nullptr.
  static TKvVariable* FindVar(const QString& name);
  // The variable's value for composing ("Nie znaleziono zmiennej [%s]" when missing), Null without a name.
  QVariant ComposeValue() const;
  // After an edit: the variable gets the value ("Nie znaleziono zmiennej [%s]" when missing).
  void WriteVariable();
  void StopListening();
  // Stores the name without moving the listening.
  void SetVariableNameOnly(const QString& value) { variable_ = value; }

 private:
  QString variable_;
};
