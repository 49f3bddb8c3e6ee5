#pragma once
// The small objects the ribbon pager owns for its tab row: the tab geometry
// with the shared glass switch, the tab scroll position, and the contextual
// tab groups (ranges of consecutive pages framed and captioned together).
#include "classlib/Components.h"
#include "classlib/Controls.h"
#include "classlib/StdCtrls.h"
#include "ui/styles/AdvToolBarAppearance.h"

class TAdvToolBarPager;

class TATBTabSettings : public TPersistent {
  KESTRANE_CLASS(TATBTabSettings, TPersistent)
public:
  TATBTabSettings() = default;
  // From other tab settings: the margins, height, start and end margins
  // through their writers (not the spacing, not the fitting minimums).
  void Assign(const TPersistent* Source) override;

  Integer LeftMargin() const { return FLeftMargin; }
  void SetLeftMargin(Integer Value) { Store(FLeftMargin, Value); }
  Integer RightMargin() const { return FRightMargin; }
  void SetRightMargin(Integer Value) { Store(FRightMargin, Value); }
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value) { Store(FHeight, Value); }
  Integer StartMargin() const { return FStartMargin; }
  void SetStartMargin(Integer Value) { Store(FStartMargin, Value); }
  Integer EndMargin() const { return FEndMargin; }
  void SetEndMargin(Integer Value) { Store(FEndMargin, Value); }
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value) { Store(FSpacing, Value); }
  Integer MinSpacing() const { return FMinSpacing; }
  Integer MinMargin() const { return FMinMargin; }

  // The library-wide glass flag: one switch for every pager and painter.
  bool Glass() const;
  void SetGlass(bool Value);

  TNotifyEvent OnChange;
  TNotifyEvent OnGlassChange;

private:
  void Store(Integer& Field, Integer Value) {
    if (Field == Value) return;
    Field = Value;
    if (OnChange) OnChange(this);
  }
  Integer FLeftMargin = 4, FRightMargin = 4, FHeight = 26, FStartMargin = 60, FEndMargin = 0, FSpacing = 4,
          FMinSpacing = 3, FMinMargin = 3;
};

class TATBTabScroller : public TObject {
  KESTRANE_CLASS(TATBTabScroller, TObject)
public:
  Integer Min() const { return FMin; }
  // Kept only when not above Max.
  void SetMin(Integer Value) {
    if (Value <= FMax) FMin = Value;
  }
  Integer Max() const { return FMax; }
  // Kept only when not below Min.
  void SetMax(Integer Value) {
    if (Value >= FMin) FMax = Value;
  }
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value) { FPosition = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool CanGoBack() const { return FMin < FPosition; }
  bool CanGoForward() const { return FPosition < FMax; }

private:
  Integer FMin = 0, FMax = 0, FPosition = 0;
  bool FVisible = false;
};

class TTabGroupItem : public TCollectionItem {
  KESTRANE_CLASS(TTabGroupItem, TCollectionItem)
public:
  explicit TTabGroupItem(TCollection* Collection);
  ~TTabGroupItem() override;
  // From another item: caption, image, start and end (not the alignment,
  // the appearance or the wide caption).
  void Assign(const TPersistent* Source) override;

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  const String& WideCaption() const { return FWideCaption; }
  void SetWideCaption(const String& Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  Integer TabIndexStart() const { return FTabIndexStart; }
  void SetTabIndexStart(Integer Value);
  Integer TabIndexEnd() const { return FTabIndexEnd; }
  void SetTabIndexEnd(Integer Value);
  bool DefaultAppearance() const { return FDefaultAppearance; }
  void SetDefaultAppearance(bool Value);
  TAlignment CaptionAlignment() const { return FCaptionAlignment; }
  void SetCaptionAlignment(TAlignment Value);
  TGroupAppearance* GroupAppearance() const { return FGroupAppearance.get(); }
  void SetGroupAppearance(const TGroupAppearance* Value) { FGroupAppearance->Assign(Value); }
  // Switches the group to its own colours, starting from the styler's group
  // look when the pager has one, and colours border and tab borders.
  void SetCustomColor(TColor AColor);

  // Extra per-side tab margin the group needs, and the one in force after fitting.
  Integer FTabExtraXMargin = 0;
  Integer FTabCurrentExtraXMargin = 0;

private:
  void Notify() { Changed(false); }
  String FCaption, FWideCaption;
  Integer FImageIndex = -1, FTabIndexStart = -1, FTabIndexEnd = -1;
  bool FDefaultAppearance = true;
  TAlignment FCaptionAlignment = taLeftJustify;
  std::unique_ptr<TGroupAppearance> FGroupAppearance;
};

class TTabGroups : public TCollection {
  KESTRANE_CLASS(TTabGroups, TCollection)
public:
  explicit TTabGroups(TAdvToolBarPager* AOwner);
  TTabGroupItem* Add() { return static_cast<TTabGroupItem*>(TCollection::Add()); }
  TTabGroupItem* Insert(Integer Index) { return static_cast<TTabGroupItem*>(TCollection::Insert(Index)); }
  TTabGroupItem* Items(Integer Index) const { return static_cast<TTabGroupItem*>(TCollection::Items(Index)); }
  void SetItems(Integer Index, const TTabGroupItem* Value) { TCollection::SetItems(Index, Value); }
  TPersistent* GetOwner() const override;
  TAdvToolBarPager* Pager() const { return FOwner; }

  TNotifyEvent OnChange;

protected:
  void Update(TCollectionItem*) override {
    if (OnChange) OnChange(this);
  }

private:
  TAdvToolBarPager* FOwner;
};
