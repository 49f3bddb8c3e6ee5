// The tagged binary filer, persistent objects and the persistent object list.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "classlib/FileSys.h"
#include "scene3d/foundation/GLApplicationFileIO.h"
#include "scene3d/foundation/GLPersistentClasses.h"
#include "support/TestEnvironment.h"

namespace {

// Each value is appended on its own, so zero bytes stay part of the string, which a conversion
// from a C string would cut short.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

// The loop variable must be unsigned: with a signed char, a byte such as 0xE8 would be negative
// and c >> 4 would index before the digit table. Comparing hex text also keeps failure messages
// readable.
std::string Hex(const std::string& s) {
  static const char* d = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : s) {
    r += d[c >> 4];
    r += d[c & 15];
    r += ' ';
  }
  return r;
}

// Runs f on a writer over an empty memory stream and returns what it wrote. The bytes are fetched
// while the writer is still alive, so this counts on the writer passing data on at once.
template <class F>
std::string Written(F f) {
  TStringStream ss;
  TBinaryWriter w(&ss);
  f(w);
  return ss.Bytes();
}

// A persistent element with one integer of data; it counts live instances.
class TTestItemA : public TPersistentObject {
  KESTRANE_CLASS(TTestItemA, TPersistentObject)
public:
  // Derived TTestItemB objects count here too, since their construction and destruction run
  // through this class. Tests compare against a value taken beforehand instead of expecting zero.
  static inline int Live = 0;
  TTestItemA() { ++Live; }
  ~TTestItemA() override { --Live; }
  Integer Value = 0;
  // Both directions must handle the same single integer; Value 1 becomes the bytes 2, 1, which the
  // archive tests spell out.
  void WriteToFiler(TVirtualWriter* w) override { w->WriteInteger(Value); }
  void ReadFromFiler(TVirtualReader* r) override { Value = r->ReadInteger(); }
};

// Has the same body as its base and differs only in class, which lets the tests check that
// archives and Assign go by the class and not by the data.
class TTestItemB : public TTestItemA {
  KESTRANE_CLASS(TTestItemB, TTestItemA)
};

// An object with a raw signature whose body is one Boolean.
class TSigned : public TPersistentObject {
  KESTRANE_CLASS(TSigned, TPersistentObject)
public:
  // Set before the Boolean is read, so it stays false only if loading stops ahead of the body, as
  // a wrong signature must make it do.
  bool BodyRead = false;
  std::string FileSignature() const override { return "ABCD"; }
  void WriteToFiler(TVirtualWriter* w) override { w->WriteBoolean(true); }
  void ReadFromFiler(TVirtualReader* r) override {
    BodyRead = true;
    r->ReadBoolean();
  }
};

// A plain object that removes itself from a list while it is destroyed.
class TSelfRemoving : public TObject {
public:
  explicit TSelfRemoving(TPersistentObjectList* l) : list(l) {}
  // Changes the list while the list is in the middle of freeing its items, so a loop there cannot
  // rely on a count or index taken earlier.
  ~TSelfRemoving() override { list->Remove(this); }
  TPersistentObjectList* list;
};

// Counts live instances in a variable that belongs to the test. It is held by reference and must
// outlive each object made with it.
class TCounted : public TObject {
public:
  explicit TCounted(int& c) : count(c) { ++count; }
  ~TCounted() override { --count; }
  int& count;
};

// The initialiser runs as part of static initialisation, so both classes can be found by name
// before a test loads an archive that names them.
const bool kRegistered = [] {
  RegisterClass<TTestItemA>();
  RegisterClass<TTestItemB>();
  return true;
}();

}  // namespace

