// A manual page formatted by groff in UTF-8, with bold and underlined accented
// and CJK words in overstrike: centring it and then removing the overstrike
// with col -bx gives the same bytes as removing the overstrike first and
// centring the plain text.
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace e2e {
namespace {

// The file `name` is found as on PATH; empty when it is not there.
std::string on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(0, colon)) / name;
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate.string();
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
  }
  return {};
}

// A page whose lines groff keeps as written (.nf), so that every word below
// stands alone on its line. The last line spells its accent as a combining
// mark, which groff overstrikes on its own: "e BS e U+0301 BS U+0301".
const std::string page = R"(.TH PAGE 1
.SH NAME
page \- a page in two scripts
.SH DESCRIPTION
.nf
.B café
.I naïve
.BI él ève
.B 中文标题
.I 日本語
中文的一行
plain line
)"
                         ".B cafe\u0301 noir\n"
                         ".fi\n";

// The line of `text` that holds `word`, without its line feed.
std::string line_with(const std::string& text, const std::string& word) {
  const std::size_t at = text.find(word);
  if (at == std::string::npos)
    return "(no line holds " + word + ")";
  const std::size_t start = text.rfind('\n', at) + 1; // npos + 1 is 0
  return text.substr(start, text.find('\n', at) - start);
}

struct formatter_case {
  std::string name;
  std::vector<std::string> options;
  int eleve_columns; // "élève": é and è are East Asian Ambiguous, ï in "naïve" is not
};

void PrintTo(const formatter_case& c, std::ostream* os) {
  *os << c.name;
}

class formatted_page : public testing::TestWithParam<formatter_case> {};

TEST_P(formatted_page, centres_as_its_plain_text_does) {
  const std::string groff = on_path("groff");
  const std::string col = on_path("col");
  if (groff.empty() || col.empty())
    GTEST_SKIP() << "groff or col is not installed";
  const formatter_case& c = GetParam();
  sandbox box;
  box.write("page.1", page);

  // -P-c: overstrike, not SGR escapes; lines of at most 60 columns, so that
  // every line is centred within 65.
  const outcome formatted =
      run(box, {.program = groff,
                .argv = {"groff", "-Kutf8", "-Tutf8", "-man", "-P-c", "-rLL=60n", "page.1"}});
  ASSERT_EQ(formatted.status, 0) << formatted.err;
  ASSERT_EQ(formatted.err, "");
  ASSERT_NE(formatted.out.find("\b"), std::string::npos) << "no overstrike:\n" << formatted.out;
  ASSERT_NE(formatted.out.find("中\b中"), std::string::npos) << formatted.out;
  ASSERT_NE(formatted.out.find("_\b日"), std::string::npos) << formatted.out;

  const auto plain = [&](const std::string& text) {
    const outcome r = run(box, {.program = col,
                                .argv = {"col", "-bx"},
                                .in = stdin_file(text),
                                .environment = {"LC_ALL=C.UTF-8"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    return r.out;
  };
  const auto centre = [&](const std::string& text) {
    std::vector<std::string> argv = {"midline"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const outcome r = run(box, {.argv = argv, .in = stdin_file(text)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    return r.out;
  };

  const std::string plain_centred = centre(plain(formatted.out));
  EXPECT_EQ(plain(centre(formatted.out)), plain_centred);

  // The widths, counted by hand: (65 - columns) / 2 blanks in front.
  EXPECT_EQ(line_with(plain_centred, "café"), std::string(30, ' ') + "café");
  EXPECT_EQ(line_with(plain_centred, "naïve"), std::string(30, ' ') + "naïve");
  EXPECT_EQ(line_with(plain_centred, "élève"),
            std::string((65 - c.eleve_columns) / 2, ' ') + "élève");
  EXPECT_EQ(line_with(plain_centred, "中文标题"), std::string(28, ' ') + "中文标题");
  EXPECT_EQ(line_with(plain_centred, "日本語"), std::string(29, ' ') + "日本語");
  EXPECT_EQ(line_with(plain_centred, "中文的一行"), std::string(27, ' ') + "中文的一行");
  EXPECT_EQ(line_with(plain_centred, "plain line"), std::string(27, ' ') + "plain line");
  EXPECT_EQ(line_with(plain_centred, "noir"), std::string(28, ' ') + "cafe\u0301 noir");
}

INSTANTIATE_TEST_SUITE_P(formatter, formatted_page,
                         testing::Values(formatter_case{"code_points", {"-u1"}, 5},
                                         formatter_case{"ambiguous_wide", {"-u1", "-a2"}, 7},
                                         formatter_case{"grapheme_clusters", {"-u1", "-g1"}, 5}),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace e2e
