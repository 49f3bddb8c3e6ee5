/*
 * Implements named materials, the collection that holds them and the library that finds, applies,
 * saves and loads them. Applying an entry combines its shader, its texture matrix, its own
 * material and, where the hardware allows, the texture of a second entry found by name; UnApply
 * takes these down and may ask for another pass. Entries keep a list of users, through which
 * changes and destruction are passed on. Loading fills a separate library first and moves the
 * result over at the end. Writer and reader functions come in pairs whose field order must stay
 * the same.
 */
#include "scene3d/scene/GLMaterialLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "classlib/FileSys.h"
#include "scene3d/foundation/GLApplicationFileIO.h"
#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLUtils.h"
#include "scene3d/foundation/XOpenGL.h"

namespace {

constexpr const char* Unit = "GLMaterial";

// Ends a read at the first bad value by throwing. Since it never returns, callers need no result
// for the failed case.
[[noreturn]] void Malformed(const String& what) {
  throw EFilerException(u"TGLMaterialLibrary : invalid " + what);
}

// ---- Raw little-endian values ----------------------------------------------------------

void PutSingles(TVirtualWriter* w, const Single* v, int n) {
  // Room for four singles, so n must not exceed 4. The callers pass 3 for a vector or an opaque
  // colour and 4 for a colour with alpha or a texture plane.
  Byte buf[16];
  for (int i = 0; i < n; ++i) {
    std::uint32_t u;
    std::memcpy(&u, &v[i], 4);
    // Shifting takes the lowest byte first on any machine, so the file does not depend on the
    // host's byte order. 1.0 has the bits 3F800000 and is written as 00 00 80 3F.
    for (int k = 0; k < 4; ++k) buf[4 * i + k] = Byte(u >> (8 * k));
  }
  w->Write(buf, 4 * n);
}

// The inverse of PutSingles, with the same limit of four values.
void GetSingles(TVirtualReader* r, Single* v, int n) {
  Byte buf[16];
  r->Read(buf, 4 * n);
  for (int i = 0; i < n; ++i) {
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= std::uint32_t(buf[4 * i + k]) << (8 * k);
    std::memcpy(&v[i], &u, 4);
  }
}

// Takes the address of X and runs on through the neighbouring components, so it relies on X, Y, Z
// and W lying side by side. With 3 channels the alpha is left out of the file.
void WriteColor(TVirtualWriter* w, const TGLColor* c, int channels) { PutSingles(w, &c->Color().X, channels); }

void ReadColor(TVirtualReader* r, TGLColor* c, int channels) {
  // Starts from the present colour because a 3-channel read fills only X, Y and Z; the alpha then
  // keeps the value it had.
  TVector4f v = c->Color();
  GetSingles(r, &v.X, channels);
  c->SetDirectColor(v);
}

void WriteVector3(TVirtualWriter* w, const TGLCustomCoordinates* c) { PutSingles(w, &c->AsVector().X, 3); }

void ReadVector3(TVirtualReader* r, TGLCustomCoordinates* c) {
  // The file has no W, so the target's own W is carried over.
  TVector4f v = c->AsVector();
  GetSingles(r, &v.X, 3);
  c->SetDirectVector(v);
}

// An enumeration value read from the file, checked against its range.
template <class E>
E ReadEnum(TVirtualReader* r, int count, const char16_t* what) {
  // count is the first value not allowed: with 3, the values 0, 1 and 2 pass. The check comes
  // before the cast, so no out-of-range number ever becomes an E.
  const Integer v = r->ReadInteger();
  if (v < 0 || v >= count) Malformed(what);
  return E(v);
}

// Only the diffuse colour has its alpha stored, which makes 3 + 4 + 3 + 3 = 13 singles, or 52
// bytes. ReadFace has to take them in this order.
void WriteFace(TVirtualWriter* w, TGLFaceProperties* f) {
  WriteColor(w, f->Ambient(), 3);
  WriteColor(w, f->Diffuse(), 4);
  WriteColor(w, f->Emission(), 3);
  WriteColor(w, f->Specular(), 3);
}

void ReadFace(TVirtualReader* r, TGLFaceProperties* f) {
  ReadColor(r, f->Ambient(), 3);
  ReadColor(r, f->Diffuse(), 4);
  ReadColor(r, f->Emission(), 3);
  ReadColor(r, f->Specular(), 3);
}

// True when the texture carries a picture the file can hold.
TGraphic* StoredGraphic(TGLTexture* t) {
  // A disabled texture counts as having no picture, as does one whose image is not a
  // TGLPersistentImage; the file then records no picture for it. The returned graphic still
  // belongs to the image.
  if (!t || !t->Enabled()) return nullptr;
  auto* img = dynamic_cast<TGLPersistentImage*>(t->Image());
  if (!img) return nullptr;
  return img->Picture()->Graphic();
}

// Brings the graphic into bitmap form whatever its class, then turns the bitmap's stream into text
// with one character per byte. TextAsBitmap reverses it.
String GraphicAsText(TGraphic* g) {
  TBitmap* bmp = CreateObject<TBitmap>();
  TMemoryStream ms;
  try {
    if (auto* b = dynamic_cast<TBitmap*>(g))
      bmp->Assign(b);
    else {
      // The bitmap needs its size before the drawing, as a new one has no area to draw on.
      bmp->SetSize(g->Width(), g->Height());
      bmp->Canvas()->Draw(0, 0, g);
    }
    bmp->SaveToStream(&ms);
  } catch (...) {
    FreeObject(bmp);
    throw;
  }
  FreeObject(bmp);
  std::string bytes(size_t(ms.Size()), '\0');
  // Saving left the position at the end of the stream; without going back to the start there would
  // be nothing to read.
  ms.SetPosition(0);
  if (!bytes.empty()) ms.ReadBuffer(bytes.data(), Integer(bytes.size()));
  return BytesToLibraryText(bytes);
}

// A new bitmap from the file's picture text; the caller owns it.
TBitmap* TextAsBitmap(const String& text) {
  // Throws on a character that cannot be a byte. This happens before the bitmap is made, so there
  // is nothing to free at that point.
  const std::string bytes = LibraryTextToBytes(text);
  TMemoryStream ms;
  if (!bytes.empty()) ms.WriteBuffer(bytes.data(), Integer(bytes.size()));
  ms.SetPosition(0);
  TBitmap* bmp = CreateObject<TBitmap>();
  try {
    bmp->LoadFromStream(&ms);
  } catch (...) {
    FreeObject(bmp);
    throw;
  }
  return bmp;
}

// The order of these values is the file format. ReadTextureValues must mirror it line by line, and
// enumerations go in as their position, so a reordered enumeration would alter existing files.
void WriteTextureValues(TVirtualWriter* w, TGLTexture* t) {
  WriteColor(w, t->BorderColor(), 4);
  w->WriteInteger(t->Compression());
  w->WriteInteger(t->DepthTextureMode());
  WriteColor(w, t->EnvColor(), 4);
  w->WriteInteger(t->FilteringQuality());
  w->WriteInteger(t->ImageAlpha());
  w->WriteFloat(t->ImageBrightness());
  w->WriteFloat(t->ImageGamma());
  w->WriteInteger(t->MagFilter());
  w->WriteInteger(t->MappingMode());
  PutSingles(w, &t->MappingSCoordinates()->AsVector().X, 4);
  PutSingles(w, &t->MappingTCoordinates()->AsVector().X, 4);
  PutSingles(w, &t->MappingRCoordinates()->AsVector().X, 4);
  PutSingles(w, &t->MappingQCoordinates()->AsVector().X, 4);
  w->WriteInteger(t->MinFilter());
  w->WriteFloat(t->NormalMapScale());
  w->WriteInteger(t->TextureCompareFunc());
  w->WriteInteger(t->TextureCompareMode());
  w->WriteInteger(t->TextureFormat());
  w->WriteInteger(t->TextureMode());
  w->WriteInteger(t->TextureWrap());
  w->WriteInteger(t->TextureWrapR());
  w->WriteInteger(t->TextureWrapS());
  w->WriteInteger(t->TextureWrapT());
}

void ReadPlane(TVirtualReader* r, TGLCoordinates4* c) {
  TVector4f v;
  GetSingles(r, &v.X, 4);
  c->SetDirectVector(v);
}

void ReadTextureValues(TVirtualReader* r, TGLTexture* t) {
  ReadColor(r, t->BorderColor(), 4);
  // The number given to ReadEnum is the size of the accepted range: here 0 to 4 pass and 5 is
  // reported as malformed. An enumeration that grows needs its number raised, or the files just
  // written could not be read.
  t->SetCompression(ReadEnum<TGLInternalCompression>(r, 5, u"Compression"));
  t->SetDepthTextureMode(ReadEnum<TGLDepthTextureMode>(r, 3, u"DepthTextureMode"));
  ReadColor(r, t->EnvColor(), 4);
  t->SetFilteringQuality(ReadEnum<TGLTextureFilteringQuality>(r, 2, u"FilteringQuality"));
  t->SetImageAlpha(ReadEnum<TGLTextureImageAlpha>(r, 10, u"ImageAlpha"));
  t->SetImageBrightness(Single(r->ReadFloat()));
  t->SetImageGamma(Single(r->ReadFloat()));
  t->SetMagFilter(ReadEnum<TGLMagFilter>(r, 2, u"MagFilter"));
  t->SetMappingMode(ReadEnum<TGLTextureMappingMode>(r, 8, u"MappingMode"));
  ReadPlane(r, t->MappingSCoordinates());
  ReadPlane(r, t->MappingTCoordinates());
  ReadPlane(r, t->MappingRCoordinates());
  ReadPlane(r, t->MappingQCoordinates());
  t->SetMinFilter(ReadEnum<TGLMinFilter>(r, 6, u"MinFilter"));
  t->SetNormalMapScale(Single(r->ReadFloat()));
  t->SetTextureCompareFunc(ReadEnum<TComparisonFunction>(r, 8, u"TextureCompareFunc"));
  t->SetTextureCompareMode(ReadEnum<TGLTextureCompareMode>(r, 2, u"TextureCompareMode"));
  const auto format = ReadEnum<TGLTextureFormat>(r, 13, u"TextureFormat");
  // The value is read in any case, to keep the stream in step, but tfExtended is not applied: the
  // texture keeps the format it already has.
  if (format != tfExtended) t->SetTextureFormat(format);
  t->SetTextureMode(ReadEnum<TGLTextureMode>(r, 5, u"TextureMode"));
  t->SetTextureWrap(ReadEnum<TGLTextureWrap>(r, 5, u"TextureWrap"));
  t->SetTextureWrapR(ReadEnum<TGLSeparateTextureWrap>(r, 6, u"TextureWrapR"));
  t->SetTextureWrapS(ReadEnum<TGLSeparateTextureWrap>(r, 6, u"TextureWrapS"));
  t->SetTextureWrapT(ReadEnum<TGLSeparateTextureWrap>(r, 6, u"TextureWrapT"));
}

// Start values for a texture that is given a picture: smooth filtering with mipmaps, and a colour
// multiplied with the lit surface. A loaded file of version 3 or later overwrites the filters and
// the mode afterwards.
void SetTexturedDefaults(TGLTexture* t) {
  t->SetMinFilter(miLinearMipmapLinear);
  t->SetMagFilter(maLinear);
  t->SetTextureMode(tmModulate);
  t->SetDisabled(false);
}

}  // namespace