TEST(BinaryFiler, ValuesAreTaggedLittleEndian) {
  struct IntCase { Integer v; std::string bytes; };
  // The writer picks the smallest signed form that fits: tag 2 with one byte, tag 3 with two, tag
  // 4 with four. The cases sit on both sides of each limit: 127 is 2, 0x7F, while 128 no longer
  // fits a signed byte and becomes 3, 0x80, 0.
  const IntCase ints[] = {
      {100, Bytes({2, 0x64})},          {1000, Bytes({3, 0xE8, 3})},      {100000, Bytes({4, 0xA0, 0x86, 1, 0})},
      {-128, Bytes({2, 0x80})},         {127, Bytes({2, 0x7F})},          {-129, Bytes({3, 0x7F, 0xFF})},
      {128, Bytes({3, 0x80, 0})},       {-32768, Bytes({3, 0, 0x80})},    {32767, Bytes({3, 0xFF, 0x7F})},
      {-32769, Bytes({4, 0xFF, 0x7F, 0xFF, 0xFF})}, {32768, Bytes({4, 0, 0x80, 0, 0})}};
  for (const IntCase& c : ints) {
    std::string out = Written([&](TBinaryWriter& w) { w.WriteInteger(c.v); });
    EXPECT_EQ(Hex(out), Hex(c.bytes)) << c.v;
    TStringStream in(out);
    EXPECT_EQ(TBinaryReader(&in).ReadInteger(), c.v);
  }
  EXPECT_EQ(Written([](TBinaryWriter& w) { w.WriteBoolean(true); }), Bytes({9}));
  // Tag 0x12 is followed by a four-byte count of UTF-16 units, not bytes: "abc" has count 3 and
  // then six bytes. An empty string still writes its count.
  EXPECT_EQ(Hex(Written([](TBinaryWriter& w) { w.WriteString(u"abc"); })),
            Hex(Bytes({0x12, 3, 0, 0, 0, 0x61, 0, 0x62, 0, 0x63, 0})));
  EXPECT_EQ(Written([](TBinaryWriter& w) { w.WriteString(u""); }), Bytes({0x12, 0, 0, 0, 0}));
  EXPECT_EQ(Written([](TBinaryWriter& w) { w.WriteAnsiString("hi"); }), Bytes({6, 2, 'h', 'i'}));
  // 300 characters do not fit the one-byte length of tag 6, so tag 12 with a four-byte length is
  // used: 0x2C + 1 * 256 = 300.
  std::string longText(300, 'x');
  std::string longOut = Written([&](TBinaryWriter& w) { w.WriteAnsiString(longText); });
  EXPECT_EQ(longOut.substr(0, 5), Bytes({12, 0x2C, 1, 0, 0}));
  // Extended: tag 5 and ten bytes (1.0 has the explicit integer bit and bias 16383).
  EXPECT_EQ(Hex(Written([](TBinaryWriter& w) { w.WriteFloat(1.0L); })),
            Hex(Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})));
  TStringStream fl(Written([](TBinaryWriter& w) { w.WriteFloat(-2.5e300L); }));
  EXPECT_EQ(TBinaryReader(&fl).ReadFloat(), -2.5e300L);
}

TEST(BinaryFiler, ReadsEveryTextFormAndListMarks) {
  struct TextCase { std::string bytes; String text; };
  // ReadString takes four tags: 6 and 12 for 8-bit text with a one-byte or four-byte length, 18
  // for UTF-16 and 20 for UTF-8. The length of tag 20 counts bytes: 6 covers two bytes for U+017E
  // and four for U+1F600, which itself becomes two UTF-16 units.
  const TextCase texts[] = {
      {Bytes({6, 3, 'a', 'b', 'c'}), u"abc"},
      {Bytes({12, 2, 0, 0, 0, 'o', 'k'}), u"ok"},
      {Bytes({18, 1, 0, 0, 0, 0x3B, 0x04}), u"\u043B"},
      {Bytes({20, 6, 0, 0, 0, 0xC5, 0xBE, 0xF0, 0x9F, 0x98, 0x80}), u"\u017E\U0001F600"},
      // A last character cut short by the end of the data.
      {Bytes({20, 2, 0, 0, 0, 'a', 0xE2}), u"a\uFFFD"},
      // 8-bit text that is not UTF-8 is taken as Windows-1250.
      {Bytes({6, 1, 0x9E}), u"\u017E"},
  };
  for (const TextCase& c : texts) {
    TStringStream in(c.bytes);
    EXPECT_EQ(TBinaryReader(&in).ReadString(), c.text) << Hex(c.bytes);
  }
  // 1 opens a list and 0 closes it. EndOfList only looks ahead, so ReadListEnd is still needed to
  // step over the closing mark and reach position 2.
  TStringStream in(Bytes({1, 0}));
  TBinaryReader r(&in);
  r.ReadListBegin();
  EXPECT_TRUE(r.EndOfList());
  EXPECT_TRUE(r.EndOfList());  // not consumed
  r.ReadListEnd();
  EXPECT_EQ(in.Position(), 2);
}

