// File names and option text in messages: a name that holds control bytes
// or bytes that are no UTF-8 cannot command the terminal that shows them.
#include "harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace e2e {
namespace {

// The raw bytes used to create the file or option, and what every message must print for them.
struct name_case {
  std::string name;  // as created and given
  std::string shown; // as the messages show it
};

// Control bytes and bytes that are not valid UTF-8 show as a backslash and three octal digits, so
// ESC shows as \033. The UTF-8 encoded C1 control is escaped byte by byte too, and only the
// accented name shows unchanged. The literals are split after a \x escape so that a following hex
// digit, 2 or b, does not join that escape.
const std::vector<name_case> names{
    {"d\x1b]0;OWNED\a", "d\\033]0;OWNED\\007"},
    {"carriage\rreturn", "carriage\\015return"},
    {"c1\xc2\x9b"
     "2J",
     "c1\\302\\2332J"},
    {"bad\xff"
     "byte",
     "bad\\377byte"},
    {"caf\xc3\xa9", "caf\xc3\xa9"},
};

// Appends each name, with prefix in front, in the order that messages() expects.
std::vector<std::string> with_names(std::vector<std::string> argv, const std::string& prefix = {}) {
  for (const name_case& n : names)
    argv.push_back(prefix + n.name);
  return argv;
}

// Builds the expected standard error: one line per name, in argv order, with the shown form
// between before and after.
std::string messages(const std::string& before, const std::string& after) {
  std::string text;
  for (const name_case& n : names)
    text += "midline: " + before + n.shown + after;
  return text;
}

TEST(names_in_messages, missing_files) {
  sandbox box;
  const outcome r = run(box, {.argv = with_names({"midline"})});
  EXPECT_EQ(r.err, messages("can't find ", "\n"));
  EXPECT_EQ(r.status, 1);
}

TEST(names_in_messages, files_that_cannot_be_read) {
  sandbox box;
  for (const name_case& n : names)
    box.make_dir(n.name);
  const outcome r = run(box, {.argv = with_names({"midline"})});
  EXPECT_EQ(r.err, messages("can't read ", ": Is a directory\n"));
  EXPECT_EQ(r.status, 1);
}

TEST(names_in_messages, text_hidden_after_a_ctrl_z) {
  sandbox box;
  for (const name_case& n : names)
    box.write(n.name, "a\n\x1a"
                      "b\n");
  const outcome r = run(box, {.argv = with_names({"midline"})});
  // This is only a warning, so the status stays 0.
  EXPECT_EQ(r.err, messages("", ": input ends at a Ctrl-Z.\n"));
  EXPECT_EQ(r.status, 0);
}

TEST(names_in_messages, option_text) {
  sandbox box;
  // With a leading "-", each name is an unknown option. All of them are reported before the single
  // "not performed." line.
  const outcome r = run(box, {.argv = with_names({"midline"}, "-")});
  EXPECT_EQ(r.err, messages("option error: -", "\n") + "midline: not performed.\n");
  EXPECT_EQ(r.status, 254);
}

// Read permission means nothing to root: then the program runs as nobody,
// copied where nobody can reach it.
TEST(names_in_messages, files_not_allowed_to_be_read) {
  sandbox box;
  for (const name_case& n : names)
    box.write(n.name, "secret\n", 0000);
  box.make_dir("bin");
  const std::filesystem::path program = box.path("bin/midline");
  std::filesystem::copy_file(midline_binary, program);
  std::filesystem::permissions(program, std::filesystem::perms(0755));
  invocation call{.program = program.string(), .argv = {"midline"}};
  // Root would read the 0000 files anyway, so midline runs through setpriv as nobody. The names
  // are appended only after this, so they follow the program path.
  if (geteuid() == 0) {
    call.program = "/usr/bin/setpriv";
    call.argv = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                 program.string()};
  }
  call.argv = with_names(call.argv);
  const outcome r = run(box, call);
  EXPECT_EQ(r.err, messages("not allowed to read ", "\n"));
  EXPECT_EQ(r.status, 1);
}

TEST(names_in_messages, program_name) {
  sandbox box;
  // Messages name the program by the last component of argv[0], escaped like any file name.
  const outcome r = run(box, {.argv = {"bin/mid\x1b[2Jline", "missing"}});
  EXPECT_EQ(r.err, "mid\\033[2Jline: can't find missing\n");
  EXPECT_EQ(r.status, 1);
}

} // namespace
} // namespace e2e
