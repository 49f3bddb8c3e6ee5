#pragma once
// Material libraries: components holding named materials that scene
// objects share. A library material adds, around its own material, a
// texture-coordinate transform, an optional second texture taken from
// another material of the same library and an optional shader. The library
// resolves texture file names against a list of folders and keeps its
// materials, pictures included, in a binary file.
#include <memory>
#include <vector>

#include "classlib/Lists.h"
#include "scene3d/foundation/GLCoordinates.h"
#include "scene3d/foundation/GLPersistentClasses.h"
#include "scene3d/scene/GLMaterial.h"

class TGLMaterialLibrary;
class TGLLibMaterials;

// The name hash of library materials: the length, then h := 2h + (unit and
// 0xFF) for each UTF-16 code unit, with 32-bit wrap-around.
Integer GLLibMaterialNameHash(const String& name);

class TGLLibMaterial : public TGLAbstractLibMaterial, public IGLNotifyAble, public IGLTextureNotifyAble {
  KESTRANE_CLASS(TGLLibMaterial, TGLAbstractLibMaterial)
public:
  // Named LibMaterial, LibMaterial1, ... (the first free name).
  explicit TGLLibMaterial(TCollection* ACollection);
  void AfterConstruction() override;
  // Clears the links of every user first.
  void BeforeDestruction() override;
  ~TGLLibMaterial() override;

  // The material, transform, second-texture name and shader; the name
  // becomes a unique form of the source's.
  void Assign(const TPersistent* Source) override;
  String DisplayName() const override { return FName; }

  // ---- Users --------------------------------------------------------------
  // A user twice fails an assertion.
  void RegisterUser(TObject* user) override;
  void UnregisterUser(TObject* user) override;
  bool IsUsed() const { return !FUserList.empty(); }
  Integer UserCount() const { return Integer(FUserList.size()); }
  void NotifyUsers() override;
  void NotifyUsersOfTexMapChange();
  void NotifyChange(TObject* Sender) override { NotifyUsers(); }
  void NotifyTexMapChange(TObject* Sender) override { NotifyUsersOfTexMapChange(); }
  void ShaderDestroyed(TGLShader* shader) override;

  // ---- Drawing ------------------------------------------------------------
  void Apply(TRenderContextInfo& rci) override;
  // True asks for another pass.
  bool UnApply(TRenderContextInfo& rci) override;
  bool Blended() override { return FMaterial->Blended(); }
  void PrepareBuildList();
  TGLMaterial* LibMaterial() override { return FMaterial; }
  bool HasSecondaryTexture() override { return libMatTexture2 != nullptr; }
  // After loading: the matrix, then the material's own step.
  void Loaded();

  // ---- Properties -----------------------------------------------------------
  const String& Name() const override { return FName; }
  // Kept as given while the library loads or when it is the material's
  // own name; otherwise made unique.
  void SetName(const String& Value);
  Integer NameHashKey() const { return FNameHashKey; }
  Integer Tag() const { return FTag; }
  void SetTag(Integer Value) { FTag = Value; }
  TGLMaterialLibrary* MaterialLibrary() const;
  TGLMaterial* Material() const { return FMaterial; }
  void SetMaterial(const TGLMaterial* Value) { FMaterial->Assign(Value); }
  TGLCoordinates3* TextureOffset() const { return FTextureOffset; }
  void SetTextureOffset(const TGLCoordinates3* Value);
  TGLCoordinates3* TextureScale() const { return FTextureScale; }
  void SetTextureScale(const TGLCoordinates3* Value);
  // Degrees about Z.
  Single TextureRotate() const { return FTextureRotate; }
  void SetTextureRotate(Single Value);
  const TMatrix4f& TextureMatrix() const { return FTextureMatrix; }
  // Taken as it is; the offset, scale and rotation no longer count.
  void SetTextureMatrix(const TMatrix4f& Value);
  bool TextureMatrixIsIdentity() const { return FTextureMatrixIsIdentity; }
  const String& Texture2Name() const { return FTexture2Name; }
  void SetTexture2Name(const String& Value);
  TGLShader* Shader() const { return FShader; }
  void SetShader(TGLShader* Value);

  // Raw storage for the library reader: no notification.
  void SetDirectTextureRotate(Single Value) { FTextureRotate = Value; }

  // The resolved second-texture material (for inspection).
  TGLLibMaterial* SecondTextureMaterial() const { return libMatTexture2; }

private:
  friend class TGLMaterialLibrary;
  friend class TGLLibMaterials;
  TGLLibMaterials* Materials() const;
  void CalculateTextureMatrix();
  void DoOnTextureNeeded(TObject* Sender, String& textureFileName);
  bool SecondTextureUsable();

  std::vector<TObject*> FUserList;
  String FName;
  Integer FNameHashKey = 0;
  Integer FTag = 0;
  bool FNotifying = false;
  TGLMaterial* FMaterial = nullptr;
  TGLCoordinates3* FTextureOffset = nullptr;
  TGLCoordinates3* FTextureScale = nullptr;
  Single FTextureRotate = 0;
  bool FTextureMatrixIsIdentity = true;
  bool FTextureOverride = false;
  TMatrix4f FTextureMatrix = IdentityHmgMatrix;
  String FTexture2Name;
  TGLShader* FShader = nullptr;
  TGLLibMaterial* libMatTexture2 = nullptr;
};

