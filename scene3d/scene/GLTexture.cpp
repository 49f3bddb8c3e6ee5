/*
 * Turns pictures, files and blank buffers into OpenGL textures and binds them with their filters,
 * wrapping and coordinate generation. A TGLTexture owns one image, made by class name from a
 * registry, and two handles: FTextureHandle tells whether pixels have to be uploaded,
 * FSamplerHandle whether parameters have to be sent. Property changes mark a handle as out of
 * date, and the work waits for the next call of Handle, which needs a current context. An upload
 * that fails ends in an error picture. TGLTextureEx applies a list of textures to their units, and
 * UnApply takes them off again.
 */
#include "scene3d/scene/GLTexture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <charconv>
#include <cstring>
#include <string>

#include "classlib/FileSys.h"
#include "classlib/Lists.h"
#include "classlib/Streams.h"
#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLStageLog.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/foundation/GLUtils.h"
#include "scene3d/foundation/XOpenGL.h"
#include "scene3d/scene/GLBaseSceneObject.h"
#include "scene3d/scene/GLStage.h"

namespace {

constexpr const char* cUnit = "GLTexture";

// Does not return, so callers go on after their test as if the condition held.
[[noreturn]] void Fail(const String& text, int line) { glassert::Fail(text, cUnit, line); }

[[noreturn]] void RaiseAssignError(const TPersistent* source, const TPersistent* dest) {
  throw EConvertError(Format(u"Cannot assign a %s to a %s",
                             {source ? source->ClassName() : String(u"nil"), dest->ClassName()}));
}

// ---- Registries --------------------------------------------------------------------------

std::vector<TGLTextureImageClassEntry>& ImageClasses() {
  // Made on first use, so static initializers of other files can register classes whatever order
  // the files are initialized in.
  static std::vector<TGLTextureImageClassEntry> v;
  return v;
}

// Two lists in step: classes[i] belongs to names[i], and an entry has to be added to both.
struct TGraphicExtensions {
  std::vector<String> names;
  std::vector<TGLPictureClass> classes;
};
TGraphicExtensions& GraphicExtensions() {
  static TGraphicExtensions e;
  return e;
}

// A picture class carried as a string list's object.
class TGLPictureClassHolder : public TObject {
  KESTRANE_CLASS(TGLPictureClassHolder, TObject)
public:
  explicit TGLPictureClassHolder(TGLPictureClass c) : cls(std::move(c)) {}
  TGLPictureClass cls;
};

// The picture classes of the class library by name.
struct TKnownGraphic {
  const char16_t* className;
  TGraphicFactory create;
};
// The bitmap has to stay first: RegisterGLTextureClasses takes entry 0 as the creator for ".bmp".
const std::vector<TKnownGraphic>& KnownGraphics() {
  static const std::vector<TKnownGraphic> v = {
      {u"TBitmap", [] { return static_cast<TGraphic*>(CreateObject<TBitmap>()); }},
      {u"TJPEGImage", [] { return static_cast<TGraphic*>(CreateObject<TJPEGImage>()); }},
      {u"TPngImage", [] { return static_cast<TGraphic*>(CreateObject<TPngImage>()); }},
      {u"TGIFImage", [] { return static_cast<TGraphic*>(CreateObject<TGIFImage>()); }},
      {u"TIcon", [] { return static_cast<TGraphic*>(CreateObject<TIcon>()); }},
  };
  return v;
}

// ---- Lookup tables --------------------------------------------------------------------------

const Cardinal cTextureModes[] = {GL_DECAL, GL_MODULATE, GL_BLEND, GL_REPLACE, GL_ADD};
// Indexed by TGLMinFilter. The entries from the third on use mipmaps, and the tests for a filter
// >= miNearestMipmapNearest depend on this order.
const Cardinal cMinFilters[] = {GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR};
const Cardinal cMagFilters[] = {GL_NEAREST, GL_LINEAR};
const Cardinal cSeparateWraps[] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, GL_MIRRORED_REPEAT,
                                   GL_MIRROR_CLAMP_TO_EDGE, GL_MIRROR_CLAMP_TO_BORDER_EXT};
// S, T, R per wrap mode (twSeparate has its own path).
const Cardinal cEdgeClampWraps[4][3] = {{GL_REPEAT, GL_REPEAT, GL_REPEAT},
                                        {GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
                                        {GL_CLAMP_TO_EDGE, GL_REPEAT, GL_REPEAT},
                                        {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}};
// For drivers without edge clamping. The rows follow the same wrap modes as the table above; there
// is no R, as that path sends S and T only.
const Cardinal cClampWraps[4][2] = {
    {GL_REPEAT, GL_REPEAT}, {GL_CLAMP, GL_CLAMP}, {GL_CLAMP, GL_REPEAT}, {GL_REPEAT, GL_CLAMP}};
const Cardinal cDepthTextureModes[] = {GL_LUMINANCE, GL_INTENSITY, GL_ALPHA};

// Indexed by TGLTextureFormat. The first entry only fills the place of tfDefault, which both
// TextureFormat and SetTextureFormat handle before they look here.
const TGLInternalFormat cTextureFormatMap[] = {tfRGBA8,          tfRGB8,           tfRGBA8,    tfRGB5,
                                               tfRGBA4,          tfALPHA8,         tfLUMINANCE8, tfLUMINANCE8_ALPHA8,
                                               tfINTENSITY8,     tfRGB8,           tfRGBA_FLOAT16, tfRGBA_FLOAT32};

// The image classes and the ".bmp" picture class are known from start-up.
const bool cRegistered = (RegisterGLTextureClasses(), true);

}  // namespace

void RegisterTextureImageClass(const String& className, std::function<TGLTextureImage*(TPersistent*)> create) {
  ImageClasses().push_back({className, std::move(create)});
}

// The result points into the registry's vector, and a later registration may move its entries. Use
// it at once rather than keeping it.
TGLTextureImageClass FindTextureImageClass(const String& className) {
  for (const TGLTextureImageClassEntry& e : ImageClasses())
    if (e.className == className) return &e;
  return nullptr;
}

const std::vector<TGLTextureImageClassEntry>& TextureImageClasses() { return ImageClasses(); }

void RegisterGLTextureClasses() {
  // Called at start-up and again by every TGLTexture constructor, so a texture made by another
  // file's static initializer finds its image class too. The flag keeps the classes from being
  // registered twice.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterTextureImageClass<TGLBlankImage>();
  RegisterTextureImageClass<TGLPersistentImage>();
  RegisterTextureImageClass<TGLPicFileImage>();
  RegisterTextureImageClass<TGLCubeMapImage>();
  AddGraphicExtension(u".bmp", TGLPictureClass{u"TBitmap", KnownGraphics()[0].create});
}

void AddGraphicExtension(const String& extension, const TGLPictureClass& pictureClass) {
  // Stored in lower case and with the dot, because OpenGraphicFile compares with the lowered
  // result of ExtractFileExt, such as ".bmp".
  GraphicExtensions().names.push_back(LowerCase(extension));
  GraphicExtensions().classes.push_back(pictureClass);
}

void ListPictureFormats(TStrings* list) {
  // The list receives bare pointers, so the holders are kept here for the life of the program and
  // not by the list.
  static std::vector<std::unique_ptr<TGLPictureClassHolder>> holders;
  // The class library lists its formats as a filter text per class:
  // "Description (*.ext)|*.ext|...".
  for (const TKnownGraphic& k : KnownGraphics()) {
    const String filter = TPicture::GraphicFilter(k.className);
    size_t pos = 0;
    // Takes one label and one mask per turn. "JPEG (*.jpg)|*.jpg" gives the label "JPEG (*.jpg)"
    // and the mask "*.jpg", and the list gets "jpg=JPEG". A label with no bar after it ends the
    // loop.
    while (pos < filter.size()) {
      size_t bar = filter.find(u'|', pos);
      if (bar == String::npos) break;
      const String label = filter.substr(pos, bar - pos);
      size_t next = filter.find(u'|', bar + 1);
      const String mask = filter.substr(bar + 1, next == String::npos ? String::npos : next - bar - 1);
      pos = next == String::npos ? filter.size() : next + 1;
      // Searched from the end, so a description that has brackets of its own loses just the last
      // pair, the one with the mask.
      const size_t paren = label.rfind(u" (");
      const String description = paren == String::npos ? label : label.substr(0, paren);
      const String ext = mask.size() > 2 ? mask.substr(2) : String();
      holders.push_back(std::make_unique<TGLPictureClassHolder>(TGLPictureClass{k.className, k.create}));
      list->AddObject(ext + u"=" + description, holders.back().get());
    }
  }
}

// Takes the extension with or without its dot and in any case. The list's names are the parts
// before "=". The result is an empty class when nothing fits, which callers test like a null.
TGLPictureClass PictureClassOfExtension(const String& extension) {
  String ext = extension;
  if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
  if (ext.empty()) return {};
  TStringList list;
  ListPictureFormats(&list);
  for (Integer i = 0; i < list.Count(); ++i)
    if (SameText(list.Names(i), ext)) return static_cast<TGLPictureClassHolder*>(list.Objects(i))->cls;
  return {};
}

// The caller owns the result. Null means that the file is missing or that no class reads its
// extension; a file that is found but cannot be read raises instead.
TGraphic* OpenGraphicFile(const String& fileName) {
  if (!StreamFileExists(fileName)) return nullptr;
  const String ext = LowerCase(ExtractFileExt(fileName));
  TGLPictureClass cls;
  const TGraphicExtensions& reg = GraphicExtensions();
  // Registered extensions are tried before the library's own formats, and the first match wins, so
  // of two classes registered for one extension the earlier is used.
  for (size_t i = 0; i < reg.names.size(); ++i)
    if (reg.names[i] == ext) {
      cls = reg.classes[i];
      break;
    }
  if (!cls) cls = PictureClassOfExtension(ext);
  if (!cls) return nullptr;
  // Held by a smart pointer until the end, so a failing load frees the graphic.
  std::unique_ptr<TGraphic> graphic(cls.create());
  std::unique_ptr<TStream> stream = OpenFileStream(fileName, fmOpenRead);
  graphic->LoadFromStream(stream.get());
  return graphic.release();
}

// ---- TGLTextureImage ---------------------------------------------------------------------------

TGLTextureImage::TGLTextureImage(TPersistent* AOwner)
    : TGLUpdateAbleObject(AOwner), FOwnerTexture(dynamic_cast<TGLTexture*>(AOwner)) {}

void TGLTextureImage::NotifyChange(TObject* Sender) {
  // An image whose owner is not a texture has no handles to mark, and its changes stay
  // unannounced. Both handles are marked, because new pixels can also mean another target, and
  // parameters belong to a target.
  if (FOwnerTexture) {
    FOwnerTexture->FTextureHandle->NotifyChangesOfData();
    FOwnerTexture->FSamplerHandle->NotifyChangesOfData();
    FOwnerTexture->NotifyChange(this);
  }
}

void TGLTextureImage::Invalidate() {
  // The cached pixels go before the change is announced, so whoever reacts by asking for them gets
  // a new buffer and not the old one.
  ReleaseBitmap32();
  NotifyChange(this);
}

// Reads no file: it just gives the OnTextureNeeded handler its chance. A name changed by the
// handler is not used any further here.
void TGLTextureImage::LoadFromFile(const String& fileName) {
  String name = fileName;
  if (OnTextureNeeded) OnTextureNeeded(this, name);
}

// The caller owns the new bitmap. Null comes back when the image has no buffer to copy.
TBitmap* TGLTextureImage::AsBitmap() {
  TGLImage* img = GetBitmap32();
  return img ? img->Create32BitsBitmap() : nullptr;
}