TEST(BinaryFiler, TypeErrorsAndMalformedStreamsRaise) {
  TStringStream b(Bytes({9}));
  try {
    TBinaryReader(&b).ReadInteger();
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"TBinaryReader, read type error");
  }
  EXPECT_EQ(b.Position(), 1);  // just after the offending tag
  // The value 1 stored as an integer is not converted to true; the tag itself has to be a Boolean
  // one.
  TStringStream i(Bytes({2, 1}));
  EXPECT_THROW(TBinaryReader(&i).ReadBoolean(), EReadError);

  // Short and lying streams raise a read error; none allocates what it announces.
  struct Bad { const char* what; std::string bytes; int op; };  // 0 int, 1 string, 2 float, 3 list end, 4 bool
  // Each length has to be checked against what is left in the stream before memory is set aside.
  // The wide case announces 0x7FFFFFFF units, and doubling that to get bytes would already
  // overflow a signed 32-bit size.
  const Bad bad[] = {
      {"empty", "", 0},
      {"int16 cut", Bytes({3, 0xE8}), 0},
      {"int32 cut", Bytes({4, 1, 2}), 0},
      {"short string cut", Bytes({6, 5, 'a'}), 1},
      {"long string beyond end", Bytes({12, 0xFF, 0xFF, 0xFF, 0xFF}), 1},
      {"wide string beyond end", Bytes({18, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}), 1},
      {"utf-8 beyond end", Bytes({20, 0x10, 0, 0, 0, 'a'}), 1},
      {"length cut", Bytes({18, 1, 0}), 1},
      {"float cut", Bytes({5, 0, 0, 0}), 2},
      {"list end missing", "", 3},
      {"bool missing", "", 4},
  };
  for (const Bad& c : bad) {
    TStringStream in(c.bytes);
    TBinaryReader r(&in);
    EXPECT_THROW(
        {
          switch (c.op) {
            case 0: r.ReadInteger(); break;
            case 1: r.ReadString(); break;
            case 2: r.ReadFloat(); break;
            case 3: r.ReadListEnd(); break;
            default: r.ReadBoolean(); break;
          }
        },
        EReadError)
        << c.what;
  }
}

TEST(BinaryFiler, StringListsKeepTextsAndLocalReferences) {
  TStringList src, dst;
  src.Add(u"one");
  src.Add(u"two");
  TStringStream ss;
  // Without objects the flag is false (8), followed by the count as a tagged integer (2, 2).
  TBinaryWriter(&ss).WriteTStrings(&src, false);
  EXPECT_EQ(ss.Bytes().substr(0, 3), Bytes({8, 2, 2}));
  // Reading replaces the content: with this text kept, the count below would be 3 and not 2.
  dst.Add(u"old");
  ss.SetPosition(0);
  TBinaryReader(&ss).ReadTStrings(&dst);
  ASSERT_EQ(dst.Count(), 2);
  EXPECT_EQ(dst.Strings(1), u"two");
  // Objects travel as numbers: resolved within one process through the
  // shared table, nil when read from stored bytes.
  TStringList withObj;
  withObj.AddObject(u"x", &src);
  TObjectReferenceTable refs;
  TStringStream so;
  TBinaryWriter w(&so);
  // Writer and reader must use the same table, and it has to live from the write to the read: the
  // writer stores a number for the object and the reader looks that number up. The second read has
  // no such table and gets nil for the same bytes.
  w.References = &refs;
  w.WriteTStrings(&withObj, true);
  so.SetPosition(0);
  TBinaryReader r(&so);
  r.References = &refs;
  r.ReadTStrings(&dst);
  EXPECT_EQ(dst.Objects(0), &src);
  so.SetPosition(0);
  TBinaryReader(&so).ReadTStrings(&dst);
  EXPECT_EQ(dst.Objects(0), nullptr);
}

