#pragma once
// Base of the process-wide singletons: Instance<T>() yields the one instance
// of T, created on first use; instances live until program end, when they are
// finalized and freed in registration order.

#include "platform/base/meta/TPersistent.h"

#include <functional>

class TKvSingleton : public TPersistent {
  Q_OBJECT
 public:
  ~TKvSingleton() override;

  template <class T>
  static T* Instance() {
    return static_cast<T*>(InstanceOf(T::staticMetaObject.className(), [] { return new T(); }));
  }

  // Finalizes and frees every registered instance, first registered first.
  // Runs at program end; callable earlier by a program that ends on its own.
  static void FinalizeSingletons();
  // Number of registered instances (for tests).
  static int RegisteredCount();

 protected:
  explicit TKvSingleton(QObject* owner = nullptr);
  // Called once right after the instance is created; a failure frees it.
  virtual void InitializeInstance();
  // Called once at program end before the instance is freed.
  virtual void FinalizeInstance();

 private:
  static TKvSingleton* InstanceOf(const char* className, const std::function<TKvSingleton*()>& create);
};
