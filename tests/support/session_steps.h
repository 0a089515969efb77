// Steps of the dialogue that end-to-end tests take through a TmuxSession.
#ifndef RAVINELO_TESTS_SUPPORT_SESSION_STEPS_H_
#define RAVINELO_TESTS_SUPPORT_SESSION_STEPS_H_

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "tests/support/tmux_session.h"

namespace ravinelo::testing {

// From the title picture (waited for, then dismissed) to the menu; horse 1
// of race 1 of the current alternative renamed to `name`; saved with 8 for
// the current alternative; ended with 9 and exit status 0.
inline ::testing::AssertionResult RenameFirstHorseAndSave(
    const TmuxSession& tmux, std::string_view name,
    std::chrono::milliseconds deadline) {
  const auto failed = [&tmux](std::string_view step) {
    return ::testing::AssertionFailure() << "at " << step << ":\n"
                                         << tmux.Capture();
  };
  if (!tmux.WaitForChange(std::vector<std::string>(25), deadline)) {
    return failed("the title");
  }
  tmux.SendText(" ");
  if (!tmux.WaitForText("Poistu", deadline)) return failed("the menu");
  tmux.SendText("2");
  tmux.SendKeys({"Enter"});
  if (!tmux.WaitForText("1. hevonen", deadline)) return failed("race 1");
  tmux.SendText(name);
  for (int horse = 1; horse <= 8; ++horse) tmux.SendKeys({"Enter"});
  if (!tmux.WaitForText("Poistu", deadline)) return failed("the menu again");
  tmux.SendText("8");
  tmux.SendKeys({"Enter"});
  if (!tmux.WaitForText("Tallenna", deadline)) return failed("the save");
  tmux.SendKeys({"Enter"});
  if (!tmux.WaitForText("Poistu", deadline)) return failed("the saved menu");
  tmux.SendText("9");
  tmux.SendKeys({"Enter"});
  if (tmux.WaitForExit(deadline) != 0) return failed("the end");
  return ::testing::AssertionSuccess();
}

}  // namespace ravinelo::testing

#endif  // RAVINELO_TESTS_SUPPORT_SESSION_STEPS_H_