TEST(PersistentObject, SignatureAndAssign) {
  TSigned s;
  std::string data = s.SaveToString();
  // The signature is written raw, with neither tag nor length, directly ahead of the body, here
  // the single byte 9 for true.
  EXPECT_EQ(data, Bytes({'A', 'B', 'C', 'D', 9}));
  TSigned t;
  t.LoadFromString(data);
  EXPECT_TRUE(t.BodyRead);
  TSigned u;
  // The second input is shorter than the signature itself; it must give the signature error too
  // and not a plain read error.
  for (const std::string& wrong : {Bytes({'A', 'B', 'C', 'X', 9}), Bytes({'A', 'B'})}) {
    try {
      u.LoadFromString(wrong);
      FAIL() << "accepted a wrong signature";
    } catch (const EInvalidFileSignature& e) {
      EXPECT_EQ(e.Message(), u"Invalid file signature");
    }
  }
  EXPECT_FALSE(u.BodyRead);

  TTestItemA a, a2;
  a.Value = 42;
  a2.Assign(&a);
  EXPECT_EQ(a2.Value, 42);
  // TTestItemB derives from TTestItemA and would read the same bytes, yet Assign still refuses,
  // because the classes have to match for the copy to go through the archive.
  TTestItemB b;
  EXPECT_THROW(b.Assign(&a), EConvertError);  // another class: not through the archive
  std::unique_ptr<TPersistentObject> clone(a.CreateClone());
  EXPECT_EQ(dynamic_cast<TTestItemA*>(clone.get())->Value, 42);

  try {
    RaiseUnknownArchiveVersion(u"TPersistentObjectList", 3);
  } catch (const EFilerException& e) {
    EXPECT_EQ(e.Message(), u"TPersistentObjectList : unknown archive version 3");
  }
}

// An object made from a reader holds what the archive holds; a read that
// fails leaves no object behind.
TEST(PersistentObject, CreateFromFilerReadsTheBodyOrFreesTheObject) {
  // This is the body alone, 3, 0xD2, 4. No class name is stored with it, so the class comes from
  // the template argument.
  const std::string body = Written([](TBinaryWriter& w) { w.WriteInteger(1234); });
  const int live = TTestItemA::Live;
  {
    TStringStream in(body);
    TBinaryReader r(&in);
    std::unique_ptr<TTestItemB> b(TPersistentObject::CreateFromFiler<TTestItemB>(&r));
    EXPECT_EQ(b->Value, 1234);
    EXPECT_EQ(b->ClassName(), u"TTestItemB");
    EXPECT_EQ(TTestItemA::Live, live + 1);
  }
  // The first input fails for want of a tag, the second on a string tag where an integer is due.
  // The live count has to return to its start in both cases, since the caller never receives a
  // pointer to free.
  for (const std::string& bad : {std::string(), Written([](TBinaryWriter& w) { w.WriteString(u"x"); })}) {
    TStringStream in(bad);
    TBinaryReader r(&in);
    EXPECT_ANY_THROW(TPersistentObject::CreateFromFiler<TTestItemA>(&r));
    EXPECT_EQ(TTestItemA::Live, live);
  }
}

