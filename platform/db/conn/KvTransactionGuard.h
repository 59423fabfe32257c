#pragma once
// A transaction on a connection that rolls back unless committed: the
// statement's own error stays the one reported.
#include "platform/db/conn/KvConnection.h"

class KvTransactionGuard {
 public:
  explicit KvTransactionGuard(KvConnection& c) : c_(c) { c_.startTransaction(); }
  ~KvTransactionGuard() {
    if (!open_) return;
    try {
      c_.rollback();
    } catch (...) {
      // The error that ended the transaction is the one to report.
    }
  }
  KvTransactionGuard(const KvTransactionGuard&) = delete;
  KvTransactionGuard& operator=(const KvTransactionGuard&) = delete;

  void commit() {
    c_.commit();
    open_ = false;
  }

 private:
  KvConnection& c_;
  bool open_ = true;
};
