#include "sys/messages.h"

#include <windows.h>

#include <optional>
#include <string>

#include "sys/message_values.h"
#include "sys/win32/message_catalogue.h"
#include "sys/win32/text.h"

namespace ravinelo {
namespace {

// A catalogue is a few kilobytes; anything past this is none.
constexpr DWORD kMaxCatalogueSize = 1 << 20;

std::optional<MessageCatalogue>& Catalogue() {
  static std::optional<MessageCatalogue> catalogue;
  return catalogue;
}

std::string Environment(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value == nullptr ? std::string() : Utf8FromWide(value);
}

// Windows' language for the user's interface, as "fi-FI".
std::string SystemLanguage() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                       LOCALE_NAME_MAX_LENGTH, 0) == 0) {
    return {};
  }
  return Utf8FromWide(name);
}

// The bytes of the file at `path` where it is a file of a catalogue's size.
std::optional<std::string> ReadCatalogueFile(const std::string& path) {
  const HANDLE file =
      CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> bytes;
  LARGE_INTEGER size{};
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) &&
      size.QuadPart <= kMaxCatalogueSize) {
    std::string read(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD total = 0;
    while (total < read.size()) {
      DWORD got = 0;
      if (!ReadFile(file, read.data() + total,
                    static_cast<DWORD>(read.size()) - total, &got, nullptr) ||
          got == 0) {
        break;
      }
      total += got;
    }
    if (total == read.size()) bytes = std::move(read);
  }
  CloseHandle(file);
  return bytes;
}

}  // namespace

// Debian has no gettext built for Windows: the catalogues msgfmt made for
// the Linux program are read here, from the first language that has one.
void StartMessages(const std::string& locale_folder) {
  Catalogue().reset();
  if (locale_folder.empty()) return;
  for (const std::string& name :
       CatalogueLanguages(Environment(L"LANGUAGE"), Environment(L"LC_ALL"),
                          Environment(L"LC_MESSAGES"), Environment(L"LANG"),
                          SystemLanguage())) {
    const std::optional<std::string> bytes = ReadCatalogueFile(
        locale_folder + "\\" + name + "\\LC_MESSAGES\\ravinelo.mo");
    if (!bytes) continue;
    if (std::optional<MessageCatalogue> read = MessageCatalogue::Read(*bytes)) {
      Catalogue() = std::move(read);
      return;
    }
  }
}

// The program's output is UTF-8 (sys/win32/process.cc sets the console to
// it), as the catalogues are.
bool MessagesInUtf8() { return true; }

std::string Message(const char* english,
                    std::initializer_list<std::string_view> values) {
  if (Catalogue()) {
    if (const std::string* translation = Catalogue()->Find(english)) {
      return FillValues(*translation, values);
    }
  }
  return FillValues(english, values);
}

std::string PluralMessage(const char* english, const char* english_plural,
                          unsigned long count,
                          std::initializer_list<std::string_view> values) {
  if (Catalogue()) {
    if (const std::optional<std::string_view> form =
            Catalogue()->FindPlural(english, english_plural, count)) {
      return FillValues(*form, values);
    }
  }
  return FillValues(count == 1 ? english : english_plural, values);
}

}  // namespace ravinelo
