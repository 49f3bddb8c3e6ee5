#pragma once
// The checks of the fuzz targets, one per reader: each reads one input and
// raises fuzz::BrokenPromise when a promise of the reader does not hold.
// The fuzz binaries run one check each; the replay test runs every check on
// the inputs kept under tests/fixtures/fuzz/<target name>/.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"

namespace fuzz {

using TCheck = void (*)(const std::uint8_t* data, std::size_t size);

struct TTarget {
  const char* name;  // the fuzz binary is fuzz_<name>
  TCheck check;
};

const std::vector<TTarget>& Targets();
// nullptr when no target has the name.
const TTarget* FindTarget(std::string_view name);

void CheckArchive(const std::uint8_t* data, std::size_t size);
void CheckBlankImage(const std::uint8_t* data, std::size_t size);
void CheckCubeMap(const std::uint8_t* data, std::size_t size);
void CheckCursor(const std::uint8_t* data, std::size_t size);
void CheckDrawing(const std::uint8_t* data, std::size_t size);
void CheckDrawingOld(const std::uint8_t* data, std::size_t size);
void CheckDxf(const std::uint8_t* data, std::size_t size);
void CheckHtml(const std::uint8_t* data, std::size_t size);
void CheckItm(const std::uint8_t* data, std::size_t size);
void CheckLanguage(const std::uint8_t* data, std::size_t size);
void CheckMaterialLibrary(const std::uint8_t* data, std::size_t size);
void CheckOutlines(const std::uint8_t* data, std::size_t size);
void CheckPagerSettings(const std::uint8_t* data, std::size_t size);
void CheckPicture(const std::uint8_t* data, std::size_t size);
void CheckPost(const std::uint8_t* data, std::size_t size);
void CheckRegistry(const std::uint8_t* data, std::size_t size);
void CheckSettings(const std::uint8_t* data, std::size_t size);
void CheckTexture(const std::uint8_t* data, std::size_t size);
void CheckToolBarLayout(const std::uint8_t* data, std::size_t size);
void CheckUserprog(const std::uint8_t* data, std::size_t size);
void CheckWindowTexts(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
