#include "app/options.h"

#include <cstring>
#include <string_view>

#include "sys/messages.h"

namespace ravinelo {
namespace {

// The long options that `name` (without "--" or "=...") abbreviates; the
// one named exactly when there is one.
std::vector<const option*> Matches(std::string_view name,
                                   const option* long_options) {
  std::vector<const option*> found;
  for (const option* o = long_options; o->name != nullptr; ++o) {
    const std::string_view full = o->name;
    if (full == name) return {o};
    if (full.starts_with(name)) found.push_back(o);
  }
  return found;
}

// What was wrong with the long option `argument` ("--name" or
// "--name=value") that getopt_long refused.
std::string LongOptionFault(std::string_view argument,
                            const option* long_options, bool missing) {
  std::string_view name = argument.substr(2);
  name = name.substr(0, name.find('='));
  const std::vector<const option*> found = Matches(name, long_options);
  if (found.empty()) {
    return Message("unrecognized option '{1}'", {argument});
  }
  if (found.size() > 1) {
    std::string text =
        Message("option '{1}' is ambiguous; possibilities:", {argument});
    for (const option* o : found) text += std::string(" '--") + o->name + "'";
    return text;
  }
  const std::string full = std::string("--") + found.front()->name;
  return missing ? Message("option '{1}' requires an argument", {full})
                 : Message("option '{1}' doesn't allow an argument", {full});
}

}  // namespace

ParsedOptions ParseOptions(std::span<const char* const> arguments,
                           const char* short_options,
                           const option* long_options) {
  // getopt_long reorders its array and keeps state in globals: a copy of
  // the arguments, a fresh start (optind 0) and its own messages off.
  std::vector<std::string> storage = {"ravinelo"};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string optstring = std::string(":") + short_options;
  const int argc = static_cast<int>(storage.size());

  ParsedOptions parsed;
  optind = 0;
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv.data(), optstring.c_str(), long_options,
                          nullptr)) != -1) {
    if (c != '?' && c != ':') {
      parsed.options.emplace_back(c, optarg != nullptr ? optarg : "");
      continue;
    }
    if (!parsed.error.empty()) continue;
    // A long option's fault leaves the option itself at optind - 1 and
    // optopt 0 (unknown, ambiguous) or its value; a short option's fault
    // has its letter in optopt.
    const bool long_fault =
        optopt == 0 || optopt >= 256 ||
        (std::strchr(short_options, optopt) != nullptr &&
         std::string_view(argv[optind - 1]).starts_with("--"));
    const bool short_fault = !long_fault;
    if (short_fault) {
      const std::string letter(1, static_cast<char>(optopt));
      parsed.error =
          c == ':' ? Message("option requires an argument -- '{1}'", {letter})
                   : Message("invalid option -- '{1}'", {letter});
    } else {
      parsed.error = LongOptionFault(argv[optind - 1], long_options, c == ':');
    }
  }
  for (int i = optind; i < argc; ++i) parsed.operands.emplace_back(argv[i]);
  return parsed;
}

std::string TryHelpLine(std::string_view program) {
  return Message("Try '{1} --help' for more information.", {program}) + "\n";
}

}  // namespace ravinelo
