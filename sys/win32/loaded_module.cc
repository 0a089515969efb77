#include "sys/loaded_module.h"

#include <windows.h>

#include "sys/messages.h"
#include "sys/win32/text.h"

namespace ravinelo {

std::optional<LoadedModule> LoadedModule::Load(const std::string& path,
                                               std::string& error) {
  // The module's own folder is searched for what it needs, not the
  // program's working folder.
  const HMODULE module = LoadLibraryExW(WideFromUtf8(path).c_str(), nullptr,
                                        LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    error = Message("{1}: cannot be loaded (Windows error {2})",
                    {path, std::to_string(GetLastError())});
    return std::nullopt;
  }
  return LoadedModule(reinterpret_cast<void*>(module));
}

void* LoadedModule::Address(const char* name) const {
  return reinterpret_cast<void*>(
      GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace ravinelo
