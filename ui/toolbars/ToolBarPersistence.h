#pragma once
// Where a dock panel or a toolbar keeps its layout between runs: an ini file
// or a key of the current user's registry, switched on by Enabled.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "classlib/Components.h"

enum TPersistenceLocation : Byte { plRegistry, plIniFile };

class TPersistence : public TPersistent {
  KESTRANE_CLASS(TPersistence, TPersistent)
public:
  explicit TPersistence(TComponent* AOwner) : FOwner(AOwner) {}
  TComponent* Owner() const { return FOwner; }
  TPersistenceLocation Location() const { return FLocation; }
  void SetLocation(TPersistenceLocation Value) { Set(FLocation, Value); }
  const String& Key() const { return FKey; }
  void SetKey(const String& Value) { Set(FKey, Value); }
  const String& Section() const { return FSection; }
  void SetSection(const String& Value) { Set(FSection, Value); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { Set(FEnabled, Value); }
  // Copies the four settings without telling OnChange; other classes are ignored.
  void Assign(const TPersistent* Source) override;
  TNotifyEvent OnChange;

private:
  template <class T>
  void Set(T& Field, const T& Value) {
    if (Field == Value) return;
    Field = Value;
    if (OnChange) OnChange(this);
  }
  TComponent* FOwner = nullptr;
  String FKey;
  String FSection;
  TPersistenceLocation FLocation = plRegistry;
  bool FEnabled = false;
};

// One section of the store, read once when opened. Writes are collected and
// reach the store together in Commit: an ini file is rewritten once,
// atomically, so a failed save leaves the old file whole.
class TLayoutStore {
public:
  // Raises when a registry store cannot be opened.
  TLayoutStore(const TPersistence& Settings);
  // A section of an ini file (relative names as ResolveIniFileName).
  TLayoutStore(const String& IniFile, const String& Section);
  ~TLayoutStore();
  // Every key the section held before is dropped at the commit; reads see
  // only what is written from now on.
  void EraseSection();
  // The names of the section's keys as read.
  std::vector<String> KeyNames() const;
  String ReadString(const String& Name, const String& Default) const;
  Integer ReadInteger(const String& Name, Integer Default) const;
  void WriteString(const String& Name, const String& Value);
  void WriteInteger(const String& Name, Integer Value);
  // Raises the store's error; nothing is written then.
  void Commit();
  // The ini file a relative Key names: relative names resolve in the user's
  // configuration folder, never in the current directory.
  static String ResolveIniFileName(const String& Key);

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// The most entries a stored count may announce; beyond it the section is
// taken as absent (one toolbar or control is placed per entry).
constexpr Integer MaxStoredEntries = 1024;

// A toolbar's own settings: section "UnDockedAdvToolBars".
std::unique_ptr<TPersistence> MakeToolBarPersistence(TComponent* Owner);