void TGLTextureImage::AssignToBitmap(TBitmap* aBitmap) {
  if (TGLImage* img = GetBitmap32()) img->AssignToBitmap(aBitmap);
}

// ---- TGLBlankImage -----------------------------------------------------------------------------

namespace {
// Limits of the sizes a blank-image file may give: the largest textures
// drivers offer, and 2 GiB of RGBA texels in all.
constexpr Integer cMaxBlankImageSide = 32768;
constexpr Integer cMaxBlankImageDepth = 8192;
// This is 536870911 texels of 4 bytes. A square of 16384 (268435456 texels) stays below it, one of
// 32768 (1073741824) does not, although each side alone would be allowed.
constexpr Int64 cMaxBlankImageTexels = Int64(0x7FFFFFFF) / 4;
}  // namespace

TGLBlankImage::TGLBlankImage(TPersistent* AOwner) : TGLTextureImage(AOwner) {}
TGLBlankImage::~TGLBlankImage() = default;

void TGLBlankImage::SetWidth(Integer v) {
  if (v == fWidth) return;
  // Width and height are at least 1, so a blank image is never without texels.
  fWidth = v <= 0 ? 1 : v;
  Invalidate();
}

void TGLBlankImage::SetHeight(Integer v) {
  if (v == fHeight) return;
  fHeight = v <= 0 ? 1 : v;
  Invalidate();
}

void TGLBlankImage::SetDepth(Integer v) {
  if (v == fDepth) return;
  // Unlike the other sizes, the depth may be 0: that is what keeps the image from becoming a 3-D
  // texture in NativeTextureTarget.
  fDepth = v < 0 ? 0 : v;
  Invalidate();
}

void TGLBlankImage::SetCubeMap(bool v) {
  if (v == fCubeMap) return;
  fCubeMap = v;
  Invalidate();
}

void TGLBlankImage::SetTextureArray(bool v) {
  if (v == fArray) return;
  fArray = v;
  Invalidate();
}

TGLImage* TGLBlankImage::GetBitmap32() {
  // Built from the fields at the first request and kept. The setters for size and shape call
  // Invalidate, which drops it, so that the next request sees their new values.
  if (!fBitmap) {
    fBitmap = std::make_unique<TGLImage>();
    fBitmap->SetWidth(fWidth);
    fBitmap->SetHeight(fHeight);
    fBitmap->SetDepth(fDepth);
    fBitmap->SetCubeMap(fCubeMap);
    fBitmap->SetTextureArray(fArray);
    fBitmap->SetColorFormatDataType(fColorFormat, GL_UNSIGNED_BYTE);
  }
  return fBitmap.get();
}

void TGLBlankImage::ReleaseBitmap32() { fBitmap.reset(); }

TGLTextureTarget TGLBlankImage::NativeTextureTarget() {
  // The buffer may have been filled from another image since it was made, as Assign does, so while
  // it exists its shape counts and the fields follow it.
  if (fBitmap) {
    fWidth = fBitmap->Width();
    fHeight = fBitmap->Height();
    fDepth = fBitmap->Depth();
    fCubeMap = fBitmap->CubeMap();
    fArray = fBitmap->TextureArray();
  }
  // Later tests override earlier ones, so their order decides. 256 by 1 with depth 0 is 1-D; with
  // depth 4 it is 3-D; with depth 4 as an array it is a 2-D array. An array of depth 0 or 1 is a
  // 1-D array, unless it is a cube map, which makes it a cube array.
  TGLTextureTarget t = ttTexture2D;
  if (fHeight == 1) t = ttTexture1D;
  if (fCubeMap) t = ttTextureCube;
  if (fDepth > 0) t = ttTexture3D;
  if (fArray) {
    t = fDepth < 2 ? ttTexture1DArray : ttTexture2DArray;
    if (fCubeMap) t = ttTextureCubeArray;
  }
  // Formats in this range take the rectangle target whatever shape was found above. The test
  // relies on their order in the enumeration.
  if (FOwnerTexture && FOwnerTexture->TextureFormatEx() >= tfFLOAT_R16 &&
      FOwnerTexture->TextureFormatEx() <= tfFLOAT_RGBA32)
    t = ttTextureRect;
  return t;
}

void TGLBlankImage::Assign(const TPersistent* Source) {
  if (!Source) RaiseAssignError(Source, this);
  if (auto* src = dynamic_cast<const TGLBlankImage*>(Source)) {
    // The size getters are not const, hence the cast; nothing of the source is set here.
    auto* s = const_cast<TGLBlankImage*>(src);
    fWidth = s->Width();
    fHeight = s->Height();
    fDepth = s->Depth();
    fCubeMap = s->fCubeMap;
    fArray = s->fArray;
    fColorFormat = s->fColorFormat;
    FResourceFile = s->FResourceFile;
    Invalidate();
  } else {
    // Another kind of source fills the buffer itself. Invalidate must not follow on this path, as
    // it would throw away the pixels just taken.
    GetBitmap32()->Assign(Source);
  }
  NotifyChange(this);
}

// Writes the three sizes only. The cube and array flags and the colour format are not in the file,
// so LoadFromFile leaves those of the image as they are.
void TGLBlankImage::SaveToFile(const String& fileName) {
  const String text = u"[BlankImage]\r\nWidth=" + IntToStr(Width()) + u"\r\nHeight=" + IntToStr(Height()) +
                      u"\r\nDepth=" + IntToStr(Depth());
  SaveAnsiStringToFile(fileName, ToUtf8(text));
}