class TGLLibMaterials : public TOwnedCollection {
  KESTRANE_CLASS(TGLLibMaterials, TOwnedCollection)
public:
  explicit TGLLibMaterials(TPersistent* AOwner);

  TGLLibMaterial* Items(Integer Index) const { return static_cast<TGLLibMaterial*>(TOwnedCollection::Items(Index)); }
  TGLLibMaterial* Add() { return static_cast<TGLLibMaterial*>(TOwnedCollection::Add()); }
  TGLLibMaterial* FindItemID(Integer ID) const { return static_cast<TGLLibMaterial*>(TOwnedCollection::FindItemID(ID)); }

  // The root when no item has it, else root1, root2, ... (the first free).
  String MakeUniqueName(const String& nameRoot) const;
  // Exact, case-sensitive; nullptr when absent.
  TGLLibMaterial* GetLibMaterialByName(const String& AName) const;
  Integer GetTextureIndex(const TGLTexture* texture) const;
  Integer GetMaterialIndex(const TGLMaterial* material) const;
  String GetNameOfTexture(const TGLTexture* texture) const;
  String GetNameOfLibMaterial(const TGLLibMaterial* material) const;
  Integer IndexOf(const TGLLibMaterial* item) const;
  void PrepareBuildList();
  // Frees every material without users, pass after pass, until a pass frees
  // none.
  void DeleteUnusedMaterials();
  TGLMaterialLibrary* Library() const;
};

class TGLMaterialLibrary : public TGLAbstractMaterialLibrary {
  KESTRANE_CLASS(TGLMaterialLibrary, TGLAbstractMaterialLibrary)
public:
  explicit TGLMaterialLibrary(TComponent* AOwner);
  // Fails "Unbalanced material application" while a material applied
  // through ApplyMaterial has not been finished.
  void BeforeDestruction() override;
  ~TGLMaterialLibrary() override;
  void Loaded() override;

  TGLAbstractLibMaterial* FindMaterial(const String& name) override { return LibMaterialByName(name); }
  // Applies the material of that name; false when there is none.
  bool ApplyMaterial(const String& AName, TRenderContextInfo& rci);
  // True asks for another pass of the material applied last.
  bool UnApplyMaterial(TRenderContextInfo& rci);
  // Cleared, then one line per material with the material as its object.
  void SetNamesToTStrings(TStrings* aStrings);
  // The handles of every material, following second-texture names (each
  // material once, so a cycle of names ends).
  void DestroyHandles();

  TGLLibMaterials* Materials() const { return FMaterials; }
  void SetMaterials(const TGLLibMaterials* Value) { FMaterials->Assign(Value); }
  const String& TexturePaths() const { return FTexturePaths; }
  // Split at ";", trimmed, empty pieces dropped, each ending in "/".
  void SetTexturePaths(const String& Value);
  TStringList* TexturePathList() const { return FTexturePathList.get(); }
  TTextureNeededEvent OnTextureNeeded;

  // ---- The library file -----------------------------------------------------
  void WriteToFiler(TVirtualWriter* writer);
  // Reads everything first; a malformed stream raises and leaves the
  // library as it was.
  void ReadFromFiler(TVirtualReader* reader);
  void SaveToStream(TStream* aStream);
  void LoadFromStream(TStream* aStream);
  // Keeps the materials it has; a material of the same name is reused.
  void AddMaterialsFromStream(TStream* aStream);
  void SaveToFile(const String& fileName);
  void LoadFromFile(const String& fileName);
  void AddMaterialsFromFile(const String& fileName);

  // A new textured material (linear mipmapped filtering, modulated). A
  // persistent one loads the file into its picture; the other links it.
  TGLLibMaterial* AddTextureMaterial(const String& materialName, const String& fileName, bool persistent = true);
  TGLLibMaterial* AddTextureMaterial(const String& materialName, TGraphic* graphic);
  TGLLibMaterial* LibMaterialByName(const String& AName) const;
  // ETexture for a missing library or an unknown name; nullptr for an
  // empty name.
  TGLTexture* TextureByName(const String& LibMatName);
  String GetNameOfTexture(const TGLTexture* Texture) const;
  String GetNameOfLibMaterial(const TGLLibMaterial* LibMat) const;

  // The file name a library material's texture asks for, resolved against
  // the texture paths.
  void ResolveTextureFile(String& textureFileName);

private:
  void ReadMaterials(TVirtualReader* reader);
  void TakeMaterialsFrom(TGLMaterialLibrary* source);

  TGLLibMaterials* FMaterials = nullptr;
  TGLLibMaterial* FLastAppliedMaterial = nullptr;
  String FTexturePaths;
  std::unique_ptr<TStringList> FTexturePathList;
  bool FDoNotClearMaterialsOnLoad = false;
};

// Routine of the library's file: picture bytes carried one character per
// byte (code units 0 to 255) and back. A unit above 255 is refused with
// EFilerException.
String BytesToLibraryText(const std::string& bytes);
std::string LibraryTextToBytes(const String& text);

// Registers the library, material and shader classes by name.
void RegisterMaterialLibraryClasses();
