/*
 * Runs item collections through creation, ordering, copying and archiving, using small item
 * classes defined here. Creating an item with a collection as its owner also adds it there, so the
 * tests build their contents that way. Archives go through a binary writer and reader over a
 * string stream, and reading finds item classes by name among those registered before the tests
 * start. Hand-built byte strings fix the archive layout, and damaged ones must end in an Exception
 * at worst.
 */
#include <gtest/gtest.h>

#include <random>

#include "scene3d/foundation/XCollection.h"

namespace {

// Carries one value beyond the base item, so a lost or misplaced field shows up in Speed. Writing
// and reading must keep the same order, base part first and then Speed, because the stream holds
// no field names.
class TBehaviourA : public TXCollectionItem {
  KESTRANE_XCOLLECTION_ITEM(TBehaviourA, TXCollectionItem)
public:
  using TXCollectionItem::TXCollectionItem;
  Integer Speed = 0;
  void Assign(const TPersistent* Source) override {
    // The cast gives null for a source of another class; Speed then stays as it was and the base
    // decides what to do with the source.
    if (auto* a = dynamic_cast<const TBehaviourA*>(Source)) Speed = a->Speed;
    TXCollectionItem::Assign(Source);
  }
  void WriteToFiler(TVirtualWriter* w) override {
    TXCollectionItem::WriteToFiler(w);
    w->WriteInteger(Speed);
  }
  void ReadFromFiler(TVirtualReader* r) override {
    TXCollectionItem::ReadFromFiler(r);
    Speed = r->ReadInteger();
  }
};

// UniqueItem returning true limits a collection to one item of this class; a second one fails an
// assertion while it is being created.
class TUniqueEffect : public TXCollectionItem {
  KESTRANE_XCOLLECTION_ITEM(TUniqueEffect, TXCollectionItem)
public:
  using TXCollectionItem::TXCollectionItem;
  static bool UniqueItem() { return true; }
};

// Inherits UniqueItem, so it is refused where a TUniqueEffect is already present, although its own
// class is not there yet.
class TDerivedUnique : public TUniqueEffect {
  KESTRANE_XCOLLECTION_ITEM(TDerivedUnique, TUniqueEffect)
public:
  using TUniqueEffect::TUniqueEffect;
};

// Uses the plain class macro instead of the item macro, so it still reports its parent's item
// class, and construction must refuse it.
class TForgetful : public TBehaviourA {
  KESTRANE_CLASS(TForgetful, TBehaviourA)
public:
  using TBehaviourA::TBehaviourA;
};

// Built byte by byte because the archives contain zeros, at which a string made from a plain
// literal would end.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

// Runs during static initialisation, before the tests, so that reading can turn a stored class
// name back into a class.
const bool kRegistered = [] {
  RegisterXCollectionItemClass(XCollectionItemClassOf<TBehaviourA>());
  RegisterXCollectionItemClass(XCollectionItemClassOf<TUniqueEffect>());
  RegisterXCollectionItemClass(XCollectionItemClassOf<TBehaviourA>());  // no duplicate
  return true;
}();

}  // namespace

TEST(XCollection, ArchiveNamesEachClassOnce) {
  TXCollection c(nullptr);
  auto* a = CreateObject<TBehaviourA>(&c);
  a->SetName(u"spin");
  a->Speed = 5;
  auto* b = CreateObject<TBehaviourA>(&c);
  b->Speed = 300;
  EXPECT_EQ(c.Count(), 2);
  TStringStream out;
  TBinaryWriter w(&out);
  c.WriteToFiler(&w);
  // Small integers take a 2 and one byte, larger ones a 3 and two bytes, low byte first: 300 is
  // 0x2C + 1 * 256. Strings are a 6, a length and the characters. After the signature come version
  // 1 and count 2. The first item spells out its class name; the second refers to it by index 0.
  // Each item then has its own version 0, its name and Speed.
  std::string expected = Bytes({4, 'X', 'C', 'O', 'L', 2, 1, 2, 2}) + Bytes({6, 11}) + "TBehaviourA" +
                         Bytes({2, 0, 6, 4, 's', 'p', 'i', 'n', 2, 5}) + Bytes({2, 0}) +
                         Bytes({2, 0, 6, 0, 3, 0x2C, 1});
  EXPECT_EQ(out.Bytes(), expected);
  EXPECT_EQ(c.ArchiveVersion(), 1);

  TXCollection back(nullptr);
  out.SetPosition(0);
  TBinaryReader r(&out);
  back.ReadFromFiler(&r);
  ASSERT_EQ(back.Count(), 2);
  auto* ra = dynamic_cast<TBehaviourA*>(back.Items(0));
  ASSERT_NE(ra, nullptr);
  EXPECT_EQ(ra->Name(), u"spin");
  EXPECT_EQ(dynamic_cast<TBehaviourA*>(back.Items(1))->Speed, 300);
  EXPECT_NE(back.Items(0), a);

  // The form before the signature starts with the count.
  TStringStream old(Bytes({2, 1, 6, 11}) + "TBehaviourA" + Bytes({2, 0, 6, 0, 2, 9}));
  TBinaryReader ro(&old);
  // Reading replaces what the collection held: the two items from the previous read are gone and
  // one remains.
  back.ReadFromFiler(&ro);
  EXPECT_EQ(back.ArchiveVersion(), 0);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(dynamic_cast<TBehaviourA*>(back.Items(0))->Speed, 9);
}

