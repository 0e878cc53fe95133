/*
 * Checks SplitCommandWords, which splits a line into words with shell-style quoting and escapes
 * but interprets nothing else. Each Case pairs a line with its expected words, or with nullopt
 * when a quote is left open.
 */
#include "platform/posix/command_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

using Words = std::vector<std::string>;

struct Case {
  std::string line;
  std::optional<Words> expected;
};

TEST(CommandWords, SplitLikeAShellWithoutOne) {
  // Operators, variables, backquotes and globs come back as plain words, a trailing backslash
  // stays literal, and multibyte text passes through unchanged.
  const Case cases[] = {
      {"", Words{}},
      {"  \t ", Words{}},
      {"prog", Words{"prog"}},
      {"  prog   a\tb ", Words{"prog", "a", "b"}},
      {"\"/dir with blank/prog\" --x", Words{"/dir with blank/prog", "--x"}},
      {"'a \"b\" c'", Words{"a \"b\" c"}},
      {"\"a 'b' c\"", Words{"a 'b' c"}},
      {"\"a\\\"b\\\\c\\d\"", Words{"a\"b\\c\\d"}},  // only \" and \\ escape inside "..."
      {"a\\ b", Words{"a b"}},
      {"'a\\b'", Words{"a\\b"}},
      {"x\"y z\"'w'", Words{"xy zw"}},
      {"\"\" ''", Words{"", ""}},
      {"a; rm -rf $HOME | cat > f &", Words{"a;", "rm", "-rf", "$HOME", "|", "cat", ">", "f", "&"}},
      {"`id` $(id) *", Words{"`id`", "$(id)", "*"}},
      {"\"open", std::nullopt},
      {"'open", std::nullopt},
      {"trailing\\", Words{"trailing\\"}},
      {"上海 \"电 信\"", Words{"上海", "电 信"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandWords(c.line), c.expected) << c.line;
  }
}

}  // namespace
}  // namespace qv