Integer GLLibMaterialNameHash(const String& name) {
  // Starts from the length, then doubles and adds the low byte of each character: "AB" gives 2,
  // then 4 + 65 = 69, then 138 + 66 = 204. Unsigned arithmetic simply wraps on long names.
  // Different names can meet, as "AC" and "BA" both give 205, so an equal hash never proves an
  // equal name.
  std::uint32_t h = std::uint32_t(name.size());
  for (char16_t c : name) h = 2 * h + (std::uint32_t(c) & 0xFF);
  return Integer(h);
}

String BytesToLibraryText(const std::string& bytes) {
  String s;
  s.reserve(bytes.size());
  // Going through unsigned char keeps bytes from 80 to FF hexadecimal as 128 to 255 instead of
  // sign-extending them, so the way back is exact.
  for (unsigned char b : bytes) s.push_back(char16_t(b));
  return s;
}

std::string LibraryTextToBytes(const String& text) {
  std::string b;
  b.reserve(text.size());
  for (char16_t c : text) {
    // BytesToLibraryText yields nothing above FF, so a larger character means damaged text.
    // Cutting it down to a byte would silently change the picture.
    if (c > 0xFF) Malformed(u"picture data");
    b.push_back(char(c));
  }
  return b;
}

// ---- TGLLibMaterial ------------------------------------------------------------------------

namespace {
// Ties each property name to its getter and setter, so a value set by name gets the same treatment
// as one set in code, such as the registering done by SetShader.
const auto kPublishedLibMaterial =
    TPublished<TGLLibMaterial>()
        .Str(u"Name", &TGLLibMaterial::Name, &TGLLibMaterial::SetName)
        .Int(u"Tag", &TGLLibMaterial::Tag, &TGLLibMaterial::SetTag)
        .Object(u"Material", &TGLLibMaterial::Material, &TGLLibMaterial::SetMaterial)
        .Object(u"TextureOffset", &TGLLibMaterial::TextureOffset, &TGLLibMaterial::SetTextureOffset)
        .Object(u"TextureScale", &TGLLibMaterial::TextureScale, &TGLLibMaterial::SetTextureScale)
        .Real(u"TextureRotate", &TGLLibMaterial::TextureRotate, &TGLLibMaterial::SetTextureRotate)
        .Str(u"Texture2Name", &TGLLibMaterial::Texture2Name, &TGLLibMaterial::SetTexture2Name)
        .Object(u"Shader", &TGLLibMaterial::Shader, &TGLLibMaterial::SetShader);
}  // namespace

