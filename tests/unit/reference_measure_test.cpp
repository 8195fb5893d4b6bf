// The engine's measure against the plain reference measure, on random lines
// of every kind in every text mode: lead, extent, the text written unmoved,
// whether the line holds anything visible, and the bytes dropped must agree,
// whichever vectors classify the bytes and whatever the view of the line
// tells of them.
#include "engine_fixture.h"
#include "support/reference_measure.h"

#include <random>

namespace midline::test_support {
namespace {

using namespace std::string_literals;

// Units whose place in a line matters: UTF-8 characters of every width and
// cluster role, ill-formed sequences, controls, and escapes kept, dropped
// and broken.
const std::vector<std::string> pieces = {
    "\t",
    "\b",
    "\b\b",
    "\r",
    "\xC3\xA9",                                     // é, ambiguous
    "\xE2\x97\x8B",                                 // ○, ambiguous
    "\xE4\xB8\xAD",                                 // 中, wide
    "\xEF\xBC\xA1",                                 // fullwidth A
    "\xC2\xA0",                                     // no-break space
    "\xCC\x81",                                     // combining acute accent
    "\xE2\x80\x8D",                                 // ZWJ
    "\xEF\xB8\x8F",                                 // VS16
    "\xE2\x80\x8B",                                 // zero width space, a cluster control
    "\xF0\x9F\x98\x80",                             // 😀
    "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", // 👩‍💻
    "\xE2\x9D\xA4\xEF\xB8\x8F",                     // ❤️
    "\xF0\x9F\x87\xAB",
    "\xF0\x9F\x87\xB7",                     // regional indicators F and R
    "\xD8\x80",                             // Arabic number sign, a prepend
    "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7", // Devanagari conjunct
    "\xE0\xA4\x83",                         // a spacing mark
    "\xE1\x84\x80",
    "\xE1\x85\xA1",
    "\xE1\x86\xA8", // Hangul L, V, T
    "\xC2\x85",     // NEL, a C1 control in UTF-8
    "\x80",
    "\xBF",
    "\xC0\xAF",
    "\xC3",
    "\xE4\xB8",
    "\xF0\x9F\x98",
    "\xE0\x80\x80",
    "\xED\xA0\x80",
    "\xF4\x90\x80\x80",
    "\xF8",
    "\xFF", // ill-formed
    "\x01",
    "\0"s,
    "\x0B",
    "\x1C",
    "\x7F", // controls
    "\x1B[1;31m",
    "\x1B[m",
    "\x1B[0:4m",
    "\x1B]8;;http://example.com\x07",
    "\x1B]8;id=1;x\x1B\\",
    "\x1B]8;;\xC3\xA9\x07",
    "\x1B[K",
    "\x1B[0K", // kept where escapes are
    "\x1B[1x",
    "\x1B[1K",
    "\x1B[00K",
    "\x1B[?25l",
    "\x1B[1 q",
    "\x1B]9;x\x07",
    "\x1B]0;\xC3\xA9\x1B\\",
    "\x1B]8;;\xC2\x85\x07",
    "\x1BPq#0\x1B\\",
    "\x1BX\x1B\\",
    "\x1B^pm\x1B\\",
    "\x1B_apc\x1B\\",
    "\x1B(B",
    "\x1B #",
    "\x1BM",
    "\x1B=", // dropped whole where escapes are kept
    "\x1B",
    "\x1B[1",
    "\x1B[1 2m",
    "\x1B[1\x80m",
    "\x1B]8;;a\x01\x07",
    "\x1BPx\x07",
    "\x1B]8;;\x1B",
    "\x1B(\x01",
    "\x1B\x7F",
    "\x1B\xC2\x9B", // never complete
};

class line_drawer {
public:
  explicit line_drawer(unsigned seed) : draw_(seed) {}

  std::size_t below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(draw_);
  }

  // A line of a few hundred bytes or fewer, now and then past the 1023 of
  // old, with a line end or none. One in three is made of blanks and
  // printable characters with tabs or BS among them, as most text is: the
  // short ones are measured from the classes of their bytes.
  std::string line() {
    const bool simple = below(3) == 0;
    const std::size_t length = below(8) == 0 ? 1000 + below(400) : below(simple ? 140 : 300);
    const char* const among = below(2) == 0 ? "\t" : "\b";
    std::string text;
    while (text.size() < length)
      text += simple && below(4) == 0 ? among : piece(simple ? 3 : 10);
    static const std::string ends[] = {"", "\n", "\r\n", "\f"};
    return text + ends[below(4)];
  }

  text_mode mode() {
    const std::size_t bits = below(16);
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
  }

private:
  // One of the first `kinds` kinds of piece: the first three are blanks and
  // printable characters.
  std::string piece(std::size_t kinds) {
    switch (below(kinds)) {
    case 0:
      return spaces(1 + below(10));
    case 1:
    case 2: {
      std::string run;
      for (std::size_t n = 1 + below(10); n > 0; --n)
        run += static_cast<char>('!' + below(94));
      return run;
    }
    case 3:
      return encoded(random_code_point());
    case 4: {
      // Any byte but the line ends and the Ctrl-Z that a finder never leaves in a line.
      char c = 0;
      do
        c = static_cast<char>(below(256));
      while (c == '\n' || c == '\f' || c == 26);
      return std::string(1, c);
    }
    case 5:
      if (below(20) == 0)
        return below(2) == 0 ? near_the_limit()
                             : std::string(200 + below(1000), below(2) == 0 ? ' ' : 'x');
      [[fallthrough]];
    default:
      return pieces[below(pieces.size())];
    }
  }

