/*
 * Opens, saves and tests files by name, each time asking the replaceable hook first, then the
 * registered handler, and falling back to the file system. TDataFile builds on this: its file
 * methods record the bare file name, obtain a stream and pass it to the virtual stream methods,
 * which a descendant has to override because the base versions refuse. Hooks and handler are plain
 * globals, so a change to them affects the next call from anywhere.
 */
#include "scene3d/foundation/GLApplicationFileIO.h"

#include "classlib/FileSys.h"
#include "scene3d/foundation/GLAssert.h"

TOpenFileStreamHook OpenFileStreamHook;
TFileExistsHook FileExistsHook;
TGLApplicationFileIO* FileIOHandler = nullptr;

// An assigned hook has the last word: its result is returned even when empty, and neither handler
// nor disk is tried.
std::unique_ptr<TStream> OpenFileStream(const String& fileName, Word mode) {
  if (OpenFileStreamHook) return OpenFileStreamHook(fileName, mode);
  std::unique_ptr<TStream> stream;
  if (FileIOHandler && FileIOHandler->OnOpenStream) FileIOHandler->OnOpenStream(fileName, mode, stream);
  if (!stream) {
    // A mode creates when its high byte is 0xFF: 0xFF20 passes as fmGLCreate does, while 0x0040
    // gives 0 and needs an existing file.
    if ((mode & 0xFF00) != 0xFF00 && !FileExists(fileName))
      throw Exception(u"File not found: \"" + fileName + u"\"");
    stream = std::make_unique<TFileStream>(fileName, mode);
  }
  return stream;
}

void SaveFileStream(const String& fileName, const std::function<void(TStream*)>& Write) {
  TMemoryStream mem;
  Write(&mem);
  std::unique_ptr<TStream> stream;
  // Unlike in OpenFileStream, an empty result from the hook does not end the matter: the content
  // is then saved directly.
  if (OpenFileStreamHook) stream = OpenFileStreamHook(fileName, fmGLCreate);
  else if (FileIOHandler && FileIOHandler->OnOpenStream) FileIOHandler->OnOpenStream(fileName, fmGLCreate, stream);
  if (!stream) {
    mem.SaveToFile(fileName);
    return;
  }
  if (mem.Size() > 0) stream->WriteBuffer(mem.Memory(), static_cast<Integer>(mem.Size()));
}

bool StreamFileExists(const String& fileName) {
  if (FileExistsHook) return FileExistsHook(fileName);
  if (FileIOHandler && FileIOHandler->OnFileExists) return FileIOHandler->OnFileExists(fileName);
  return FileExists(fileName);
}

bool FileIOHooksAssigned() { return (OpenFileStreamHook && FileExistsHook) || FileIOHandler != nullptr; }

// The exact class is compared, so a descendant that forgot its override fails here instead of
// getting a bare TDataFile.
TDataFile* TDataFile::CreateCopy(TPersistent* AOwner) const {
  // Without virtual constructors each descendant makes its own copies.
  if (ClassLink() != StaticClassLink())
    throw EAssertionFailed(u"CreateCopy not available for " + ClassName());
  return CreateObject<TDataFile>(AOwner);
}

void TDataFile::LoadFromFile(const String& fileName) {
  // Set before the file is opened, so a failed load has already changed the resource name.
  FResourceName = ExtractFileName(fileName);
  std::unique_ptr<TStream> stream = OpenFileStream(fileName, fmGLReadShareAll);
  LoadFromStream(stream.get());
}

void TDataFile::SaveToFile(const String& fileName) {
  FResourceName = ExtractFileName(fileName);
  SaveFileStream(fileName, [this](TStream* stream) { SaveToStream(stream); });
}

void TDataFile::LoadFromStream(TStream* stream) {
  glassert::Fail(u"Imaport for " + ClassName() + u" to " + (stream ? stream->ClassName() : String(u"nil")) +
                     u" not available.",
                 "GLApplicationFileIO", 348);
}

void TDataFile::SaveToStream(TStream* stream) {
  glassert::Fail(u"Export for " + ClassName() + u" to " + (stream ? stream->ClassName() : String(u"nil")) +
                     u" not available.",
                 "GLApplicationFileIO", 356);
}
