#include "app/language.h"

#include <string>

#include "sys/messages.h"
#include "sys/paths.h"

namespace ravinelo {

void StartLanguage() {
  const std::string bin = ExecutableDirectory();
  std::string folder;
  if (!bin.empty()) {
    // Installed, then the build tree: the editor at its top, the picture
    // tools one folder down.
    for (const std::string& candidate :
         {bin + "/" + RAVINELO_LOCALE_DIR_FROM_BIN, bin + "/locale",
          bin + "/../locale"}) {
      if (DirectoryExists(candidate)) {
        folder = candidate;
        break;
      }
    }
  }
  StartMessages(folder);
}

}  // namespace ravinelo