void TGLBlankImage::LoadFromFile(const String& fileName) {
  String name = fileName;
  if (OnTextureNeeded) OnTextureNeeded(this, name);
  if (!StreamFileExists(name)) Fail(Format(u"Could not open file: %s", {fileName}), 300);
  const std::string bytes = LoadAnsiStringFromFile(name);
  // Lines of key=value; keys without regard to case.
  std::vector<std::pair<String, String>> pairs;
  size_t pos = 0;
  // The bound includes the size itself, so a last line without a line feed is read like the
  // others; a file that ends in one yields a final empty line.
  while (pos <= bytes.size()) {
    size_t end = bytes.find('\n', pos);
    std::string line = bytes.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    // Lines without "=" are passed over, among them the "[BlankImage]" heading.
    if (eq != std::string::npos) {
      String key, value;
      // Each byte becomes one character. Without the cast to unsigned, bytes from 128 up could
      // turn negative and widen to wrong characters.
      for (char c : line.substr(0, eq)) key += char16_t(static_cast<unsigned char>(c));
      for (char c : line.substr(eq + 1)) value += char16_t(static_cast<unsigned char>(c));
      pairs.emplace_back(key, value);
    }
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  // With a key given twice the first one counts. A missing key gives an empty text, which the
  // conversion refuses for Width and Height, while a missing Depth is taken as 1.
  auto value = [&](const char16_t* key) {
    for (const auto& p : pairs)
      if (SameText(p.first, key)) return p.second;
    return String();
  };
  // The sizes come from a file the user picked: all three are read and
  // checked before any is taken, so a bad file leaves the image as it was.
  // Each size is decimal digits, as SaveToFile writes it: the runtime's
  // conversion would also take "$10" or "0x10" for 16.
  auto size = [](const String& text) {
    const std::string t = ToUtf8(Trim(text));
    Integer v = 0;
    // The whole text has to be used up: "12a" stops at the letter and is refused, and so is a
    // number too large for an Integer. "-5" does convert and is caught by the range checks below.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
      throw EConvertError(u"'" + text + u"' is not a valid integer value");
    return v;
  };
  const Integer w = size(value(u"Width"));
  const Integer h = size(value(u"Height"));
  const String depth = value(u"Depth");
  const Integer d = depth.empty() ? 1 : size(depth);
  auto check = [&](const char16_t* key, Integer v, Integer lo, Integer hi) {
    if (v < lo || v > hi)
      throw ETexture(Format(u"Invalid blank image file %s: %s=%d is outside %d to %d", {fileName, key, v, lo, hi}));
  };
  check(u"Width", w, 1, cMaxBlankImageSide);
  check(u"Height", h, 1, cMaxBlankImageSide);
  check(u"Depth", d, 0, cMaxBlankImageDepth);
  // The texels together must fit one image buffer (RGBA, six faces for a cube).
  const Int64 texels = Int64(w) * h * std::max(d, 1) * (fCubeMap ? 6 : 1);
  if (texels > cMaxBlankImageTexels)
    throw ETexture(Format(u"Invalid blank image file %s: %d x %d x %d is too large", {fileName, w, h, d}));
  fWidth = w;
  fHeight = h;
  fDepth = d;
}

// ---- TGLPictureImage ---------------------------------------------------------------------------

TGLPictureImage::~TGLPictureImage() {
  ReleaseBitmap32();
  // The picture is destroyed after this body, and a change it raised then would reach an image
  // that is already half gone.
  if (FGLPicture) FGLPicture->OnChange = nullptr;
}

TPicture* TGLPictureImage::Picture() {
  // The picture is made on first use and wired at once, so changes made through the returned
  // pointer are noticed.
  if (!FGLPicture) {
    FGLPicture.reset(CreateObject<TPicture>());
    Reconnect();
  }
  return FGLPicture.get();
}

void TGLPictureImage::SetPicture(TPicture* aPicture) { Picture()->Assign(aPicture); }

// Goes through Picture(), which makes the picture if need be. Reconnect uses the member directly
// and relies on this.
void TGLPictureImage::Disconnect() { Picture()->OnChange = nullptr; }

void TGLPictureImage::Reconnect() {
  FGLPicture->OnChange = [this](TObject* Sender) { PictureChanged(Sender); };
}

// Changes made to the picture until the matching EndUpdate raise no event. Calls may be nested,
// and the counter tells the outermost pair.
void TGLPictureImage::BeginUpdate() {
  ++FUpdateCounter;
  Disconnect();
}

void TGLPictureImage::EndUpdate() {
  if (FUpdateCounter < 1) Fail(ClassName() + u": Unbalanced Begin/EndUpdate", 400);
  --FUpdateCounter;
  Reconnect();
  // The closing of the outermost pair reports a single change for the block, even if the picture
  // was not touched in between.
  if (FUpdateCounter == 0) PictureChanged(Picture());
}

Integer TGLPictureImage::Width() { return Picture()->Width(); }
Integer TGLPictureImage::Height() { return Picture()->Height(); }

TGLImage* TGLPictureImage::GetBitmap32() {
  if (!FBitmap) {
    FBitmap = std::make_unique<TGLImage>();
    TPicture* pic = Picture();
    if (pic->Graphic()) {
      // The conversion may raise the picture's change event, which would call PictureChanged while
      // the buffer is still being filled. The handler is put back only if there was one: within
      // BeginUpdate, or when called from TGLPicFileImage, it is off already and has to stay off.
      const bool connected = bool(pic->OnChange);
      if (connected) Disconnect();
      try {
        FBitmap->Assign(pic->Graphic());
      } catch (...) {
        if (connected) Reconnect();
        throw;
      }
      if (connected) Reconnect();
    } else {
      // An image without a graphic yields the error picture and not null, so callers get a buffer
      // in this case too.
      FBitmap->SetErrorImage();
    }
  }
  return FBitmap.get();
}

void TGLPictureImage::ReleaseBitmap32() { FBitmap.reset(); }

void TGLPictureImage::Assign(const TPersistent* Source) {
  // The kinds of source are tried in turn. A null source fails every cast and ends in the error at
  // the bottom, which names it "nil".
  if (auto* src = dynamic_cast<const TGLPersistentImage*>(Source)) {
    Picture()->Assign(const_cast<TGLPersistentImage*>(src)->Picture());
  } else if (auto* g = dynamic_cast<const TGraphic*>(Source)) {
    Picture()->SetGraphic(const_cast<TGraphic*>(g));
  } else if (auto* p = dynamic_cast<const TPicture*>(Source)) {
    Picture()->Assign(p);
  } else if (auto* img = dynamic_cast<const TGLImage*>(Source)) {
    // The pixels pass through a temporary bitmap, which belongs to this block. The resource name
    // is taken along, so the image still knows where they came from.
    std::unique_ptr<TBitmap> bmp(const_cast<TGLImage*>(img)->Create32BitsBitmap());
    Picture()->SetGraphic(bmp.get());
    FResourceFile = img->ResourceName();
  } else {
    RaiseAssignError(Source, this);
  }
}

void TGLPersistentImage::SaveToFile(const String& fileName) {
  Picture()->SaveToFile(fileName);
  FResourceFile = fileName;
}

void TGLPersistentImage::LoadFromFile(const String& fileName) {
  // The name that was asked for is kept, not the one a handler may put in its place, so the
  // handler is asked again at the next load.
  FResourceFile = fileName;
  String name = fileName;
  if (OnTextureNeeded) OnTextureNeeded(this, name);
  // With hooks in place the file may exist only for them, so it is opened through the stream
  // functions and the picture's own loading from disk is not tried.
  if (FileIOHooksAssigned()) {
    std::unique_ptr<TGraphic> graphic(OpenGraphicFile(name));
    if (graphic) {
      Picture()->SetGraphic(graphic.get());
      return;
    }
  } else if (FileExists(name)) {
    Picture()->LoadFromFile(name);
    return;
  }
  // Emptied before the error is raised, so the picture of an earlier file does not stay behind
  // under the new name.
  Picture()->SetGraphic(nullptr);
  throw ETexture(Format(u"Could not open file: %s", {fileName}));
}

// ---- TGLPicFileImage ---------------------------------------------------------------------------

void TGLPicFileImage::SetPictureFileName(const String& v) {
  if (v == FPictureFileName) return;
  FPictureFileName = v;
  FResourceFile = v;
  // A new name is a new file, so its absence may be reported once more.
  FAlreadyWarnedAboutMissingFile = false;
  // The size of the old file is forgotten, so the new file is read on the
  // next request instead of the old (now cleared) picture standing in for it.
  FWidth = 0;
  FHeight = 0;
  Invalidate();
}

void TGLPicFileImage::Invalidate() {
  // Clearing the picture would raise its change event, which is why the event is off meanwhile.
  // The one notice comes from the inherited call at the end, when picture and buffer are both
  // gone.
  Disconnect();
  Picture()->SetGraphic(nullptr);
  Reconnect();
  ReleaseBitmap32();
  TGLTextureImage::Invalidate();
}

TGLImage* TGLPicFileImage::GetBitmap32() {
  // The file is read while no width is known, and not when the name is set, so a scene can name
  // files that it does not use yet.
  if (Width() <= 0 && !FPictureFileName.empty()) {
    TPicture* pic = Picture();
    Disconnect();
    try {
      String name = FPictureFileName;
      EnterProgramFolder();
      if (OnTextureNeeded) OnTextureNeeded(this, name);
      // The handler has run by now, so the name it may have put in place is the one looked for,
      // and also the one the message shows.
      if (StreamFileExists(name)) {
        std::unique_ptr<TGraphic> graphic(OpenGraphicFile(name));
        pic->SetGraphic(graphic.get());
      } else {
        pic->SetGraphic(nullptr);
        // Textures are asked for during rendering; without the flag the box would come up at each
        // new attempt to read the same file.
        if (!FAlreadyWarnedAboutMissingFile) {
          FAlreadyWarnedAboutMissingFile = true;
          ShowInfoBox(Format(u"Could not open file: %s\r\n(Current directory is %s)", {name, GetCurrentDir()}),
                      u"Error!");
        }
      }
      // The picture's events are off, so the inherited method finds no handler to restore. For a
      // missing file it delivers the error picture, whose size is then the one remembered.
      TGLImage* result = TGLPictureImage::GetBitmap32();
      FWidth = result->Width();
      FHeight = result->Height();
      // The pixels are in the buffer now, so the decoded picture need not stay in memory as well.
      // It is dropped before the events come back, since its going is not a change of the image.
      pic->SetGraphic(nullptr);
      Reconnect();
      return result;
    } catch (...) {
      Reconnect();
      throw;
    }
  }
  return TGLPictureImage::GetBitmap32();
}

void TGLPicFileImage::SaveToFile(const String& fileName) {
  // Only the name of the picture file is stored, as UTF-8 text. LoadFromFile recognizes such a
  // small text file and follows the name.
  SaveAnsiStringToFile(fileName, ToUtf8(FPictureFileName));
  FResourceFile = fileName;
}

void TGLPicFileImage::LoadFromFile(const String& fileName) {
  TGLTextureImage::LoadFromFile(fileName);
  // A file below 512 bytes without a zero byte is read as text that names the picture: one holding
  // "wood.jpg" leads to wood.jpg. A file of 600 bytes, or a small one with a zero byte, is taken
  // as the picture itself.
  if (SizeOfFile(fileName) < 512) {
    const std::string text = LoadAnsiStringFromFile(fileName);
    if (text.find('\0') == std::string::npos)
      SetPictureFileName(FromUtf8(text));
    else
      SetPictureFileName(fileName);
  } else {
    SetPictureFileName(fileName);
  }
  FResourceFile = FPictureFileName;
}

void TGLPicFileImage::Assign(const TPersistent* Source) {
  if (auto* src = dynamic_cast<const TGLPicFileImage*>(Source)) {
    // Copies the names without a change notice; TGLTexture::Assign marks its handles itself once
    // the image is assigned.
    FPictureFileName = src->FPictureFileName;
    FResourceFile = src->FResourceFile;
    return;
  }
  TGLPictureImage::Assign(Source);
}

// ---- TGLCubeMapImage ---------------------------------------------------------------------------

TGLCubeMapImage::TGLCubeMapImage(TPersistent* AOwner) : TGLTextureImage(AOwner) {
  for (auto& p : FPicture) {
    p.reset(CreateObject<TPicture>());
    // A new graphic in any face invalidates the whole cube, as the six faces share one buffer and
    // one texture.
    p->OnChange = [this](TObject*) { Invalidate(); };
  }
}

TGLCubeMapImage::~TGLCubeMapImage() {
  // The pictures are destroyed after this body and must not call Invalidate on the way.
  for (auto& p : FPicture) p->OnChange = nullptr;
}

void TGLCubeMapImage::ReleaseBitmap32() { FImage.reset(); }

TGLImage* TGLCubeMapImage::GetBitmap32() {
  // Built anew at each call, so a buffer handed out earlier is no longer valid after the next one.
  FImage.reset();
  TGLImage tmp;
  tmp.SetVerticalReverseOnAssignFromBitmap(true);
  for (Integer face = 0; face < 6; ++face) {
    TPicture* pic = FPicture[face].get();
    // The handler found here is put back, not a fresh one, because within BeginUpdate there is
    // none and there must be none afterwards.
    auto saved = pic->OnChange;
    pic->OnChange = nullptr;
    try {
      // A face without a graphic leaves tmp unchanged, so it repeats the face before it.
      if (pic->Graphic()) tmp.Assign(pic->Graphic());
    } catch (...) {
      pic->OnChange = saved;
      FImage.reset();
      throw;
    }
    pic->OnChange = saved;
    // The first face sets the size and pixel format for the whole cube, and the others are held to
    // it.
    if (face == 0) {
      FImage = std::make_unique<TGLImage>();
      FImage->SetBlank(true);
      FImage->SetWidth(tmp.Width());
      FImage->SetHeight(tmp.Height());
      FImage->SetColorFormatDataType(tmp.ColorFormat(), tmp.DataType());
      FImage->SetCubeMap(true);
      FImage->SetBlank(false);
    } else if (tmp.Width() != FImage->Width() || tmp.Height() != FImage->Height() ||
               tmp.ColorFormat() != FImage->ColorFormat() || tmp.DataType() != FImage->DataType() ||
               tmp.ElementSize() != FImage->ElementSize()) {
      // Every face has the slot of the first one; a face of another size or
      // pixel format would not fit it.
      const String text =
          Format(u"Cube map face %d (%d x %d) does not match the first face (%d x %d) in size and pixel format",
                 {face, tmp.Width(), tmp.Height(), FImage->Width(), FImage->Height()});
      // The message reads the buffer's sizes, so it is put together before the buffer goes. The
      // buffer is dropped so that no half-filled cube is left behind.
      FImage.reset();
      throw ETexture(text);
    }
    // The size of one face. Thanks to the comparison above it is the same for source and slot, so
    // the copy stays within its face.
    const Cardinal bytes = tmp.GetLevelSizeInByte(0);
    if (tmp.Data() && FImage->Data() && !tmp.IsEmpty())
      std::memcpy(FImage->GetLevelFaceAddress(0, face), tmp.GetLevelAddress(0), bytes);
  }
  return FImage.get();
}

// With the handlers off, several faces can be replaced as one change; otherwise each one
// invalidates the cube by itself.
void TGLCubeMapImage::BeginUpdate() {
  ++FUpdateCounter;
  for (auto& p : FPicture) p->OnChange = nullptr;
}

void TGLCubeMapImage::EndUpdate() {
  if (FUpdateCounter <= 0) Fail(ClassName() + u": Unbalanced Begin/EndUpdate", 500);
  --FUpdateCounter;
  for (auto& p : FPicture) p->OnChange = [this](TObject*) { Invalidate(); };
  if (FUpdateCounter == 0) Invalidate();
}

void TGLCubeMapImage::Assign(const TPersistent* Source) {
  auto* src = dynamic_cast<const TGLCubeMapImage*>(Source);
  if (!src) RaiseAssignError(Source, this);
  // The faces are copied one by one and a missing source has been refused before, so an assignment
  // from the wrong class leaves the cube untouched.
  for (Integer i = 0; i < 6; ++i) FPicture[i]->Assign(src->FPicture[i].get());
  Invalidate();
}

void TGLCubeMapImage::SaveToFile(const String& fileName) {
  SaveFileStream(fileName, [this](TStream* out) {
    // The layout is two version bytes, 0 and 1, then six bitmaps in face order, whatever kind of
    // graphic a face held. LoadFromFile reads them back in the same order.
    const Byte version[2] = {0x00, 0x01};
    out->WriteBuffer(version, 2);
    for (auto& p : FPicture) p->Bitmap()->SaveToStream(out);
  });
}

void TGLCubeMapImage::LoadFromFile(const String& fileName) {
  TFileStream in(fileName, fmOpenRead | fmShareDenyWrite);
  Byte version[2] = {0, 0};
  in.ReadBuffer(version, 2);
  // Checked before the first face, so a file of another kind is turned away before its bytes are
  // read as bitmaps.
  if (version[0] != 0x00 || version[1] != 0x01) Fail(u"Assertion failure", 600);
  // All six faces are read before any is taken: a truncated or damaged file
  // leaves the cube as it was instead of half replaced.
  std::unique_ptr<TBitmap> faces[6];
  for (auto& bmp : faces) {
    bmp.reset(CreateObject<TBitmap>());
    bmp->LoadFromStream(&in);
  }
  for (Integer i = 0; i < 6; ++i) FPicture[i]->SetGraphic(faces[i].get());
}

// ---- TGLTexture ------------------------------------------------------------------------------

TGLTexture::TGLTexture(TPersistent* AOwner)
    : TGLUpdateAbleObject(AOwner),
      FTextureHandle(std::make_unique<TGLTextureHandle>()),
      FSamplerHandle(std::make_unique<TGLVirtualHandle>()) {
  // Has to come before the class lookup below, which would find nothing if this texture were made
  // before the start-up registration ran.
  RegisterGLTextureClasses();
  // There is no OpenGL object behind this handle. The number 1 only stands for "allocated", so
  // that the handle can carry its mark for parameters that are out of date.
  FSamplerHandle->OnAllocate = [](TGLContextHandle*, Cardinal& h) { h = 1; };
  FSamplerHandle->OnDestroy = [](TGLContextHandle*, Cardinal& h) { h = 0; };
  FImage.reset(MakeImage(FindTextureImageClass(u"TGLPersistentImage")));
  FEnvColor = std::make_unique<TGLColor>(this);
  FEnvColor->Initialize(ColorVecTransparent);
  FBorderColor = std::make_unique<TGLColor>(this);
  FBorderColor->Initialize(ColorVecTransparent);
  SetTextureFormat(tfDefault);
}

TGLTexture::~TGLTexture() {
  FEnvColor.reset();
  FBorderColor.reset();
  FMapSCoordinates.reset();
  FMapTCoordinates.reset();
  FMapRCoordinates.reset();
  FMapQCoordinates.reset();
  FRequiredMemorySize = -1;
  // The handles drop their names in every context as they go.
  FTextureHandle.reset();
  FSamplerHandle.reset();
  // The image goes after the handles, so its destructor must not announce a change: NotifyChange
  // would reach for handles that no longer exist.
  FImage.reset();
}

void TGLTexture::WireImage(TGLTextureImage* img) {
  img->OnTextureNeeded = [this](TObject* Sender, String& name) {
    // The texture's event is looked up at each request, so a handler set after the image was made
    // is still called.
    if (OnTextureNeeded) OnTextureNeeded(Sender, name);
  };
}

TGLTextureImage* TGLTexture::MakeImage(TGLTextureImageClass cls) {
  TGLTextureImage* img = cls->create(this);
  WireImage(img);
  return img;
}

bool TGLTexture::ForwardContext() const {
  // Without a current context the answer is false, as for a context with the fixed-function
  // pipeline.
  TGLContext* ctx = CurrentGLContext();
  return ctx && ctx->GLStates()->ForwardContext();
}

void TGLTexture::NotifyChange(TObject* Sender) {
  // An item of a texture list passes the change up to its list, and from there it reaches the
  // list's owner.
  if (auto* item = dynamic_cast<TGLTextureExItem*>(Owner())) item->NotifyChange(this);
  if (dynamic_cast<TGLTextureImage*>(Sender)) FTextureHandle->NotifyChangesOfData();
  TGLUpdateAbleObject::NotifyChange(Sender);
}

// For changes that alter the texels: the next call of Handle uploads the image again.
// NotifyParamsChange is the cheaper way, which has only the texture parameters sent again.
void TGLTexture::NotifyImageChange() {
  FTextureHandle->NotifyChangesOfData();
  NotifyChange(this);
}

void TGLTexture::NotifyParamsChange() {
  FSamplerHandle->NotifyChangesOfData();
  NotifyChange(this);
}

void TGLTexture::TexMapChanged() {
  if (auto* n = dynamic_cast<IGLTextureNotifyAble*>(Owner())) n->NotifyTexMapChange(this);
}

void TGLTexture::SetImageClassName(const String& v) {
  if (v.empty() || v == FImage->ClassName()) return;
  TGLTextureImageClass cls = FindTextureImageClass(v);
  if (!cls) Fail(u"Make sure you include the unit for " + v + u" in your uses clause", 700);
  // The new image is complete before the old one goes, so a creator that throws leaves the texture
  // with the image it had. The pixels of the old image are not carried over.
  std::unique_ptr<TGLTextureImage> fresh(MakeImage(cls));
  FImage = std::move(fresh);
}

// Does not take ownership: the texture keeps an image of its own, switches it to the class of
// AValue if that differs, and copies the content. Null gives a new, empty TGLPersistentImage.
void TGLTexture::SetImage(TGLTextureImage* AValue) {
  if (!AValue) {
    FImage.reset(MakeImage(FindTextureImageClass(u"TGLPersistentImage")));
    return;
  }
  if (AValue == FImage.get()) return;
  if (AValue->ClassName() != FImage->ClassName()) {
    TGLTextureImageClass cls = FindTextureImageClass(AValue->ClassName());
    if (!cls) Fail(u"Make sure you include the unit for " + AValue->ClassName() + u" in your uses clause", 701);
    FImage.reset(MakeImage(cls));
  }
  FImage->Assign(AValue);
}

// Writes a setter that does nothing when the value stays the same, which spares a needless upload.
// The last argument decides how much is redone: pixels and all, or just the parameters.
#define KESTRANE_TEXTURE_WRITER(Name, Type, Field, Notify) \
  void TGLTexture::Set##Name(Type v) {                     \
    if (v == Field) return;                                \
    Field = v;                                             \
    Notify();                                              \
  }
