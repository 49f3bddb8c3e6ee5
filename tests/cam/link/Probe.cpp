// Links what a program that only generates listings needs: the definition
// file, the catalogue, the generator and its check. Built to be looked at,
// not run: the test beside it reads which shared libraries it loads.
#include "cam/ItmCatalogue.h"
#include "cam/Compilation.h"
#include "cam/PosFile.h"
#include "cam/SendListing.h"

int main(int argc, char**) {
  // Taken by address so that the linker keeps them and all they reach.
  using Compile = TCompileResult (*)(TStrings&, const oLCObjects&, const String&, const String&,
                                     const TCompileFeedback&, const machining::Setup&);
  volatile const void* kept[] = {reinterpret_cast<const void*>(static_cast<Compile>(&CompileProgram)),
                                 reinterpret_cast<const void*>(&LoadItmFile),
                                 reinterpret_cast<const void*>(&ParseItmFile),
                                 reinterpret_cast<const void*>(&LoadPostProcessorFile),
                                 reinterpret_cast<const void*>(&ParsePostProcessor),
                                 reinterpret_cast<const void*>(&SaveListing)};
  return kept[argc % 6] ? 0 : 1;
}