TEST(PersistentObject, FilesAndHooks) {
  std::string dir = kestrane_test::MakeTempDir();
  String path = FromUtf8(dir + "/obj.bin");
  String missing = FromUtf8(dir + "/missing.bin");
  try {
    OpenFileStream(missing, fmGLReadShareAll);
    FAIL() << "opened a missing file";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"File not found: \"" + missing + u"\"");
  }
  EXPECT_FALSE(StreamFileExists(missing));
  { OpenFileStream(path, fmGLCreate); }
  EXPECT_TRUE(FileExists(path));

  TTestItemA a, b;
  a.Value = 7;
  a.SaveToFile(path);
  b.LoadFromFile(path);
  EXPECT_EQ(b.Value, 7);

  // Hooks take over file access.
  int opened = 0;
  OpenFileStreamHook = [&](const String&, Word) -> std::unique_ptr<TStream> {
    ++opened;
    return std::make_unique<TStringStream>(Bytes({2, 9}));
  };
  FileExistsHook = [](const String&) { return true; };
  EXPECT_TRUE(FileIOHooksAssigned());
  EXPECT_TRUE(StreamFileExists(missing));
  b.LoadFromFile(missing);
  EXPECT_EQ(b.Value, 9);
  EXPECT_EQ(opened, 1);
  // The hooks are global and this one holds a reference to the local counter, so they must be
  // cleared before the test returns or later file access would call into a dead variable.
  OpenFileStreamHook = nullptr;
  FileExistsHook = nullptr;
  EXPECT_FALSE(FileIOHooksAssigned());

  TDataFile df(nullptr);
  EXPECT_THROW(df.LoadFromFile(path), EAssertionFailed);
  // The name is recorded although the load itself raised, and it is the file name without its
  // directory.
  EXPECT_EQ(df.ResourceName(), u"obj.bin");
  std::filesystem::remove_all(dir);
}

TEST(PersistentObjectList, GrowthAndEditing) {
  TPersistentObjectList l;
  TObject dummy;
  for (int i = 0; i < 16; ++i) l.Add(&dummy);
  EXPECT_EQ(l.Capacity(), 16);
  l.Add(&dummy);
  EXPECT_EQ(l.Capacity(), 32);
  TPersistentObjectList one;
  // With a delta of 1 the capacity follows the count exactly, while the default jumps from 16 to
  // 32 at the seventeenth item. Nil entries take up a place like others.
  one.SetGrowthDelta(1);
  one.Add(nullptr);
  one.Add(nullptr);
  EXPECT_EQ(one.Capacity(), 2);

  TObject x, y;
  TPersistentObjectList p;
  for (TObject* o : {(TObject*)nullptr, &x, (TObject*)nullptr, &y, (TObject*)nullptr}) p.Add(o);
  // Drops the nils and keeps the order of the rest: nil, x, nil, y, nil becomes x, y.
  p.Pack();
  ASSERT_EQ(p.Count(), 2);
  EXPECT_EQ(p.Items(0), &x);
  EXPECT_EQ(p.Items(1), &y);
  // The list goes from x, y to y, x, and then with two nils at index 1 to y, nil, nil, x. That is
  // why Remove finds x at 3, and why a second call returns -1.
  p.Move(0, 1);
  EXPECT_EQ(p.First(), &y);
  p.InsertNils(1, 2);
  EXPECT_EQ(p.Count(), 4);
  EXPECT_EQ(p.Last(), &x);
  EXPECT_EQ(p.Remove(&x), 3);
  EXPECT_EQ(p.Remove(&x), -1);
  TPersistentObjectList empty;
  EXPECT_EQ(empty.Pop(), nullptr);
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_THROW(empty.ListIndexError(3), EListError);

  // Drops the pointers without freeing them, as it must here, since the objects live on the stack.
  p.Clear();
  for (TObject* o : {&x, &y, &dummy}) p.Add(o);
  // Where the three objects lie in memory is not known beforehand, so only the ascending order is
  // checked.
  p.Sort([&](TObject* a, TObject* b) { return a == b ? 0 : (a < b ? -1 : 1); });
  EXPECT_LT(p.Items(0), p.Items(1));
  EXPECT_LT(p.Items(1), p.Items(2));
}

