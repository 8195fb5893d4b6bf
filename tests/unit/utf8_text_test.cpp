// UTF-8 text and kept escapes: what a line is written as unmoved and how it
// measures in each mode, what it rejects, and how the centred output keeps
// escapes and a byte-order mark.
#include "engine_fixture.h"

namespace midline::test_support {
namespace {

using namespace std::string_literals;

// One warning line for each rejected byte, in the order given, each byte written in octal as the
// tables give it, such as {"33"} for ESC.
std::string ignored(std::initializer_list<const char*> octal) {
  std::string text;
  for (const char* o : octal)
    text += "midline: \"\\"s + o + "\" char ignored.\n";
  return text;
}

// The warning text for n sequences dropped whole; 0 gives empty text.
std::string escapes_ignored(std::size_t n) {
  std::string text;
  for (; n > 0; --n)
    text += "midline: escape sequence ignored.\n";
  return text;
}

// The modes a case turns on; UTF-8 unless `bytes`.
struct modes {
  // apply turns this into settings.utf8 = false, so a modes left at its defaults is the UTF-8
  // reader with no other mode.
  bool bytes = false;
  bool ambiguous_wide = false;
  bool escapes = false;
  bool clusters = false;
};

// What reading the first print line must produce. stored is the line as kept, with tabs expanded
// and rejected bytes and trailing blanks gone. lead is the columns of its leading blanks, and
// extent the columns up to the end of its last visible character counted from column 0, so extent
// includes lead: two blanks and x give lead 2, extent 3.
struct text_case {
  std::string name;
  modes mode;
  std::string input;
  std::string stored; // of the first print line
  int lead;
  int extent;
  std::string errors = {};
};

void PrintTo(const text_case& c, std::ostream* os) {
  *os << c.name;
}

class utf8_reader : public engine_test, public ::testing::WithParamInterface<text_case> {};

// Sets all four reader settings from one modes value; bytes is the opposite of utf8.
void apply(const modes& m, option_settings& settings) {
  settings.utf8 = !m.bytes;
  settings.ambiguous_wide = m.ambiguous_wide;
  settings.keep_escapes = m.escapes;
  settings.clusters = m.clusters;
}

// read_line returns the extent of the line it read, and the fixture's line and stored() then show
// what it kept.
TEST_P(utf8_reader, stores_and_measures_the_first_print_line) {
  const text_case& c = GetParam();
  apply(c.mode, settings);
  feed(c.input);
  EXPECT_EQ(read_line(), c.extent);
  EXPECT_EQ(stored(), c.stored);
  EXPECT_EQ(line.lead, c.lead);
  EXPECT_EQ(line.extent, c.extent);
  EXPECT_EQ(errors(), c.errors);
}

// The named modes the tables use; utf8 is every field at its default.
const modes utf8{};
// Ambiguous characters then count 2, so ±é measures 4, while the soft hyphen stays 1 and a
// combining mark stays 0.
const modes wide_ambiguous{.ambiguous_wide = true};
// Measures by grapheme cluster, so a spacing mark after a joins a's column, 1 in all, where by
// code points it adds a column.
const modes clusters{.clusters = true};
const modes escapes{.escapes = true};

INSTANTIATE_TEST_SUITE_P(
    widths, utf8_reader,
    ::testing::Values(
        text_case{"accented", utf8, "café\n", "café\n", 0, 4},
        text_case{"combining_mark", utf8, "  cafe\u0301\n", "  cafe\u0301\n", 2, 6},
        text_case{"wide", utf8, "中文\n", "中文\n", 0, 4},
        text_case{"emoji", utf8, "😀!\n", "😀!\n", 0, 3},
        text_case{"tab_after_wide", utf8, "中\tx\n", "中" + spaces(6) + "x\n", 0, 9},
        text_case{"bold_wide", utf8, "中\b中\n", "中\b中\n", 0, 2},
        text_case{"underlined_wide", utf8, "_\b中\n", "_\b中\n", 0, 2},
        text_case{"bs_passes_over_zero_width", utf8, "中\u0301\b_\n", "中\u0301\b_\n", 0, 2},
        text_case{"bs_after_blank_steps_one", utf8, "中 \b_\n", "中 \b_\n", 0, 3},
        text_case{"zero_width_keeps_the_blank_before_it", utf8, "abc \u200b\n", "abc \u200b\n", 0,
                  4},
        text_case{"zero_width_ends_the_leading_run", utf8, "  \u200bx\n", "  \u200bx\n", 2, 3},
        text_case{"unassigned_and_noncharacter_pass", utf8, "\u0378\uffff\n", "\u0378\uffff\n", 0,
                  2},
        text_case{"ambiguous_one", utf8, "±\n", "±\n", 0, 1},
        text_case{"ambiguous_two", wide_ambiguous, "±é\n", "±é\n", 0, 4},
        text_case{"soft_hyphen_stays_one", wide_ambiguous, "\u00ad\n", "\u00ad\n", 0, 1},
        text_case{"mark_stays_zero", wide_ambiguous, "a\u0301\n", "a\u0301\n", 0, 1},
        text_case{"bs_after_wide_ambiguous", wide_ambiguous, "±\b_\n", "±\b_\n", 0, 2},
        text_case{"zwj_sequence_by_code_points", utf8, "👩‍💻\n", "👩‍💻\n", 0, 4},
        text_case{"zwj_sequence_as_a_cluster", clusters, "👩‍💻\n", "👩‍💻\n", 0, 2},
        text_case{"emoji_presentation_by_code_points", utf8, "❤️\n", "❤️\n", 0, 1},
        text_case{"emoji_presentation_as_a_cluster", clusters, "❤️\n", "❤️\n", 0, 2},
        text_case{"flag_as_a_cluster", clusters, "🇫🇷🇩\n", "🇫🇷🇩\n", 0, 3},
        text_case{"bs_after_a_cluster", clusters, "❤️\b_\n", "❤️\b_\n", 0, 2},
        text_case{"spacing_mark_joins_an_ascii_base", clusters, "a\u093e\n", "a\u093e\n", 0, 1},
        text_case{"spacing_mark_by_code_points", utf8, "a\u093e\n", "a\u093e\n", 0, 2}),
    [](const auto& info) { return info.param.name; });

// In UTF-8 each byte of a malformed or refused sequence is dropped with its own warning, in order,
// while an ASCII byte or the line end that cuts a sequence short stays. C1 controls, overlong
// forms, surrogates, code points past U+10FFFF, the lead byte F5, C0 controls and DEL are refused
// this way. Without -e1 an ESC is dropped alone, so [1m stays as 4 columns of text.
INSTANTIATE_TEST_SUITE_P(rejected, utf8_reader,
                         ::testing::Values(text_case{"stray_continuation", utf8,
                                                     "\x80"
                                                     "a\n",
                                                     "a\n", 0, 1, ignored({"200"})},
                                           text_case{"c1_control_two_warnings", utf8,
                                                     "\xc2\x85"
                                                     "a\n",
                                                     "a\n", 0, 1, ignored({"302", "205"})},
                                           text_case{"overlong", utf8,
                                                     "\xc0\xaf"
                                                     "a\n",
                                                     "a\n", 0, 1, ignored({"300", "257"})},
                                           text_case{"overlong_three_bytes", utf8,
                                                     "\xe0\x80\xaf"
                                                     "a\n",
                                                     "a\n", 0, 1, ignored({"340", "200", "257"})},
                                           text_case{"surrogate", utf8,
                                                     "\xed\xa0\x80"
                                                     "a\n",
                                                     "a\n", 0, 1, ignored({"355", "240", "200"})},
                                           text_case{"past_the_last_code_point", utf8,
                                                     "\xf4\x90\x80\x80"
                                                     "a\n",
                                                     "a\n", 0, 1,
                                                     ignored({"364", "220", "200", "200"})},
                                           text_case{"cut_short_then_ascii", utf8,
                                                     "\xe4\xb8"
                                                     "a\n",
                                                     "a\n", 0, 1, ignored({"344", "270"})},
                                           text_case{"cut_short_by_the_line_end", utf8, "a\xe4\n",
                                                     "a\n", 0, 1, ignored({"344"})},
                                           text_case{"lead_byte_f5", utf8,
                                                     "\xf5\x80"
                                                     "a\n",
                                                     "a\n", 0, 1, ignored({"365", "200"})},
                                           text_case{"c0_and_del", utf8,
                                                     "a\x01\x7f"
                                                     "b\n",
                                                     "ab\n", 0, 2, ignored({"1", "177"})},
                                           text_case{"escape_without_e1", utf8, "\x1b[1mx\n",
                                                     "[1mx\n", 0, 4, ignored({"33"})}),
                         [](const auto& info) { return info.param.name; });

// An OSC 8 hyperlink with a non-ASCII byte in its target, ended by ESC \, and the empty one that
// closes it, ended by BEL.
const std::string link = "\x1b]8;;http://example.org/é\x1b\\";
const std::string unlink = "\x1b]8;;\x07";

// Kept escapes fill no column and never end the leading run: two blanks, an escape and two blanks
// give lead 4. Trailing blanks are trimmed from around them while the escapes stay in place. Of
// the erases only ESC[K and ESC[0K are kept; the others go whole with a warning. ESC [, 1020 zeros
// and m is 1023 bytes and is kept; one zero more and only the ESC goes, leaving 1024 columns of
// text. A tab inside a hyperlink drops its ESC and BEL, and the tab expands from column 5 to 8.
INSTANTIATE_TEST_SUITE_P(
    kept_escapes, utf8_reader,
    ::testing::Values(
        text_case{"colour_fills_no_column", escapes, "\x1b[1;31mRED\x1b[0m title\n",
                  "\x1b[1;31mRED\x1b[0m title\n", 0, 9},
        text_case{"leading_run_goes_on", escapes, "  \x1b[1m  x\n", "  \x1b[1m  x\n", 4, 5},
        text_case{"trailing_blanks_go_escapes_stay", escapes, "x  \x1b[0m \x1b[m  \n",
                  "x\x1b[0m\x1b[m\n", 0, 1},
        text_case{"blanks_only_around_an_escape", escapes, "  \x1b[0m  \n", "\x1b[0m\n", 4, 0},
        text_case{"escapes_beside_kept_text", escapes, "\x1b[1ma\x1b[0m \x1b[2mb\x1b[0m  \n",
                  "\x1b[1ma\x1b[0m \x1b[2mb\x1b[0m\n", 0, 3},
        text_case{"escape_beside_then_past_trimmed_blanks", escapes, "x\x1b[0m  \x1b[m\t\n",
                  "x\x1b[0m\x1b[m\n", 0, 1},
        text_case{"hyperlink", escapes, link + "link" + unlink + "\n",
                  link + "link" + unlink + "\n", 0, 4},
        text_case{"byte_mode_keeps_them_too",
                  {.bytes = true, .escapes = true},
                  "\x1b[32mok\x1b[0m\n",
                  "\x1b[32mok\x1b[0m\n",
                  0,
                  2},
        text_case{"erase_to_the_end_of_the_line", escapes, "\x1b[Kab\x1b[0K\n", "\x1b[Kab\x1b[0K\n",
                  0, 2},
        text_case{"erase_in_the_lead", escapes, "  \x1b[K  x\n", "  \x1b[K  x\n", 4, 5},
        text_case{"erase_in_the_trim", escapes, "x  \x1b[K \x1b[0K  \n", "x\x1b[K\x1b[0K\n", 0, 1},
        text_case{"other_erases_are_dropped", escapes, "\x1b[1Kx\x1b[2K\x1b[00K\x1b[0;0K\n", "x\n",
                  0, 1, escapes_ignored(4)},
        text_case{"sgr_of_1023_bytes", escapes, "\x1b[" + std::string(1020, '0') + "mx\n",
                  "\x1b[" + std::string(1020, '0') + "mx\n", 0, 1},
        text_case{"sgr_of_1024_bytes", escapes, "\x1b[" + std::string(1021, '0') + "mx\n",
                  "[" + std::string(1021, '0') + "mx\n", 0, 1024, ignored({"33"})},
        text_case{"tab_in_a_hyperlink_rejects_it", escapes, "\x1b]8;;a\tb\x07\n",
                  "]8;;a" + spaces(3) + "b\n", 0, 9, ignored({"33", "7"})},
        text_case{"not_ended_in_its_line", escapes, "\x1b[31\nx\n", "[31\n", 0, 3,
                  ignored({"33"})}),
    [](const auto& info) { return info.param.name; });

// Lengths count the whole sequence: ESC ] 0 ; is 4 bytes and BEL 1, so 1018 x's make 1023.
const std::string osc_of_1023 = "\x1b]0;" + std::string(1018, 'x') + "\x07";
// One byte over, only the ESC and the closing BEL are rejected, and the rest is text: ]0;, 1019
// x's and a measure 1023.
const std::string osc_of_1024 = "\x1b]0;" + std::string(1019, 'x') + "\x07";
const std::string csi_of_1023 = "\x1b[" + std::string(1019, '1') + ";H";
// ESC [ is 2 bytes and ;H is 2, so 1020 ones make 1024; only the ESC then goes, and [, the ones,
// ;H and a measure 1024.
const std::string csi_of_1024 = "\x1b[" + std::string(1020, '1') + ";H";
const modes bytes_escapes{.bytes = true, .escapes = true};
// A sequence dropped whole between ❤ and U+FE0F leaves them one 2-column cluster, while a lone
// rejected ESC between them breaks it, leaving 1 + 0.
const modes escapes_in_clusters{.escapes = true, .clusters = true};

// Under -e1 a complete sequence that is not kept goes whole, with one
// warning; a broken or unended one loses its ESC alone, and the rest is text.
INSTANTIATE_TEST_SUITE_P(
    dropped_escapes, utf8_reader,
    ::testing::Values(
        text_case{"cursor_movement", escapes, "a\x1b[2Jb\n", "ab\n", 0, 2, escapes_ignored(1)},
        text_case{"private_and_intermediate_csi", escapes, "a\x1b[?25lb\x1b[2 qc\n", "abc\n", 0, 3,
                  escapes_ignored(2)},
        text_case{"in_the_lead", escapes, "  \x1b[H  a\n", "    a\n", 4, 5, escapes_ignored(1)},
        text_case{"in_the_trim", escapes, "a  \x1b[2J  \n", "a\n", 0, 1, escapes_ignored(1)},
        text_case{"window_title_ended_by_bel", escapes, "a\x1b]0;title\ab\n", "ab\n", 0, 2,
                  escapes_ignored(1)},
        text_case{"window_title_ended_by_st", escapes, "a\x1b]2;title\x1b\\b\n", "ab\n", 0, 2,
                  escapes_ignored(1)},
        text_case{"string_with_high_bytes_in_byte_mode", bytes_escapes, "a\x1b]0;café\ab\n", "ab\n",
                  0, 2, escapes_ignored(1)},
        text_case{"hyperlink_with_a_c1_control", escapes, "\x1b]8;;http://a/\xc2\x85\x1b\\x\n",
                  "x\n", 0, 1, escapes_ignored(1)},
        text_case{"hyperlink_with_high_bytes_in_byte_mode", bytes_escapes,
                  "\x1b]8;;http://a/é\x1b\\x\n", "x\n", 0, 1, escapes_ignored(1)},
        text_case{"device_control_string", escapes, "a\x1bP1$r\x1b\\b\n", "ab\n", 0, 2,
                  escapes_ignored(1)},
        text_case{"sos_pm_and_apc", escapes, "a\x1bXs\x1b\\b\x1b^p\x1b\\c\x1b_a\x1b\\d\n", "abcd\n",
                  0, 4, escapes_ignored(3)},
        text_case{"nf", escapes, "a\x1b(Bb\x1b#8c\x1b %Gd\n", "abcd\n", 0, 4, escapes_ignored(3)},
        text_case{"two_bytes", escapes, "a\033cb\0337c\x1bMd\x1b=e\n", "abcde\n", 0, 5,
                  escapes_ignored(4)},
        text_case{"osc_of_1023_bytes", escapes, osc_of_1023 + "a\n", "a\n", 0, 1,
                  escapes_ignored(1)},
        text_case{"osc_of_1024_bytes", escapes, osc_of_1024 + "a\n",
                  "]0;" + std::string(1019, 'x') + "a\n", 0, 1023, ignored({"33", "7"})},
        text_case{"csi_of_1023_bytes", escapes, csi_of_1023 + "a\n", "a\n", 0, 1,
                  escapes_ignored(1)},
        text_case{"csi_of_1024_bytes", escapes, csi_of_1024 + "a\n",
                  "[" + std::string(1020, '1') + ";Ha\n", 0, 1024, ignored({"33"})},
        text_case{"cluster_goes_on_across_a_dropped_sequence", escapes_in_clusters,
                  "❤\x1b]0;t\a\uFE0F\n", "❤\uFE0F\n", 0, 2, escapes_ignored(1)},
        text_case{"an_escape_alone_breaks_the_cluster", escapes_in_clusters, "❤\x1b\uFE0F\n",
                  "❤\uFE0F\n", 0, 1, ignored({"33"})},
        text_case{"backspace_passes_over_a_dropped_sequence", escapes, "中\x1b[2J\b_\n", "中\b_\n",
                  0, 2, escapes_ignored(1)},
        text_case{"string_not_ended_in_its_line", escapes, "a\x1b]0;title\nb\n", "a]0;title\n", 0,
                  9, ignored({"33"})},
        text_case{"csi_not_ended_in_its_line", escapes, "a\x1b[12\n", "a[12\n", 0, 4,
                  ignored({"33"})},
        text_case{"string_cut_by_a_cr", escapes, "\x1b]0;a\rb\x07\n", "]0;a\rb\n", 0, 4,
                  ignored({"33", "7"})},
        text_case{"string_cut_by_del", escapes, "\x1b]0;a\x7f\ab\n", "]0;ab\n", 0, 5,
                  ignored({"33", "177", "7"})},
        text_case{"device_control_string_ended_by_bel", escapes, "\x1bP1\x07x\n", "P1x\n", 0, 3,
                  ignored({"33", "7"})},
        text_case{"string_cut_by_an_escape", escapes, "\x1b]0;a\x1b[mb\n", "]0;a\x1b[mb\n", 0, 5,
                  ignored({"33"})},
        text_case{"csi_parameter_after_an_intermediate", escapes, "\x1b[1 2mx\n", "[1 2mx\n", 0, 6,
                  ignored({"33"})},
        text_case{"csi_with_a_high_byte", bytes_escapes, "\x1b[1\xffmx\n", "[1mx\n", 0, 4,
                  ignored({"33", "377"})},
        text_case{"nf_cut_by_a_control", escapes, "\x1b(\x01x\n", "(x\n", 0, 2,
                  ignored({"33", "1"})},
        text_case{"escape_then_del", escapes, "\x1b\x7fx\n", "x\n", 0, 1, ignored({"33", "177"})},
        text_case{"escape_at_the_line_end", escapes, "a\x1b\n", "a\n", 0, 1, ignored({"33"})},
        text_case{"eight_bit_csi_in_byte_mode", bytes_escapes, "\2332Jx\n", "2Jx\n", 0, 3,
                  ignored({"233"})},
        text_case{"eight_bit_csi_in_utf8", escapes, "\302\2332Jx\n", "2Jx\n", 0, 3,
                  ignored({"302", "233"})},
        text_case{"without_e1_only_the_escape_goes", utf8, "\x1b]0;t\x07x\x1b[2J\n", "]0;tx[2J\n",
                  0, 8, ignored({"33", "7", "33"})}),
    [](const auto& info) { return info.param.name; });

// Lines as grep, gcc and ls colour them: each is centred as its visible
// text is, with every escape in its place.
struct colour_case {
  std::string name;
  std::string coloured;
  std::string visible;
};

void PrintTo(const colour_case& c, std::ostream* os) {
  *os << c.name;
}

class colour_line : public engine_test, public ::testing::WithParamInterface<colour_case> {};

// Runs the visible text first to learn the pad it gets at width 80, then the coloured line, which
// must get that same pad, lose the same leading blanks and keep every escape in place. written()
// holds both runs, so the second check starts with the first output. Both lines must begin with
// the same leading blanks for the substr at lead to line up.
TEST_P(colour_line, is_centred_as_its_visible_text) {
  const colour_case& c = GetParam();
  apply(escapes, settings);
  settings.width = 80;
  feed(c.visible + "\n");
  schedule();
  const std::string plain = written();
  const std::size_t lead = c.visible.find_first_not_of(' ');
  const std::string pad = plain.substr(0, plain.find_first_not_of(' '));
  ASSERT_EQ(plain, pad + c.visible.substr(lead) + "\n");
  feed(c.coloured + "\n");
  schedule();
  EXPECT_EQ(written(), plain + pad + c.coloured.substr(lead) + "\n");
  EXPECT_EQ(errors(), "");
}

// Ended by ESC \; the gcc_warning line closes it with an empty hyperlink.
const std::string gcc_link = "\x1b]8;;https://gcc.gnu.org/onlinedocs/gcc/"
                             "Warning-Options.html#index-Wunused-variable\x1b\\";

// ESC[K after each colour is an erase that is kept, so none of these lines gives a warning; the
// leading blanks of the gcc source and caret lines are dropped as lead, like those of the visible
// text.
INSTANTIATE_TEST_SUITE_P(
    tools, colour_line,
    ::testing::Values(
        colour_case{"grep_matches",
                    "hell\x1b[01;31m\x1b[Ko\x1b[m\x1b[K w\x1b[01;31m\x1b[Ko\x1b[m\x1b[Krld",
                    "hello world"},
        colour_case{"grep_matches_at_both_ends",
                    "\x1b[01;31m\x1b[Kerror\x1b[m\x1b[K: disk \x1b[01;31m\x1b[Kerror\x1b[m\x1b[K",
                    "error: disk error"},
        colour_case{"grep_file_and_line_number",
                    "\x1b[35m\x1b[Knotes.txt\x1b[m\x1b[K\x1b[36m\x1b[K:\x1b[m\x1b[K\x1b[32m\x1b[K12"
                    "\x1b[m\x1b[K\x1b[36m\x1b[K:\x1b[m\x1b[Kdisk \x1b[01;31m\x1b[Kfull\x1b[m\x1b[K",
                    "notes.txt:12:disk full"},
        colour_case{"gcc_warning",
                    "\x1b[01m\x1b[Kmain.c:3:9:\x1b[m\x1b[K \x1b[01;35m\x1b[Kwarning: "
                    "\x1b[m\x1b[Kunused variable ‘\x1b[01m\x1b[Kx\x1b[m\x1b[K’ [\x1b[01;35m\x1b[K" +
                        gcc_link + "-Wunused-variable\x1b]8;;\x1b\\\x1b[m\x1b[K]",
                    "main.c:3:9: warning: unused variable ‘x’ [-Wunused-variable]"},
        colour_case{"gcc_source_line", "    3 |     int \x1b[01;35m\x1b[Kx\x1b[m\x1b[K;",
                    "    3 |     int x;"},
        colour_case{"gcc_caret_line", "      |         \x1b[01;35m\x1b[K^\x1b[m\x1b[K",
                    "      |         ^"},
        colour_case{"ls_names",
                    "\x1b[0m\x1b[01;34mdocs\x1b[0m  \x1b[01;32mrun.sh\x1b[0m  notes.txt",
                    "docs  run.sh  notes.txt"},
        colour_case{"ls_long_symlink",
                    "lrwxrwxrwx 1 ann ann 4 Mar  3 09:12 \x1b[0m\x1b[01;36mlast\x1b[0m -> "
                    "\x1b[01;34mdocs\x1b[0m",
                    "lrwxrwxrwx 1 ann ann 4 Mar  3 09:12 last -> docs"}),
    [](const auto& info) { return info.param.name; });

// A keycap is a digit, # or * with U+FE0F and U+20E3 after it: as a cluster
// it fills 2 columns, as terminals that draw emoji show it; without the
// selector, or by code points, it fills 1.
TEST(keycaps, all_twelve_fill_two_columns_as_clusters) {
  // measure_bytes reads a single line in the given text_mode without the engine fixture, and
  // SCOPED_TRACE names the base in any failure.
  const text_mode by_clusters{.utf8 = true, .clusters = true};
  const text_mode by_code_points{.utf8 = true};
  for (const char base : std::string("0123456789#*")) {
    SCOPED_TRACE(base);
    const std::string keycap = base + "\uFE0F\u20E3\n"s;
    EXPECT_EQ(measure_bytes(keycap, by_clusters).extent, 2);
    // The selector alone already widens the base to 2; it is the keycap mark without the selector
    // that stays at 1.
    EXPECT_EQ(measure_bytes(base + "\uFE0F\n"s, by_clusters).extent, 2);
    EXPECT_EQ(measure_bytes(base + "\u20E3\n"s, by_clusters).extent, 1);
    EXPECT_EQ(measure_bytes(keycap, by_code_points).extent, 1);
  }
}

// A last line with no end that holds only a zero-width character still reads as a line of extent
// 0, and -1 follows it. With kept escapes a lone kept sequence does the same; line is reset before
// each feed.
TEST_F(engine_test, last_line_without_end_counts_any_character_and_a_kept_escape) {
  settings.utf8 = true;
  feed("ab\n\u200b");
  EXPECT_EQ(read_line(), 2);
  EXPECT_EQ(read_line(), 0);
  EXPECT_EQ(stored(), "\u200b");
  EXPECT_EQ(read_line(), -1);

  settings.keep_escapes = true;
  for (const std::string kept : {"\x1b[0m", "\x1b[K", "\x1b[0K"}) {
    line = {};
    feed(kept);
    EXPECT_EQ(read_line(), 0);
    EXPECT_EQ(stored(), kept);
    EXPECT_EQ(read_line(), -1);
  }
  // A dropped one is nothing visible.
  feed("\x1b[2J");
  // A sequence dropped whole leaves nothing, so this input yields no line at all, only its one
  // warning.
  EXPECT_EQ(read_line(), -1);
  EXPECT_EQ(errors(), escapes_ignored(1));
}

// 1021 a's put the three bytes of 中 at bytes 1021 to 1023, across the 1023-byte mark; it is read
// whole, giving 1021 + 2 = 1023 columns. The SGR in the second line runs from byte 1021 to 1025,
// fills no column, and x makes 1022.
TEST_F(engine_test, units_across_the_old_line_limit_are_measured_whole) {
  settings.utf8 = true;
  settings.keep_escapes = true;
  const std::string filler(1021, 'a');
  feed(filler + "中\n" + filler + "\x1b[31mx\n");
  EXPECT_EQ(read_line(), 1023);
  EXPECT_EQ(stored(), filler + "中\n");
  EXPECT_EQ(read_line(), 1022);
  EXPECT_EQ(stored(), filler + "\x1b[31mx\n");
  EXPECT_EQ(errors(), "");
}

// Units that straddle the end of the input buffer are read whole from the
// next read of the input.
TEST_F(engine_test, units_split_by_a_refill_are_read_whole) {
  settings.utf8 = true;
  settings.keep_escapes = true;
  for (const std::string& unit : {"中"s, "\x1b[1;31m"s, link}) {
    SCOPED_TRACE(unit);
    // Every split point, from one byte of the unit in the first read to all but one.
    for (std::size_t before = 1; before < unit.size(); ++before) {
      const std::string line_text(99, 'a');
      std::string text;
      // text is built to exactly read_size - before bytes: 100-byte lines of 99 a's while they
      // fit, then one line of b's filling the rest, so the first `before` bytes of the unit end
      // the first read and the rest begin the next.
      while (text.size() + line_text.size() + 1 <= read_size - before)
        text += line_text + "\n";
      text += std::string(read_size - before - text.size() - 1, 'b') + "\n";
      ASSERT_EQ(text.size(), read_size - before);
      // Cleared so each attempt starts from an empty line.
      line = {};
      feed(text + unit + "x\n");
      int last = 0;
      // Reads to the end, keeping the result for the last line, the unit followed by x: 中x
      // measures 3, an escape and x measure 1.
      for (int result; (result = read_line()) >= 0;)
        last = result;
      EXPECT_EQ(last, unit == "中" ? 3 : 1);
    }
  }
  EXPECT_EQ(errors(), "");
}

// A whole run at width 20 in the given modes, with the exact output and warnings expected.
struct centred_case {
  std::string name;
  modes mode;
  std::string input;
  std::string written;
  std::string errors = {};
};

void PrintTo(const centred_case& c, std::ostream* os) {
  *os << c.name;
}

class utf8_centred : public engine_test, public ::testing::WithParamInterface<centred_case> {};

TEST_P(utf8_centred, writes_the_input_centred) {
  const centred_case& c = GetParam();
  apply(c.mode, settings);
  settings.width = 20;
  feed(c.input);
  schedule();
  EXPECT_EQ(written(), c.written);
  EXPECT_EQ(errors(), c.errors);
}

const std::string bom = "\xef\xbb\xbf";

// At width 20, 中文标题 measures 8 and gets (20 - 8) / 2 = 6. Blanks in the lead are dropped while an
// escape among them is written, and x centres at 9. In an overprinted line the smallest lead among
// its segments, 1, is taken from each, leaving 3 columns and a pad of 8 before each segment. A BOM
// first in UTF-8 is written before the pad, elsewhere it fills no column, and in byte mode its
// three bytes are rejected.
INSTANTIATE_TEST_SUITE_P(
    lines, utf8_centred,
    ::testing::Values(centred_case{"wide", utf8, "中文标题\n", spaces(6) + "中文标题\n"},
                      centred_case{"escapes_in_the_lead_are_kept", escapes,
                                   "  \x1b[1m  x  \x1b[0m\n", spaces(9) + "\x1b[1mx\x1b[0m\n"},
                      centred_case{"dropped_escapes_leave_no_trace", escapes,
                                   "\x1b]0;title\x07  abc  \x1b[2J\n", spaces(8) + "abc\n",
                                   escapes_ignored(2)},
                      centred_case{"escapes_in_every_overprinted_segment", escapes,
                                   "\x1b[1m abc\r  \x1b[4m__\n",
                                   spaces(8) + "\x1b[1mabc\r" + spaces(8) + " \x1b[4m__\n"},
                      centred_case{"byte_order_mark_first", utf8, bom + "ab\nc\n",
                                   bom + spaces(9) + "ab\n" + spaces(9) + "c\n"},
                      centred_case{"byte_order_mark_elsewhere_fills_no_column", utf8,
                                   "a" + bom + "b\n", spaces(9) + "a" + bom + "b\n"},
                      centred_case{"byte_order_mark_in_byte_mode",
                                   {.bytes = true},
                                   bom + "ab\n",
                                   spaces(9) + "ab\n",
                                   ignored({"357", "273", "277"})}),
    [](const auto& info) { return info.param.name; });

// In the head copy the BOM goes out with the first line, unchanged and unpadded, and the second
// line is centred at the default width with 32 spaces.
TEST_F(engine_test, byte_order_mark_is_copied_with_the_head) {
  settings.utf8 = true;
  settings.first_line = 2;
  feed(bom + "ab\nc\n");
  schedule();
  EXPECT_EQ(written(), bom + "ab\n" + spaces(32) + "c\n");
}

} // namespace
} // namespace midline::test_support
