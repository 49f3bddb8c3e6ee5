#pragma once
// Where a component keeps its state between runs: an ini file (Key is its
// name, Section its section) or the registry under HKEY_CURRENT_USER (Key
// the key path, Section a subkey); used only while Enabled.
#include "classlib/Components.h"
#include "classlib/Object.h"

enum TPersistenceLocation : Byte { plRegistry, plIniFile };

class TPersistence : public TPersistent {
  KESTRANE_CLASS(TPersistence, TPersistent)
public:
  explicit TPersistence(TComponent* AOwner = nullptr) : FOwner(AOwner) {}
  void Assign(const TPersistent* Source) override {
    if (auto* s = dynamic_cast<const TPersistence*>(Source)) {
      FKey = s->FKey;
      FSection = s->FSection;
      FLocation = s->FLocation;
      FEnabled = s->FEnabled;
      // A copy is not a change of settings: no OnChange.
      return;
    }
    TPersistent::Assign(Source);
  }
  const String& Key() const { return FKey; }
  void SetKey(const String& Value) { Store(FKey, Value); }
  const String& Section() const { return FSection; }
  void SetSection(const String& Value) { Store(FSection, Value); }
  TPersistenceLocation Location() const { return FLocation; }
  void SetLocation(TPersistenceLocation Value) { Store(FLocation, Value); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { Store(FEnabled, Value); }
  TComponent* Owner() const { return FOwner; }
  TNotifyEvent OnChange;

private:
  template <class T>
  void Store(T& Field, const T& Value) {
    if (Field == Value) return;
    Field = Value;
    Changed();
  }
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TComponent* FOwner = nullptr;
  String FKey, FSection;
  TPersistenceLocation FLocation = plRegistry;
  bool FEnabled = false;
};
