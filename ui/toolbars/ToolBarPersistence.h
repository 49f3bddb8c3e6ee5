#pragma once
// The store behind a dock panel's and a toolbar's layout: an ini file or a
// key of the current user's registry, switched on by the settings' Enabled.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "classlib/Components.h"
#include "ui/toolbars/AdvToolBarPersistence.h"

// TPersistence (the settings: Location, Key, Section, Enabled) lives in
// AdvToolBarPersistence.h, shared with the ribbon.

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
