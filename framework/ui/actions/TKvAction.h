#pragma once
// The system's action: a QAction that may carry a page link, which it opens
// after its own work, and that settles its enabled state once per update.
//
// Execute: an enabled action with an execute handler runs the handler;
// otherwise its own work (DoExecute) runs. With a page link the link's source
// form becomes the form of the action list and the opening is posted. Only
// EKvException leaves Execute; any other error is dropped and the result is
// what was reached before it.
//
// Update: the update handler (or the rule that disables an action without an
// execute handler) and then DoUpdate run under a lock; Enabled set meanwhile
// is only collected and reaches the control once at the end, when it changed.

#include <QtCore/QPointer>
#include <QtGui/QAction>

#include <functional>

class TKvActionList;
class TKvCustomPageLink;

class TKvAction : public QAction {
  Q_OBJECT
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
 public:
  using Handler = std::function<void(QObject* sender)>;

  Q_INVOKABLE explicit TKvAction(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr);
  ~TKvAction() override;

  TKvCustomPageLink* PageLink() const;
  TKvActionList* ActionList() const;
  void SetActionList(TKvActionList* list);
  // A list object that is not a TKvActionList, and the form it belongs to.
  void SetListObject(QObject* list, QWidget* form);

  bool Enabled() const { return isEnabled(); }
  // The state as collected so far inside an update, else the shown one.
  bool EnabledNow() const { return lockCount_ > 0 ? internalEnabled_ : isEnabled(); }
  // Outside an update the state changes at once; inside one it is collected.
  void SetEnabled(bool value);
  QString Caption() const { return text(); }
  void SetCaption(const QString& value) { setText(value); }
  QString Hint() const { return hint_; }
  void SetHint(const QString& value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value) { imageIndex_ = value; }
  bool Visible() const { return isVisible(); }
  void SetVisible(bool value) { setVisible(value); }
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value) { groupIndex_ = value; }
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool value);
  // Whether an action without an execute handler disables itself on update.
  bool DisableIfNoHandler() const { return disableIfNoHandler_; }
  void SetDisableIfNoHandler(bool value) { disableIfNoHandler_ = value; }

  void SetOnExecute(Handler handler) { onExecute_ = std::move(handler); }
  void SetOnUpdate(Handler handler) { onUpdate_ = std::move(handler); }
  bool HasOnExecute() const { return bool(onExecute_); }
  bool HasOnUpdate() const { return bool(onUpdate_); }

  virtual bool Execute();
  virtual bool Update();
  // Whether the action takes its shortcut now (a disabled one does not).
  virtual bool HandleShortCut();
  // The provider the page link's source row comes from (nullptr here).
  virtual QObject* GetLinkSourceProvider() const { return nullptr; }

  void BeginUpdateLock();
  void EndUpdateLock();
  bool IsUpdateLocked() const { return lockCount_ > 0; }

 protected:
  bool event(QEvent* e) override;
  virtual bool DoExecute() { return true; }
  virtual bool DoUpdate() { return true; }
  // The form of the action list (the page form), or nullptr.
  QWidget* ListForm() const;

 private:
  void onTriggered();
  void checkExclusive();

  QPointer<TKvCustomPageLink> pageLink_;
  QPointer<TKvActionList> list_;
  QPointer<QObject> listObject_;
  QPointer<QWidget> form_;
  Handler onExecute_;
  Handler onUpdate_;
  QString hint_;
  int imageIndex_ = -1;
  int groupIndex_ = 0;
  int lockCount_ = 0;
  bool changed_ = false;
  bool internalEnabled_ = true;
  bool disableIfNoHandler_ = true;
  bool autoCheck_ = false;
  bool executing_ = false;
};
