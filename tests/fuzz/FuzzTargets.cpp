/*
 * Pairs each target name with its check in one table and finds an entry by scanning it.
 */
#include "fuzz/FuzzTargets.h"

namespace fuzz {

const std::vector<TTarget>& Targets() {
  // Built on the first call and kept until the process ends, so the pointers FindTarget returns
  // stay valid.
  static const std::vector<TTarget> targets = {
      {"archive", CheckArchive},
      {"blank_image", CheckBlankImage},
      {"cube_map", CheckCubeMap},
      {"cursor", CheckCursor},
      {"drawing", CheckDrawing},
      {"drawing_old", CheckDrawingOld},
      {"dxf", CheckDxf},
      {"html", CheckHtml},
      {"itm", CheckItm},
      {"language", CheckLanguage},
      {"material_library", CheckMaterialLibrary},
      {"outlines", CheckOutlines},
      {"pager_settings", CheckPagerSettings},
      {"picture", CheckPicture},
      {"post", CheckPost},
      {"registry", CheckRegistry},
      {"settings", CheckSettings},
      {"texture", CheckTexture},
      {"toolbar_layout", CheckToolBarLayout},
      {"userprog", CheckUserprog},
      {"window_texts", CheckWindowTexts},
  };
  return targets;
}

const TTarget* FindTarget(std::string_view name) {
  // Whole names are compared by content, so "drawing" does not match "drawing_old".
  for (const TTarget& t : Targets())
    if (name == t.name) return &t;
  return nullptr;
}

}  // namespace fuzz
