// LIKE patterns on their own: shapes, wildcards, escapes, letter case.

#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExprLike.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Builds the pattern anew for each call. Both texts are decoded from UTF-8 first, so '_' takes a
// whole Polish letter and not one of its bytes.
bool like(const char *text, const char *pattern, Qt::CaseSensitivity cs = Qt::CaseSensitive,
          std::optional<QChar> escape = std::nullopt) {
  return KvExprLike(QString::fromUtf8(pattern), escape, cs).matches(QString::fromUtf8(text));
}

TEST(Like, Wildcards) {
  // '%' may stand for nothing, so "ac" fits "a%c". Each literal still needs a character of its
  // own, which is why "aa" fails "a%a%a".
  struct {
    const char *text, *pattern;
    bool expected;
  } cases[] = {
      {"", "", true},          {"", "%", true},         {"", "_", false},         {"a", "", false},
      {"abc", "a%c", true},    {"abc", "a_c", true},    {"abbc", "a_c", false},   {"ac", "a%c", true},
      {"abcbc", "%b_", true},  {"abcbd", "a%bc", false}, {"abcbc", "a%bc", true}, {"xaxb", "%a%b", true},
      {"aaa", "a%a%a", true},  {"aa", "a%a%a", false},  {"abc", "%%%", true},     {"abc", "___", true},
      {"abc", "____", false},  {"a%c", "a%c", true},    {"zażółć", "za_ó%", true}, {"żółw", "_ół_", true},
  };
  for (const auto &c : cases) EXPECT_EQ(like(c.text, c.pattern), c.expected) << c.text << " LIKE " << c.pattern;
}

TEST(Like, CaseInsensitiveInEveryShape) {
  // The patterns differ in where the wildcards stand: none, at the end, at the start, at both
  // ends, and mixed with '_'. Letter case has to be handled alike in each.
  for (const char *pattern : {"ŻÓŁW", "ŻÓ%", "%ŁW", "%ÓŁ%", "Ż_Ł%", "%Ó_W"}) {
    EXPECT_TRUE(like("żółw", pattern, Qt::CaseInsensitive)) << pattern;
    EXPECT_FALSE(like("żółw", pattern, Qt::CaseSensitive)) << pattern;
  }
}

TEST(Like, Escapes) {
  EXPECT_TRUE(like("100%", "100!%", Qt::CaseSensitive, u'!'));
  EXPECT_FALSE(like("1000", "100!%", Qt::CaseSensitive, u'!'));
  EXPECT_TRUE(like("a_b", "a!_b", Qt::CaseSensitive, u'!'));
  EXPECT_FALSE(like("axb", "a!_b", Qt::CaseSensitive, u'!'));
  EXPECT_TRUE(like("a!b", "a!!b", Qt::CaseSensitive, u'!'));
  EXPECT_TRUE(like("x%y_z", "%!%%!_%", Qt::CaseSensitive, u'!'));
  // An escape character at the end has nothing to escape, so it raises an error instead of
  // matching a literal '!'.
  EXPECT_THROW(like("a", "a!", Qt::CaseSensitive, u'!'), EKvExprError);
  // Without ESCAPE a backslash is an ordinary character.
  EXPECT_TRUE(like("a\\b", "a\\b"));
}

TEST(Like, ManyWildcardsStayFast) {
  // A naive backtracking matcher needs exponential time here.
  const QString text(20000, u'a');
  // The text holds no b, so the first match can fail only after the earlier parts have been
  // placed. Adding one b at the end makes the same pattern fit.
  const KvExprLike pattern(QStringLiteral("%a%a%a%a%a%a%a%a%a%a%a%a%b"), std::nullopt, Qt::CaseSensitive);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(pattern.matches(text));
  EXPECT_TRUE(pattern.matches(text + u'b'));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
