/*
 * Derives a dialog's start folder and file name from a drawing's path. Folders keep their trailing
 * delimiter so a name can be appended directly; with neither folder available, the bare name
 * remains.
 */
#include "app/FileChoice.h"

#include "classlib/FileSys.h"

String DialogFolderOf(const String& DrawingPath, const String& DrawingsFolder) {
  const String folder = ExtractFilePath(DrawingPath);
  if (!folder.empty() && DirectoryExists(folder)) return folder;
  return DrawingsFolder.empty() ? String() : IncludeTrailingPathDelimiter(DrawingsFolder);
}

String FileNamedAfter(const String& DrawingPath, const String& DrawingsFolder, const String& Ext) {
  return DialogFolderOf(DrawingPath, DrawingsFolder) + ChangeFileExt(ExtractFileName(DrawingPath), Ext);
}
