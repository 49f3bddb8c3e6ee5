#include "cam/CamData.h"

#include "classlib/FileSys.h"
#include "classlib/TextFiles.h"

TCamData CamData;

std::vector<String> ReadCamTextFile(const String& path) {
  if (!FileExists(path)) return {};
  return SplitTextLines(DecodeText(LoadFileBytes(path)));
}
