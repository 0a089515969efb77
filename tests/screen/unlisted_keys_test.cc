// Keys without a PC event (kUnlistedKey) and Ctrl+C as its byte 0x03,
// through the whole program: the bell in a reply, the end of the title wait
// and of the "Hit any key" wait.
#include <gtest/gtest.h>

#include <cstdio>

#include "pc/key_events.h"
#include "tests/support/program_fixture.h"

namespace ravinelo::testing {
namespace {

using UnlistedKeysTest = ProgramTest;

const KeyEvent kCtrlC{0x03, 0x2E};

TEST_F(UnlistedKeysTest, InAReplyTheBellAndNothingElse) {
  DismissTitle();
  host.Add(keys::Text("12"));
  host.Add(kUnlistedKey);
  host.Add(keys::Text("3"));
  host.Add(kCtrlC);  // the break, as in any reply
  host.Add(keys::Char('q'));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(host.bells(), 1);
  EXPECT_EQ(host.last().Row(24), "? 123*Break*");
}

TEST_F(UnlistedKeysTest, EndTheTitleWaitAndAreTakenThere) {
  for (const KeyEvent& key : {kUnlistedKey, kCtrlC}) {
    ScriptedHost script;
    host = script;
    host.Add(key);  // ends the title; not part of the first reply
    host.AddLine("9");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(host.bells(), 0);
    EXPECT_EQ(host.keys_left(), 0u);
  }
}

TEST_F(UnlistedKeysTest, EndTheKeyWait) {
  std::remove("HORSES1.DAT");
  for (const KeyEvent& key : {kUnlistedKey, kCtrlC}) {
    ScriptedHost script;
    host = script;
    DismissTitle();
    host.Add(key);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(host.keys_left(), 0u);
    EXPECT_EQ(host.last().Row(4), "Hit any key to return to system");
  }
}

}  // namespace
}  // namespace ravinelo::testing