KESTRANE_TEXTURE_WRITER(ImageAlpha, TGLTextureImageAlpha, FImageAlpha, NotifyImageChange)
KESTRANE_TEXTURE_WRITER(ImageBrightness, Single, FImageBrightness, NotifyImageChange)
KESTRANE_TEXTURE_WRITER(ImageGamma, Single, FImageGamma, NotifyImageChange)
KESTRANE_TEXTURE_WRITER(TextureFormatEx, TGLInternalFormat, FTextureFormat, NotifyImageChange)
KESTRANE_TEXTURE_WRITER(MagFilter, TGLMagFilter, FMagFilter, NotifyParamsChange)
KESTRANE_TEXTURE_WRITER(MinFilter, TGLMinFilter, FMinFilter, NotifyParamsChange)
KESTRANE_TEXTURE_WRITER(TextureMode, TGLTextureMode, FTextureMode, NotifyParamsChange)
KESTRANE_TEXTURE_WRITER(TextureWrap, TGLTextureWrap, FTextureWrap, NotifyParamsChange)
KESTRANE_TEXTURE_WRITER(TextureWrapS, TGLSeparateTextureWrap, FTextureWrapS, NotifyParamsChange)
KESTRANE_TEXTURE_WRITER(TextureWrapT, TGLSeparateTextureWrap, FTextureWrapT, NotifyParamsChange)
KESTRANE_TEXTURE_WRITER(TextureWrapR, TGLSeparateTextureWrap, FTextureWrapR, NotifyParamsChange)
KESTRANE_TEXTURE_WRITER(Compression, TGLInternalCompression, FCompression, NotifyParamsChange)
KESTRANE_TEXTURE_WRITER(FilteringQuality, TGLTextureFilteringQuality, FFilteringQuality, NotifyParamsChange)
KESTRANE_TEXTURE_WRITER(TextureCompareMode, TGLTextureCompareMode, fTextureCompareMode, NotifyParamsChange)
KESTRANE_TEXTURE_WRITER(TextureCompareFunc, TComparisonFunction, fTextureCompareFunc, NotifyParamsChange)
KESTRANE_TEXTURE_WRITER(DepthTextureMode, TGLDepthTextureMode, fDepthTextureMode, NotifyParamsChange)
#undef KESTRANE_TEXTURE_WRITER

void TGLTexture::SetEnvColor(const TGLColor* v) {
  FEnvColor->SetDirectColor(v->Color());
  NotifyParamsChange();
}

void TGLTexture::SetBorderColor(const TGLColor* v) {
  FBorderColor->SetDirectColor(v->Color());
  NotifyParamsChange();
}

void TGLTexture::SetDisabled(bool v) {
  if (v == FDisabled) return;
  FDisabled = v;
  // An owner that listens for mapping changes hears of it in that way; another owner gets the
  // ordinary notice.
  if (dynamic_cast<IGLTextureNotifyAble*>(Owner()))
    TexMapChanged();
  else
    NotifyChange(this);
}

void TGLTexture::SetMappingMode(TGLTextureMappingMode v) {
  if (v == FMappingMode) return;
  // True only when one side of the change is tmmUser, that is, when the coordinates of the
  // geometry begin or cease to be used. A change from one generated mapping to another does not
  // concern the geometry.
  const bool texMap = (FMappingMode == tmmUser) != (v == tmmUser);
  FMappingMode = v;
  if (texMap)
    TexMapChanged();
  else
    NotifyChange(this);
}

TGLTextureFormat TGLTexture::TextureFormat() const {
  if (FTextureFormat == DefaultInternalFormat) return tfDefault;
  // The search runs upward and stops at the first match. tfRGB and tfNormalMap share one internal
  // format, so a texture set to tfNormalMap reads back as tfRGB. Formats that are not in the table
  // read as tfExtended.
  for (int f = tfRGB; f <= tfRGBAFloat32; ++f)
    if (cTextureFormatMap[f] == FTextureFormat) return TGLTextureFormat(f);
  return tfExtended;
}

void TGLTexture::SetTextureFormat(TGLTextureFormat v) {
  // tfExtended tells that the internal format was chosen directly. It has no format of its own, so
  // writing it changes nothing.
  if (v >= tfExtended) return;
  FTextureFormat = v == tfDefault ? DefaultInternalFormat : cTextureFormatMap[v];
}

TGLCoordinates4* TGLTexture::Plane(std::unique_ptr<TGLCoordinates4>& plane, const TVector4f& def) {
  // Made on first use, since textures with user coordinates need none. The default planes pick one
  // coordinate each: in object-linear mapping a vertex at (2, 3, 5) gets S = 2 and T = 3.
  if (!plane) plane.reset(TGLCustomCoordinates::CreateInitialized<TGLCoordinates4>(this, def, CsVector));
  return plane.get();
}
TGLCoordinates4* TGLTexture::MappingSCoordinates() { return Plane(FMapSCoordinates, {1, 0, 0, 0}); }
TGLCoordinates4* TGLTexture::MappingTCoordinates() { return Plane(FMapTCoordinates, {0, 1, 0, 0}); }
TGLCoordinates4* TGLTexture::MappingRCoordinates() { return Plane(FMapRCoordinates, {0, 0, 1, 0}); }
TGLCoordinates4* TGLTexture::MappingQCoordinates() { return Plane(FMapQCoordinates, {0, 0, 0, 1}); }

void TGLTexture::Assign(const TPersistent* Source) {
  if (Source == this) return;
  if (auto* t = dynamic_cast<const TGLTexture*>(Source)) {
    // The source's plane getters are not const because they may have to make the plane first.
    auto* src = const_cast<TGLTexture*>(t);
    FImageAlpha = src->FImageAlpha;
    FTextureMode = src->FTextureMode;
    FTextureWrap = src->FTextureWrap;
    FTextureFormat = src->FTextureFormat;
    FCompression = src->FCompression;
    FMinFilter = src->FMinFilter;
    FMagFilter = src->FMagFilter;
    FMappingMode = src->FMappingMode;
    MappingSCoordinates()->Assign(src->MappingSCoordinates());
    MappingTCoordinates()->Assign(src->MappingTCoordinates());
    MappingRCoordinates()->Assign(src->MappingRCoordinates());
    MappingQCoordinates()->Assign(src->MappingQCoordinates());
    FDisabled = src->FDisabled;
    // Switches the image class if necessary and copies the content; this texture does not share
    // the image with the source.
    SetImage(src->FImage.get());
    FImageBrightness = src->FImageBrightness;
    FImageGamma = src->FImageGamma;
    FFilteringQuality = src->FFilteringQuality;
    FEnvColor->SetDirectColor(src->FEnvColor->Color());
    FBorderColor->SetDirectColor(src->FBorderColor->Color());
    FNormalMapScale = src->FNormalMapScale;
    // The fields above were written directly, past their setters, so both handles are marked here
    // for a new upload and new parameters.
    FTextureHandle->NotifyChangesOfData();
    FSamplerHandle->NotifyChangesOfData();
    return;
  }
  if (auto* g = dynamic_cast<const TGraphic*>(Source)) {
    FImage->Assign(g);
    return;
  }
  if (auto* p = dynamic_cast<const TPicture*>(Source)) {
    FImage->Assign(p->Graphic());
    return;
  }
  // Assigning null is allowed: it turns the texture off and leaves it with an empty image.
  if (!Source) {
    FDisabled = true;
    SetImage(nullptr);
    FTextureHandle->NotifyChangesOfData();
    FSamplerHandle->NotifyChangesOfData();
    return;
  }
  RaiseAssignError(Source, this);
}