// Material, offset and scale belong to this entry and are freed in the destructor.
// CalculateTextureMatrix reads both coordinates, so the change handlers are attached only once
// both exist. The W of 0 in each start value matches the comparison made there for the identity
// case.
TGLLibMaterial::TGLLibMaterial(TCollection* ACollection) : TGLAbstractLibMaterial(ACollection) {
  FMaterial = CreateObject<TGLMaterial>(this);
  FTextureOffset = TGLCustomCoordinates::CreateInitialized<TGLCoordinates3>(this, {0, 0, 0, 0}, CsPoint);
  FTextureScale = TGLCustomCoordinates::CreateInitialized<TGLCoordinates3>(this, {1, 1, 1, 0}, CsPoint);
  FTextureOffset->OnNotifyChange = [this](TObject*) { CalculateTextureMatrix(); };
  FTextureScale->OnNotifyChange = [this](TObject*) { CalculateTextureMatrix(); };
}

void TGLLibMaterial::AfterConstruction() {
  TGLAbstractLibMaterial::AfterConstruction();
  // In an otherwise empty library the first entry becomes "LibMaterial" and the next
  // "LibMaterial1". An entry without a collection keeps an empty name.
  if (auto* m = Materials()) FName = m->MakeUniqueName(u"LibMaterial");
  FNameHashKey = GLLibMaterialNameHash(FName);
  // Asking for Texture() also makes the texture, so a library entry has a texture object from the
  // start, whether or not it is enabled. The handler routes file names through the owning
  // library's search paths.
  FMaterial->Texture()->OnTextureNeeded = [this](TObject* s, String& n) { DoOnTextureNeeded(s, n); };
}

// Undoes links in both directions while the object is still whole. First it leaves its shader and
// second-texture entry, then it tells its own users to forget it; the destructor frees the
// material only after that.
void TGLLibMaterial::BeforeDestruction() {
  SetShader(nullptr);
  SetTexture2Name(String());
  // Works on a copy, so the loop stays valid if a user removes itself from FUserList while it is
  // being told.
  const std::vector<TObject*> users = FUserList;
  for (TObject* u : users) {
    if (auto* m = dynamic_cast<TGLMaterial*>(u)) {
      m->LibMaterialDestroyed(this);
    } else if (auto* lm = dynamic_cast<TGLLibMaterial*>(u)) {
      // A library material that used this one as its second texture loses the name along with the
      // pointer, so it does not look for the entry again.
      lm->libMatTexture2 = nullptr;
      lm->FTexture2Name.clear();
    }
  }
  FUserList.clear();
  TGLAbstractLibMaterial::BeforeDestruction();
}

TGLLibMaterial::~TGLLibMaterial() {
  FreeObject(FMaterial);
  FreeObject(FTextureOffset);
  FreeObject(FTextureScale);
}

TGLLibMaterials* TGLLibMaterial::Materials() const { return dynamic_cast<TGLLibMaterials*>(Collection()); }

TGLMaterialLibrary* TGLLibMaterial::MaterialLibrary() const {
  auto* m = Materials();
  return m ? m->Library() : nullptr;
}

// While the library is loading, or without a collection, the name is taken as it stands. Otherwise
// a name already taken gets a number, so after SetName("Rock") the entry may be called "Rock1";
// read Name() back when the exact name matters.
void TGLLibMaterial::SetName(const String& Value) {
  if (Value == FName) return;
  TGLMaterialLibrary* lib = MaterialLibrary();
  auto* mats = Materials();
  const bool loading = lib && lib->ComponentState().Contains(csLoading);
  if (loading || !mats || mats->GetLibMaterialByName(Value) == this)
    FName = Value;
  else
    FName = mats->MakeUniqueName(Value);
  // Lookup compares hashes before names, so a name changed without its hash could no longer be
  // found.
  FNameHashKey = GLLibMaterialNameHash(FName);
}

void TGLLibMaterial::Assign(const TPersistent* Source) {
  auto* src = dynamic_cast<const TGLLibMaterial*>(Source);
  if (!src) {
    TGLAbstractLibMaterial::Assign(Source);
    return;
  }
  FMaterial->Assign(src->FMaterial);
  FMaterial->SetBlendingParams(src->FMaterial->BlendingParams());
  // Bound to this entry, so that file names are resolved by the library that holds the copy and
  // not by the source's library.
  FMaterial->Texture()->OnTextureNeeded = [this](TObject* s, String& n) { DoOnTextureNeeded(s, n); };
  FTextureOffset->SetDirectVector(src->FTextureOffset->AsVector());
  FTextureScale->SetDirectVector(src->FTextureScale->AsVector());
  FTextureRotate = src->FTextureRotate;
  CalculateTextureMatrix();
  // Takes over a matrix the source may have been given directly, which offset, scale and rotation
  // cannot express. SetTextureMatrix marks the matrix as an override, so the source's own flag has
  // to be copied after this call.
  SetTextureMatrix(src->FTextureMatrix);
  FTextureOverride = src->FTextureOverride;
  FTexture2Name = src->FTexture2Name;
  FShader = src->FShader;
  FName = Materials() ? Materials()->MakeUniqueName(src->FName) : src->FName;
  FNameHashKey = GLLibMaterialNameHash(FName);
}

void TGLLibMaterial::RegisterUser(TObject* user) {
  // A user may be listed once only. A second entry would bring it every notification twice.
  glassert::Check(std::find(FUserList.begin(), FUserList.end(), user) == FUserList.end(), String(), Unit,
                  __LINE__);
  FUserList.push_back(user);
}

void TGLLibMaterial::UnregisterUser(TObject* user) {
  FUserList.erase(std::remove(FUserList.begin(), FUserList.end(), user), FUserList.end());
}

namespace {
// Marks a material as busy telling its users for the length of one pass, so a
// cycle of library materials ends instead of recursing.
struct TNotifyingScope {
  explicit TNotifyingScope(bool& flag) : FFlag(flag) { FFlag = true; }
  // Runs when an exception leaves the scope too. A flag left set would silence the material for
  // good.
  ~TNotifyingScope() { FFlag = false; }
  bool& FFlag;
};
}  // namespace

// Passes a change on to everything that draws with this material. A library material among the
// users forwards it to its own users. If A and B name each other as second texture, A tells B, B
// calls A, and A returns at once because its flag is set.
void TGLLibMaterial::NotifyUsers() {
  if (FNotifying) return;
  TNotifyingScope scope(FNotifying);
  // Goes by index and checks the size each time round, because a notified user may change the list
  // and that would invalidate iterators.
  for (size_t i = 0; i < FUserList.size(); ++i) {
    TObject* u = FUserList[i];
    if (auto* lm = dynamic_cast<TGLLibMaterial*>(u))
      lm->NotifyUsers();
    else if (auto* o = dynamic_cast<TGLUpdateAbleObject*>(u))
      o->NotifyChange(this);
    else if (auto* c = dynamic_cast<TGLUpdateAbleComponent*>(u))
      c->NotifyChange(this);
    else
      glassert::Fail(String(), Unit, __LINE__);
  }
}

