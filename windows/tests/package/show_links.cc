// Lists the user's Start-menu entries as Windows reads them: for each
// shortcut under the user's Programs folder, one line of its name there,
// its target and its arguments, tab-separated, sorted by name. The user's
// Programs, local and roaming application data folders are written as
// %PROGRAMS%, %LOCALAPPDATA% and %APPDATA%, so that the lines do not depend
// on the user's name. Status 1, with the reason on standard error, when a
// shortcut cannot be read.
#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using FolderNames = std::vector<std::pair<std::wstring, std::wstring>>;

std::wstring KnownFolder(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = path;
  CoTaskMemFree(path);
  return folder;
}

// `path` with a known folder at its start written as its name.
std::wstring Named(const std::wstring& path, const FolderNames& folders) {
  for (const auto& [folder, name] : folders) {
    if (!folder.empty() && path.size() >= folder.size() &&
        CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()),
                             folder.c_str(), static_cast<int>(folder.size()),
                             TRUE) == CSTR_EQUAL) {
      return name + path.substr(folder.size());
    }
  }
  return path;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                       static_cast<int>(text.size()), nullptr,
                                       0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace

int main() {
  _setmode(_fileno(stdout), _O_BINARY);
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::fputs("show_links: COM cannot be started\n", stderr);
    return 1;
  }
  const std::wstring programs = KnownFolder(FOLDERID_Programs);
  const FolderNames folders = {
      {programs, L"%PROGRAMS%"},
      {KnownFolder(FOLDERID_LocalAppData), L"%LOCALAPPDATA%"},
      {KnownFolder(FOLDERID_RoamingAppData), L"%APPDATA%"}};
  std::vector<std::string> lines;
  int status = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(programs)) {
    if (entry.path().extension() != L".lnk") continue;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    wchar_t target[MAX_PATH] = L"";
    wchar_t arguments[1024] = L"";
    const bool read =
        SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr,
                                   CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile,
                                       reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(entry.path().c_str(), STGM_READ)) &&
        SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
        SUCCEEDED(link->GetArguments(arguments, 1024));
    if (file != nullptr) file->Release();
    if (link != nullptr) link->Release();
    const std::wstring name = Named(entry.path().wstring(), folders);
    if (!read) {
      std::fprintf(stderr, "show_links: %s cannot be read\n",
                   Utf8(name).c_str());
      status = 1;
      continue;
    }
    lines.push_back(Utf8(name) + "\t" + Utf8(Named(target, folders)) + "\t" +
                    Utf8(arguments));
  }
  std::sort(lines.begin(), lines.end());
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  CoUninitialize();
  return status;
}
