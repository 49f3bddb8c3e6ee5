// The settings file and the registry store: any content reads without a
// fault (values that make no sense fall back to their defaults), and the
// settings read save again.
#include "fuzz/FuzzTargets.h"
#include "classlib/FileSys.h"
#include "core/Enviroment.h"
#include "platform/RegistryStore.h"

void fuzz::CheckSettings(const std::uint8_t* data, std::size_t size) {
  const String file = fuzz::Put("Kestrane.ini", data, size);
  {
    platform::RegistryStore store(ToUtf8(file));
    for (const std::string& key : store.KeyNames("HKEY_CURRENT_USER\\Software"))
      for (const std::string& name : store.ValueNames("HKEY_CURRENT_USER\\Software\\" + key)) {
        platform::RegValue v;
        store.ReadValue("HKEY_CURRENT_USER\\Software\\" + key, name, v);
      }
  }
  // Last: a damaged file is set aside and replaced by a clean one, which
  // the next input overwrites again; the file set aside goes.
  oEnviroment env;
  LoadEnvironment(env, file, fuzz::Path("kestrane"));
  DeleteFile(file + u".damaged");
}