// Like NotifyUsers, and guarded by the same flag, but a TGLMaterial gets the narrower
// NotifyTexMapChange. That test comes first so that the general NotifyChange is not chosen for it.
void TGLLibMaterial::NotifyUsersOfTexMapChange() {
  if (FNotifying) return;
  TNotifyingScope scope(FNotifying);
  for (size_t i = 0; i < FUserList.size(); ++i) {
    TObject* u = FUserList[i];
    if (auto* m = dynamic_cast<TGLMaterial*>(u))
      m->NotifyTexMapChange(this);
    else if (auto* lm = dynamic_cast<TGLLibMaterial*>(u))
      lm->NotifyUsersOfTexMapChange();
    else if (auto* o = dynamic_cast<TGLUpdateAbleObject*>(u))
      o->NotifyChange(this);
    else if (auto* c = dynamic_cast<TGLUpdateAbleComponent*>(u))
      c->NotifyChange(this);
  }
}

void TGLLibMaterial::ShaderDestroyed(TGLShader* shader) {
  // Only the pointer is cleared. Calling SetShader(nullptr) instead would go back to the shader
  // being destroyed to unregister.
  if (FShader == shader) FShader = nullptr;
}

void TGLLibMaterial::CalculateTextureMatrix() {
  // The limit is so small that practically any angle other than 0 counts as a rotation.
  const bool rotated = std::fabs(FTextureRotate) > 1e-40f;
  if (Vec4fEquals(FTextureOffset->AsVector(), TVector4f{0, 0, 0, 0}) &&
      Vec4fEquals(FTextureScale->AsVector(), TVector4f{1, 1, 1, 0}) && !rotated) {
    // The flag lets Apply leave the texture matrix alone, and UnApply skip the reset, in the
    // common case of no offset, unit scale and no rotation.
    FTextureMatrixIsIdentity = true;
    FTextureMatrix = IdentityHmgMatrix;
  } else {
    FTextureMatrixIsIdentity = false;
    FTextureMatrix = Mat4fFromScaleAndTranslation(FTextureScale->AsAffineVector(), FTextureOffset->AsAffineVector());
    // The angle is kept in degrees and converted here: 90 becomes about 1.5708. The rotation is
    // about Z, which turns the picture within its own plane.
    if (rotated) FTextureMatrix = Mat4fMultiply(FTextureMatrix, Mat4fRotationZ(FloatDegreesToRadians(FTextureRotate)));
  }
  // The matrix now follows offset, scale and rotation again, so one set earlier through
  // SetTextureMatrix is given up.
  FTextureOverride = false;
  NotifyUsers();
}

void TGLLibMaterial::SetTextureMatrix(const TMatrix4f& Value) {
  // Compares bit for bit. A matrix that merely equals identity numerically, for instance one
  // holding -0.0, is not recognised, which costs a matrix load but gives the same picture.
  FTextureMatrixIsIdentity = std::memcmp(&Value, &IdentityHmgMatrix, sizeof(TMatrix4f)) == 0;
  FTextureMatrix = Value;
  FTextureOverride = true;
  NotifyUsers();
}

void TGLLibMaterial::SetTextureOffset(const TGLCoordinates3* Value) {
  // A null value leaves the offset as it is, yet the matrix is still recalculated, which also ends
  // an override. SetTextureScale behaves alike.
  if (Value) FTextureOffset->SetDirectVector(Value->AsVector());
  CalculateTextureMatrix();
}

void TGLLibMaterial::SetTextureScale(const TGLCoordinates3* Value) {
  if (Value) FTextureScale->SetDirectVector(Value->AsVector());
  CalculateTextureMatrix();
}

void TGLLibMaterial::SetTextureRotate(Single Value) {
  // Setting the same angle again does nothing, so a matrix given through SetTextureMatrix survives
  // it.
  if (Value == FTextureRotate) return;
  FTextureRotate = Value;
  CalculateTextureMatrix();
}

// Stores the name and lets go of the old entry; the new one is looked up by SecondTextureUsable at
// drawing time. The name may therefore be set before the entry it refers to exists.
void TGLLibMaterial::SetTexture2Name(const String& Value) {
  if (Value == FTexture2Name) return;
  if (libMatTexture2) {
    // Has to happen while the pointer is still known; otherwise the old entry would go on
    // notifying this one.
    libMatTexture2->UnregisterUser(this);
    libMatTexture2 = nullptr;
  }
  FTexture2Name = Value;
  NotifyUsers();
}

// Registering lets the shader find its users, which is how ShaderDestroyed can reach this entry.
// Setting the present shader again returns early, so it is not registered twice.
void TGLLibMaterial::SetShader(TGLShader* Value) {
  if (Value == FShader) return;
  if (FShader) FShader->UnRegisterUser(this);
  FShader = Value;
  if (FShader) FShader->RegisterUser(this);
  NotifyUsers();
}

void TGLLibMaterial::PrepareBuildList() { FMaterial->PrepareBuildList(); }

void TGLLibMaterial::Loaded() {
  CalculateTextureMatrix();
  FMaterial->Loaded();
}

void TGLLibMaterial::DoOnTextureNeeded(TObject*, String& textureFileName) {
  if (TGLMaterialLibrary* lib = MaterialLibrary()) lib->ResolveTextureFile(textureFileName);
}

// Decides whether the second texture can be drawn and resolves its name on the way. The hardware
// checks come first, so on a context without multitexturing the name is neither looked up nor
// lost.
bool TGLLibMaterial::SecondTextureUsable() {
  if (FTexture2Name.empty() || !CurrentGL()->ARB_multitexture ||
      CurrentMultitextureCoordinator()->SecondTextureUnitForbidden())
    return false;
  if (!libMatTexture2) {
    // An entry that is found gets this one as a user, so that its destruction clears the pointer.
    // When none has the name, the name is erased, which saves a search at every drawing but also
    // means a matching entry added later is not picked up.
    libMatTexture2 = Materials() ? Materials()->GetLibMaterialByName(FTexture2Name) : nullptr;
    if (libMatTexture2)
      libMatTexture2->RegisterUser(this);
    else
      FTexture2Name.clear();
  }
  return libMatTexture2 && libMatTexture2->FMaterial->Texture()->Enabled();
}