  // An escape sequence of 1022, 1023 or 1024 bytes, or far longer: complete
  // up to 1023 only.
  std::string near_the_limit() {
    const std::size_t length = below(4) == 0 ? 1100 : 1022 + below(3);
    switch (below(3)) {
    case 0:
      return "\x1B[" + std::string(length - 3, '1') + "m";
    case 1:
      return "\x1B]0;" + std::string(length - 5, 'x') + "\x07";
    default:
      return "\x1B" + std::string(length - 2, '(') + "B";
    }
  }

  char32_t random_code_point() {
    static const char32_t tops[] = {0x7FF, 0xFFFF, 0x10FFFF};
    for (;;) {
      const auto c = static_cast<char32_t>(0x80 + below(tops[below(3)] - 0x7F));
      if (c < 0xD800 || c > 0xDFFF)
        return c;
    }
  }

  static std::string encoded(char32_t c) {
    std::string s;
    const auto put = [&](unsigned v) { s += static_cast<char>(v); };
    if (c < 0x800) {
      put(0xC0 | c >> 6);
    } else if (c < 0x10000) {
      put(0xE0 | c >> 12);
      put(0x80 | (c >> 6 & 0x3F));
    } else {
      put(0xF0 | c >> 18);
      put(0x80 | (c >> 12 & 0x3F));
      put(0x80 | (c >> 6 & 0x3F));
    }
    put(0x80 | (c & 0x3F));
    return s;
  }

  std::mt19937 draw_;
};

// Finds lines as the centring phase does, from a file that holds the line
// after another, so that the line is already buffered when it is looked for.
class finder {
public:
  finder() : fd_(memory_file({})) {}
  ~finder() { close(fd_); }
  finder(const finder&) = delete;
  finder& operator=(const finder&) = delete;

  line_view find(const std::string& bytes, vector_width w) {
    const std::string file = "\n" + bytes;
    EXPECT_EQ(ftruncate(fd_, 0), 0);
    EXPECT_EQ(pwrite(fd_, file.data(), file.size(), 0), static_cast<ssize_t>(file.size()));
    lseek(fd_, 0, SEEK_SET);
    attach_input(*in_, fd_);
    line_view line;
    EXPECT_EQ(find_line(*in_, line, w), line_found::line);
    take_line(*in_, line);
    EXPECT_EQ(find_line(*in_, line, w), line_found::line);
    return line;
  }

private:
  int fd_;
  std::unique_ptr<input_stream> in_ = std::make_unique<input_stream>();
};

std::string describe(const text_mode& m, vector_width w, bool found) {
  return "utf8 "s + (m.utf8 ? "1" : "0") + ", ambiguous wide " + (m.ambiguous_wide ? "1" : "0") +
         ", escapes " + (m.keep_escapes ? "1" : "0") + ", clusters " + (m.clusters ? "1" : "0") +
         ", vectors " + std::to_string(static_cast<int>(w)) +
         (found ? ", as the finder found it" : ", from a bare view");
}

TEST(reference_measure, the_engine_measures_every_line_as_the_reference_does) {
  line_drawer draw(2026);
  finder found;
  std::vector<vector_width> widths = {vector_width::none, vector_width::narrow};
  if (processor_has_avx2())
    widths.push_back(vector_width::wide);
  struct {
    std::size_t bytes = 0;
    std::size_t escapes = 0;
  } dropped;
  const warning_sink counting{
      &dropped, [](void* n, unsigned char) { ++static_cast<decltype(dropped)*>(n)->bytes; },
      [](void* n) { ++static_cast<decltype(dropped)*>(n)->escapes; },
      [](void*) { ADD_FAILURE() << "a measure reported an overflow"; },
      [](void*) { ADD_FAILURE() << "a measure reported a block"; }};
  for (int round = 0; round < 3000; ++round) {
    const std::string bytes = draw.line();
    const text_mode mode = draw.mode();
    const reference_line want = reference_measure(bytes, mode);
    // A bare view knows some of the plain bytes that begin the line, and no more.
    const std::string storage = padded(bytes);
    line_view bare = view_of(storage, bytes.size());
    std::size_t plain = 0;
    while (bare.begin + plain < bare.end && is_plain(bare.begin[plain]))
      ++plain;
    bare.plain_end = bare.begin + draw.below(plain + 1);
    for (const vector_width w : widths) {
      for (const bool by_finder : {false, true}) {
        if (by_finder && bytes.empty())
          continue; // an empty input holds no line
        const line_view line = by_finder ? found.find(bytes, w) : bare;
        dropped = {};
        line_measure m;
        measure_line(line, mode, w, counting, m);
        const std::string written = unmoved(line, m, mode, w);
        SCOPED_TRACE(testing::PrintToString(bytes) + " (" + describe(mode, w, by_finder) + ")");
        ASSERT_EQ(m.lead, want.lead);
        ASSERT_EQ(m.extent, want.extent);
        ASSERT_TRUE(same_bytes(written, want.unmoved));
        ASSERT_EQ(m.visible, want.visible);
        ASSERT_EQ(dropped.bytes, want.rejected);
        ASSERT_EQ(dropped.escapes, want.escapes_dropped);
      }
    }
  }
}

} // namespace
} // namespace midline::test_support
