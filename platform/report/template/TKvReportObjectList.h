#pragma once
// An owned list of template objects of their own classes (a page's bands, a
// band's objects, the template's pages). Entries are created by stored class
// name; a class that is not registered, or is not of the list's kind, is an
// error naming the class and the owning object (no continue question).

#include "platform/base/meta/IKvObjectList.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class TKvReportObjectList : public QObject, public IKvObjectList {
  Q_OBJECT
  Q_INTERFACES(IKvObjectList)
 public:
  // baseClass: stored name of the class every entry descends from.
  TKvReportObjectList(QObject* owner, const char* baseClass);
  ~TKvReportObjectList() override;

  int ObjectCount() const override { return static_cast<int>(items_.size()); }
  QObject* ObjectAt(int index) const override;
  void ClearObjects() override;
  QObject* AddStreamedObject(const QString& className) override;
  bool OffersContinueQuestion() const override { return false; }

  // Takes ownership; raises when the object is not of the list's kind.
  void Append(QObject* object);
  template <class T>
  T* Add() {
    auto* o = new T(nullptr);
    Append(o);
    return o;
  }
  void Remove(QObject* object);
  const QList<QObject*>& Items() const { return items_; }
  template <class T>
  QList<T*> OfType() const {
    QList<T*> out;
    for (QObject* o : items_)
      if (auto* t = qobject_cast<T*>(o)) out << t;
    return out;
  }

 private:
  QString ownerName() const;
  QByteArray base_;
  QList<QObject*> items_;
};
