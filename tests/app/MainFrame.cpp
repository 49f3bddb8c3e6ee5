// The shared main window for test files that cannot include the main
// window's header (the 3-D scene headers clash with the ribbon's).
#include "AppTestSupport.h"

namespace app_test {
TForm* ShownFrame() { return Frame(); }
}  // namespace app_test
