#pragma once
// Texts in the order of the user's language.
#include "classlib/Types.h"

// Case-sensitive, in the order of the user's language ("a" < "B" < "b"),
// not of the character codes; distinct texts never compare equal.
Integer AnsiCompareStr(const String& a, const String& b);