TEST(PersistentObjectList, FreeingOperations) {
  int live = 0;
  TPersistentObjectList l;
  for (int i = 0; i < 5; ++i) l.Add(new TCounted(live));
  // Frees two items starting at index 1, leaving 3 of 5. After two more are added, the request
  // starting at 3 can reach only the items at 3 and 4.
  l.DeleteAndFreeItems(1, 2);
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(live, 3);
  l.Add(new TCounted(live));
  l.Add(new TCounted(live));
  l.DeleteAndFreeItems(3, 5);  // cut at the end of the list
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(live, 3);
  l.PopAndFree();
  EXPECT_EQ(live, 2);
  l.Clean();
  EXPECT_EQ(live, 0);
  EXPECT_EQ(l.Count(), 0);

  // Items that remove themselves while being destroyed.
  TPersistentObjectList s;
  for (int i = 0; i < 4; ++i) s.Add(new TSelfRemoving(&s));
  s.Clean();
  EXPECT_EQ(s.Count(), 0);
}

TEST(PersistentObjectList, ArchiveNamesEachClassOnce) {
  TPersistentObjectList l;
  auto* a1 = new TTestItemA;
  a1->Value = 1;
  auto* a2 = new TTestItemA;
  a2->Value = 2;
  auto* b = new TTestItemB;
  b->Value = 3;
  // The order covers each kind of entry: a nil, the first use of a class, a repeat of that class
  // and then a second class.
  l.Add(nullptr);
  l.Add(a1);
  l.Add(a2);
  l.Add(b);
  std::string data = l.SaveToString();
  auto wide = [](const char* s) {
    // Builds the tag 18 form by hand. The length goes into the lowest of the four count bytes
    // alone, so names have to stay under 256 characters.
    std::string r = Bytes({18, (int)std::strlen(s), 0, 0, 0});
    for (const char* p = s; *p; ++p) r += std::string{*p, '\0'};
    return r;
  };
  // Read in order: version 0 (2, 0), list begin (1), nil as reference number 0 (8, 2, 0), the
  // first class name with Value 1, then class index 0 (2, 0) in place of the name with Value 2,
  // the second class name with Value 3, and list end (0).
  std::string expected = Bytes({2, 0, 1, 8, 2, 0}) + wide("TTestItemA") + Bytes({2, 1}) + Bytes({2, 0, 2, 2}) +
                         wide("TTestItemB") + Bytes({2, 3}) + Bytes({0});
  EXPECT_EQ(Hex(data), Hex(expected));

  TPersistentObjectList back;
  back.LoadFromString(data);
  ASSERT_EQ(back.Count(), 4);
  EXPECT_EQ(back.Items(0), nullptr);
  auto* r1 = dynamic_cast<TTestItemA*>(back.Items(1));
  auto* r2 = dynamic_cast<TTestItemA*>(back.Items(2));
  ASSERT_TRUE(r1 && r2);
  EXPECT_NE(r1, r2);
  EXPECT_NE(r1, a1);
  EXPECT_EQ(r2->Value, 2);
  EXPECT_EQ(back.Items(3)->ClassName(), u"TTestItemB");
  back.Clean();
  l.Clean();
}

TEST(PersistentObjectList, ReferencesNeverComeBackAsAddresses) {
  TObject plain;
  TPersistentObjectList l;
  // A plain TObject has no body to write, so it can only travel as a reference, while the
  // persistent element next to it is stored in full.
  l.Add(&plain);
  auto* a = new TTestItemA;
  l.Add(a);
  // A clone in the same process keeps the reference and copies the element.
  std::unique_ptr<TPersistentObject> clone(l.CreateClone());
  auto* c = dynamic_cast<TPersistentObjectList*>(clone.get());
  ASSERT_EQ(c->Count(), 2);
  EXPECT_EQ(c->Items(0), &plain);
  EXPECT_NE(c->Items(1), a);
  // The copied element is freed by hand, because Clean would also delete item 0, which is the
  // stack object.
  c->DeleteAndFree(1);
  // Stored bytes hold a reference number, never an address; read back
  // elsewhere it is nil. A hostile number cannot point anywhere either.
  std::string data = l.SaveToString();
  EXPECT_EQ(data.substr(0, 6), Bytes({2, 0, 1, 8, 2, 1}));
  TPersistentObjectList back;
  back.LoadFromString(data);
  EXPECT_EQ(back.Items(0), nullptr);
  // 9 introduces a reference just as 8 does. The number 0x12345678 matches no known object and so
  // gives nil.
  back.LoadFromString(Bytes({2, 0, 1, 9, 4, 0x78, 0x56, 0x34, 0x12, 0}));
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.Items(0), nullptr);
  back.Clean();
  // Taken out first, since Clean deletes what the list holds and this object is on the stack.
  l.Remove(&plain);
  l.Clean();
}

