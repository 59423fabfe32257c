#pragma once
// A wizard: pages with a header (title, description) in a stacked area that
// slides to the next page, the standard buttons Back, Next, Cancel, Help and
// Finish, and custom buttons to their left or right. Two looks: Wizard97 (a
// header band with a bold title and the description, buttons at the bottom
// right) and Aero (a large title at the top, Back as an arrow at the top
// left). Enter presses Next (Finish on the last page), Esc Cancel, F1 Help.
//
// A button click goes to onButtonClick first, which may mark it handled;
// unhandled, Back and Next move, the others do nothing. A page change goes
// to onPageChanging, which may refuse it, then to onPageChanged.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class KvWizardControl;

class KvWizardPage;

// A page's header as scripts see it.
class KvWizardPageHeader : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Title READ title WRITE setTitle)
  Q_PROPERTY(QString Description READ description WRITE setDescription)
 public:
  explicit KvWizardPageHeader(KvWizardPage* page);
  QString title() const;
  void setTitle(const QString& t);
  QString description() const;
  void setDescription(const QString& d);

 private:
  KvWizardPage* page_;
};

class KvWizardPage : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Name READ objectName)
  Q_PROPERTY(bool Active READ isActive WRITE setActive)
  Q_PROPERTY(KvWizardPageHeader* Header READ header)
 public:
  explicit KvWizardPage(KvWizardControl* wizard);
  KvWizardPageHeader* header() const { return header_; }
  KvWizardControl* wizard() const { return wizard_; }
  QString title() const { return title_; }
  void setTitle(const QString& t);
  QString description() const { return description_; }
  void setDescription(const QString& d);
  // Whether this is the wizard's active page.
  bool isActive() const;
  void setActive(bool active);

 private:
  KvWizardControl* wizard_;
  KvWizardPageHeader* header_;
  QString title_, description_;
};

class KvWizardControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Name READ objectName)
  Q_PROPERTY(KvWizardPage* ActivePage READ activePage WRITE setActivePageProperty)
 public:
  enum ButtonKind { Back, Next, Cancel, Help, Finish };
  enum ViewStyle { Wizard97, Aero };
  enum CustomAlignment { CustomRight, CustomLeft };
  struct ButtonOptions {
    QString caption;
    bool enabled = true;
    int imageIndex = -1;
    bool visible = true;
    bool alwaysVisible = false;  // Finish: shown on every page, not only the last
  };

  explicit KvWizardControl(QWidget* parent = nullptr);
  ~KvWizardControl() override;

  // The captions a new button takes.
  static QString defaultCaption(ButtonKind kind);
  // Sliding between pages; tests switch it off for every control.
  static void setAnimationsEnabled(bool enabled);
  static bool animationsEnabled();

  ViewStyle viewStyle() const { return style_; }
  void setViewStyle(ViewStyle style);
  const ButtonOptions& buttonOptions(ButtonKind kind) const { return options_[kind]; }
  void setButtonOptions(ButtonKind kind, const ButtonOptions& options);
  // Button images by index (index -1: none).
  void setImages(const QList<QIcon>& images);

  KvWizardPage* addPage();
  const QList<KvWizardPage*>& pages() const { return pages_; }
  KvWizardPage* activePage() const;
  int activePageIndex() const;
  // Asks onPageChanging first; false when it refused or nothing changed.
  bool setActivePage(KvWizardPage* page);
  void setActivePageProperty(KvWizardPage* page) { setActivePage(page); }
  bool goBack();
  bool goNext();

  // Custom buttons: added in one update (the row is rebuilt once at the end).
  CustomAlignment customAlignment() const { return customAlignment_; }
  void setCustomAlignment(CustomAlignment a);
  void beginCustomUpdate();
  void endCustomUpdate();
  QPushButton* addCustomButton(const QString& caption, bool enabled, int imageIndex, bool visible);
  const QList<QPushButton*>& customButtons() const { return custom_; }

  // The widgets the user sees (for the shell and tests).
  QAbstractButton* button(ButtonKind kind) const;
  QLabel* titleLabel() const { return title_; }
  QLabel* descriptionLabel() const { return description_; }
  QWidget* headerArea() const { return header_; }
  QStackedWidget* pageArea() const { return stack_; }

  // Presses a button as a click would.
  void click(ButtonKind kind);

  std::function<void(ButtonKind kind, bool& handled)> onButtonClick;
  std::function<void(KvWizardPage* newPage, bool& allow)> onPageChanging;
  std::function<void()> onPageChanged;
  std::function<void(QPushButton* button)> onCustomButtonClick;

 private:
  void pressKey(ButtonKind kind);
  void rebuildButtonRow();
  void updateHeader();
  void updateButtons();
  void applyButton(ButtonKind kind);
  void slideTo(int index, bool forward);

  ViewStyle style_ = Wizard97;
  ButtonOptions options_[5];
  QList<QIcon> images_;
  QList<KvWizardPage*> pages_;
  QList<QPushButton*> custom_;
  CustomAlignment customAlignment_ = CustomRight;
  int customUpdates_ = 0;
  QWidget* header_;
  QLabel* title_;
  QLabel* description_;
  QToolButton* aeroBack_;
  QStackedWidget* stack_;
  QWidget* separator_;
  QWidget* buttonBar_;
  QHBoxLayout* buttonRow_;
  QPushButton* buttons_[5];
  QPointer<QObject> animation_;
};
