#pragma once
// The designer's property editors: drop-down lists of the names that exist
// (datasets, lookup result fields, sequences, connection definitions,
// statements, object work lists, pages, variables, styles, gauge styles) and
// the page-link chooser, registered with the inspector's registry.

#include "platform/widgets/propertygrid/KvPropertyEditor.h"

#include <functional>

// A string property offering names: value list, sorted, free text, revertable.
class KvNameListProperty : public KvPropertyEditor {
 public:
  KvPropertyAttributes GetAttributes() const override;
  void GetValues(QStringList& values) const override;

 protected:
  // The names; may raise (the caller shows the error and keeps what was read).
  virtual void ReadNames(QStringList& names) const = 0;
  // Whether a read error is shown as a warning with the names read so far.
  virtual bool WarnOnError() const { return false; }
};

class KvDatasetNameProperty : public KvNameListProperty {
 protected:
  void ReadNames(QStringList& names) const override;
  bool WarnOnError() const override { return true; }
};

class KvLookupResultFieldProperty : public KvNameListProperty {
 protected:
  void ReadNames(QStringList& names) const override;
};

class KvGeneratorNameProperty : public KvNameListProperty {
 protected:
  void ReadNames(QStringList& names) const override;
};

class KvConnectionDefNameProperty : public KvNameListProperty {
 protected:
  void ReadNames(QStringList& names) const override;
};

class KvStatementNameProperty : public KvNameListProperty {
 protected:
  void ReadNames(QStringList& names) const override;
};

class KvObjectWorkListNameProperty : public KvNameListProperty {
 protected:
  void ReadNames(QStringList& names) const override;
};

class KvPageNameProperty : public KvNameListProperty {
 public:
  KvPropertyAttributes GetAttributes() const override { return KvNameListProperty::GetAttributes() | paDialog; }
  // Loads every page of the client, then steps to the next name (wrapping).
  void Edit(QWidget* parent) override;

 protected:
  void ReadNames(QStringList& names) const override;
  bool WarnOnError() const override { return true; }
};

class KvVariableNameProperty : public KvNameListProperty {
 protected:
  void ReadNames(QStringList& names) const override;
};

class KvStyleNameProperty : public KvNameListProperty {
 protected:
  void ReadNames(QStringList& names) const override;
};

class KvGaugeScaleStyleNameProperty : public KvNameListProperty {
 protected:
  void ReadNames(QStringList& names) const override;
};

// The page-link chooser: the display names of the page-link classes; a
// value only when every inspected object holds a link; choosing a class name
// or display name sets a link of that class on every object, anything else
// removes the link; the link's own properties unfold below.
class KvPageLinkClassProperty : public KvPropertyEditor {
 public:
  using Setter = std::function<void(QObject* owner, const QMetaObject* linkClass)>;
  explicit KvPageLinkClassProperty(Setter setter) : setter_(std::move(setter)) {}

  KvPropertyAttributes GetAttributes() const override;
  QString GetValue() const override;
  void GetValues(QStringList& values) const override;
  void SetValue(const QString& value) override;

 private:
  bool AllHaveLinks() const;
  Setter setter_;
};

// Registers the editors above (and the collection editor) once.
void KvRegisterDesignerPropertyEditors();