TEST(PersistentObjectList, MalformedArchivesRaise) {
  struct Case { const char* what; std::string bytes; String message; };
  // Class indexes refer to names already met in the same archive, so index 0 directly after the
  // list begin points into an empty table. Tag 6 names are accepted as well, although the writer
  // itself uses tag 18.
  const Case cases[] = {
      {"version 1", Bytes({2, 1, 1, 0}), u"TPersistentObjectList : unknown archive version 1"},
      {"unexpected tag", Bytes({2, 0, 1, 5}), u"Broken ObjectList archive"},
      {"class index outside the table", Bytes({2, 0, 1, 2, 0, 0}), u"List index out of bounds (0)"},
      {"unregistered class", Bytes({2, 0, 1, 6, 3, 'T', 'Z', 'Z', 0}), u"Class TZZ not found"},
      {"no list begin", Bytes({2, 0, 0}), u"TBinaryReader, read type error"},
      {"no list end", Bytes({2, 0, 1}), u""},
      {"truncated", Bytes({2, 0, 1, 6, 10, 'T', 'T'}), u""},
  };
  for (const Case& c : cases) {
    TPersistentObjectList l;
    try {
      l.LoadFromString(c.bytes);
      // Unlike FAIL, this does not leave the test, so the remaining cases still run and the list
      // is still cleaned.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const Exception& e) {
      // An empty message in the table means that the exception matters but its wording does not.
      if (!c.message.empty()) {
        EXPECT_EQ(e.Message(), c.message) << c.what;
      }
    }
    l.Clean();
  }
  // A class registered by name that is no persistent object is refused.
  TPersistentObjectList l;
  EXPECT_THROW(l.LoadFromString(Bytes({2, 0, 1, 6, 7, 'T', 'O', 'b', 'j', 'e', 'c', 't', 0})), Exception);

  // Lists nested in lists: a deep chain is refused instead of exhausting the stack.
  std::string nested;
  // Opens a list whose first element is again a list, the name being 21 characters long. Repeated
  // without an end mark, each copy goes one level deeper, which would cost stack at every level if
  // depth had no limit.
  std::string head = Bytes({2, 0, 1}) + Bytes({6, 21}) + "TPersistentObjectList";
  for (int i = 0; i < 100000; ++i) nested += head;
  EXPECT_THROW(l.LoadFromString(nested), EReadError);
  l.Clean();
}

TEST(PersistentObjectList, FuzzedArchivesNeverCrash) {
  TPersistentObjectList l;
  for (int i = 0; i < 3; ++i) {
    auto* a = new TTestItemA;
    a->Value = 1000 * i;
    l.Add(a);
  }
  l.Add(nullptr);
  const std::string good = l.SaveToString();
  l.Clean();
  // Taken after Clean, so the three original items are already gone and any later difference comes
  // from the loads.
  int before = TTestItemA::Live;
  // Every truncation raises.
  for (size_t n = 0; n < good.size(); ++n) {
    TPersistentObjectList r;
    EXPECT_THROW(r.LoadFromString(good.substr(0, n)), Exception) << n;
    r.Clean();
  }
  // Random corruption either loads or raises, and leaks nothing.
  std::mt19937 rng(12345);
  // The generator has a fixed seed, so a failing round can be repeated. One to four bytes are
  // overwritten, possibly with their old value, which is why a successful load is as acceptable as
  // an exception.
  for (int round = 0; round < 2000; ++round) {
    std::string bad = good;
    int flips = 1 + rng() % 4;
    for (int k = 0; k < flips; ++k) bad[rng() % bad.size()] = static_cast<char>(rng() & 0xFF);
    TPersistentObjectList r;
    try {
      r.LoadFromString(bad);
    } catch (const Exception&) {
    }
    r.Clean();
  }
  EXPECT_EQ(TTestItemA::Live, before);
}

