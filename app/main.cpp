// The program's entry point: the application object and the main window, an
// empty MDI frame titled "Kestrane" on which the application's windows are
// built. "kestrane --version" prints the version and exits.
#include <cstdio>
#include <cstring>

#include "classlib/Forms.h"
#include "platform/Version.h"

namespace {

class TMainFrame : public TForm {
  KESTRANE_CLASS(TMainFrame, TForm)
public:
  explicit TMainFrame(TComponent* AOwner) : TForm(AOwner) {}

protected:
  void CreateComponents() override {
    SetName(u"FMain");
    SetFormStyle(fsMDIForm);
    SetCaption(u"Kestrane");
    TRect work = Screen->WorkAreaRect();
    SetBounds(work.Left, work.Top, work.Width() * 3 / 4, work.Height() * 3 / 4);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    auto v = platform::ProgramVersion();
    std::printf("Kestrane %u.%u.%u.%u\n", v.major, v.minor, v.release, v.build);
    return 0;
  }
  Application->Initialize();
  Application->SetTitle(u"Kestrane");
  TMainFrame* main = nullptr;
  Application->CreateForm(main);
  Application->Run();
  return 0;
}
