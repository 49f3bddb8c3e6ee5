#pragma once
// The class library's core units in one include: lists and string lists,
// streams, and the component model.
#include "classlib/Lists.h"
#include "classlib/Streams.h"
#include "classlib/Components.h"
