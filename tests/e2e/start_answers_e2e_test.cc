// The title's first frame and the terminal's answers, over a
// pseudo-terminal whose far side answers as the test tells it: the picture
// goes out in the output the environment gives without waiting, an answer
// that comes later moves it to a better one, the answers never count as
// keys, and where --picture names the output nothing is asked.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "bench/pty_program.h"

namespace ravinelo {
namespace {

using bench::PtyOptions;
using bench::PtyProgram;
using bench::Received;
using std::chrono::milliseconds;

constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr std::string_view kKittyQuery = "\x1b_G";
constexpr std::string_view kSymbols256 = "\x1b[48;5;";
constexpr std::string_view kSixelStart = "\x1bP0;1;0q";
constexpr std::string_view kMenu = "Poistu";

PtyOptions Options(std::vector<std::string> arguments) {
  PtyOptions options;
  options.argv = {RAVINELO_BINARY};
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  options.environment = {{"TERM", "xterm-256color"}};
  return options;
}

TEST(StartAnswersE2eTest, LateSixelAnswerMovesTheTitleToSixelNeverAKey) {
  PtyProgram program(Options({}));
  // The queries, and the whole first picture in 256-colour symbols, before
  // the terminal has said anything.
  Received got = program.ReadUntil(kDeviceAttributesQuery, milliseconds(10000));
  ASSERT_NE(got.bytes.find(kDeviceAttributesQuery), std::string::npos)
      << got.bytes.size();
  // (The picture may come in the same read as the queries.)
  std::string first = got.bytes;
  first += program.Drain(milliseconds(300), milliseconds(10000)).bytes;
  EXPECT_NE(first.find(kSymbols256), std::string::npos);
  EXPECT_EQ(first.find(kSixelStart), std::string::npos);
  // A VT340's device attributes, sixel among them: the title as sixel, and
  // the answer taken for no key (the title would end).
  program.Write("\x1b[?63;1;2;4;6;9;15;22c");
  got = program.Drain(milliseconds(500), milliseconds(10000));
  EXPECT_NE(got.bytes.find(kSixelStart), std::string::npos);
  EXPECT_EQ(got.bytes.find(kMenu), std::string::npos);
  // The key fades it out in sixel, then the menu.
  program.Write(" ");
  got = program.ReadUntil(kMenu, milliseconds(10000));
  ASSERT_NE(got.bytes.find(kMenu), std::string::npos);
  EXPECT_NE(got.bytes.find(kSixelStart), std::string::npos);
  EXPECT_EQ(got.bytes.find(kSymbols256), std::string::npos);
}

TEST(StartAnswersE2eTest, AnswerDuringTheFadeShowsFromTheNextPass) {
  PtyProgram program(Options({}));
  Received got = program.ReadUntil(kDeviceAttributesQuery, milliseconds(10000));
  ASSERT_NE(got.bytes.find(kDeviceAttributesQuery), std::string::npos);
  program.Drain(milliseconds(300), milliseconds(10000));
  program.Write(" ");
  // A fifth of the fade in symbols (a pass sends only the rows whose
  // colours changed), then the answer.
  got = program.Drain(milliseconds(200), milliseconds(200));
  EXPECT_EQ(got.bytes.find(kSixelStart), std::string::npos);
  EXPECT_EQ(got.bytes.find(kMenu), std::string::npos);
  program.Write("\x1b[?63;4c");
  got = program.ReadUntil(kMenu, milliseconds(10000));
  const std::size_t sixel = got.bytes.find(kSixelStart);
  ASSERT_NE(sixel, std::string::npos);
  EXPECT_LT(sixel, got.bytes.find(kMenu));
}

TEST(StartAnswersE2eTest, NamedOutputAsksNothing) {
  for (const char* mode : {"--picture=256", "--picture=sixel"}) {
    PtyProgram program(Options({mode}));
    const Received got = program.Drain(milliseconds(500), milliseconds(10000));
    EXPECT_GT(got.bytes.size(), 1000u) << mode;
    EXPECT_EQ(got.bytes.find(kDeviceAttributesQuery), std::string::npos)
        << mode;
    EXPECT_EQ(got.bytes.find(kKittyQuery), std::string::npos) << mode;
    EXPECT_EQ(got.bytes.find("\x1bP+q"), std::string::npos) << mode;
  }
}

}  // namespace
}  // namespace ravinelo
