/*
 * Runs the linked tests while a QCoreApplication, without a GUI, stays alive.
 */
#include "platform/base/KvProcessStart.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  kvStartProcess();
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
