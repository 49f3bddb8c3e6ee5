/*
 * Creates an Office styler without an owner, styles and frees it.
 */
#include <gtest/gtest.h>
#include "ui/styles/AdvToolBarStylers.h"
TEST(Smoke, Creates) {
  auto* s = CreateObject<TAdvToolBarOfficeStyler>(nullptr);
  s->SetStyle(bsOffice2007Luna);
  FreeObject(s);
}
