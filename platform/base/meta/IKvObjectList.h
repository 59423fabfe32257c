#pragma once
// A published list of child objects of their own classes (a menu node's
// children, a UI container's elements). The streamer writes each entry as
// "Item<n>" with "Type" = the entry's class and reads it back by creating the
// named class through the list's owner, whose structure rules apply.

#include <QtCore/QObject>
#include <QtCore/QString>

class IKvObjectList {
 public:
  virtual ~IKvObjectList() = default;
  virtual int ObjectCount() const = 0;
  virtual QObject* ObjectAt(int index) const = 0;
  // Empties the list before a read.
  virtual void ClearObjects() = 0;
  // Creates an object of the registered class and adds it; raises when the
  // class is unknown or the owner refuses it. Returns the added object.
  virtual QObject* AddStreamedObject(const QString& className) = 0;
  // Whether a failed entry is offered through the continue question (menu
  // nodes) or ends the read (UI containers).
  virtual bool OffersContinueQuestion() const = 0;
};

Q_DECLARE_INTERFACE(IKvObjectList, "{6F3B2C1E-9A47-4B8E-8C2D-1D5E7A9B3C40}")
