#pragma once
// Opening file streams through replaceable hooks, and the base of loadable
// data files.
#include <functional>
#include <memory>

#include "classlib/Streams.h"
#include "scene3d/foundation/GLBaseClasses.h"

// Open modes used by the 3-D code.
constexpr Word fmGLCreate = 0xFF00;          // create for writing
constexpr Word fmGLReadDenyWrite = 0x0020;   // read, others may not write
constexpr Word fmGLReadShareAll = 0x0040;    // read, others may read and write

using TOpenFileStreamHook = std::function<std::unique_ptr<TStream>(const String& fileName, Word mode)>;
using TFileExistsHook = std::function<bool(const String& fileName)>;

// An embedding application may route file access through a handler object.
class TGLApplicationFileIO {
public:
  // May leave the stream empty; OpenFileStream then opens the file itself.
  std::function<void(const String& fileName, Word mode, std::unique_ptr<TStream>& stream)> OnOpenStream;
  std::function<bool(const String& fileName)> OnFileExists;
};

// Unit-wide hooks, empty unless an embedding application sets them.
extern TOpenFileStreamHook OpenFileStreamHook;
extern TFileExistsHook FileExistsHook;
// The registered handler (not owned); nullptr when none.
extern TGLApplicationFileIO* FileIOHandler;

// Opens a file through the hooks, else directly. Outside a create mode a
// missing file raises Exception "File not found: \"name\"".
std::unique_ptr<TStream> OpenFileStream(const String& fileName, Word mode);
bool StreamFileExists(const String& fileName);
// Saves what Write puts into a stream under fileName. The content is made in
// memory first, so a failing Write leaves the old file as it was; then it
// goes to the stream a hook or handler opens in create mode, or, without
// one, replaces the file atomically.
void SaveFileStream(const String& fileName, const std::function<void(TStream*)>& Write);
// True when both hooks are set or a handler is registered.
bool FileIOHooksAssigned();

enum TDataFileCapability : Byte { dfcRead, dfcWrite };
using TDataFileCapabilities = TSet<TDataFileCapability>;

// The base of loadable data files.
class TDataFile : public TGLUpdateAbleObject {
  KESTRANE_CLASS(TDataFile, TGLUpdateAbleObject)
public:
  explicit TDataFile(TPersistent* AOwner) : TGLUpdateAbleObject(AOwner) {}

  virtual TDataFileCapabilities Capabilities() const { return {dfcRead}; }
  // A new, empty object of the same class with that owner; descendants
  // override it to make their own class and copy their data.
  virtual TDataFile* CreateCopy(TPersistent* AOwner) const;
  virtual void LoadFromFile(const String& fileName);
  virtual void SaveToFile(const String& fileName);
  virtual void LoadFromStream(TStream* stream);
  virtual void SaveToStream(TStream* stream);
  virtual void Initialize() {}

  // The file name without folder of the last load or save.
  const String& ResourceName() const { return FResourceName; }
  void SetResourceName(const String& Value) { FResourceName = Value; }

private:
  String FResourceName;
};
