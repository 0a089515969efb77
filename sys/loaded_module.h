// A module: a shared library that the program loads while it runs, and
// keeps loaded until the process ends.
#ifndef RAVINELO_SYS_LOADED_MODULE_H_
#define RAVINELO_SYS_LOADED_MODULE_H_

#include <optional>
#include <string>

namespace ravinelo {

// How the name of a module file ends on this system.
#ifdef _WIN32
inline constexpr char kModuleSuffix[] = ".dll";
#else
inline constexpr char kModuleSuffix[] = ".so";
#endif

class LoadedModule {
 public:
  // Loads the module at `path`, every symbol it needs resolved at once and
  // none of its own given to other modules. None when it cannot be loaded;
  // `error` then holds the loader's one-line message.
  static std::optional<LoadedModule> Load(const std::string& path,
                                          std::string& error);

  // The module's function called `name`, taken to be of the type Function,
  // or null when the module has none.
  template <typename Function>
  Function* Find(const char* name) const {
    return reinterpret_cast<Function*>(Address(name));
  }

 private:
  explicit LoadedModule(void* handle) : handle_(handle) {}
  void* Address(const char* name) const;

  void* handle_;
};

}  // namespace ravinelo

#endif  // RAVINELO_SYS_LOADED_MODULE_H_
