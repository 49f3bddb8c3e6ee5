#pragma once
// The menu stylers. Only the component types that the toolbar stylers hold
// exist so far: the menu styler's appearance, defaults and copying grow here.
#include "classlib/Components.h"

class TCustomAdvMenuStyler : public TComponent {
  KESTRANE_CLASS(TCustomAdvMenuStyler, TComponent)
public:
  using TComponent::TComponent;
  // A menu styler takes another one's look; there is nothing to copy yet.
  void Assign(const TPersistent* Source) override {
    if (!dynamic_cast<const TCustomAdvMenuStyler*>(Source)) TComponent::Assign(Source);
  }
};

class TAdvMenuStyler : public TCustomAdvMenuStyler {
  KESTRANE_CLASS(TAdvMenuStyler, TCustomAdvMenuStyler)
public:
  using TCustomAdvMenuStyler::TCustomAdvMenuStyler;
};