void TGLTexture::DestroyHandles() {
  FTextureHandle->DestroyHandle();
  FSamplerHandle->DestroyHandle();
  // -1 stands for "not computed"; TextureImageRequiredMemory then works the size out anew.
  FRequiredMemorySize = -1;
}

Cardinal TGLTexture::AllocateHandle() {
  // While the error picture stands in for the image, the texture is 2-D.
  const TGLTextureTarget target = FUploadError.empty() ? FImage->NativeTextureTarget() : ttTexture2D;
  // A texture name cannot change the target it was bound to, so a new target needs a new name,
  // which is made just below.
  if (target != ttNoShape && target != FTextureHandle->Target()) FTextureHandle->DestroyHandle();
  Cardinal name = FTextureHandle->Handle();
  if (name == 0) {
    FTextureHandle->AllocateHandle();
    name = FTextureHandle->Handle();
  }
  // The target is written together with new data only. The parameters belong to the texture on its
  // target, so they have to be sent again as well.
  if (FTextureHandle->IsDataNeedUpdate()) {
    FTextureHandle->SetTarget(target);
    FSamplerHandle->NotifyChangesOfData();
  }
  if (FSamplerHandle->Handle() == 0) FSamplerHandle->AllocateHandle();
  const TGLTextureTarget handleTarget = FTextureHandle->Target();
  // A name of 0 tells the callers that there is nothing to bind.
  if (handleTarget == ttNoShape || !IsTextureTargetSupported(handleTarget)) return 0;
  if (FSamplerHandle->IsDataNeedUpdate()) {
    TGLStateCache* st = SafeCurrentGLContext()->GLStates();
    // Parameters go to the texture that is bound, hence the binding first. Handle puts the former
    // binding back afterwards.
    st->SetTextureBinding(st->ActiveTexture(), handleTarget, name);
    ApplyTextureParameters(DecodeTextureTarget(handleTarget));
    FSamplerHandle->NotifyDataUpdated();
  }
  return name;
}

// Returns the texture's name with pixels and parameters up to date, or 0 if the target cannot be
// used. It may upload, so it needs a current context. The bindings of the active unit are put
// back, except that this texture's own one is taken off.
Cardinal TGLTexture::Handle() {
  TGLStateCache* st = SafeCurrentGLContext()->GLStates();
  const Integer unit = st->ActiveTexture();
  const Cardinal own = FTextureHandle->Handle();
  // AllocateHandle may delete this name. If it were among the remembered bindings, restoring them
  // would bind a name that no longer stands for this texture.
  if (own != 0 && FTextureHandle->Target() != ttNoShape &&
      st->TextureBinding(unit, FTextureHandle->Target()) == own)
    st->SetTextureBinding(unit, FTextureHandle->Target(), 0);
  Cardinal remembered[TextureTargetCount];
  for (int t = 0; t < TextureTargetCount; ++t) remembered[t] = st->TextureBinding(unit, TGLTextureTarget(t));
  auto restore = [&] {
    for (int t = 1; t < TextureTargetCount; ++t) st->SetTextureBinding(unit, TGLTextureTarget(t), remembered[t]);
  };
  Cardinal name = 0;
  try {
    // A changed image (or a context without the texture yet) gets a new try
    // instead of the error picture.
    if (FTextureHandle->IsDataNeedUpdate()) FUploadError.clear();
    name = AllocateHandle();
    if (FTextureHandle->IsDataNeedUpdate()) {
      // Marked before the upload is tried, so an image that fails is not tried again at every
      // frame but only after its next change.
      FTextureHandle->NotifyDataUpdated();
      const Cardinal target = DecodeTextureTarget(FImage->NativeTextureTarget());
      if (!IsGLTargetSupported(target)) {
        ShowErrorImage(Format(u"texture target %d is not supported", {Integer(target)}));
      } else if (!IsInternalFormatAvailable(FTextureFormat)) {
        ShowErrorImage(Format(u"internal format %d is not available", {Integer(FTextureFormat)}));
      } else {
        name = FTextureHandle->Handle();
        // Without direct state access the upload works on whatever texture is bound to the unit.
        if (!CurrentGL()->EXT_direct_state_access && FTextureHandle->Target() != ttNoShape)
          st->SetTextureBinding(unit, FTextureHandle->Target(), name);
        UploadImage(target);
      }
      // Read again, because the error picture may have replaced the name on the way.
      name = FTextureHandle->Target() == ttNoShape ? 0 : FTextureHandle->Handle();
    }
  } catch (...) {
    // The caller's bindings are put back after a failure too, before the exception goes on.
    restore();
    throw;
  }
  restore();
  return name;
}

// The error picture takes the place of pixels that could not be uploaded,
// on a plain 2-D texture. The user's image, image class, filters, wrapping,
// mapping and compression stay as they were set, so that fixing the image
// (or the next change of it) uploads the real pixels again. The failure is
// logged and kept in UploadError, so it is not taken for a picture.
void TGLTexture::ShowErrorImage(const String& reason) {
  SharedLogSession()->LogError(Format(u"%s: %s; the error image is shown instead", {ClassName(), reason}));
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  // The error that led here has been dealt with; left in place it would be taken for one of the
  // error picture's own.
  gl->ClearError();
  if (FTextureHandle->Target() != ttTexture2D) {
    // A texture name keeps the target it was first bound to.
    FTextureHandle->DestroyHandle();
    FTextureHandle->AllocateHandle();
    FTextureHandle->SetTarget(ttTexture2D);
  }
  // A handle that was just made anew counts as out of date, which would start another upload at
  // the next call.
  FTextureHandle->NotifyDataUpdated();
  // The reason must not be empty: an empty FUploadError tells AllocateHandle to take the image's
  // own target instead of 2-D.
  FUploadError = reason.empty() ? String(u"the image could not be uploaded") : reason;
  TGLStateCache* st = SafeCurrentGLContext()->GLStates();
  const Integer unit = st->ActiveTexture();
  st->SetTextureBinding(unit, ttTexture2D, FTextureHandle->Handle());
  ApplyTextureParameters(GL_TEXTURE_2D);
  FSamplerHandle->NotifyDataUpdated();
  TGLImage picture;
  picture.SetErrorImage();
  // The user's filter is kept, so the picture is registered with the same mipmap choice as an
  // image would be; a mipmapped filter on a texture without its smaller levels samples nothing
  // usable.
  picture.RegisterAsOpenGLTexture(FTextureHandle.get(), FMinFilter >= miNearestMipmapNearest, GL_RGB8, FTexWidth,
                                  FTexHeight, FTexDepth);
  gl->ClearError();
  FRequiredMemorySize = -1;
}

Cardinal TGLTexture::DecideTextureFormat(bool applyHint) {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  TGLInternalCompression c = tcNone;
  if (gl->ARB_texture_compression && TextureFormat() != tfExtended) {
    // tcDefault means the global setting, and if that is tcDefault too, there is no compression.
    // Float formats, and those after tfNormalMap in the enumeration, stay uncompressed whatever
    // was set. So tfRGB with tcHighSpeed gives the generic compressed format and the fastest hint.
    c = FCompression;
    if (c == tcDefault) c = DefaultTextureCompression == tcDefault ? tcNone : DefaultTextureCompression;
  }
  if (IsFloatType()) c = tcNone;
  if (c == tcNone || TextureFormat() > tfNormalMap) return GLInternalFormatOf(FTextureFormat);
  // OpenGLTextureFormat merely asks for the format and passes false, so the question does not
  // change the state; the upload passes true.
  if (applyHint) {
    TGLStateCache* st = SafeCurrentGLContext()->GLStates();
    st->SetTextureCompressionHint(c == tcHighQuality ? hintNicest : c == tcHighSpeed ? hintFastest : hintDontCare);
  }
  return GenericCompressedFormatOf(FTextureFormat);
}

Cardinal TGLTexture::OpenGLTextureFormat() { return DecideTextureFormat(false); }

void TGLTexture::UploadImage(Cardinal target) {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  // Such an image sends its pixels itself, and the alpha, brightness and gamma settings below do
  // not touch it. The check for OpenGL errors still follows.
  if (FImage->UploadsItself()) {
    FImage->UploadToTexture(FTextureFormat);
  } else {
    try {
      TGLImage* buffer = FImage->GetBitmap32();
      // With nothing to send there is no error picture either; the texture just stays without
      // pixels.
      if (!buffer || buffer->IsEmpty()) return;
      // Alpha is worked out before brightness and gamma, so intensities and key colours are judged
      // on the picture's own colours.
      switch (FImageAlpha) {
        case tiaDefault: break;
        case tiaAlphaFromIntensity:
        case tiaLuminance: buffer->SetAlphaFromIntensity(); break;
        case tiaSuperBlackTransparent: buffer->SetAlphaTransparentForColor(TColor(0)); break;
        case tiaLuminanceSqrt:
          buffer->SetAlphaFromIntensity();
          buffer->SqrtAlpha();
          break;
        case tiaOpaque: buffer->SetAlphaToValue(255); break;
        case tiaTopLeftPointColorTransparent:
          // Narrow comes first because the data are then read as TGLPixel32. The key colour is the
          // first pixel in memory.
          buffer->Narrow();
          if (buffer->Data()) buffer->SetAlphaTransparentForColor(*static_cast<TGLPixel32*>(buffer->Data()));
          break;
        case tiaInverseLuminance:
          buffer->SetAlphaFromIntensity();
          buffer->InvertAlpha();
          break;
        case tiaInverseLuminanceSqrt:
          buffer->SetAlphaFromIntensity();
          buffer->SqrtAlpha();
          buffer->InvertAlpha();
          break;
        case tiaBottomRightPointColorTransparent:
          buffer->Narrow();
          // The key colour is the last pixel of the first row in memory, index 255 for a width of
          // 256. The test on the width keeps the index from becoming -1.
          if (buffer->Data() && buffer->Width() > 0)
            buffer->SetAlphaTransparentForColor(static_cast<TGLPixel32*>(buffer->Data())[buffer->Width() - 1]);
          break;
      }
      if (FImageBrightness != 1.0f) buffer->BrightnessCorrection(FImageBrightness);
      if (FImageGamma != 1.0f) buffer->GammaCorrection(FImageGamma);
      // The hint is set at this point, ahead of the call that hands the pixels over, since OpenGL
      // compresses them then.
      const Cardinal glFormat = DecideTextureFormat(true);
      buffer->RegisterAsOpenGLTexture(FTextureHandle.get(), FMinFilter >= miNearestMipmapNearest, glFormat, FTexWidth,
                                      FTexHeight, FTexDepth);
    } catch (const Exception& e) {
      // The pixels could not be made or handed over (an unreadable picture,
      // cube faces that do not match, an image too large for one buffer):
      // the error picture, not an exception in the middle of a frame.
      ShowErrorImage(e.Message());
      return;
    }
  }
  if (const GLenum error = gl->GetError(); error != GL_NO_ERROR) {
    ShowErrorImage(Format(u"OpenGL error %d while uploading the image", {Integer(error)}));
  } else {
    FRequiredMemorySize = -1;
    // Computed while the image still has its buffer, as it asks the image for its size and target.
    // Afterwards the buffer goes, unless the user wants it kept; a later upload has to make it
    // again.
    TextureImageRequiredMemory();
    if (!FKeepImageAfterTransfer) FImage->ReleaseBitmap32();
  }
}