// Frees a list's items and, first, the items of the lists nested in it (a
// list frees its items only when cleaned).
static void DeepClean(TPersistentObjectList& list) {
  // Nested items go first because cleaning the outer list deletes the inner list object, after
  // which its items could no longer be reached. Nil entries are skipped, as dynamic_cast on null
  // gives null.
  for (Integer i = 0; i < list.Count(); ++i)
    if (auto* nested = dynamic_cast<TPersistentObjectList*>(list.Items(i))) DeepClean(*nested);
  list.Clean();
}

// A list nested in a list that fails part-way frees what the read made, at
// every depth, and leaves the list empty.
TEST(PersistentObjectList, AFailedNestedReadFreesWhatItMade) {
  TPersistentObjectList outer;
  for (int i = 0; i < 2; ++i) outer.Add(new TTestItemA);
  auto* inner = new TPersistentObjectList;
  for (int i = 0; i < 3; ++i) inner->Add(new TTestItemB);
  outer.Add(inner);
  outer.Add(new TTestItemA);
  const std::string good = outer.SaveToString();
  DeepClean(outer);
  const int live = TTestItemA::Live;
  for (size_t n = 0; n < good.size(); ++n) {
    TPersistentObjectList l;
    // The cut moves through every position, so it falls before, inside and after the inner list.
    // No Clean follows a failure, so the load itself has to have freed what it made.
    EXPECT_ANY_THROW(l.LoadFromString(good.substr(0, n))) << n;
    EXPECT_EQ(l.Count(), 0) << n;
    EXPECT_EQ(TTestItemA::Live, live) << n;
  }
  TPersistentObjectList l;
  l.LoadFromString(good);
  // Two items, three in the inner list and one at the end make 6; the inner list is not counted.
  EXPECT_EQ(TTestItemA::Live, live + 6);
  DeepClean(l);
}

// Saves made through an object's writer never leave a half-written file:
// a writer that fails keeps the old content, with and without a hook.
TEST(PersistentObject, FailedSavesKeepTheOldFile) {
  std::string dir = kestrane_test::MakeTempDir();
  String path = FromUtf8(dir + "/keep.bin");
  SaveFileStream(path, [](TStream* s) { s->WriteBuffer("old", 3); });
  // The callback fails after writing two bytes. Had they gone straight into the file, "old" would
  // be lost, so new content may replace it only once the callback has returned.
  EXPECT_THROW(SaveFileStream(path, [](TStream* s) {
                 s->WriteBuffer("ne", 2);
                 throw EWriteError(u"disk full");
               }),
               EWriteError);
  TMemoryStream m;
  m.LoadFromFile(path);
  EXPECT_EQ(std::string(static_cast<const char*>(m.Memory()), size_t(m.Size())), "old");

  int opened = 0;
  OpenFileStreamHook = [&](const String&, Word) -> std::unique_ptr<TStream> {
    ++opened;
    return std::make_unique<TMemoryStream>();
  };
  // With a hook set, the callback must finish before the hook is asked for a stream, because
  // opening one for writing could already truncate the target.
  EXPECT_THROW(SaveFileStream(path, [](TStream*) { throw EWriteError(u"disk full"); }), EWriteError);
  EXPECT_EQ(opened, 0);  // nothing was opened, so nothing was truncated
  OpenFileStreamHook = nullptr;
  std::filesystem::remove_all(dir);
}
