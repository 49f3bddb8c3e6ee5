#pragma once
// Small files for the CAM tests, written into a fresh temporary folder.
#include <filesystem>
#include <fstream>
#include <string>

#include "classlib/SysUtils.h"
#include "core/Language.h"
#include "support/TestEnvironment.h"

class TCamTempFolder {
public:
  TCamTempFolder() : FDir(kestrane_test::MakeTempDir("kestrane-cam")) {}
  ~TCamTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
  }
  // Writes the text as it stands (line ends included) and returns the path.
  String Write(const std::string& name, const std::string& text) const {
    std::ofstream(FDir + "/" + name, std::ios::binary) << text;
    return Path(name);
  }
  String Path(const std::string& name) const { return FromUtf8(FDir + "/" + name); }
  std::string Read(const std::string& name) const {
    std::ifstream in(FDir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

private:
  std::string FDir;
};

// The messages file in use when a test starts is in use again when it ends,
// whatever file the test sets between.
class TMessagesFileKept {
public:
  TMessagesFileKept() : FPath(MessagesFile()) {}
  ~TMessagesFileKept() { SetMessagesFile(FPath); }
  TMessagesFileKept(const TMessagesFileKept&) = delete;
  TMessagesFileKept& operator=(const TMessagesFileKept&) = delete;

private:
  String FPath;
};