void TGLTexture::ApplyTextureParameters(Cardinal target) {
  // Multisample textures have no filters or wrapping, and OpenGL answers these calls with an
  // error.
  if (target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY) return;
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  TGLStateCache* st = SafeCurrentGLContext()->GLStates();
  // Rows are packed without gaps. A row of 5 pixels with 3 bytes each has 15 bytes, and under
  // OpenGL's initial alignment of 4 it would be read as 16, which slants the picture.
  st->SetUnpackAlignment(1);
  st->SetUnpackRowLength(0);
  st->SetUnpackSkipRows(0);
  st->SetUnpackSkipPixels(0);
  gl->TexParameterfv(target, GL_TEXTURE_BORDER_COLOR, FBorderColor->AsAddress());
  // A third coordinate exists only with cube maps or 3-D textures, so the wrapping for R is sent
  // only then.
  const bool withR = gl->ARB_texture_cube_map || gl->EXT_texture3D;
  if (gl->VERSION_1_2 || gl->EXT_texture_edge_clamp) {
    Cardinal s, t, r;
    if (FTextureWrap == twSeparate) {
      s = cSeparateWraps[FTextureWrapS];
      t = cSeparateWraps[FTextureWrapT];
      r = cSeparateWraps[FTextureWrapR];
    } else {
      s = cEdgeClampWraps[FTextureWrap][0];
      t = cEdgeClampWraps[FTextureWrap][1];
      r = cEdgeClampWraps[FTextureWrap][2];
    }
    gl->TexParameteri(target, GL_TEXTURE_WRAP_S, GLint(s));
    gl->TexParameteri(target, GL_TEXTURE_WRAP_T, GLint(t));
    if (withR) gl->TexParameteri(target, GL_TEXTURE_WRAP_R, GLint(r));
  } else {
    // Without edge clamping the separate choices reduce to repeat or clamp.
    Cardinal s, t;
    if (FTextureWrap == twSeparate) {
      s = FTextureWrapS == twRepeat ? GL_REPEAT : GL_CLAMP;
      t = FTextureWrapT == twRepeat ? GL_REPEAT : GL_CLAMP;
    } else {
      s = cClampWraps[FTextureWrap][0];
      t = cClampWraps[FTextureWrap][1];
    }
    gl->TexParameteri(target, GL_TEXTURE_WRAP_S, GLint(s));
    gl->TexParameteri(target, GL_TEXTURE_WRAP_T, GLint(t));
  }
  TGLMinFilter minFilter = FMinFilter;
  // Rectangle textures have no mipmaps, and without the extensions for level control they are not
  // used either. The filter falls back to its plain kind, so miLinearMipmapNearest becomes
  // miLinear. Just the local copy changes, and the property keeps what the user chose.
  if (target == GL_TEXTURE_RECTANGLE || !(gl->EXT_texture_lod || gl->SGIS_texture_lod)) {
    if (minFilter == miNearestMipmapNearest || minFilter == miNearestMipmapLinear) minFilter = miNearest;
    if (minFilter == miLinearMipmapNearest || minFilter == miLinearMipmapLinear) minFilter = miLinear;
  }
  gl->TexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(cMinFilters[minFilter]));
  gl->TexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(cMagFilters[FMagFilter]));
  if (gl->EXT_texture_filter_anisotropic)
    gl->TexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, FFilteringQuality == tfAnisotropic ? 2 : 1);
  // Comparison makes sense for depth values only; for other formats its properties are not sent at
  // all.
  if (InternalFormatIsDepth(FTextureFormat)) {
    gl->TexParameteri(target, GL_TEXTURE_COMPARE_MODE,
                      fTextureCompareMode == tcmNone ? 0 : GLint(GL_COMPARE_R_TO_TEXTURE));
    gl->TexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GLint(GLComparisonFunction(fTextureCompareFunc)));
    TGLContext* owner = FTextureHandle->RenderingContext();
    // The depth texture mode belongs to the old fixed-function interface, and a forward-compatible
    // context rejects it.
    if (!(owner && owner->GLStates()->ForwardContext()))
      gl->TexParameteri(target, GL_DEPTH_TEXTURE_MODE, GLint(cDepthTextureModes[fDepthTextureMode]));
  }
}

void TGLTexture::LoadCubeMapMatrix(TRenderContextInfo& rci) {
  auto invView = [&] {
    TMatrix4f m = rci.PipelineTransformation ? rci.PipelineTransformation->ViewMatrix() : IdentityHmgMatrix;
    // OpenGL generates reflection and normal vectors in eye space, and the cube stands in the
    // world, so the camera's rotation has to be undone. The transpose of an orthonormal rotation
    // is its inverse, which is why the matrix is made orthonormal first.
    Mat4fOrthonormalizeInPlace(m);
    Mat4fTransposeInPlace(m);
    return m;
  };
  switch (FMappingMode) {
    case tmmCubeMapReflection:
    case tmmCubeMapNormal:
      rci.GLStates->SetGLTextureMatrix(invView());
      break;
    case tmmCubeMapCamera: {
      TMatrix4f m;
      const TVector3f up = Vec3fFromVec4f(rci.cameraUp), dir = Vec3fFromVec4f(rci.cameraDirection);
      // The third axis follows from the other two. With up = (0, 1, 0) and dir = (0, 0, -1) it is
      // (-1, 0, 0), and the rows of the matrix become (-1, 0, 0), (0, 0, 1) and (0, 1, 0).
      const TVector3f x = Vec3fCross(up, dir);
      m.X = {x.X, x.Y, x.Z, 0};
      m.Y = {-dir.X, -dir.Y, -dir.Z, 0};
      m.Z = {up.X, up.Y, up.Z, 0};
      m.W = {0, 0, 0, 1};
      rci.GLStates->SetGLTextureMatrix(Mat4fMultiply(m, invView()));
      break;
    }
    case tmmCubeMapLight0: {
      TGLStage* scene = rci.scene;
      // Without a first light that has a matrix, the texture matrix stays as it is.
      if (!scene || scene->Lights()->Count() == 0) break;
      auto* light = dynamic_cast<TGLBaseSceneObject*>(scene->Lights()->Items(0));
      if (!light) break;
      TMatrix4f m = light->AbsoluteMatrix();
      Mat4fOrthonormalizeInPlace(m);
      rci.GLStates->SetGLTextureMatrix(Mat4fMultiply(m, invView()));
      break;
    }
    default:
      break;
  }
}

void TGLTexture::Apply(TRenderContextInfo& rci) {
  if (FTextureHandle->Target() == ttTexture2DMultisample || FTextureHandle->Target() == ttTexture2DMultisampleArray)
    return;
  // Called even for a disabled texture, so its pixels and parameters are brought up to date
  // anyway. It comes before unit 0 is chosen, as it works on the unit that is active.
  const Cardinal name = Handle();
  TGLStateCache* st = rci.GLStates;
  if (!FDisabled && name != 0) {
    const TGLTextureTarget target = FTextureHandle->Target();
    st->SetActiveTexture(0);
    st->SetTextureBinding(0, target, name);
    st->SetActiveTextureEnabled(target, true);
    // A forward-compatible context has no texture environment, texture matrix or generated
    // coordinates; there, binding is all that can be done.
    if (st->ForwardContext()) return;
    if (target == ttTextureCube) LoadCubeMapMatrix(rci);
    TGLExtensionsAndEntryPoints* gl = CurrentGL();
    gl->TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(cTextureModes[FTextureMode]));
    gl->TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, FEnvColor->AsAddress());
    ApplyMappingMode();
    CurrentMultitextureCoordinator()->MapTexCoordToMain();
  } else if (!st->ForwardContext()) {
    CurrentMultitextureCoordinator()->MapTexCoordToMain();
  }
}

void TGLTexture::UnApply(TRenderContextInfo& rci) {
  const TGLTextureTarget target = FTextureHandle->Target();
  TGLStateCache* st = rci.GLStates;
  // These are the cases in which Apply set up nothing to undo, along with a texture that never got
  // a target.
  if (FDisabled || st->ForwardContext() || target == ttNoShape || target == ttTexture2DMultisample ||
      target == ttTexture2DMultisampleArray)
    return;
  st->SetActiveTexture(0);
  st->SetActiveTextureEnabled(target, false);
  // Apply loads a matrix for cube maps alone, so no other target needs the reset.
  if (target == ttTextureCube) st->ResetGLTextureMatrix();
  UnApplyMappingMode();
}

void TGLTexture::ApplyAsTextureN(Integer n, TRenderContextInfo& rci, const TMatrix4f* textureMatrix) {
  if (FDisabled || FTextureHandle->Target() == ttTexture2DMultisample ||
      FTextureHandle->Target() == ttTexture2DMultisampleArray)
    return;
  TGLStateCache* st = rci.GLStates;
  // n counts from 1 and units from 0, so n = 2 means unit 1. The unit is chosen before Handle is
  // called, because Handle saves and restores the bindings of the active unit.
  st->SetActiveTexture(n - 1);
  const Cardinal name = Handle();
  const TGLTextureTarget target = FTextureHandle->Target();
  st->SetTextureBinding(n - 1, target, name);
  st->SetActiveTextureEnabled(target, true);
  // A matrix from the caller goes before the one for cube maps. The latter undoes the rotation of
  // model and view together, by the transpose of the orthonormal matrix.
  if (textureMatrix) {
    st->SetGLTextureMatrix(*textureMatrix);
  } else if (target == ttTextureCube && rci.PipelineTransformation) {
    TMatrix4f m = rci.PipelineTransformation->ModelViewMatrix();
    Mat4fOrthonormalizeInPlace(m);
    Mat4fTransposeInPlace(m);
    st->SetGLTextureMatrix(m);
  }
  if (st->ForwardContext()) return;
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  gl->TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(cTextureModes[FTextureMode]));
  gl->TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, FEnvColor->AsAddress());
  ApplyMappingMode();
  st->SetActiveTexture(0);
}

void TGLTexture::UnApplyAsTextureN(Integer n, TRenderContextInfo& rci, bool reloadIdentityTextureMatrix) {
  TGLStateCache* st = rci.GLStates;
  const TGLTextureTarget target = FTextureHandle->Target();
  if (st->ForwardContext() || target == ttTexture2DMultisample || target == ttTexture2DMultisampleArray) return;
  st->SetActiveTexture(n - 1);
  st->SetActiveTextureEnabled(target, false);
  UnApplyMappingMode();
  // A cube map may have had its own matrix loaded, so it is reset even if the caller does not ask.
  // TGLTextureExItem passes false, since it restores the matrix from the stack.
  if (reloadIdentityTextureMatrix || target == ttTextureCube) st->ResetGLTextureMatrix();
  st->SetActiveTexture(0);
}

