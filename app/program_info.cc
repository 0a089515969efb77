/*
 * Builds the version text as one string, and writes a finished text to standard output, turning a
 * failed write into one line on standard error and an exit status. The two functions share no
 * state.
 */
#include "app/program_info.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "sys/messages.h"
#include "sys/process.h"
#include "sys/write_all.h"

namespace ravinelo {

std::string VersionText(std::string_view name, std::string_view version) {
  return std::string(name) + " " + std::string(version) + "\n" +
         Message("Copyright (C) 2026 The Ravinelo developers") + "\n" +
         Message(
             "License GPLv3+: GNU GPL version 3 or later "
             "<https://gnu.org/licenses/gpl.html>.\n"
             "This is free software: you are free to change and redistribute "
             "it.\n"
             "There is NO WARRANTY, to the extent permitted by law.\n");
}

int PrintToStdout(std::string_view program, std::string_view text) {
  // A closed pipe is a failed write here, not the end of the process.
  IgnoreBrokenPipes();
  if (WriteAll(kStandardOutput, text)) return 0;
  // errno is copied at once, because the string building and the message lookup below may change
  // it before strerror turns it into the reason.
  const int error = errno;
  const std::string line = std::string(program) + ": " +
                           Message("write error: {1}", {std::strerror(error)}) +
                           "\n";
  std::fputs(line.c_str(), stderr);
  return 1;
}

}  // namespace ravinelo
