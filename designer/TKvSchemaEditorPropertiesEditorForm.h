#pragma once
// The edit-properties window: the editor settings of a button-row or bar
// item (its EditProperties XML) edited on a live editor control of the
// item's kind, with an inspector over the control's settings. OK writes the
// settings back as XML (EditProperties()); Cancel leaves them as they were.
// A document that does not fit the settings class stops the construction
// with the streamer's error.

#include "framework/ui/forms/TKvBaseForm.h"

class KvPropertyGrid;
class QPushButton;

class TKvSchemaEditorPropertiesEditorForm : public TKvBaseForm {
  Q_OBJECT

 public:
  // Properties a stored document may hold that the window does not read,
  // and those it never writes.
  static const QStringList& ReadIgnored();
  static const QStringList& WriteIgnored();

  // propertiesClass is a control class ("TcxCheckBox") or, for bar items,
  // already a settings class ("TcxCheckBoxProperties").
  TKvSchemaEditorPropertiesEditorForm(QWidget* owner, const QString& propertiesClass, const QString& editProperties);

  QString EditProperties() const { return editProperties_; }
  QWidget* EditItem() const { return editItem_; }
  QObject* ActiveProperties() const;
  KvPropertyGrid* Inspector() const { return inspector_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

  // OK: the settings as XML into EditProperties(), then the window closes.
  void Accept();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString propertiesClass_;
  QString editProperties_;
  QWidget* editItem_ = nullptr;
  KvPropertyGrid* inspector_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};
