#pragma once
// The properties of a cell editor: the stored part of a column's editor
// (class name -> properties object), shared by the in-place editor of a grid
// cell and a stand-alone editor. Changes are bracketed (beginUpdate /
// endUpdate) and reported once through changed().

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>

class QColor;
class QPainter;
class QPalette;
class QRect;
class QWidget;
class KvField;

struct KvGridEditButton {
  QString caption;
  bool visible = true;
  bool isDefault = false;
};

class KvGridEditProperties : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)
  Q_PROPERTY(bool ImmediatePost READ immediatePost WRITE setImmediatePost)

 public:
  explicit KvGridEditProperties(QObject* parent = nullptr);
  ~KvGridEditProperties() override;

  // The stored class name (the registry's key).
  virtual QString className() const = 0;

  void beginUpdate() { ++m_update; }
  void endUpdate();
  bool updating() const { return m_update > 0; }

  bool readOnly() const { return m_readOnly; }
  void setReadOnly(bool b);
  // The value goes to the record at every change, not only when the editor closes.
  bool immediatePost() const { return m_immediatePost; }
  void setImmediatePost(bool b);
  QList<KvGridEditButton>& buttons() { return m_buttons; }
  const QList<KvGridEditButton>& buttons() const { return m_buttons; }

  // The in-place editor for a cell of `field` (null: the default by field type).
  virtual QWidget* createInplaceEditor(QWidget* parent, const KvField* field) const;
  // Whether a click on the cell's text starts an action (hyperlinks).
  virtual bool isHyperlink() const { return false; }
  // Whether cells of `field` show displayText() instead of the field's own text.
  virtual bool ownsDisplayText(const KvField* field) const;
  // The value an in-place editor of the record's `field` starts with (the
  // cell's value, unless the kind keeps it in other fields of the record).
  virtual QVariant editorValue(const KvField* field, const QVariant& cellValue) const;
  // Writes an edited value into the record; false: `field` takes it as it is.
  virtual bool writeValue(KvField* field, const QVariant& value) const;
  virtual QString displayText(const QVariant& value) const;
  // Whether cells paint through paintValue() (a check, a bar, a picture)
  // instead of as the grid's own text.
  virtual bool paintsValue() const { return false; }
  // Paints a cell's value into `rect`: the cell's background is painted and
  // the painter holds the cell's font; `palette` is cellPalette()'s. The base
  // draws the display text.
  virtual void paintValue(QPainter& painter, const QRect& rect, const QVariant& value, const QPalette& palette,
                          bool selected) const;
  // The grid's palette with the cell's colours: Text, WindowText and
  // HighlightedText are the cell's text colour, Window its background.
  static QPalette cellPalette(const QPalette& base, const QColor& text, const QColor& background);

  // Events: a button of the editor pressed; the text about to be accepted
  // (set `error` to refuse it with that message).
  std::function<void(QWidget* editor, int buttonIndex)> OnButtonClick;
  std::function<void(const QString& text, QString& error)> OnValidate;
  std::function<void()> OnChange;

 signals:
  void changed();

 protected:
  void change();

 private:
  int m_update = 0;
  bool m_pending = false;
  bool m_readOnly = false;
  bool m_immediatePost = false;
  QList<KvGridEditButton> m_buttons;
};

// Text editor properties; also what a column gets for a class name nobody registered.
class KvGridTextEditProperties : public KvGridEditProperties {
  Q_OBJECT
  Q_PROPERTY(int MaxLength READ maxLength WRITE setMaxLength)
  Q_PROPERTY(QString EditMask READ editMask WRITE setEditMask)

 public:
  using KvGridEditProperties::KvGridEditProperties;
  QString className() const override { return QStringLiteral("TcxTextEditProperties"); }
  int maxLength() const { return m_maxLength; }
  void setMaxLength(int n) { m_maxLength = n; change(); }
  QString editMask() const { return m_editMask; }
  void setEditMask(const QString& m) { m_editMask = m; change(); }
  QWidget* createInplaceEditor(QWidget* parent, const KvField* field) const override;

 private:
  int m_maxLength = 0;
  QString m_editMask;
};

// Hyperlink cells: the text is a link; a click on it starts the link.
class KvGridHyperLinkEditProperties : public KvGridTextEditProperties {
  Q_OBJECT
  Q_PROPERTY(QString Prefix READ prefix WRITE setPrefix)
  Q_PROPERTY(bool SingleClick READ singleClick WRITE setSingleClick)

 public:
  using KvGridTextEditProperties::KvGridTextEditProperties;
  QString className() const override { return QStringLiteral("TcxHyperLinkEditProperties"); }
  QString prefix() const { return m_prefix; }
  void setPrefix(const QString& p) { m_prefix = p; change(); }
  bool singleClick() const { return m_singleClick; }
  void setSingleClick(bool b) { m_singleClick = b; change(); }
  bool isHyperlink() const override { return true; }
  // Starts the link of a cell (the column's owner decides what it opens).
  std::function<void(const QString& text)> OnStartClick;

 private:
  QString m_prefix = QStringLiteral("http://");
  bool m_singleClick = false;
};
