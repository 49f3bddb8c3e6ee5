/*
 * Exercises the typed lists through three concerns: storage, arithmetic and persistence. Storage
 * tests follow capacity, the revision counter and the move from borrowed to owned memory; the
 * arithmetic and sorting tests use small lists with hand-computed results. Persistence goes from
 * items to a tagged binary archive, then to its hexadecimal text, and back through the same
 * loader, which must refuse damaged input with an exception. The later tests send such archives
 * through object lists and component streams.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "classlib/ComponentStreams.h"
#include "scene3d/foundation/GLVectorLists.h"

namespace {
// Takes ints so that values such as 0x80 and embedded zeros can be listed without narrowing errors
// or an early end of string.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}
}  // namespace

TEST(GLVectorLists, ArchivesAndItemsText) {
  TAffineVectorList empty;
  // A tag of 2 announces a one-byte integer. The four integers are version 0, count 0, item size
  // 12 and a closing 0; the items themselves sit between the size and the closing integer.
  EXPECT_EQ(empty.SaveToString(), Bytes({2, 0, 2, 0, 2, 0x0C, 2, 0}));
  EXPECT_EQ(empty.ItemsText(), u"02000200020C0200");
  TAffineVectorList one;
  one.Add(1.0f, 2.0f, 3.0f);
  // Items are raw little-endian singles: 1.0 is 0x3F800000, stored as 00 00 80 3F.
  EXPECT_EQ(one.SaveToString(),
            Bytes({2, 0, 2, 1, 2, 0x0C, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40, 2, 0}));
  TTexPointList tex;
  tex.Add(0.5f, 1.0f);
  EXPECT_EQ(tex.ItemsText(), u"0200020102080000003F0000803F");  // no trailing integer

  TAffineVectorList back;
  back.SetItemsText(u"0200020102" u"0c" u"0000803F000000400000404002" u"00");  // lower case digits too
  ASSERT_EQ(back.Count(), 1);
  EXPECT_TRUE(Vec3fEquals(back.Get(0), {1, 2, 3}));
  // The text before ZZ is already a complete empty archive, so the item from the previous load
  // must be gone.
  back.SetItemsText(u"02000200020C0200ZZ7");  // stops at the first non-digit pair
  EXPECT_EQ(back.Count(), 0);
  TTexPointList texBack;
  texBack.SetItemsText(tex.ItemsText());
  EXPECT_TRUE(TexPointEquals(texBack.Get(0), {0.5f, 1}));
  TSingleList singles;
  singles.Add(1.5f, -2.0f);
  TSingleList singlesBack;
  singlesBack.LoadFromString(singles.SaveToString());
  EXPECT_EQ(singlesBack.Get(1), -2.0f);
}

TEST(GLVectorLists, MalformedArchivesAreRefused) {
  // An empty message means that an exception of whatever text will do.
  struct Case { const char* what; String text; String message; };
  // Tag 04 announces a four-byte integer, so FFFFFF7F is a count of 2147483647; the one-byte FF is
  // signed and means -1. A non-zero closing integer is reported as a version, just like a wrong
  // first one.
  const Case cases[] = {
      {"version 1", u"02010200020C0200", u"TAffineVectorList : unknown archive version 1"},
      {"foreign item size", u"02000201021000000000000000000000000000000000", u""},
      {"count beyond the data", u"020004FFFFFF7F020C", u""},
      {"negative count", u"020002FF020C", u""},
      {"items cut short", u"020002020C0000803F", u""},
      {"trailer missing", u"02000201020C0000803F0000004000004040", u""},
      {"trailer not zero", u"02000200020C0201", u"TAffineVectorList : unknown archive version 1"},
      {"nothing", u"", u""},
  };
  for (const Case& c : cases) {
    TAffineVectorList l;
    // Loading starts from a list that already holds an item, so refusal is tried on used storage
    // as well.
    l.Add(9.0f, 9.0f, 9.0f);
    try {
      l.SetItemsText(c.text);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const Exception& e) {
      if (!c.message.empty()) {
        EXPECT_EQ(e.Message(), c.message) << c.what;
      }
    }
  }
  // A TVectorList archive (16-byte items) is not read with a 12-byte stride.
  TVectorList v;
  v.Add(1, 2, 3, 4);
  TAffineVectorList a;
  // Both classes share the header layout; the stored item size of 16 against 12 is what gives the
  // mismatch away.
  EXPECT_THROW(a.LoadFromString(v.SaveToString()), EFilerException);
  EXPECT_EQ(a.Count(), 0);
}

TEST(GLVectorLists, GrowthRevisionAndCount) {
  TAffineVectorList a;
  EXPECT_EQ(a.Capacity(), 0);
  Cardinal r0 = a.Revision();
  EXPECT_EQ(a.Add(TVector3f{1, 1, 1}), 0);
  // Storage is first allocated by the first add, in steps of 16; the seventeenth item below brings
  // it to 32.
  EXPECT_EQ(a.Capacity(), 16);
  for (int i = 1; i < 16; ++i) a.Add(TVector3f{0, 0, 0});
  Cardinal r1 = a.Revision();
  a.Add(TVector3f{0, 0, 0});
  EXPECT_EQ(a.Capacity(), 32);
  EXPECT_GT(r1, r0);
  Cardinal r2 = a.Revision();
  a.Add(TVector3f{2, 2, 2});
  EXPECT_EQ(a.Revision(), r2 + 1);  // every add counts in this list
  // A factor of 1 changes no item, so the counter stays and users of cached data need not refresh.
  a.Scale(1);
  EXPECT_EQ(a.Revision(), r2 + 1);

  TVectorList v;
  v.Add(1, 2, 3, 4);
  // Unlike the previous list, this one does not count an add that fits. An unchanged revision is
  // therefore no proof of unchanged contents here.
  Cardinal rv = v.Revision();
  v.Add(5, 6, 7, 8);
  EXPECT_EQ(v.Revision(), rv);  // no growth, no change of the counter

  TIntegerList ints;
  // Items gained by raising the count read as zero, not as leftover memory.
  ints.SetCount(5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ints.Get(i), 0);
  EXPECT_THROW(ints.SetCount(-1), EAssertionFailed);
  // A growth delta of zero must still make room.
  TIntegerList zero;
  zero.SetGrowthDelta(0);
  for (int i = 0; i < 5; ++i) zero.Add(i);
  EXPECT_EQ(zero.Get(4), 4);
  TSingleList pop;
  // Popping an empty list gives a zero item and raises no error; check the count first if zero is
  // a valid value.
  EXPECT_EQ(pop.Pop(), 0);
  TAffineVectorList none;
  EXPECT_TRUE(Vec3fEquals(none.Pop(), {0, 0, 0}));
}

TEST(GLVectorLists, MovingItems) {
  auto make = [](std::initializer_list<int> v) {
    auto* l = new TIntegerList;
    for (int x : v) l->Add(x);
    return std::unique_ptr<TIntegerList>(l);
  };
  auto items = [](const TIntegerList& l) {
    std::vector<int> r;
    for (int i = 0; i < l.Count(); ++i) r.push_back(l.Get(i));
    return r;
  };
  auto l = make({1, 2, 3});
  // The item is taken out and put at the target index, and those between close the gap: 1 lands
  // last while 2 and 3 shift down.
  l->Move(0, 2);
  EXPECT_EQ(items(*l), (std::vector<int>{2, 3, 1}));
  l = make({1, 2, 3});
  l->Move(2, 0);
  EXPECT_EQ(items(*l), (std::vector<int>{3, 1, 2}));
  l = make({1, 2, 3, 4});
  l->Reverse();
  EXPECT_EQ(items(*l), (std::vector<int>{4, 3, 2, 1}));
  l = make({1, 2, 3, 4});
  // The arguments are the first index and the number of items, so indices 1 and 2 go.
  l->DeleteItems(1, 2);
  EXPECT_EQ(items(*l), (std::vector<int>{1, 4}));
  l = make({1, 2});
  // Two zero items open up before index 1, pushing the 2 to index 3.
  l->InsertNulls(1, 2);
  EXPECT_EQ(items(*l), (std::vector<int>{1, 0, 0, 2}));
  // Exchange through the scratch item for wider items.
  TAffineVectorList a;
  a.Add(1.0f, 0.0f, 0.0f);
  a.Add(2.0f, 0.0f, 0.0f);
  a.Exchange(0, 1);
  EXPECT_EQ(a.Get(0).X, 2);
}

TEST(GLVectorLists, BorrowedStorageAndAssign) {
  TVector3f block[4] = {};
  TAffineVectorList a;
  a.Add(1.0f, 2.0f, 3.0f);
  // The size is in bytes: 48 / 12 gives room for 4 items. Existing items are copied in, and later
  // adds write straight to the block, which must outlive its use by the list.
  a.UseMemory(block, sizeof block);
  EXPECT_EQ(a.Capacity(), 4);
  EXPECT_TRUE(Vec3fEquals(block[0], {1, 2, 3}));
  a.Add(4.0f, 5.0f, 6.0f);
  EXPECT_TRUE(Vec3fEquals(block[1], {4, 5, 6}));
  // The list holds two items, so the third add here would be the fifth and no longer fits. The
  // list moves to storage of its own, growing by 16 from 4, which is the capacity checked below.
  for (int i = 0; i < 3; ++i) a.Add(0.0f, 0.0f, 7.0f);  // leaves the block, keeps the items
  EXPECT_FALSE(a.Options().Contains(bloExternalMemory));
  EXPECT_EQ(a.Count(), 5);
  EXPECT_TRUE(Vec3fEquals(a.Get(1), {4, 5, 6}));
  // 24 bytes hold 2 items, fewer than the 5 present.
  a.UseMemory(block, 2 * sizeof(TVector3f));  // too small: nothing happens
  EXPECT_EQ(a.Capacity(), 4 + 16);

  TAffineVectorList copy;
  copy.SetTagString(u"tag");
  copy.Assign(&a);
  EXPECT_EQ(copy.Count(), 5);
  EXPECT_TRUE(Vec3fEquals(copy.Get(4), {0, 0, 7}));
  TVectorList other;
  other.Assign(&a);  // another class: sizes taken over, items zero
  EXPECT_EQ(other.Count(), 5);
  EXPECT_TRUE(Vec4fEquals(other.Get(4), {0, 0, 0, 0}));
  // Assigning null empties the list.
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Count(), 0);
}

TEST(GLVectorLists, VectorOperations) {
  TAffineVectorList a;
  TVector3f mn, mx;
  // An empty list gives inverted extents, so that the first point replaces both limits; test the
  // count before using them as a box.
  a.GetExtents(mn, mx);
  EXPECT_EQ(mn.X, std::numeric_limits<float>::infinity());
  EXPECT_EQ(mx.Z, -std::numeric_limits<float>::infinity());
  a.Add(1.0f, -2.0f, 3.0f);
  a.Add(-1.0f, 5.0f, 0.0f);
  a.GetExtents(mn, mx);
  EXPECT_TRUE(Vec3fEquals(mn, {-1, -2, 0}));
  EXPECT_TRUE(Vec3fEquals(mx, {1, 5, 3}));
  EXPECT_TRUE(Vec3fEquals(a.Sum(), {0, 3, 3}));
  // The second item becomes (0, 6, 1) here, and the translation by 10 below makes its Z 11.
  a.Translate(TVector3f{1, 1, 1});
  EXPECT_TRUE(Vec3fEquals(a.Get(0), {2, -1, 4}));
  a.TransformAsPoints(Mat4fFromTranslation(TVector3f{0, 0, 10}));
  EXPECT_EQ(a.Get(1).Z, 11);
  TAffineVectorList b, c;
  b.Add(0.0f, 0.0f, 0.0f);
  // The source lists must have equal counts; b still has one item against two in a.
  EXPECT_THROW(c.Lerp(&a, &b, 0.5f), EAssertionFailed);
  EXPECT_THROW(a.MaxSpacing(&b), EAssertionFailed);
  b.Add(2.0f, 2.0f, 2.0f);
  // Midway between (2, -1, 14) and the origin lies (1, -0.5, 7).
  c.Lerp(&a, &b, 0.5f);
  EXPECT_TRUE(Vec3fEquals(c.Get(0), {1, -0.5f, 7}));
  TVectorList v;
  c.Lerp(&v, &v, 0.5f);  // another class: nothing happens
  EXPECT_EQ(c.Count(), 2);
  c.AngleLerp(&a, &b, 0);
  EXPECT_TRUE(Vec3fEquals(c.Get(1), a.Get(1)));
  TTexPointList t;
  TBaseVectorList* base = &t;
  t.Add(1.0f, 1.0f);
  // Called through the base class with one list as both sources and target.
  base->Lerp(&t, &t, 0.5f);

  TSingleList s;
  s.Add(1.0f, 2.0f);
  s.Add(3.0f);
  EXPECT_EQ(s.Sum(), 6);
  TSingleList s1;
  try {
    // One list has three items and the other none, so adding item by item has no meaning.
    s.Offset(&s1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"SingleList count do not match");
  }
  TDoubleList d;
  d.Add(1.5);
  d.Add(2.25);
  EXPECT_EQ(d.Sum(), 3.75);
  EXPECT_EQ(d.Max(), 2.25f);
}

TEST(GLVectorLists, IntegerSearchesAndSorts) {
  TIntegerList l;
  l.Add(1, 3, 5);
  bool found;
  EXPECT_EQ(l.BinarySearch(3), 1);
  EXPECT_EQ(l.BinarySearch(4), -1);
  // A miss with the flag set returns the last item below the value: 3 at index 1 for 4, and -1
  // when the value precedes the whole list. AddSorted inserts one place after that, which is why 4
  // goes to index 2.
  EXPECT_EQ(l.BinarySearch(4, true, found), 1);
  EXPECT_FALSE(found);
  EXPECT_EQ(l.BinarySearch(0, true, found), -1);
  EXPECT_EQ(l.AddSorted(4, false), 2);
  // With duplicates ignored, -1 says that nothing was inserted.
  EXPECT_EQ(l.AddSorted(3, true), -1);
  EXPECT_EQ(l.AddSorted(3, false), 2);  // right after the equal item
  // One of the two equal items goes, not both: five items become four.
  l.RemoveSorted(3);
  EXPECT_EQ(l.Count(), 4);
  TIntegerList d;
  for (int x : {3, 1, 3, 2, 1}) d.Add(x);
  d.SortAndRemoveDuplicates();
  ASSERT_EQ(d.Count(), 3);
  EXPECT_EQ(d.Get(0), 1);
  EXPECT_EQ(d.Get(2), 3);
  EXPECT_EQ(d.MaxInteger(), 3);
  TIntegerList e;
  EXPECT_EQ(e.MinInteger(), 0);
  // Start, step and number of items: 10, 8, 6.
  e.AddSerie(10, -2, 3);
  EXPECT_EQ(e.Get(2), 6);

  TSingleList keys;
  keys.Add(-1.0f, -4.0f);
  keys.Add(2.0f);
  // These live on the stack, so the list may refer to them but must not free them.
  TObject a, b, c;
  TPersistentObjectList objs;
  objs.Add(&a);
  objs.Add(&b);
  objs.Add(&c);
  // Both bounds are inclusive. The keys -1, -4, 2 become -4, -1, 2, and the objects follow the
  // same swaps: b, a, c.
  QuickSortSingleListWithObjects(0, 2, &keys, &objs);
  EXPECT_EQ(keys.Get(0), -4);
  EXPECT_EQ(keys.Get(1), -1);
  EXPECT_EQ(objs.Items(0), &b);
  EXPECT_EQ(objs.Items(1), &a);
  EXPECT_EQ(objs.Items(2), &c);
  TSingleList keys2;
  for (float k : {5.0f, 3.0f, 9.0f, -1.0f}) keys2.Add(k);
  TList ptrs;
  int tags[4];
  for (int& t : tags) ptrs.Add(&t);
  // The keys 5, 3, 9, -1 end as -1, 3, 5, 9, so the pointer that came with -1 is first and the one
  // with 9 last.
  QuickSortSingleList(0, 3, &keys2, &ptrs);
  EXPECT_EQ(keys2.Get(0), -1);
  EXPECT_EQ(ptrs.Items(0), &tags[3]);
  EXPECT_EQ(ptrs.Items(3), &tags[2]);
}

TEST(GLVectorLists, FourByteItems) {
  T4ByteList l;
  l.Add(1.5f);
  // The casts pick the overload, and with it the member through which the four bytes have to be
  // read back.
  l.Add(Integer(-2), Integer(3));
  l.Add(Cardinal(7));
  ASSERT_EQ(l.Count(), 4);
  EXPECT_EQ(l.Get(0).Float.Value, 1.5f);
  EXPECT_EQ(l.Get(1).Int.Value, -2);
  EXPECT_EQ(l.Get(3).UInt.Value, 7u);
  EXPECT_EQ(l.Pop().UInt.Value, 7u);
  // Lookup by name finds the first class but not TIntegerList, so code that creates objects by
  // class name has to allow for a null result.
  EXPECT_EQ(GetClass(u"T4ByteList") != nullptr, true);
  EXPECT_EQ(GetClass(u"TIntegerList"), nullptr);
}

TEST(GLVectorLists, FuzzedArchivesNeverCrash) {
  TVectorList v;
  for (int i = 0; i < 5; ++i) v.Add(float(i), 2.0f, 3.0f, 1.0f);
  const std::string good = v.SaveToString();
  // The full length is left out: each shorter prefix must throw, including one cut just before the
  // closing integer.
  for (size_t n = 0; n < good.size(); ++n) {
    TVectorList r;
    EXPECT_THROW(r.LoadFromString(good.substr(0, n)), Exception) << n;
  }
  // A fixed seed replays the same damage on each run, so a failing round can be repeated.
  std::mt19937 rng(777);
  for (int round = 0; round < 3000; ++round) {
    std::string bad = good;
    for (int k = 0, flips = 1 + rng() % 3; k < flips; ++k) bad[rng() % bad.size()] = static_cast<char>(rng());
    TVectorList r;
    try {
      r.LoadFromString(bad);
      // Damage may go unnoticed in the item values, so acceptance is allowed, but the claimed size
      // must fit in the input. The product is formed in 64 bits so that a huge count cannot wrap.
      EXPECT_LE(Int64(r.Count()) * r.ItemSize(), Int64(bad.size()));
    } catch (const Exception&) {
    }
  }
}

TEST(GLVectorLists, ListsTravelInsideObjectLists) {
  TPersistentObjectList holder;
  auto* a = new TAffineVectorList;
  a->Add(1.0f, 2.0f, 3.0f);
  auto* s = new TSingleList;
  s->Add(4.0f);
  holder.Add(a);
  holder.Add(s);
  TPersistentObjectList back;
  // The lists are created anew from the archive, and the casts below check that each returned as
  // its own class.
  back.LoadFromString(holder.SaveToString());
  ASSERT_EQ(back.Count(), 2);
  auto* ra = dynamic_cast<TAffineVectorList*>(back.Items(0));
  auto* rs = dynamic_cast<TSingleList*>(back.Items(1));
  ASSERT_TRUE(ra && rs);
  EXPECT_TRUE(Vec3fEquals(ra->Get(0), {1, 2, 3}));
  EXPECT_EQ(rs->Get(0), 4);
  // The clone belongs to the caller, hence the unique_ptr.
  std::unique_ptr<TPersistentObject> clone(a->CreateClone());
  EXPECT_TRUE(Vec3fEquals(static_cast<TAffineVectorList*>(clone.get())->Get(0), {1, 2, 3}));
  // Loaded copies and originals are separate objects, so each holder is cleaned by itself.
  back.Clean();
  holder.Clean();
}

// AddNC appends into room reserved beforehand and never grows; without room
// it refuses instead of writing past the storage.
TEST(GLVectorLists, AddNCNeverGrows) {
  TAffineVectorList a;
  a.AdjustCapacityToAtLeast(2);
  // The request is a minimum, so the real capacity is read back and filled to the last place.
  const Integer cap = a.Capacity();
  for (Integer i = 0; i < cap; ++i) a.AddNC(i, 2 * i, 3);
  EXPECT_EQ(a.Count(), cap);
  EXPECT_EQ(a.Capacity(), cap);
  EXPECT_EQ(a.Get(1).Y, 2);
  // After the refusal the count is unchanged, so the list stays usable.
  EXPECT_THROW(a.AddNC(1, 1, 1), EAssertionFailed);
  EXPECT_EQ(a.Count(), cap);

  TTexPointList t;
  // A fresh list has no storage, so even the first item needs room reserved.
  EXPECT_THROW(t.AddNC(1, 2), EAssertionFailed);
  t.AdjustCapacityToAtLeast(1);
  const Integer st[2] = {5, 6};
  t.AddNC(st);
  EXPECT_EQ(t.Get(0).T, 6);

  TIntegerList ints;
  EXPECT_THROW(ints.AddNC(1), EAssertionFailed);
  ints.AdjustCapacityToAtLeast(1);
  ints.AddNC(9);
  EXPECT_EQ(ints.Get(0), 9);
  TLongWordList words;
  EXPECT_THROW(words.AddNC(1u), EAssertionFailed);
  EXPECT_EQ(words.Count(), 0);
}

// In component streams a list defines "Items": its archive as hexadecimal
// text, written also for an empty list.
TEST(GLVectorLists, ItemsDataPropertyOfComponentStreams) {
  // Stands in for a stream: it keeps the two callbacks registered under "Items" and skips other
  // names, letting the test call them directly.
  struct TTakeItems : TFiler {
    TReaderProc read;
    TWriterProc write;
    bool hasData = false;
    void DefineProperty(const String& Name, const TReaderProc& r, const TWriterProc& w, bool has) override {
      if (Name == u"Items") read = r, write = w, hasData = has;
    }
    void DefineBinaryProperty(const String&, const TStreamProc&, const TStreamProc&, bool) override {}
  };
  TTexPointList a;
  TTakeItems fa;
  DefineProperties(&a, fa);
  ASSERT_TRUE(fa.write);
  EXPECT_TRUE(fa.hasData);
  // Added after registration on purpose to check that the writer reads the list when called and
  // not a copy taken earlier.
  a.Add(0.5f, 1.0f);
  std::vector<TStreamValue> values;
  TWriter w(values);
  fa.write(w);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].Text, u"0200020102080000003F0000803F");

  TTexPointList b;
  TTakeItems fb;
  DefineProperties(&b, fb);
  TReader r(values);
  // The callback refers to b, which therefore has to outlive fb's use of it.
  fb.read(r);
  ASSERT_EQ(b.Count(), 1);
  EXPECT_EQ(b.Get(0).T, 1.0f);
}