void TGLTexture::ApplyMappingMode() {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  const bool withRQ = gl->ARB_texture_cube_map || gl->EXT_texture3D;
  auto gen = [&](GLenum coord, GLenum mode) { gl->TexGeni(coord, GL_TEXTURE_GEN_MODE, GLint(mode)); };
  switch (FMappingMode) {
    case tmmUser:
      break;
    case tmmObjectLinear:
    case tmmEyeLinear: {
      const bool eye = FMappingMode == tmmEyeLinear;
      const GLenum mode = eye ? GL_EYE_LINEAR : GL_OBJECT_LINEAR;
      const GLenum plane = eye ? GL_EYE_PLANE : GL_OBJECT_PLANE;
      gen(GL_S, mode);
      gen(GL_T, mode);
      if (eye) {
        // OpenGL transforms eye planes by the inverse of the model-view matrix at the moment they
        // are given. With the identity loaded they are taken as written, relative to the eye.
        // Object planes are not transformed and need none of this.
        gl->PushMatrix();
        gl->LoadIdentity();
      }
      gl->TexGenfv(GL_S, plane, MappingSCoordinates()->AsAddress());
      gl->TexGenfv(GL_T, plane, MappingTCoordinates()->AsAddress());
      gl->Enable(GL_TEXTURE_GEN_S);
      gl->Enable(GL_TEXTURE_GEN_T);
      // R and Q matter to cube maps and 3-D textures only, so they are left alone where neither is
      // available.
      if (withRQ) {
        gen(GL_R, mode);
        gen(GL_Q, mode);
        gl->TexGenfv(GL_R, plane, MappingRCoordinates()->AsAddress());
        gl->TexGenfv(GL_Q, plane, MappingQCoordinates()->AsAddress());
        gl->Enable(GL_TEXTURE_GEN_R);
        gl->Enable(GL_TEXTURE_GEN_Q);
      }
      if (eye) gl->PopMatrix();
      break;
    }
    case tmmSphere:
      gen(GL_S, GL_SPHERE_MAP);
      gen(GL_T, GL_SPHERE_MAP);
      gl->Enable(GL_TEXTURE_GEN_S);
      gl->Enable(GL_TEXTURE_GEN_T);
      break;
    case tmmCubeMapReflection:
    case tmmCubeMapCamera:
    case tmmCubeMapNormal:
    case tmmCubeMapLight0:
      // Reflection and camera mapping look the cube up by the reflected view direction, the other
      // two by the surface normal. Without cube map support nothing is generated.
      if (gl->ARB_texture_cube_map) {
        const GLenum mode =
            (FMappingMode == tmmCubeMapReflection || FMappingMode == tmmCubeMapCamera) ? GL_REFLECTION_MAP
                                                                                      : GL_NORMAL_MAP;
        gen(GL_S, mode);
        gen(GL_T, mode);
        gen(GL_R, mode);
        gl->Enable(GL_TEXTURE_GEN_S);
        gl->Enable(GL_TEXTURE_GEN_T);
        gl->Enable(GL_TEXTURE_GEN_R);
      }
      break;
  }
}

void TGLTexture::UnApplyMappingMode() {
  if (FMappingMode == tmmUser) return;
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  // Turns all the generators off without asking which ones the mode had turned on; switching off
  // one that is off already has no effect.
  gl->Disable(GL_TEXTURE_GEN_S);
  gl->Disable(GL_TEXTURE_GEN_T);
  if (gl->EXT_texture3D || gl->ARB_texture_cube_map) {
    gl->Disable(GL_TEXTURE_GEN_R);
    gl->Disable(GL_TEXTURE_GEN_Q);
  }
}

Integer TGLTexture::TextureImageRequiredMemory() {
  // The size is kept until an upload or DestroyHandles sets it back to -1.
  if (FRequiredMemorySize >= 0) return FRequiredMemorySize;
  Int64 w = FImage->Width(), h = FImage->Height();
  if (InternalFormatIsCompressed(FTextureFormat)) {
    // Compressed formats store blocks of 4 by 4 texels, and a begun block counts in full: 10
    // texels take (10 + 3) / 4 = 3 blocks.
    w = (w + 3) / 4;
    h = (h + 3) / 4;
  }
  const Int64 t = TexelSizeOfInternalFormat(FTextureFormat);
  Int64 size = w * h * t;
  if (FImage->Depth() > 0) size *= FImage->Depth();
  if (FMinFilter >= miNearestMipmapNearest) {
    Int64 m = size;
    // Each smaller level has a quarter of the one before, down to a single texel. For 256 by 256
    // at 4 bytes, 262144 grows to 349524, about a third more.
    while (m > t) {
      m /= 4;
      size += m;
    }
  }
  // A cube has six faces, so the 349524 bytes above would become 2097144. The sum is kept in 64
  // bits and capped at the largest Integer, so a huge texture does not come out negative.
  if (FImage->NativeTextureTarget() == ttTextureCube) size *= 6;
  FRequiredMemorySize = Integer(std::min<Int64>(size, 0x7FFFFFFF));
  return FRequiredMemorySize;
}

// ---- TGLTextureExItem ---------------------------------------------------------------------------

TGLTextureExItem::TGLTextureExItem(TCollection* ACollection) : TCollectionItem(ACollection) {
  FTexture = std::make_unique<TGLTexture>(this);
  // The item's ID makes a good first index, as items added one after another then land on
  // different units.
  FTextureIndex = ID();
  FTextureOffset.reset(TGLCustomCoordinates::CreateInitialized<TGLCoordinates3>(nullptr, {0, 0, 0, 0}, CsPoint));
  FTextureScale.reset(TGLCustomCoordinates::CreateInitialized<TGLCoordinates3>(nullptr, {1, 1, 1, 0}, CsPoint));
  // Wired after the coordinates have their starting values, so setting these up does not compute a
  // matrix or announce a change.
  FTextureOffset->OnNotifyChange = [this](TObject*) { CalculateTextureMatrix(); };
  FTextureScale->OnNotifyChange = [this](TObject*) { CalculateTextureMatrix(); };
}

TGLTextureExItem::~TGLTextureExItem() {
  FTextureOffset.reset();
  FTextureScale.reset();
  FTexture.reset();
}

TGLTextureEx* TGLTextureExItem::Owner() const { return dynamic_cast<TGLTextureEx*>(Collection()); }

String TGLTextureExItem::DisplayName() const { return Format(u"Tex [%d]", {FTextureIndex}); }

void TGLTextureExItem::SetTexture(const TGLTexture* v) {
  FTexture->Assign(v);
  NotifyChange(this);
}

void TGLTextureExItem::SetTextureIndex(Integer v) {
  // There is no upper limit at this point; TGLTextureEx::Apply passes over items beyond the units
  // the driver has.
  if (v < 0) v = 0;
  if (v == FTextureIndex) return;
  FTextureIndex = v;
  NotifyChange(this);
}

// Assigning coordinates does not raise their change event, so the writers
// recompute the matrix themselves.
void TGLTextureExItem::SetTextureOffset(const TGLCoordinates3* v) {
  FTextureOffset->Assign(v);
  CalculateTextureMatrix();
}

void TGLTextureExItem::SetTextureScale(const TGLCoordinates3* v) {
  FTextureScale->Assign(v);
  CalculateTextureMatrix();
}

void TGLTextureExItem::CalculateTextureMatrix() {
  // With no shift and a scale of 1 only the flag is set. FTextureMatrix then keeps an older value,
  // so it may be read only while the flag is false, as Apply does.
  if (FTextureOffset->Equals({0, 0, 0, 0}) && FTextureScale->Equals({1, 1, 1, 0})) {
    FTextureMatrixIsIdentity = true;
  } else {
    FTextureMatrixIsIdentity = false;
    FTextureMatrix =
        Mat4fFromScaleAndTranslation(FTextureScale->AsAffineVector(), FTextureOffset->AsAffineVector());
  }
  NotifyChange(this);
}

void TGLTextureExItem::NotifyChange(TObject* Sender) {
  if (TGLTextureEx* list = Owner()) list->NotifyChange(this);
}

void TGLTextureExItem::NotifyTexMapChange(TObject* Sender) {
  TGLTextureEx* list = Owner();
  if (!list) return;
  // The notice skips the list and goes to the list's owner, the one that can listen for mapping
  // changes.
  if (auto* n = dynamic_cast<IGLTextureNotifyAble*>(list->GetOwner())) n->NotifyTexMapChange(Sender);
}

void TGLTextureExItem::Assign(const TPersistent* Source) {
  auto* src = dynamic_cast<const TGLTextureExItem*>(Source);
  if (!src) RaiseAssignError(Source, this);
  // Works through the setters, so the matrix is computed again and the list is told of the
  // changes.
  SetTexture(src->FTexture.get());
  SetTextureIndex(src->FTextureIndex);
  SetTextureOffset(src->FTextureOffset.get());
  SetTextureScale(src->FTextureScale.get());
  NotifyChange(this);
}

void TGLTextureExItem::Apply(TRenderContextInfo& rci) {
  // Remembers whether the texture matrix was pushed. UnApply relies on it to pop exactly what was
  // pushed, even if the texture is disabled or enabled in between.
  FApplied = false;
  if (FTexture->Disabled()) return;
  TGLStateCache* st = rci.GLStates;
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  st->SetActiveTexture(FTextureIndex);
  gl->MatrixMode(GL_TEXTURE);
  // Each unit has a matrix stack of its own, so the unit has to be active before the push, and
  // again for the pop in UnApply.
  gl->PushMatrix();
  if (FTextureMatrixIsIdentity)
    gl->LoadIdentity();
  else
    gl->LoadMatrixf(&FTextureMatrix.X.X);
  gl->MatrixMode(GL_MODELVIEW);
  st->SetActiveTexture(0);
  // Unit 0 is the main texture with its own way of applying. The others count from 1: index 3 is
  // passed as 4, which ApplyAsTextureN turns back into unit 3.
  if (FTextureIndex == 0)
    FTexture->Apply(rci);
  else if (FTextureIndex == 1)
    FTexture->ApplyAsTexture2(rci, nullptr);
  else
    FTexture->ApplyAsTextureN(FTextureIndex + 1, rci, nullptr);
  FApplied = true;
}

void TGLTextureExItem::UnApply(TRenderContextInfo& rci) {
  if (!FApplied) return;
  // Undone in reverse order: the texture is taken off its unit first, then the matrix it was used
  // with is popped.
  if (FTextureIndex == 0)
    FTexture->UnApply(rci);
  else if (FTextureIndex == 1)
    FTexture->UnApplyAsTexture2(rci, false);
  else
    FTexture->UnApplyAsTextureN(FTextureIndex + 1, rci, false);
  TGLStateCache* st = rci.GLStates;
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  st->SetActiveTexture(FTextureIndex);
  gl->MatrixMode(GL_TEXTURE);
  gl->PopMatrix();
  gl->MatrixMode(GL_MODELVIEW);
  st->SetActiveTexture(0);
  FApplied = false;
}

// ---- TGLTextureEx -----------------------------------------------------------------------------------

TGLTextureEx::TGLTextureEx(TGLUpdateAbleObject* AOwner)
    : TCollection(ItemClassOf<TGLTextureExItem>()), FOwner(AOwner) {}

void TGLTextureEx::NotifyChange(TObject* Sender) {
  if (FOwner) FOwner->NotifyChange(this);
}

TGLTextureExItem* TGLTextureEx::Add() { return static_cast<TGLTextureExItem*>(TCollection::Add()); }

TGLTextureExItem* TGLTextureEx::Items(Integer index) const {
  return static_cast<TGLTextureExItem*>(TCollection::Items(index));
}