TEST(XCollection, BadArchivesStopWithTheirTexts) {
  struct Case { const char* what; std::string bytes; String fragment; };
  const Case cases[] = {
      {"unknown class", Bytes({4, 'X', 'C', 'O', 'L', 2, 1, 2, 1, 6, 3}) + "TZZ",
       u"Class TZZ unknown. Add the relevant unit to your \"uses\"."},
      {"bad class index", Bytes({4, 'X', 'C', 'O', 'L', 2, 1, 2, 1, 2, 3}), u"Invalid classlistIndex: 3"},
      {"item version", Bytes({2, 1, 6, 11}) + "TBehaviourA" + Bytes({2, 1}), u"XCollection, line 409"},
      {"count beyond data", Bytes({4, 'X', 'C', 'O', 'L', 2, 1, 4, 0, 0, 0, 0x40}), u"exceeds the data"},
      {"negative count", Bytes({2, 0xFF}), u"exceeds the data"},
  };
  // Every case must throw; reaching the line after the read is itself a failure. The oversized
  // count is 0x40000000 and the negative one is the byte 0xFF read as -1, so a count has to be
  // checked against the data left before it is used.
  for (const Case& k : cases) {
    TXCollection c(nullptr);
    TStringStream in(k.bytes);
    TBinaryReader r(&in);
    try {
      c.ReadFromFiler(&r);
      ADD_FAILURE() << k.what;
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(k.fragment), String::npos) << k.what << ": " << ToUtf8(e.Message());
    }
  }
}

TEST(XCollection, UniqueItemsAndMembership) {
  TXCollection c(nullptr);
  CreateObject<TUniqueEffect>(&c);
  EXPECT_THROW(CreateObject<TUniqueEffect>(&c), EAssertionFailed);
  try {
    CreateObject<TDerivedUnique>(&c);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find(u"Addition of TDerivedUnique to TXCollection rejected."), String::npos);
  }
  EXPECT_EQ(c.Count(), 1);
  // GetOrCreate returns the same item twice.
  TXCollectionItem* g1 = c.GetOrCreate(XCollectionItemClassOf<TBehaviourA>());
  TXCollectionItem* g2 = c.GetOrCreate(XCollectionItemClassOf<TBehaviourA>());
  EXPECT_EQ(g1, g2);
  EXPECT_EQ(c.Count(), 2);
  EXPECT_EQ(g1->Index(), 1);
  g1->MoveUp();
  EXPECT_EQ(g1->Index(), 0);
  // Moving an item to another collection.
  TXCollection other(nullptr);
  // Adding an item that already has an owner moves it: it leaves the first collection, so the two
  // never hold it at once.
  other.Add(g1);
  EXPECT_EQ(c.Count(), 1);
  EXPECT_EQ(g1->Owner(), &other);
  // Deleting frees the item without it removing itself a second time;
  // freeing an item takes it out of its collection.
  other.Delete(0);
  EXPECT_EQ(other.Count(), 0);
  auto* lone = CreateObject<TBehaviourA>(&other);
  FreeObject(lone);
  EXPECT_EQ(other.Count(), 0);
  EXPECT_THROW(other.Items(0), EListError);
  EXPECT_THROW(other.Delete(0), EAssertionFailed);
  // A class that does not name its item class is refused at construction.
  EXPECT_THROW(CreateObject<TForgetful>(&other), EAssertionFailed);
}

TEST(XCollection, AssignCopiesIndependently) {
  TXCollection src(nullptr), dst(nullptr);
  auto* a = CreateObject<TBehaviourA>(&src);
  a->Speed = 3;
  a->SetName(u"first");
  CreateObject<TUniqueEffect>(&src);
  CreateObject<TBehaviourA>(&dst);
  // The item dst held beforehand is replaced, not kept, so the count is 2 and not 3.
  dst.Assign(&src);
  ASSERT_EQ(dst.Count(), 2);
  auto* c0 = dynamic_cast<TBehaviourA*>(dst.Items(0));
  ASSERT_NE(c0, nullptr);
  EXPECT_NE(c0, a);
  EXPECT_EQ(c0->Speed, 3);
  EXPECT_EQ(c0->Name(), u"first");
  EXPECT_EQ(dst.Items(1)->ClassName(), u"TUniqueEffect");
  a->Speed = 8;
  EXPECT_EQ(c0->Speed, 3);
  EXPECT_EQ(c0->GetNamePath(), u"TXCollection[0]");
  dst.Assign(nullptr);
  EXPECT_EQ(dst.Count(), 0);
  EXPECT_EQ(FindXCollectionItemClass(u"TBehaviourA"), XCollectionItemClassOf<TBehaviourA>());
  // Class names are matched case-sensitively.
  EXPECT_EQ(FindXCollectionItemClass(u"tbehavioura"), nullptr);
}

TEST(XCollection, FuzzedDataNeverCrashes) {
  TXCollection c(nullptr);
  for (int i = 0; i < 3; ++i) CreateObject<TBehaviourA>(&c)->Speed = 1000 * i;
  CreateObject<TUniqueEffect>(&c);
  TStringStream out;
  TBinaryWriter w(&out);
  c.WriteToFiler(&w);
  const std::string good = out.Bytes();
  // The fixed seed makes each run damage the same bytes, so a failing round can be repeated.
  std::mt19937 rng(99);
  for (int round = 0; round < 3000; ++round) {
    std::string bad = good;
    if (round % 3 == 0) {
      // The remainder is below the full size, so at least one byte is cut, and the result may be
      // empty.
      bad.resize(rng() % bad.size());
    } else {
      for (int k = 0, flips = 1 + rng() % 3; k < flips; ++k) bad[rng() % bad.size()] = static_cast<char>(rng());
    }
    TXCollection r(nullptr);
    TStringStream in(bad);
    TBinaryReader rd(&in);
    try {
      r.ReadFromFiler(&rd);
    } catch (const Exception&) {
    }
  }
}
