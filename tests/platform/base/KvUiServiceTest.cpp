#include "platform/base/KvUiService.h"

#include <gtest/gtest.h>

TEST(KvUiService, HeadlessAnswersTheDefaultButton) {
  auto& ui = KvUiService::instance();
  EXPECT_EQ(ui.messageDialog("x", mtConfirmation, kvButtons({mbYes, mbNo}), mbNo), mrNo);
  EXPECT_FALSE(ui.askYesNo("Czy zamknąć aplikację?", false));
  EXPECT_TRUE(ui.askYesNo("?", true));
}