void TGLTextureEx::SetItems(Integer index, const TGLTextureExItem* value) { TCollection::SetItems(index, value); }

void TGLTextureEx::Loaded() {
  // Brings the matrices in line with the offsets and scales once everything is read, since
  // assigned coordinates do not raise their change event.
  for (Integer i = 0; i < Count(); ++i) Items(i)->CalculateTextureMatrix();
}

// Several items may share an index; one enabled texture among them is enough.
bool TGLTextureEx::IsTextureEnabled(Integer index) const {
  for (Integer i = 0; i < Count(); ++i)
    if (Items(i)->TextureIndex() == index && Items(i)->Texture()->Enabled()) return true;
  return false;
}

void TGLTextureEx::Apply(TRenderContextInfo& rci) {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  // UnApply makes the same test, so nothing is undone that was not applied.
  if (!gl->ARB_multitexture) return;
  GLint units = 0;
  gl->GetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  Cardinal mask = 0;
  for (Integer i = 0; i < Count(); ++i) {
    TGLTextureExItem* item = Items(i);
    // An item for a unit the driver lacks is not applied, and its own UnApply then finds nothing
    // to take off.
    if (item->TextureIndex() >= units) continue;
    item->Apply(rci);
    // Collects the units that need the geometry's own coordinates: items on units 1 and 2 give 2 +
    // 4 = 6. Unit 0 is left out because applying it maps the main coordinates already, and
    // generated coordinates need no mapping.
    if (item->TextureIndex() > 0 && item->Texture()->MappingMode() == tmmUser && item->Texture()->Enabled())
      mask |= 1u << item->TextureIndex();
  }
  // Added after the loop, because applying the texture on unit 0 sets the mapping to the main
  // unit.
  if (mask) CurrentMultitextureCoordinator()->MapTexCoordToArbitraryAdd(mask);
}

void TGLTextureEx::UnApply(TRenderContextInfo& rci) {
  if (!CurrentGL()->ARB_multitexture) return;
  for (Integer i = 0; i < Count(); ++i) Items(i)->UnApply(rci);
}

// ---- Published properties ---------------------------------------------------------------------

namespace {

// The published getters receive a const object, while the getters they call are not const, as some
// of them make a buffer, picture or plane on first use.
template <class T>
T& Mutable(const T& o) {
  return const_cast<T&>(o);
}

const auto publishedBlank =
    TPublished<TGLBlankImage>()
        .Int(u"Width", [](const TGLBlankImage& i) { return Mutable(i).Width(); }, &TGLBlankImage::SetWidth)
        .Int(u"Height", [](const TGLBlankImage& i) { return Mutable(i).Height(); }, &TGLBlankImage::SetHeight)
        .Int(u"Depth", [](const TGLBlankImage& i) { return Mutable(i).Depth(); }, &TGLBlankImage::SetDepth)
        .Bool(u"CubeMap", &TGLBlankImage::CubeMap, &TGLBlankImage::SetCubeMap)
        .Bool(u"TextureArray", &TGLBlankImage::TextureArray, &TGLBlankImage::SetTextureArray)
        .Int(u"ColorFormat", &TGLBlankImage::ColorFormat, &TGLBlankImage::SetColorFormat);

const auto publishedPersistent = TPublished<TGLPersistentImage>().Object(
    u"Picture", [](const TGLPersistentImage& i) { return Mutable(i).Picture(); }, &TGLPersistentImage::SetPicture);

const auto publishedPicFile = TPublished<TGLPicFileImage>().Str(u"PictureFileName", &TGLPicFileImage::PictureFileName,
                                                                 &TGLPicFileImage::SetPictureFileName);

// One getter and one setter per face, with the face fixed at compile time. The numbers 0 to 5
// stand for PX, NX, PY, NY, PZ and NZ, the order in which GetBitmap32 fills the cube and the file
// stores it.
template <int Face>
TPicture* CubeFace(const TGLCubeMapImage& i) {
  return Mutable(i).Picture(Face);
}
template <int Face>
void SetCubeFace(TGLCubeMapImage& i, TPicture* p) {
  i.SetPicture(Face, p);
}
const auto publishedCube = TPublished<TGLCubeMapImage>()
                               .Object(u"PicturePX", &CubeFace<0>, &SetCubeFace<0>)
                               .Object(u"PictureNX", &CubeFace<1>, &SetCubeFace<1>)
                               .Object(u"PicturePY", &CubeFace<2>, &SetCubeFace<2>)
                               .Object(u"PictureNY", &CubeFace<3>, &SetCubeFace<3>)
                               .Object(u"PicturePZ", &CubeFace<4>, &SetCubeFace<4>)
                               .Object(u"PictureNZ", &CubeFace<5>, &SetCubeFace<5>);

// Shared by the three coordinates. The names stand in the same order as the entries of
// cSeparateWraps.
#define KESTRANE_SEPARATE_WRAPS \
  { u"twRepeat", u"twClampToEdge", u"twClampToBorder", u"twMirrorRepeat", u"twMirrorClampToEdge", u"twMirrorClampToBorder" }

// The names of an enumeration are tied to its values by position alone, so a value added in the
// middle has to be added at the same place here and in the lookup tables above. tfExtended is
// listed so that it can be read, though SetTextureFormat ignores it.
const auto publishedTexture =
    TPublished<TGLTexture>()
        .Str(u"ImageClassName", &TGLTexture::ImageClassName, &TGLTexture::SetImageClassName)
        .Object(u"Image", &TGLTexture::Image, &TGLTexture::SetImage)
        .Enum(u"ImageAlpha", &TGLTexture::ImageAlpha, &TGLTexture::SetImageAlpha,
              {u"tiaDefault", u"tiaAlphaFromIntensity", u"tiaSuperBlackTransparent", u"tiaLuminance",
               u"tiaLuminanceSqrt", u"tiaOpaque", u"tiaTopLeftPointColorTransparent", u"tiaInverseLuminance",
               u"tiaInverseLuminanceSqrt", u"tiaBottomRightPointColorTransparent"})
        .Real(u"ImageBrightness", &TGLTexture::ImageBrightness, &TGLTexture::SetImageBrightness)
        .Real(u"ImageGamma", &TGLTexture::ImageGamma, &TGLTexture::SetImageGamma)
        .Enum(u"MagFilter", &TGLTexture::MagFilter, &TGLTexture::SetMagFilter, {u"maNearest", u"maLinear"})
        .Enum(u"MinFilter", &TGLTexture::MinFilter, &TGLTexture::SetMinFilter,
              {u"miNearest", u"miLinear", u"miNearestMipmapNearest", u"miLinearMipmapNearest",
               u"miNearestMipmapLinear", u"miLinearMipmapLinear"})
        .Enum(u"TextureMode", &TGLTexture::TextureMode, &TGLTexture::SetTextureMode,
              {u"tmDecal", u"tmModulate", u"tmBlend", u"tmReplace", u"tmAdd"})
        .Enum(u"TextureWrap", &TGLTexture::TextureWrap, &TGLTexture::SetTextureWrap,
              {u"twBoth", u"twNone", u"twVertical", u"twHorizontal", u"twSeparate"})
        .Enum(u"TextureWrapS", &TGLTexture::TextureWrapS, &TGLTexture::SetTextureWrapS, KESTRANE_SEPARATE_WRAPS)
        .Enum(u"TextureWrapT", &TGLTexture::TextureWrapT, &TGLTexture::SetTextureWrapT, KESTRANE_SEPARATE_WRAPS)
        .Enum(u"TextureWrapR", &TGLTexture::TextureWrapR, &TGLTexture::SetTextureWrapR, KESTRANE_SEPARATE_WRAPS)
        .Enum(u"TextureFormat", &TGLTexture::TextureFormat, &TGLTexture::SetTextureFormat,
              {u"tfDefault", u"tfRGB", u"tfRGBA", u"tfRGB16", u"tfRGBA16", u"tfAlpha", u"tfLuminance",
               u"tfLuminanceAlpha", u"tfIntensity", u"tfNormalMap", u"tfRGBAFloat16", u"tfRGBAFloat32",
               u"tfExtended"})
        .Enum(u"Compression", &TGLTexture::Compression, &TGLTexture::SetCompression,
              {u"tcDefault", u"tcNone", u"tcStandard", u"tcHighQuality", u"tcHighSpeed"})
        .Enum(u"FilteringQuality", &TGLTexture::FilteringQuality, &TGLTexture::SetFilteringQuality,
              {u"tfIsotropic", u"tfAnisotropic"})
        .Enum(u"MappingMode", &TGLTexture::MappingMode, &TGLTexture::SetMappingMode,
              {u"tmmUser", u"tmmObjectLinear", u"tmmEyeLinear", u"tmmSphere", u"tmmCubeMapReflection",
               u"tmmCubeMapNormal", u"tmmCubeMapLight0", u"tmmCubeMapCamera"})
        .Object(u"MappingSCoordinates", [](const TGLTexture& t) { return Mutable(t).MappingSCoordinates(); },
                &TGLTexture::SetMappingSCoordinates)
        .Object(u"MappingTCoordinates", [](const TGLTexture& t) { return Mutable(t).MappingTCoordinates(); },
                &TGLTexture::SetMappingTCoordinates)
        .Object(u"MappingRCoordinates", [](const TGLTexture& t) { return Mutable(t).MappingRCoordinates(); },
                &TGLTexture::SetMappingRCoordinates)
        .Object(u"MappingQCoordinates", [](const TGLTexture& t) { return Mutable(t).MappingQCoordinates(); },
                &TGLTexture::SetMappingQCoordinates)
        .Object(u"EnvColor", &TGLTexture::EnvColor, &TGLTexture::SetEnvColor)
        .Object(u"BorderColor", &TGLTexture::BorderColor, &TGLTexture::SetBorderColor)
        .Bool(u"Disabled", &TGLTexture::Disabled, &TGLTexture::SetDisabled)
        .Real(u"NormalMapScale", &TGLTexture::NormalMapScale, &TGLTexture::SetNormalMapScale)
        .Enum(u"TextureCompareMode", &TGLTexture::TextureCompareMode, &TGLTexture::SetTextureCompareMode,
              {u"tcmNone", u"tcmCompareRtoTexture"})
        .Enum(u"TextureCompareFunc", &TGLTexture::TextureCompareFunc, &TGLTexture::SetTextureCompareFunc,
              {u"cfNever", u"cfAlways", u"cfLess", u"cfLEqual", u"cfEqual", u"cfGreater", u"cfNotEqual",
               u"cfGEqual"})
        .Enum(u"DepthTextureMode", &TGLTexture::DepthTextureMode, &TGLTexture::SetDepthTextureMode,
              {u"dtmLuminance", u"dtmIntensity", u"dtmAlpha"})
        .Bool(u"KeepImageAfterTransfer", &TGLTexture::KeepImageAfterTransfer, &TGLTexture::SetKeepImageAfterTransfer);

#undef KESTRANE_SEPARATE_WRAPS

// Offset and scale are written through their setters, which compute the texture matrix again;
// writing to the coordinates past them would leave the old matrix in use.
const auto publishedTextureExItem =
    TPublished<TGLTextureExItem>()
        .Object(u"Texture", &TGLTextureExItem::Texture, &TGLTextureExItem::SetTexture)
        .Int(u"TextureIndex", &TGLTextureExItem::TextureIndex, &TGLTextureExItem::SetTextureIndex)
        .Object(u"TextureOffset", &TGLTextureExItem::TextureOffset, &TGLTextureExItem::SetTextureOffset)
        .Object(u"TextureScale", &TGLTextureExItem::TextureScale, &TGLTextureExItem::SetTextureScale);

}  // namespace