void TGLLibMaterial::Apply(TRenderContextInfo& rci) {
  TGLMultitextureCoordinator* xgl = CurrentMultitextureCoordinator();
  xgl->BeginUpdate();
  // Ends the coordinator's update on every way out, including the early return for a replacing
  // shader and an exception.
  struct End {
    TGLMultitextureCoordinator* x;
    ~End() { x->EndUpdate(); }
  } end{xgl};
  if (FShader) {
    if (FShader->ShaderStyle() == ssHighLevel) FShader->Apply(rci, this);
    // A replacing shader does the whole job: neither the texture matrix nor the material is
    // applied, and UnApply likewise asks only the shader.
    if (FShader->ShaderStyle() == ssReplace) {
      FShader->Apply(rci, this);
      return;
    }
  } else {
    // Without a shader, a program left active by an earlier material would otherwise go on
    // drawing; 0 selects no program.
    rci.GLStates->SetCurrentProgram(0);
  }
  if (SecondTextureUsable()) {
    if (!FTextureMatrixIsIdentity) rci.GLStates->SetGLTextureMatrix(FTextureMatrix);
    FMaterial->Apply(rci);
    TGLTexture* second = libMatTexture2->FMaterial->Texture();
    // The second texture is moved by its own entry's matrix, or by none when that matrix is
    // identity. Its other material settings are not used.
    second->ApplyAsTexture2(rci, libMatTexture2->FTextureMatrixIsIdentity ? nullptr : &libMatTexture2->FTextureMatrix);
    TGLTexture* own = FMaterial->Texture();
    // Any mode but tmmUser generates the coordinates, so the mesh's own coordinates are then not
    // needed by that texture.
    const bool secondGenerates = second->MappingMode() != tmmUser;
    // Chooses which unit receives the mesh's texture coordinates. If the second texture generates
    // its own, they go to the main unit. If it needs them and the first does not, being disabled
    // or generating its own, they go to the second unit. If both need them, they go to both.
    if (!own->Enabled() || own->MappingMode() != tmmUser) {
      if (secondGenerates)
        xgl->MapTexCoordToMain();
      else
        xgl->MapTexCoordToSecond();
    } else {
      if (secondGenerates)
        xgl->MapTexCoordToMain();
      else
        xgl->MapTexCoordToDual();
    }
  } else {
    if (!FTextureMatrixIsIdentity) rci.GLStates->SetGLTextureMatrix(FTextureMatrix);
    FMaterial->Apply(rci);
  }
  // Applied last, so a low-level shader builds on the state the material has just set.
  if (FShader && FShader->ShaderStyle() == ssLowLevel) FShader->Apply(rci, this);
}

// Takes down what Apply set up. The result is true when the shader wants the geometry drawn again.
bool TGLLibMaterial::UnApply(TRenderContextInfo& rci) {
  bool result = false;
  if (FShader) {
    if (FShader->ShaderStyle() == ssLowLevel) {
      result = FShader->UnApply(rci);
      // Another pass is wanted, so the material and its textures stay applied. The rest is undone
      // on the call where the shader returns false.
      if (result) return true;
    } else if (FShader->ShaderStyle() == ssReplace) {
      return FShader->UnApply(rci);
    }
  }
  if (libMatTexture2 && CurrentGL()->ARB_multitexture &&
      !CurrentMultitextureCoordinator()->SecondTextureUnitForbidden()) {
    libMatTexture2->FMaterial->Texture()->UnApplyAsTexture2(rci, !libMatTexture2->FTextureMatrixIsIdentity);
    // Sends the mesh's coordinates back to the main unit alone, so the next object does not
    // inherit the second or dual routing.
    CurrentMultitextureCoordinator()->MapTexCoordToMain();
  }
  FMaterial->UnApply(rci);
  if (FMaterial->Texture()->Enabled() && !FTextureMatrixIsIdentity) rci.GLStates->ResetGLTextureMatrix();
  // Applied first, so undone last. Its answer is the one passed on to the caller.
  if (FShader && FShader->ShaderStyle() == ssHighLevel) result = FShader->UnApply(rci);
  return result;
}

// ---- TGLLibMaterials -------------------------------------------------------------------------

TGLLibMaterials::TGLLibMaterials(TPersistent* AOwner) : TOwnedCollection(AOwner, ItemClassOf<TGLLibMaterial>()) {}

TGLMaterialLibrary* TGLLibMaterials::Library() const { return dynamic_cast<TGLMaterialLibrary*>(GetOwner()); }

// Tries the root itself, then the root with 1, 2 and so on. With "Rock" and "Rock2" present,
// "Rock" gives "Rock1": the lowest free number is taken, not the one after the highest.
String TGLLibMaterials::MakeUniqueName(const String& nameRoot) const {
  if (!GetLibMaterialByName(nameRoot)) return nameRoot;
  for (Integer i = 1;; ++i) {
    String candidate = nameRoot + IntToStr(i);
    if (!GetLibMaterialByName(candidate)) return candidate;
  }
}

TGLLibMaterial* TGLLibMaterials::GetLibMaterialByName(const String& AName) const {
  const Integer hash = GLLibMaterialNameHash(AName);
  for (Integer i = 0; i < Count(); ++i) {
    TGLLibMaterial* m = Items(i);
    // The hash rules out most entries cheaply and the name comparison settles the rest. Case
    // matters, and if two entries share a name the first one is returned.
    if (m->FNameHashKey == hash && m->FName == AName) return m;
  }
  return nullptr;
}

// HasTexture is asked before Texture(), because Texture() would make a texture for each entry the
// search passes.
Integer TGLLibMaterials::GetTextureIndex(const TGLTexture* texture) const {
  for (Integer i = 0; i < Count(); ++i)
    if (Items(i)->FMaterial->HasTexture() && Items(i)->FMaterial->Texture() == texture) return i;
  return -1;
}

Integer TGLLibMaterials::GetMaterialIndex(const TGLMaterial* material) const {
  for (Integer i = 0; i < Count(); ++i)
    if (Items(i)->FMaterial == material) return i;
  return -1;
}

String TGLLibMaterials::GetNameOfTexture(const TGLTexture* texture) const {
  const Integer i = GetTextureIndex(texture);
  return i >= 0 ? Items(i)->FName : String();
}

String TGLLibMaterials::GetNameOfLibMaterial(const TGLLibMaterial* material) const {
  const Integer i = IndexOf(material);
  return i >= 0 ? Items(i)->FName : String();
}

// Compares addresses only and never looks into the item, so a pointer that is not in this
// collection simply gives -1.
Integer TGLLibMaterials::IndexOf(const TGLLibMaterial* item) const {
  if (!item) return -1;
  for (Integer i = 0; i < Count(); ++i)
    if (Items(i) == item) return i;
  return -1;
}

void TGLLibMaterials::PrepareBuildList() {
  for (Integer i = 0; i < Count(); ++i) Items(i)->PrepareBuildList();
}

