/*
 * Loads shared libraries with dlopen and looks up their symbols by name; the handle is not closed
 * when a LoadedModule goes, so addresses found stay usable.
 */
#include "sys/loaded_module.h"

#include <dlfcn.h>

#include "sys/messages.h"

namespace ravinelo {

std::optional<LoadedModule> LoadedModule::Load(const std::string& path,
                                               std::string& error) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* message = ::dlerror();
    error = message != nullptr ? message : Message("cannot load {1}", {path});
    return std::nullopt;
  }
  return LoadedModule(handle);
}

void* LoadedModule::Address(const char* name) const {
  return ::dlsym(handle_, name);
}

}  // namespace ravinelo