void TGLLibMaterials::DeleteUnusedMaterials() {
  BeginUpdate();
  try {
    bool freed;
    // Deleting an entry makes it leave its second-texture entry, which may then be unused as well.
    // If only A holds B and B comes later in the list, the first pass keeps B and deletes A, the
    // second deletes B and the third finds nothing.
    do {
      freed = false;
      // Goes from the end down, so a deletion does not move the entries still to be visited.
      for (Integer i = Count() - 1; i >= 0; --i)
        if (!Items(i)->IsUsed()) {
          Delete(i);
          freed = true;
        }
    } while (freed);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---- TGLMaterialLibrary ------------------------------------------------------------------------

namespace {
const auto kPublishedLibrary =
    TPublished<TGLMaterialLibrary>()
        .Object(u"Materials", &TGLMaterialLibrary::Materials, &TGLMaterialLibrary::SetMaterials)
        .Str(u"TexturePaths", &TGLMaterialLibrary::TexturePaths, &TGLMaterialLibrary::SetTexturePaths);
}  // namespace

void RegisterMaterialLibraryClasses() {
  // The test for an existing registration makes repeated calls harmless, so it does not matter
  // whether this start-up call or an explicit one comes first.
  if (!GetClass(u"TGLMaterialLibrary")) RegisterClass<TGLMaterialLibrary>();
  if (!GetClass(u"TGLMaterial"))
    RegisterClassEntry(u"TGLMaterial", TGLMaterial::StaticClassLink(), nullptr,
                       []() -> TPersistent* { return CreateObject<TGLMaterial>(nullptr); });
  if (!GetClass(u"TGLShader")) RegisterClass<TGLShader>();
}

namespace {
// Initialising this constant runs the registration when the program starts; the value true itself
// has no use.
const bool kLibraryRegistered = (RegisterMaterialLibraryClasses(), true);
}  // namespace

TGLMaterialLibrary::TGLMaterialLibrary(TComponent* AOwner) : TGLAbstractMaterialLibrary(AOwner) {
  FMaterials = CreateObject<TGLLibMaterials>(this);
}

void TGLMaterialLibrary::BeforeDestruction() {
  // A material still remembered here was applied through ApplyMaterial and not taken down until
  // UnApplyMaterial returned false.
  glassert::Check(FLastAppliedMaterial == nullptr, u"Unbalanced material application", Unit, __LINE__);
  TGLAbstractMaterialLibrary::BeforeDestruction();
}

TGLMaterialLibrary::~TGLMaterialLibrary() { FreeObject(FMaterials); }

void TGLMaterialLibrary::Loaded() {
  TGLAbstractMaterialLibrary::Loaded();
  // The entries are not told by the base class, so the library does it; each then works out its
  // texture matrix from the values just loaded.
  for (Integer i = FMaterials->Count() - 1; i >= 0; --i) FMaterials->Items(i)->Loaded();
}

// Remembers one entry for the matching UnApplyMaterial, so these calls do not nest: a second
// ApplyMaterial would replace the first entry. An unknown name returns false and leaves nothing to
// undo.
bool TGLMaterialLibrary::ApplyMaterial(const String& AName, TRenderContextInfo& rci) {
  FLastAppliedMaterial = LibMaterialByName(AName);
  if (!FLastAppliedMaterial) return false;
  FLastAppliedMaterial->Apply(rci);
  return true;
}

bool TGLMaterialLibrary::UnApplyMaterial(TRenderContextInfo& rci) {
  if (!FLastAppliedMaterial) return false;
  const bool again = FLastAppliedMaterial->UnApply(rci);
  // While the entry asks for more passes it stays remembered, so the caller can draw and call
  // again; it is forgotten once it is finished.
  if (!again) FLastAppliedMaterial = nullptr;
  return again;
}

void TGLMaterialLibrary::SetNamesToTStrings(TStrings* aStrings) {
  aStrings->BeginUpdate();
  try {
    aStrings->Clear();
    // Each name carries its entry as the attached object. The list does not own these, so they are
    // good only as long as the entry stays in the library.
    for (Integer i = 0; i < FMaterials->Count(); ++i)
      aStrings->AddObject(FMaterials->Items(i)->Name(), FMaterials->Items(i));
  } catch (...) {
    aStrings->EndUpdate();
    throw;
  }
  aStrings->EndUpdate();
}

void TGLMaterialLibrary::DestroyHandles() {
  // Each material once: second-texture names may form a cycle.
  std::set<TGLLibMaterial*> done;
  for (Integer i = 0; i < FMaterials->Count(); ++i) {
    TGLLibMaterial* m = FMaterials->Items(i);
    // Follows the chain of second textures by name. The insert reports whether the entry is new,
    // so with A naming B and B naming A the walk handles both and stops on returning to A.
    while (m && done.insert(m).second) {
      m->FMaterial->DestroyHandles();
      m = m->FTexture2Name.empty() ? nullptr : FMaterials->GetLibMaterialByName(m->FTexture2Name);
    }
  }
}

// Splits the value at semicolons, trims the parts and ends each with a separator, so a file name
// can simply be appended: "maps; skins/" gives "maps/" and "skins/". Empty parts are dropped,
// since an empty path would become the root directory "/".
void TGLMaterialLibrary::SetTexturePaths(const String& Value) {
  FTexturePathList.reset();
  FTexturePaths = Value;
  if (Value.empty()) return;
  FTexturePathList = std::make_unique<TStringList>();
  size_t start = 0;
  // The last part has no semicolon after it, so its end is the end of the text. The position then
  // moves one past the size, which ends the loop.
  while (start <= Value.size()) {
    size_t end = Value.find(u';', start);
    if (end == String::npos) end = Value.size();
    String piece = Trim(Value.substr(start, end - start));
    if (!piece.empty()) {
      if (piece.back() != u'/' && piece.back() != u'\\') piece += u'/';
      FTexturePathList->Add(piece);
    }
    start = end + 1;
  }
}

void TGLMaterialLibrary::ResolveTextureFile(String& textureFileName) {
  // The handler comes first and may change the name; the search paths are then tried with whatever
  // name it left.
  if (OnTextureNeeded) OnTextureNeeded(this, textureFileName);
  if (!FTexturePathList) return;
  // A colon or a leading slash marks a name that already says where it lies, so putting a search
  // path in front would spoil it.
  if (textureFileName.find(u':') != String::npos) return;
  if (!textureFileName.empty() && (textureFileName[0] == u'\\' || textureFileName[0] == u'/')) return;
  for (Integer i = 0; i < FTexturePathList->Count(); ++i) {
    const String candidate = FTexturePathList->Strings(i) + textureFileName;
    // The first path that holds the file wins, so the order in TexturePaths is the order of
    // preference. If none does, the name stays as it was.
    if ((FileIOHooksAssigned() && StreamFileExists(candidate)) || FileExists(candidate)) {
      textureFileName = candidate;
      return;
    }
  }
}

TGLLibMaterial* TGLMaterialLibrary::AddTextureMaterial(const String& materialName, const String& fileName,
                                                        bool persistent) {
  TGLLibMaterial* m = FMaterials->Add();
  // SetName adds a number to a name already taken, so callers should use the returned entry
  // instead of looking it up under the name they passed.
  m->SetName(materialName);
  TGLTexture* t = m->FMaterial->Texture();
  SetTexturedDefaults(t);
  // A persistent image loads the file now and keeps the picture, which SaveToStream can then
  // store. The other kind is only given the file name.
  if (persistent) {
    t->SetImageClassName(u"TGLPersistentImage");
    if (!fileName.empty()) t->Image()->LoadFromFile(fileName);
  } else {
    t->SetImageClassName(u"TGLPicFileImage");
    if (auto* img = dynamic_cast<TGLPicFileImage*>(t->Image())) img->SetPictureFileName(fileName);
  }
  return m;
}

TGLLibMaterial* TGLMaterialLibrary::AddTextureMaterial(const String& materialName, TGraphic* graphic) {
  TGLLibMaterial* m = FMaterials->Add();
  m->SetName(materialName);
  TGLTexture* t = m->FMaterial->Texture();
  SetTexturedDefaults(t);
  if (!dynamic_cast<TGLPersistentImage*>(t->Image())) t->SetImageClassName(u"TGLPersistentImage");
  // ReadFromFiler frees its bitmap right after this call, so the image must not depend on the
  // graphic staying alive.
  t->Image()->Assign(graphic);
  return m;
}

TGLLibMaterial* TGLMaterialLibrary::LibMaterialByName(const String& AName) const {
  return FMaterials->GetLibMaterialByName(AName);
}

// An empty name is taken as no texture and gives null, while a name that is not found throws. A
// found entry always yields a texture, made on the spot if needed.
TGLTexture* TGLMaterialLibrary::TextureByName(const String& LibMatName) {
  if (LibMatName.empty()) return nullptr;
  TGLLibMaterial* m = LibMaterialByName(LibMatName);
  if (!m) throw ETexture(u"Error: " + Format(u"Material \"%s\" not found in current Material Library!", {LibMatName}));
  return m->FMaterial->Texture();
}

String TGLMaterialLibrary::GetNameOfTexture(const TGLTexture* Texture) const {
  return Texture ? FMaterials->GetNameOfTexture(Texture) : String();
}

String TGLMaterialLibrary::GetNameOfLibMaterial(const TGLLibMaterial* LibMat) const {
  return LibMat ? FMaterials->GetNameOfLibMaterial(LibMat) : String();
}

// ---- The library file ---------------------------------------------------------------------------

void TGLMaterialLibrary::WriteToFiler(TVirtualWriter* writer) {
  // The format version written, followed by the number of entries. ReadFromFiler decides by this
  // version which fields to expect, so a new field needs a higher number here and a matching
  // condition there.
  writer->WriteInteger(4);
  writer->WriteInteger(FMaterials->Count());
  for (Integer i = 0; i < FMaterials->Count(); ++i) {
    TGLLibMaterial* lm = FMaterials->Items(i);
    TGLMaterial* m = lm->FMaterial;
    writer->WriteString(lm->FName);
    TGLTexture* tex = m->HasTexture() ? m->Texture() : nullptr;
    TGraphic* g = StoredGraphic(tex);
    // Tells the reader whether picture text and texture values follow. Without a stored picture
    // the texture's settings are left out too.
    writer->WriteBoolean(g != nullptr);
    if (g) {
      writer->WriteString(GraphicAsText(g));
      WriteTextureValues(writer, tex);
    }
    WriteFace(writer, m->FrontProperties());
    // The range 0 to 128 fits into one byte.
    Byte shininess = Byte(m->FrontProperties()->Shininess());
    writer->Write(&shininess, 1);
    writer->WriteInteger(m->PolygonMode());
    WriteFace(writer, m->BackProperties());
    shininess = Byte(m->BackProperties()->Shininess());
    writer->Write(&shininess, 1);
    // The format has a polygon mode for each face, but the material has a single one, so the same
    // value is written twice.
    writer->WriteInteger(m->PolygonMode());
    writer->WriteInteger(m->BlendingMode());
    // The blend values follow only for bmCustom; the flag in front lets the reader know without
    // judging the mode itself.
    writer->WriteBoolean(m->BlendingMode() == bmCustom);
    if (m->BlendingMode() == bmCustom) {
      TGLBlendingParameters* b = m->BlendingParams();
      writer->WriteFloat(b->AlphaFuncRef());
      writer->WriteInteger(b->AlphaFunctType());
      writer->WriteInteger(b->BlendFuncDFactor());
      writer->WriteInteger(b->BlendFuncSFactor());
      writer->WriteBoolean(b->UseAlphaFunc());
      writer->WriteBoolean(b->UseBlendFunc());
    }
    writer->WriteInteger(m->FaceCulling());
    // The number of option bytes that follow. Each option is one bit: ignoring fog adds 1 and no
    // lighting adds 2.
    writer->WriteInteger(1);
    Byte options = Byte(m->MaterialOptions().Contains(moIgnoreFog) ? 1 : 0) |
                   Byte(m->MaterialOptions().Contains(moNoLighting) ? 2 : 0);
    writer->Write(&options, 1);
    WriteVector3(writer, lm->FTextureOffset);
    WriteVector3(writer, lm->FTextureScale);
    writer->WriteString(lm->FTexture2Name);
    writer->WriteFloat(lm->FTextureRotate);
    // Asks HasTextureEx first, so a material without further units just writes 0 and TextureEx()
    // is not called for it.
    const Integer exCount = m->HasTextureEx() ? m->TextureEx()->Count() : 0;
    writer->WriteInteger(exCount);
    for (Integer k = 0; k < exCount; ++k) {
      TGLTextureExItem* item = m->TextureEx()->Items(k);
      TGraphic* ig = StoredGraphic(item->Texture());
      writer->WriteBoolean(ig != nullptr);
      if (ig) writer->WriteString(GraphicAsText(ig));
      writer->WriteInteger(item->TextureIndex());
      WriteVector3(writer, item->TextureOffset());
      WriteVector3(writer, item->TextureScale());
    }
  }
}

// Understands versions 0 to 4. Version 0 has names, pictures and front colours; 1 adds the back
// face, shininess, modes, options, offset, scale and second texture; 2 adds further texture units;
// 3 adds texture values, custom blending and face culling; 4 adds the texture rotation.
void TGLMaterialLibrary::ReadFromFiler(TVirtualReader* reader) {
  const Integer version = reader->ReadInteger();
  if (version < 0 || version > 4) ::RaiseUnknownArchiveVersion(u"TGLMaterialLibrary", version);
  // Everything is read into a library of its own first, so a malformed
  // stream leaves this one as it was.
  TGLMaterialLibrary* staging = CreateObject<TGLMaterialLibrary>(nullptr);
  try {
    staging->FTexturePaths.clear();
    const Integer count = reader->ReadInteger();
    if (count < 0) Malformed(u"material count");
    for (Integer i = 0; i < count; ++i) {
      const String name = reader->ReadString();
      TGLLibMaterial* lm;
      if (reader->ReadBoolean()) {
        TBitmap* bmp = TextAsBitmap(reader->ReadString());
        try {
          // Goes through SetName on the staging library, so a name that occurs twice in the file
          // is numbered there already.
          lm = staging->AddTextureMaterial(name, bmp);
        } catch (...) {
          FreeObject(bmp);
          throw;
        }
        FreeObject(bmp);
        if (version >= 3) ReadTextureValues(reader, lm->FMaterial->Texture());
      } else {
        lm = staging->FMaterials->Add();
        lm->SetName(name);
      }
      TGLMaterial* m = lm->FMaterial;
      ReadFace(reader, m->FrontProperties());
      if (version >= 1) {
        Byte shininess = 0;
        reader->Read(&shininess, 1);
        // A byte can hold up to 255; anything above 128 is lowered to 128, so 200 becomes 128
        // instead of failing the load.
        m->FrontProperties()->SetShininess(std::min<Integer>(shininess, 128));
        m->SetPolygonMode(ReadEnum<TPolygonMode>(reader, 3, u"PolygonMode"));
        ReadFace(reader, m->BackProperties());
        reader->Read(&shininess, 1);
        m->BackProperties()->SetShininess(std::min<Integer>(shininess, 128));
        // The back face's mode is read and range-checked to keep the stream in step, then dropped,
        // as the first value has already been set.
        ReadEnum<TPolygonMode>(reader, 3, u"PolygonMode");
        m->SetBlendingMode(ReadEnum<TBlendingMode>(reader, 7, u"BlendingMode"));
        if (version >= 3) {
          if (reader->ReadBoolean()) {
            TGLBlendingParameters* b = m->BlendingParams();
            b->SetAlphaFuncRef(Single(reader->ReadFloat()));
            b->SetAlphaFunctType(ReadEnum<TComparisonFunction>(reader, 8, u"AlphaFunctType"));
            // The destination factor comes before the source factor, as written. The source
            // accepts 0 to 14, one value more than the destination's 0 to 13.
            b->SetBlendFuncDFactor(ReadEnum<TBlendFunction>(reader, 14, u"BlendFuncDFactor"));
            b->SetBlendFuncSFactor(ReadEnum<TBlendFunction>(reader, 15, u"BlendFuncSFactor"));
            b->SetUseAlphaFunc(reader->ReadBoolean());
            b->SetUseBlendFunc(reader->ReadBoolean());
          }
          m->SetFaceCulling(ReadEnum<TFaceCulling>(reader, 3, u"FaceCulling"));
        }
        // The option set is one byte; further bytes are read past, never
        // into it.
        const Integer optionBytes = reader->ReadInteger();
        // Bounds the loop before it starts, so a damaged count cannot run through the rest of the
        // stream.
        if (optionBytes < 0 || optionBytes > 32) Malformed(u"option count");
        Byte options = 0;
        for (Integer k = 0; k < optionBytes; ++k) {
          Byte b = 0;
          reader->Read(&b, 1);
          if (k == 0) options = b;
        }
        TMaterialOptions set;
        if (options & 1) set.Include(moIgnoreFog);
        if (options & 2) set.Include(moNoLighting);
        m->SetMaterialOptions(set);
        ReadVector3(reader, lm->FTextureOffset);
        ReadVector3(reader, lm->FTextureScale);
        // Set directly, as nothing uses the staging entry yet. The named entry may come later in
        // the file, so nothing is looked up here.
        lm->FTexture2Name = reader->ReadString();
        if (version >= 4) lm->FTextureRotate = Single(reader->ReadFloat());
      }
      if (version >= 2) {
        const Integer exCount = reader->ReadInteger();
        if (exCount < 0) Malformed(u"texture unit count");
        for (Integer k = 0; k < exCount; ++k) {
          TGLTextureExItem* item = m->TextureEx()->Add();
          if (reader->ReadBoolean()) {
            TBitmap* bmp = TextAsBitmap(reader->ReadString());
            try {
              item->Texture()->Image()->Assign(bmp);
            } catch (...) {
              FreeObject(bmp);
              throw;
            }
            FreeObject(bmp);
            item->Texture()->SetDisabled(false);
          }
          item->SetTextureIndex(reader->ReadInteger());
          // Collects the three values on the side before handing them to the unit's own
          // coordinates; it is used for the offset and again for the scale.
          TGLCoordinates3 v;
          ReadVector3(reader, &v);
          item->TextureOffset()->SetDirectVector(v.AsVector());
          ReadVector3(reader, &v);
          item->TextureScale()->SetDirectVector(v.AsVector());
        }
      }
    }
    // Reached only when the whole stream has been read without error; until here this library has
    // not been touched.
    TakeMaterialsFrom(staging);
  } catch (...) {
    FreeObject(staging);
    throw;
  }
  FreeObject(staging);
}

// Moves loaded entries into this library by copying their values, since the source is freed
// afterwards. A plain load empties the library first. When adding, an entry of the same name is
// overwritten in place, so the materials linked to it keep their link and show the new settings.
void TGLMaterialLibrary::TakeMaterialsFrom(TGLMaterialLibrary* source) {
  if (!FDoNotClearMaterialsOnLoad) FMaterials->Clear();
  for (Integer i = 0; i < source->FMaterials->Count(); ++i) {
    TGLLibMaterial* src = source->FMaterials->Items(i);
    TGLLibMaterial* dst = FDoNotClearMaterialsOnLoad ? LibMaterialByName(src->FName) : nullptr;
    if (!dst) {
      dst = FMaterials->Add();
      dst->SetName(src->FName);
    }
    dst->FMaterial->Assign(src->FMaterial);
    dst->FMaterial->SetBlendingParams(src->FMaterial->BlendingParams());
    // The handler captures the receiving entry, not the source, which will soon be gone. It lives
    // in that entry's own texture.
    dst->FMaterial->Texture()->OnTextureNeeded = [dst](TObject* s, String& n) { dst->DoOnTextureNeeded(s, n); };
    dst->FTextureOffset->SetDirectVector(src->FTextureOffset->AsVector());
    dst->FTextureScale->SetDirectVector(src->FTextureScale->AsVector());
    dst->FTextureRotate = src->FTextureRotate;
    // Uses the setter because an overwritten entry may still be registered with its former second
    // texture and has to leave it first.
    dst->SetTexture2Name(src->FTexture2Name);
    // Comes after offset, scale and rotation are in place, and notifies the entry's users as its
    // last step.
    dst->CalculateTextureMatrix();
  }
}

void TGLMaterialLibrary::SaveToStream(TStream* aStream) {
  TBinaryWriter writer(aStream);
  WriteToFiler(&writer);
}

void TGLMaterialLibrary::LoadFromStream(TStream* aStream) {
  TBinaryReader reader(aStream);
  ReadFromFiler(&reader);
}

void TGLMaterialLibrary::AddMaterialsFromStream(TStream* aStream) {
  // Switches TakeMaterialsFrom from replacing to merging for this one load. It is reset on both
  // ways out, or later plain loads would merge as well.
  FDoNotClearMaterialsOnLoad = true;
  try {
    LoadFromStream(aStream);
  } catch (...) {
    FDoNotClearMaterialsOnLoad = false;
    throw;
  }
  FDoNotClearMaterialsOnLoad = false;
}

void TGLMaterialLibrary::SaveToFile(const String& fileName) {
  // Written whole, then put in place: a failed save leaves the old file.
  TMemoryStream ms;
  // Serialises everything in memory first, so an error while collecting the materials shows up
  // before the file is opened.
  SaveToStream(&ms);
  std::string bytes(size_t(ms.Size()), '\0');
  ms.SetPosition(0);
  if (!bytes.empty()) ms.ReadBuffer(bytes.data(), Integer(bytes.size()));
  SaveAnsiStringToFile(fileName, bytes);
}

void TGLMaterialLibrary::LoadFromFile(const String& fileName) {
  // The unique_ptr closes the file when the load ends, including when a malformed file makes it
  // throw.
  std::unique_ptr<TStream> s = OpenFileStream(fileName, fmGLReadShareAll);
  LoadFromStream(s.get());
}

void TGLMaterialLibrary::AddMaterialsFromFile(const String& fileName) {
  std::unique_ptr<TStream> s = OpenFileStream(fileName, fmGLReadShareAll);
  AddMaterialsFromStream(s.get());
}
